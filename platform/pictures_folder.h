// The folder the picture keys (PrintScreen, F12) save in, as the target finds it
// (ProgramPlatform::pictures_folder): on the Linux desktop the one XDG's user dirs name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zarvel {

// The pictures folder, and the lines worth telling the user about how it was found.
struct PicturesFolder {
  std::filesystem::path path;
  std::vector<std::string> notes;  // each one line, without the program's name
};

}  // namespace zarvel
