// The sound list: its items from the stored definition and its link to the sound device.
#include "sound/dx_wave_list.h"

#include <string>
#include <utility>

#include "base/errors.h"

namespace zarvel {

// Builds the items from stored properties and ties their master copies and voices to one linked
// device. Linking attaches the list as a client, and the device's open and close callbacks load or
// unload each item. Destruction unlinks, handing voices back before detaching.
TDXWaveList::~TDXWaveList() { unlink(); }

void TDXWaveList::load(const std::vector<StoredProperty>& properties) {
  linked_sound_name_ = identifier_property(properties, "DXSound", "");
  // Filled apart from items_, so a wave record that fails to read leaves the current items and
  // their voices in place.
  std::vector<TWaveCollectionItem> items;
  for (const StoredItem& stored : collection_property(properties, "Items")) {
    items.emplace_back(stored);
  }
  release_item_voices();
  items_ = std::move(items);
  if (sound_ != nullptr && sound_->Initialized()) device_opened();
}

void TDXWaveList::release_item_voices() {
  if (sound_ == nullptr) return;
  // Ids are gathered first because unload() clears them.
  std::vector<VoiceId> voices;
  for (const TWaveCollectionItem& item : items_) {
    const std::vector<VoiceId> held = item.voices();
    voices.insert(voices.end(), held.begin(), held.end());
  }
  sound_->release_voices(voices);
  for (TWaveCollectionItem& item : items_) item.unload();
}

void TDXWaveList::link(TDXSound& sound) {
  if (sound_ == &sound) return;
  unlink();
  // Set before attach(), since device_opened() dereferences it.
  sound_ = &sound;
  sound.attach(*this);
}

void TDXWaveList::unlink() {
  if (sound_ == nullptr) return;
  release_item_voices();
  sound_->detach(*this);
  sound_ = nullptr;
}

TWaveCollectionItem& TDXWaveList::Items(std::size_t index) {
  if (index >= items_.size()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return items_[index];
}

void TDXWaveList::device_opened() {
  for (TWaveCollectionItem& item : items_) item.load_master(*sound_);
}

void TDXWaveList::device_closing() {
  for (TWaveCollectionItem& item : items_) item.unload();
}

// With the pointer null, a later unlink() returns early instead of calling the destroyed device.
void TDXWaveList::device_destroyed() { sound_ = nullptr; }

}  // namespace zarvel
