// Loading the image items and keeping their drawables in step with the drawing surface.
#include "display/dx_image_list.h"

#include <string>

#include "base/errors.h"
#include "pixels/colors.h"

namespace zarvel {
namespace {

// A colour property: a name (clBlack ...) or an integer 0x00BBGGRR; the fallback when missing.
Rgb color_property(const std::vector<StoredProperty>& properties, std::string_view name,
                   Rgb fallback) {
  const StoredValue* value = find_property(properties, name);
  if (value == nullptr) return fallback;
  // Negative numbers and those needing more than 24 bits skip this branch and end at the throw
  // below, so a stored value is never silently cut down to a colour.
  if (value->kind == StoredValue::Kind::Integer && value->integer >= 0 &&
      value->integer <= 0xFFFFFF) {
    // Red is the lowest byte: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
    const auto bgr = static_cast<std::uint32_t>(value->integer);
    return {static_cast<std::uint8_t>(bgr), static_cast<std::uint8_t>(bgr >> 8),
            static_cast<std::uint8_t>(bgr >> 16)};
  }
  if (value->kind == StoredValue::Kind::Identifier) {
    // An unknown name falls through to the same error as a value of the wrong kind.
    if (std::optional<Rgb> color = named_color(value->text)) return *color;
  }
  throw EReadError("Invalid property value: " + std::string(name) + " is not a colour");
}

}  // namespace

void TDXImageList::load(const std::vector<StoredProperty>& properties,
                        const PictureReader& read_picture) {
  // The old items go before any new one is read, so an error part-way leaves the list holding just
  // the items added up to then.
  Clear();
  for (const StoredItem& stored : collection_property(properties, "Items")) {
    TPictureCollectionItem item;
    const std::vector<StoredProperty>& p = stored.properties;
    item.Name = string_property(p, "Name", "");
    item.PatternWidth = static_cast<int>(integer_property(p, "PatternWidth", 0));
    item.PatternHeight = static_cast<int>(integer_property(p, "PatternHeight", 0));
    item.SystemMemory = boolean_property(p, "SystemMemory", false);
    item.Transparent = boolean_property(p, "Transparent", true);
    item.TransparentColor = color_property(p, "TransparentColor", clBlack);
    item.picture = read_picture(binary_property(p, "Picture.Data"));
    Add(std::move(item));
  }
}

TPictureCollectionItem& TDXImageList::Items(std::size_t index) {
  // The index is unsigned, so a negative number passed in wraps to a huge one and is refused here
  // too.
  if (index >= items_.size()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return items_[index];
}

const TPictureCollectionItem& TDXImageList::Items(std::size_t index) const {
  return const_cast<TDXImageList&>(*this).Items(index);
}

// The reference points into the vector: a later Add may move the items, and Clear destroys them,
// so don't keep it across either. No drawable is made here; the item gets one at the next
// Initialize or Restore.
TPictureCollectionItem& TDXImageList::Add(TPictureCollectionItem item) {
  return items_.emplace_back(std::move(item));
}

void TDXImageList::Clear() { items_.clear(); }

TDXImageList::~TDXImageList() {
  if (draw_ != nullptr) draw_->remove_listener(*this);
}

void TDXImageList::link(TDXDraw& draw) {
  // add_listener appends without looking for duplicates, so linking the same surface twice would
  // otherwise have it notify this list twice.
  if (draw_ != nullptr) draw_->remove_listener(*this);
  draw_ = &draw;
  draw.add_listener(*this);
}

void TDXImageList::dxdraw_destroyed(TDXDraw& sender) {
  // Forgetting the surface keeps the destructor and a later link() from calling remove_listener on
  // a destroyed object.
  if (draw_ == &sender) draw_ = nullptr;
  drop_drawables();
}

void TDXImageList::make_drawables(const TDXDraw& draw) {
  for (TPictureCollectionItem& item : items_) {
    item.make_drawable(draw.surface_format(), draw.palette());
  }
}

void TDXImageList::drop_drawables() {
  for (TPictureCollectionItem& item : items_) item.drop_drawable();
}

void TDXImageList::dxdraw_notify(TDXDraw& sender, DrawNotification notification) {
  switch (notification) {
    case DrawNotification::Initialize:
    case DrawNotification::Restore:
      make_drawables(sender);
      break;
    case DrawNotification::Finalize:
      drop_drawables();
      break;
    // make_drawables takes the format and palette from the surface, not its size, so a resize
    // alone calls for no rebuild.
    case DrawNotification::BackSurfaceGoing:
    case DrawNotification::BackSurfaceMade:
      break;  // the drawables stay as they are
  }
}

}  // namespace zarvel
