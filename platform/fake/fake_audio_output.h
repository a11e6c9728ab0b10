// A scripted sound output for tests: it opens in a format the test chooses (or fails to open in
// any of the ways a real one can), and mixes only when the test pulls frames by hand, so every
// sample a test checks was produced at a moment the test chose.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/audio_output.h"

namespace zarvel {

class FakeAudioOutput : public AudioOutput {
 public:
  explicit FakeAudioOutput(AudioFormat format = {}, int buffer_frames = 480)
      : format_(format), buffer_frames_(buffer_frames) {}

  // How the next open() ends; Opened unless a test says otherwise.
  void set_open_result(OpenResult result) { open_result_ = result; }

  AudioOpening open(AudioSource& source) override;
  void start() override;
  void stop() override;
  void close() override;
  void set_muted(Muting muting) override;
  // Pulls as many frames as the output would play in `duration`, as a real-time output would
  // while the caller sleeps.
  void wait(std::chrono::milliseconds duration) override;

  // Mixes `frames` frames as the output's thread would; silence while not started.
  std::vector<std::byte> pull(std::size_t frames);
  // The same, each sample decoded to its signed value (8-bit unsigned samples lose their
  // bias; floating-point samples stay in -1 to 1).
  std::vector<double> pull_values(std::size_t frames);

  const AudioFormat& format() const { return format_; }
  bool is_open() const { return source_ != nullptr; }
  bool is_started() const { return started_; }
  Muting muting() const { return muting_; }
  int open_calls() const { return open_calls_; }
  int stop_calls() const { return stop_calls_; }
  std::chrono::milliseconds waited() const { return waited_; }

 private:
  AudioFormat format_;
  int buffer_frames_;
  OpenResult open_result_ = OpenResult::Opened;
  AudioSource* source_ = nullptr;
  bool started_ = false;
  Muting muting_ = Muting::Audible;
  int open_calls_ = 0;
  int stop_calls_ = 0;
  std::chrono::milliseconds waited_{0};
};

// Decodes raw output bytes of `format` as pull_values() does.
std::vector<double> decode_samples(std::span<const std::byte> bytes, SampleFormat format);

}  // namespace zarvel
