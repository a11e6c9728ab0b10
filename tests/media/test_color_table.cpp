// The image list's colour table: the stored media give the 16 fixed colours and black in
// entries 8 to 247; a table of small cases pins down the offering rules.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "media/color_table.h"
#include "media/picture_record.h"
#include "media/stored_records.h"
#include "media_test_support.h"

namespace zarvel::testing {
namespace {

constexpr ColorTableEntry kBlackEntry{0, 0, 0, 0};

// The fixed colours as blue, green, red, 0, by entry.
const std::vector<std::pair<std::size_t, ColorTableEntry>> kFixed = {
    {0, {0, 0, 0, 0}},         {1, {0, 0, 128, 0}},     {2, {0, 128, 0, 0}},
    {3, {0, 128, 128, 0}},     {4, {128, 0, 0, 0}},     {5, {128, 0, 128, 0}},
    {6, {128, 128, 0, 0}},     {7, {192, 192, 192, 0}}, {248, {128, 128, 128, 0}},
    {249, {0, 0, 255, 0}},     {250, {0, 255, 0, 0}},   {251, {0, 255, 255, 0}},
    {252, {255, 0, 0, 0}},     {253, {255, 0, 255, 0}}, {254, {255, 255, 0, 0}},
    {255, {255, 255, 255, 0}},
};

void expect_fixed_colors(const FullColorTable& table) {
  for (const auto& [entry, color] : kFixed) EXPECT_EQ(table[entry], color) << "entry " << entry;
}

TEST(ColorTableOfTheMedia, IsTheFixedColoursWithBlackBetween) {
  std::vector<Picture> pictures;
  pictures.push_back(read_picture_record(picture_record_from_bmp_file(read_media("zarvel.bmp"))));
  for (const char* name : {"pesnica1.ico", "pesnica2.ico", "pesnica3.ico", "pesnica4.ico"}) {
    pictures.push_back(read_picture_record(picture_record_from_ico_file(read_media(name))));
  }
  std::vector<const Picture*> list;
  for (const Picture& p : pictures) list.push_back(&p);
  const FullColorTable table = build_color_table(list);
  expect_fixed_colors(table);
  for (std::size_t i = 8; i < 248; ++i) EXPECT_EQ(table[i], kBlackEntry) << "entry " << i;
}

Picture dib(std::vector<ColorTableEntry> colors, int bits = 8) {
  Picture picture;
  picture.picture_class = PictureClass::Dib;
  picture.width = 1;
  picture.height = 1;
  picture.bits_per_pixel = bits;
  picture.colors = std::move(colors);
  picture.indices = {0};
  return picture;
}

Picture icon(std::vector<ColorTableEntry> colors) {
  Picture picture = dib(std::move(colors), 4);
  picture.picture_class = PictureClass::Icon;
  return picture;
}

constexpr ColorTableEntry kRed{0, 0, 200, 0};
constexpr ColorTableEntry kBlue{200, 0, 0, 0};
constexpr ColorTableEntry kRedWithReserved{0, 0, 200, 1};

// `count` distinct colours that are none of the fixed ones, starting at `first`.
std::vector<ColorTableEntry> distinct_colors(int first, int count) {
  std::vector<ColorTableEntry> colors;
  for (int i = first; i < first + count; ++i) {
    colors.push_back(
        {static_cast<std::uint8_t>(i & 0xFF), static_cast<std::uint8_t>(i >> 8), 77, 0});
  }
  return colors;
}

struct OfferCase {
  const char* name;
  std::vector<Picture> pictures;
  // Entries 8 to 247 expected to differ from zero, by entry; all others of them stay zero.
  std::vector<std::pair<std::size_t, ColorTableEntry>> placed;
  // Test failures name the case, not its bytes.
  friend void PrintTo(const OfferCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<std::pair<std::size_t, ColorTableEntry>> placed_run(
    std::size_t from, std::vector<ColorTableEntry> colors) {
  std::vector<std::pair<std::size_t, ColorTableEntry>> placed;
  for (std::size_t i = 0; i < colors.size(); ++i) placed.emplace_back(from + i, colors[i]);
  return placed;
}

std::vector<OfferCase> offer_cases() {
  std::vector<OfferCase> cases;
  cases.push_back({"NoPictures", {}, {}});
  cases.push_back(
      {"NewColoursTakeTheLowestFreeEntries", {dib({kRed, kBlue})}, {{8, kRed}, {9, kBlue}}});
  cases.push_back(
      {"AColourAlreadyUsedIsPassedOver", {dib({kRed, kRed, kBlue})}, {{8, kRed}, {9, kBlue}}});
  cases.push_back({"FixedColoursArePassedOver",
                   {dib({{0, 0, 128, 0}, kRed, {255, 255, 255, 0}})},
                   {{8, kRed}}});
  cases.push_back({"EqualityCountsAllFourBytes",
                   {dib({kRed, kRedWithReserved})},
                   {{8, kRed}, {9, kRedWithReserved}}});
  cases.push_back({"LaterPicturesContinueAfterEarlierOnes",
                   {dib({kRed}), dib({kRed, kBlue})},
                   {{8, kRed}, {9, kBlue}}});
  cases.push_back({"AnIconOffersNothing", {icon({kRed, kBlue}), dib({kBlue})}, {{8, kBlue}}});
  cases.push_back({"APictureOfMoreThanEightBitsOffersNothing", {dib({kRed}, 24)}, {}});
  {
    // 240 free entries: the first picture fills them all, its 241st new colour is dropped,
    // and the next picture is not looked at.
    std::vector<ColorTableEntry> many = distinct_colors(1000, 241);
    std::vector<ColorTableEntry> kept(many.begin(), many.begin() + 240);
    cases.push_back(
        {"AFullTableDropsColoursAndStopsLooking", {dib(many), dib({kRed})}, placed_run(8, kept)});
  }
  {
    // Zero past a picture's own colours is offered too: a table with an entry free after the
    // first picture shows it is passed over as black, which entry 0 already holds.
    std::vector<ColorTableEntry> some = distinct_colors(2000, 239);
    std::vector<ColorTableEntry> then = some;
    then.push_back(kRed);
    cases.push_back({"ZerosPastAPicturesColoursAreBlackAndPassedOver",
                     {dib(some, 8), dib({kRed, kBlue})},
                     placed_run(8, then)});
  }
  return cases;
}

class ColorTableOffers : public ::testing::TestWithParam<OfferCase> {};

TEST_P(ColorTableOffers, FollowTheOfferingRules) {
  std::vector<const Picture*> list;
  for (const Picture& p : GetParam().pictures) list.push_back(&p);
  const FullColorTable table = build_color_table(list);
  expect_fixed_colors(table);
  FullColorTable expected{};
  for (const auto& [entry, color] : GetParam().placed) expected[entry] = color;
  for (std::size_t i = 8; i < 248; ++i) EXPECT_EQ(table[i], expected[i]) << "entry " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, ColorTableOffers, ::testing::ValuesIn(offer_cases()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

}  // namespace
}  // namespace zarvel::testing
