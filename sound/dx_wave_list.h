// TDXWaveList: the sound list DXWaveList1, the three drum sounds in stored order, played
// through the sound device it is linked to. The frame step calls
// `DXWaveList1.Items(RandomBelow(3)).Play(WaitMode::NoWait)` on a new press of Button1.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/stored_object.h"
#include "sound/dx_sound.h"
#include "sound/wave_collection_item.h"

namespace zarvel {

class TDXWaveList final : public SoundDeviceClient {
 public:
  TDXWaveList() = default;
  ~TDXWaveList();
  TDXWaveList(const TDXWaveList&) = delete;
  TDXWaveList& operator=(const TDXWaveList&) = delete;

  // The stored settings: the name in DXSound and the Items, each read as a
  // TWaveCollectionItem.
  void load(const std::vector<StoredProperty>& properties);
  // The stored DXSound link's component name ("DXSound1").
  const std::string& linked_sound_name() const { return linked_sound_name_; }
  // The DXSound link, resolved once the definition has been read. When the device is already
  // open the master copies are loaded at once; otherwise when it opens.
  void link(TDXSound& sound);
  TDXSound* DXSound() const { return sound_; }

  // The item at `index`; raises EListError "List index out of bounds (n)" for any other.
  TWaveCollectionItem& Items(std::size_t index);
  std::size_t Count() const { return items_.size(); }

  void device_opened() override;
  void device_closing() override;
  void device_destroyed() override;

 private:
  void unlink();
  // Gives the output back every voice of the items, which forget their copies.
  void release_item_voices();

  std::string linked_sound_name_;
  std::vector<TWaveCollectionItem> items_;
  TDXSound* sound_ = nullptr;
};

}  // namespace zarvel
