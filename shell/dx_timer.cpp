// The frame timer's attach, detach and interval rules.
#include "shell/dx_timer.h"

#include <algorithm>

namespace zarvel {

TDXTimer::TDXTimer(TApplication& application, const MillisecondClock& clock)
    : application_(application), clock_(clock) {
  application_.add_activation_listener(*this);
}

TDXTimer::~TDXTimer() {
  detach();
  application_.remove_activation_listener(*this);
}

void TDXTimer::load(const std::vector<StoredProperty>& properties) {
  ActiveOnly = boolean_property(properties, "ActiveOnly", ActiveOnly);
  Enabled = boolean_property(properties, "Enabled", Enabled);
  const std::int64_t interval = integer_property(properties, "Interval", Interval);
  Interval = static_cast<std::uint32_t>(std::clamp<std::int64_t>(interval, 0, INT32_MAX));
}

void TDXTimer::loaded() {
  loaded_ = true;
  if (Enabled && (!ActiveOnly || application_.active())) attach();
}

void TDXTimer::attach() {
  reference_time_ = clock_.now();
  attached_ = true;
  application_.set_idle_handler(this);
}

void TDXTimer::detach() {
  if (!attached_) return;
  attached_ = false;
  if (application_.idle_handler() == this) application_.set_idle_handler(nullptr);
}

std::uint32_t TDXTimer::idle() {
  const std::uint32_t now = clock_.now();
  // A signed difference keeps the rule right across the clock's wrap.
  const auto elapsed = static_cast<std::int32_t>(now - reference_time_);
  const auto interval = static_cast<std::int32_t>(Interval);
  if (elapsed < interval) {
    // A reference time ahead of the clock (it can only come from a wrap) waits one interval.
    return static_cast<std::uint32_t>(elapsed < 0 ? interval : interval - elapsed);
  }
  reference_time_ = now;
  const std::int32_t lag_count = std::max(elapsed / std::max(interval, 1), 1);
  if (OnTimer) OnTimer(*this, lag_count);
  return 0;
}

void TDXTimer::application_activated() {
  if (loaded_ && ActiveOnly && Enabled) attach();
}

void TDXTimer::application_deactivated() {
  if (ActiveOnly) detach();
}

}  // namespace zarvel
