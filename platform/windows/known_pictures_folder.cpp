// The user's known Pictures folder, from the shell (not a path made up from the profile's name).
#include "platform/windows/known_pictures_folder.h"

#include <shlobj.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/errors.h"

namespace zarvel {

std::filesystem::path known_pictures_folder() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &path);
  if (FAILED(result) || path == nullptr) {
    CoTaskMemFree(path);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
    throw EOSError(std::string("Cannot find the Pictures folder (error ") + code + ")");
  }
  std::filesystem::path folder(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace zarvel
