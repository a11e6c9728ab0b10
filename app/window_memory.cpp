// Reading and writing the window's memory file.
#include "app/window_memory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "app/program.h"
#include "base/descriptor.h"
#include "base/errors.h"
#include "base/small_file.h"
#include "base/stop_cleanups.h"
#include "base/text_output.h"
#include "pixels/scaling.h"
#include "shell/application.h"

namespace zarvel {
namespace {

// Loads and saves the window's scale and fullscreen choice. Reading passes from bounded_contents
// to parse_window_memory; both report trouble as WindowMemoryError, which read_window_memory turns
// into one line of output and no choice. Writing goes the other way: window_memory_text makes the
// text, which reaches a temporary file and is then renamed over the old one. Failures there leave
// as EOSError, so a caller that saves has to handle them.
std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// A value as it may be shown in a message: short, and only printable ASCII.
std::string shown(std::string_view value) {
  constexpr std::size_t kMostShown = 24;
  std::string text;
  // Works byte by byte, so a two-byte UTF-8 character becomes two question marks. A value of
  // exactly 24 bytes is shown whole; one of 25 loses its last byte and gains the dots.
  for (const char c : value.substr(0, kMostShown)) {
    text += (c >= ' ' && c <= '~') ? c : '?';
  }
  if (value.size() > kMostShown) text += "...";
  return "\"" + text + "\"";
}

std::string system_reason(int error) { return std::strerror(error); }

// The file's text. Nothing when there is no file (nor folder for it); raises WindowMemoryError
// with the reason otherwise.
std::optional<std::string> bounded_contents(const std::filesystem::path& file) {
  SmallFile read = read_small_regular_file(file, kLargestWindowMemoryFile);
  switch (read.outcome) {
    case SmallFile::Outcome::Read:
      return std::move(read.text);
    case SmallFile::Outcome::Missing:
      return std::nullopt;
    case SmallFile::Outcome::NotRegularFile:
      throw WindowMemoryError("not a regular file");
    case SmallFile::Outcome::TooLarge:
      throw WindowMemoryError("longer than " + std::to_string(kLargestWindowMemoryFile) +
                              " bytes");
    case SmallFile::Outcome::Failed:
      break;
  }
  throw WindowMemoryError(system_reason(read.error));
}

// Makes a folder private to the user unless it is there already.
void make_folder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  // Makes one level only, so the parent must exist first. The mode applies to a new folder; an
  // existing one keeps its own. EEXIST is also given when the name belongs to something other than
  // a folder, and then creating the temporary file inside it fails instead.
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
  throw EOSError("Cannot save the window's settings in " + file.string() + ": cannot make " +
                 folder.string() + ": " + system_reason(errno));
}

// write may accept only part of the text: if it takes 20 bytes of 50, the loop goes on with the
// other 30. A call interrupted by a signal is repeated.
void write_all(int descriptor, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(descriptor, text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace

WindowChoice parse_window_memory(std::string_view text) {
  WindowChoice choice;
  bool scale_seen = false;
  bool fullscreen_seen = false;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    // A last line without a newline ends at the text's end. For "scale=2" alone, end is 7 and the
    // removal below is held to 7 rather than 8, which leaves the text empty and stops the loop.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    // trimmed removes only blanks and tabs, so a "\r" left here would turn the value "2" into
    // "2\r", which the scale check refuses.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto bad = [line_number](const std::string& what) {
      return WindowMemoryError("line " + std::to_string(line_number) + ": " + what);
    };
    // Comes before comments are skipped, so a NUL is refused in those lines too.
    if (line.find('\0') != std::string_view::npos) throw bad("a NUL byte");
    line = trimmed(line);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) throw bad("expected key=value, not " + shown(line));
    const std::string_view key = trimmed(line.substr(0, equals));
    const std::string_view value = trimmed(line.substr(equals + 1));
    if (key == "scale") {
      // Marks the key as seen and tests it in one step; a repeat is refused even if it has the
      // same value.
      if (std::exchange(scale_seen, true)) throw bad("a second scale");
      int scale = 0;
      const auto [next, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
      // from_chars stops at the first character it cannot use, so next must be the end: "2x" is
      // refused, as is "+2". A number too large for int comes back as an error.
      if (value.empty() || error != std::errc() || next != value.data() + value.size() ||
          scale < 1 || scale > kLargestScale) {
        throw bad("the scale must be a whole number from 1 to " + std::to_string(kLargestScale) +
                  ", not " + shown(value));
      }
      choice.scale = scale;
    } else if (key == "fullscreen") {
      if (std::exchange(fullscreen_seen, true)) throw bad("a second fullscreen");
      if (value != "true" && value != "false") {
        throw bad("fullscreen must be true or false, not " + shown(value));
      }
      choice.fullscreen = value == "true";
    } else if (key.empty()) {
      throw bad("a value without a key");
    }
  }
  return choice;
}

// The scale is written as given, so it must already be from 1 to kLargestScale or the next read
// will refuse the file.
std::string window_memory_text(WindowChoice choice) {
  return "# zarvel's window, as its keys last left it.\n"
         "scale=" +
         std::to_string(choice.scale) + "\nfullscreen=" + (choice.fullscreen ? "true" : "false") +
         "\n";
}

std::optional<WindowChoice> read_window_memory(const std::filesystem::path& file,
                                               TextOutput& errors) {
  try {
    const std::optional<std::string> contents = bounded_contents(file);
    // Tests for a file, not for text: an empty file gives the default choice, while a missing one
    // gives none.
    if (!contents) return std::nullopt;
    return parse_window_memory(*contents);
  } catch (const WindowMemoryError& error) {
    errors << kProgramName << ": "
           << with_full_stop("ignoring the window's saved settings in " + file.string() + ": " +
                             error.what())
           << '\n';
    return std::nullopt;
  }
}

void write_window_memory(const std::filesystem::path& file, WindowChoice choice) {
  const std::filesystem::path folder = file.parent_path();
  if (folder.has_parent_path()) make_folder(folder.parent_path(), file);
  make_folder(folder, file);
  // Kept in the same folder because rename cannot move a file to another file system.
  std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkostemp replaces the X's in place, so it needs a writable buffer ending in NUL; the name it
  // chose is copied back below.
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const auto failed = [&file](const std::string& reason) {
    return EOSError("Cannot save the window's settings in " + file.string() + ": " + reason);
  };
  Descriptor descriptor(::mkostemp(name.data(), O_CLOEXEC));
  if (descriptor.get() < 0) throw failed(system_reason(errno));
  temporary.assign(name.data());
  // A run ended by force meanwhile leaves no half-written file beside the old one; that is no
  // output of the run, so it does not change how the run ends.
  const StopCleanup unfinished([removal = file_removal(temporary)] {
    removal();
    return false;
  });
  try {
    write_all(descriptor.get(), window_memory_text(choice));
    // The data is flushed before the rename, so that a crash cannot leave the new name on
    // unwritten contents. Errors from close count as well, since a delayed write may fail only
    // there.
    if (::fsync(descriptor.get()) != 0 || descriptor.close() != 0) {
      throw std::system_error(errno, std::generic_category());
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    ::unlink(temporary.c_str());
    // Uses the code kept in the exception, because unlink may have changed errno.
    throw failed(system_reason(error.code().value()));
  }
}

}  // namespace zarvel
