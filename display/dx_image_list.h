// TDXImageList: the pictures of the program, bound to a drawing surface. Each item becomes a
// drawable in the back surface's format when the surface is set up, again after the surfaces
// were restored, and is dropped when the surface is released.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "definition/stored_object.h"
#include "display/dx_draw.h"
#include "display/picture_collection_item.h"

namespace zarvel {

class TDXImageList final : public DrawListener {
 public:
  // Turns a stored `Picture.Data` record into a picture (the media reader).
  using PictureReader = std::function<Picture(std::span<const std::byte>)>;

  // The stored settings: the items with their Name, PatternWidth, PatternHeight,
  // SystemMemory, Transparent, TransparentColor and Picture.Data.
  void load(const std::vector<StoredProperty>& properties, const PictureReader& read_picture);
  TDXImageList() = default;
  ~TDXImageList() override;
  TDXImageList(const TDXImageList&) = delete;
  TDXImageList& operator=(const TDXImageList&) = delete;

  // The `DXDraw` link, resolved once the definition has been read.
  void link(TDXDraw& draw);

  // The item at `index`; raises EListError "List index out of bounds (n)" for any other.
  TPictureCollectionItem& Items(std::size_t index);
  const TPictureCollectionItem& Items(std::size_t index) const;
  std::size_t Count() const { return items_.size(); }
  // Adds an item at the end (the stored items when loading) and gives it back.
  TPictureCollectionItem& Add(TPictureCollectionItem item);
  void Clear();

  // Built from the items' colours at scene set-up.
  FullColorTable ColorTable{};

  void dxdraw_notify(TDXDraw& sender, DrawNotification notification) override;
  void dxdraw_destroyed(TDXDraw& sender) override;

 private:
  std::vector<TPictureCollectionItem> items_;
  TDXDraw* draw_ = nullptr;
  void make_drawables(const TDXDraw& draw);
  void drop_drawables();
};

}  // namespace zarvel
