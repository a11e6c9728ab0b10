// PrintScreen or F12 in the window saves the frame as shown in the user's pictures folder
// (ProgramPlatform::pictures_folder), the way desktop programs do: the file named for the
// moment, zarvel-YYYYMMDD-HHMMSS.png, with a counter after it when that name is taken. Of the
// pictures folder only the last part is ever made, never a missing home folder above it.
#pragma once

#include <ctime>
#include <filesystem>

namespace zarvel {

// Makes the folder if it is missing and its parent is there (never more than that one folder),
// then a new empty file in it named for `now` in local time, opened with O_EXCL:
// zarvel-YYYYMMDD-HHMMSS.png, or zarvel-YYYYMMDD-HHMMSS-2.png and on when that name is taken
// (never an existing file, nor through a link). Returns its path; raises EOSError naming the
// folder and the reason when it cannot.
std::filesystem::path new_picture_file(const std::filesystem::path& folder, std::time_t now);

}  // namespace zarvel
