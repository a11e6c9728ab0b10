// Nearest-neighbour blow-up of a row, against the plain rule (column c shows pixel c / factor)
// for every pixel size, with the blocks cut at either end; and the bound on saved scales.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "pixels/scaling.h"

namespace zarvel {
namespace {

TEST(BlowUpRow, EachColumnShowsItsPixelDividedByTheFactor) {
  constexpr int kPixels = 7;
  struct Case {
    int factor;
    int first;
    int count;
  };
  const Case cases[] = {
      {1, 0, 7}, {1, 2, 3},  {2, 0, 14}, {3, 0, 21}, {3, 1, 19},
      {3, 4, 1}, {3, 5, 15}, {4, 3, 2},  {5, 0, 35}, {16, 17, 80},
  };
  for (const int bytes : {1, 2, 3, 4}) {
    std::vector<std::byte> row(static_cast<std::size_t>(kPixels * bytes));
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::byte>(i * 37 + 11);
    for (const Case& c : cases) {
      if ((c.first + c.count + c.factor - 1) / c.factor > kPixels) continue;
      // One guard byte either side of what may be written.
      std::vector<std::byte> shown(static_cast<std::size_t>(c.count * bytes) + 2, std::byte{0xEE});
      blow_up_row(row.data(), bytes, c.factor, c.first, c.count, shown.data() + 1);
      EXPECT_EQ(shown.front(), std::byte{0xEE});
      EXPECT_EQ(shown.back(), std::byte{0xEE});
      for (int column = 0; column < c.count; ++column) {
        const int pixel = (c.first + column) / c.factor;
        for (int b = 0; b < bytes; ++b) {
          ASSERT_EQ(shown[static_cast<std::size_t>(1 + column * bytes + b)],
                    row[static_cast<std::size_t>(pixel * bytes + b)])
              << bytes << " bytes, factor " << c.factor << ", first " << c.first << ", column "
              << column;
        }
      }
    }
  }
}

TEST(BoundedScale, KeepsSavedPicturesWithinWhatAGifHolds) {
  EXPECT_EQ(bounded_scale(3, 276, 90), 3);
  EXPECT_EQ(bounded_scale(0, 276, 90), 1);
  EXPECT_EQ(bounded_scale(-4, 276, 90), 1);
  EXPECT_EQ(bounded_scale(100, 1, 1), 100);
  EXPECT_EQ(bounded_scale(100, 16384, 10), 3);  // 49152 of at most 65535
  EXPECT_EQ(bounded_scale(2, 40000, 10), 1);
  EXPECT_EQ(bounded_scale(1, 0, 0), 1);
}

}  // namespace
}  // namespace zarvel
