// TDXTimer: the idle-time frame timer. While attached to the application's idle step it calls
// OnTimer at most once per Interval milliseconds, counted from the start of one call to the
// start of the next; late calls are not made up. With ActiveOnly it follows the application's
// activation: detached while the application is inactive, re-attached with a fresh reference
// time when it is activated again.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "definition/stored_object.h"
#include "platform/clock.h"
#include "shell/application.h"

namespace zarvel {

class TDXTimer final : public IdleHandler, public ActivationListener {
 public:
  using TDXTimerEvent = std::function<void(TDXTimer& sender, std::int32_t LagCount)>;

  TDXTimer(TApplication& application, const MillisecondClock& clock);
  ~TDXTimer() override;
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;

  // The stored settings: ActiveOnly, Enabled, Interval (OnTimer is wired by the window).
  void load(const std::vector<StoredProperty>& properties);
  // Loading complete: attach when Enabled and (not ActiveOnly or the application is active).
  void loaded();

  bool ActiveOnly = true;
  bool Enabled = true;
  std::uint32_t Interval = 1000;
  TDXTimerEvent OnTimer;

  bool attached() const { return attached_; }
  std::uint32_t reference_time() const { return reference_time_; }

  // The idle step: calls OnTimer when Interval has passed since the reference time and
  // returns how long the loop may sleep before the next call can be due.
  std::uint32_t idle() override;

  void application_activated() override;
  void application_deactivated() override;

 private:
  void attach();
  void detach();

  TApplication& application_;
  const MillisecondClock& clock_;
  bool attached_ = false;
  bool loaded_ = false;
  std::uint32_t reference_time_ = 0;
};

}  // namespace zarvel
