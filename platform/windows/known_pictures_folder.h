// The user's known Pictures folder on Windows.
#pragma once

#include <filesystem>

namespace zarvel {

// Windows' own answer, wherever the user has moved the folder (made when missing). Raises
// EOSError when Windows gives none.
std::filesystem::path known_pictures_folder();

}  // namespace zarvel
