// Standard input, output and error of a Windows GUI program, set up before main runs (by a
// global of the factory's file, which main's call links in):
// - binary, with every file the program opens: a trace, a screenshot to "-", --help's text have LF
// line ends and the same bytes
//   as on Linux (the C runtime would otherwise write CR LF for each LF);
// - a program started from a console window (cmd.exe, PowerShell) gets no standard handles,
//   being a GUI program: it attaches to that console, so that --help, --version and the
//   program's one-line errors reach it, and so does the console's Ctrl-C. Handles the starter
//   gave (a redirect to a file or a pipe, wine's Unix descriptors) are kept as they are.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/windows/windows_standard_streams.h"

namespace zarvel {
namespace {

bool has_handle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The C runtime's stream on the console's own device, where it had none.
void reopen_on_console(std::FILE* stream, int descriptor, DWORD which, const wchar_t* device,
                       const wchar_t* mode) {
  if (has_handle(which) && _get_osfhandle(descriptor) != -1) return;
  std::FILE* reopened = nullptr;
  _wfreopen_s(&reopened, device, mode, stream);
}

}  // namespace

StandardStreams::StandardStreams() {
  // Attached to its starter's console, the program also takes that console's Ctrl-C,
  // Ctrl-Break and close as stop requests (windows_stop_requests.cpp).
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    reopen_on_console(stdout, 1, STD_OUTPUT_HANDLE, L"CONOUT$", L"w");
    reopen_on_console(stderr, 2, STD_ERROR_HANDLE, L"CONOUT$", L"w");
    reopen_on_console(stdin, 0, STD_INPUT_HANDLE, L"CONIN$", L"r");
  }
  // A program started with no console and no redirection (from Explorer, a shortcut) has no
  // standard streams at all: each gets a stand-in that takes no writes, as on Linux, so that
  // the first file the program opens does not get its number and take what is meant for it
  // (--trace -). Writing to the stand-in fails as writing to a closed stream does.
  std::FILE* const streams[] = {stdin, stdout, stderr};
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (_get_osfhandle(descriptor) >= 0) continue;
    std::FILE* reopened = nullptr;
    _wfreopen_s(&reopened, L"NUL", L"r", streams[descriptor]);
  }
  // Every file the program opens from here on is binary too, as files are on Linux.
  _fmode = _O_BINARY;
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
}

}  // namespace zarvel
