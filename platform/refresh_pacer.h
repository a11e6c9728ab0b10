// Pacing presents to the display's refresh. A device whose presents wait for the vertical blank
// paces itself; any other needs the program to wait before presenting. Some devices say they
// wait and do not (SDL 2.26's software renderer on a display that reports no refresh rate, as
// Xvfb does, presents hundreds of frames a second), so a device's word is taken only once its
// presents are seen to block; until then the pacer waits itself.
#pragma once

#include <cstdint>

namespace zarvel {

// The clock the pacer reads and sleeps on, in microseconds; the SDL window's runs on SDL's
// performance counter, the tests' moves only when told to.
class PacingClock {
 public:
  virtual ~PacingClock() = default;
  virtual std::uint64_t microseconds() const = 0;
  // Returns at `microseconds` or, within a millisecond, just before it.
  virtual void sleep_until(std::uint64_t microseconds) = 0;
};

enum class DevicePacing : std::uint8_t { Claimed, NotClaimed };

class RefreshPacer {
 public:
  // The refresh rate taken where the display names none (Xvfb reports 0 Hz).
  static constexpr int kDefaultRefreshHz = 60;

  explicit RefreshPacer(PacingClock& clock) : clock_(clock) {}

  // Who calls: the display, right before a present that is to wait for the vertical blank.
  // Unless the device's presents have been seen to block, sleeps until the display's next
  // refresh, counted from the last present; a present that is late for it (or the first, or
  // the first after a pause) goes at once. `refresh_hz` 0 or less counts as 60.
  void before_present(int refresh_hz, DevicePacing device);
  // Right after that present: how long it took tells whether the device's presents block.
  void after_present();

  // Whether the pacer leaves the pacing to the device now.
  bool trusts_device() const { return device_claims_ && blocked_presents() >= kBlockedToTrust; }

 private:
  // Of the last eight presents, how many must have blocked for the device to be trusted.
  static constexpr int kBlockedToTrust = 6;

  int blocked_presents() const;

  PacingClock& clock_;
  std::uint64_t period_ = 1'000'000 / kDefaultRefreshHz;
  std::uint64_t next_refresh_ = 0;
  std::uint64_t present_started_ = 0;
  // One bit a present, the latest lowest: whether it lasted a quarter of a refresh or more.
  std::uint8_t blocked_history_ = 0;
  bool device_claims_ = false;
};

}  // namespace zarvel
