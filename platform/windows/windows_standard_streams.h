// Standard input, output and error of a Windows GUI program: binary, and on the console it was
// started from when it was given none (windows_standard_streams.cpp).
#pragma once

namespace zarvel {

// Made once, as a global, before main.
struct StandardStreams {
  StandardStreams();
};

}  // namespace zarvel
