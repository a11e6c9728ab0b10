// The program's name, which begins every line it prints on standard error ("zarvel: ..."),
// whichever room prints it. (The error box is captioned with the application's title instead.)
#pragma once

#include <string_view>

namespace zarvel {

inline constexpr std::string_view kProgramName = "zarvel";

}  // namespace zarvel
