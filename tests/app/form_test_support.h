// The main window made from the definition the program carries, on the fake platform, for
// tests of what its handlers do: a frame step at a time, and what each step played.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/form1_definition.h"
#include "app/frame_trace.h"
#include "app/unit1.h"
#include "base/text_output.h"
#include "definition/form_definition_reader.h"
#include "platform/fake/fake_program_platform.h"

namespace zarvel::testing_support {

struct FormFixture : ::testing::Test {
  FakeProgramPlatform platform;
  StringOutput errors;
  TApplication application{platform.error_box(), errors};
  StoredObject definition = read_form_definition(form1_definition());
  CommandLine options;
  std::optional<FrameTrace> trace_file;  // made by make() when options.trace names one
  std::vector<FrameSink*> sinks;         // handed to the form by make()
  std::unique_ptr<TForm1> form;

  void make(std::uint32_t seed) {
    options.seed = seed;
    if (options.trace) trace_file.emplace(*options.trace);
    platform.open_window(window_settings_from(definition));
    form = std::make_unique<TForm1>(definition, platform, application, options,
                                    trace_file ? &*trace_file : nullptr, sinks);
  }
  void step() { form->DXTimer1Timer(form->DXTimer1, 1); }

  // One frame step, then a little of the output mixed, as it would be before the next step:
  // the indices of the sounds that the step started.
  std::vector<std::size_t> step_and_listen() {
    step();
    std::vector<std::size_t> started = sounds_starting();
    platform.audio.pull(64);
    return started;
  }

  // The sounds with a copy playing from its first frame. The output mixes between steps, so
  // every copy started before this step has moved on; one restarted now is back at the start.
  std::vector<std::size_t> sounds_starting() {
    std::vector<std::size_t> started;
    const Mixer& mixer = form->DXSound1.mixer();
    for (std::size_t index = 0; index < form->DXWaveList1.Count(); ++index) {
      for (const VoiceId copy : form->DXWaveList1.Items(index).copies()) {
        if (mixer.voice_playing(copy) && mixer.voice_position(copy) == 0) started.push_back(index);
      }
    }
    return started;
  }
};

}  // namespace zarvel::testing_support
