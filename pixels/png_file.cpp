// The PNG writer on libpng: the surface converted and written one row at a time, every write
// checked, and the reason of a failure kept for the message.
#include "pixels/png_file.h"

#include <png.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "pixels/scaling.h"

namespace zarvel {
namespace {

// What the callbacks share with the writer: the file, and why writing stopped.
struct WriteState {
  std::FILE* file = nullptr;
  int error = 0;        // the errno of a failed write or flush
  std::string message;  // libpng's own message otherwise
};

WriteState& state_of(png_structp png) { return *static_cast<WriteState*>(png_get_io_ptr(png)); }

void write_data(png_structp png, png_bytep data, png_size_t length) {
  WriteState& state = state_of(png);
  errno = 0;
  if (std::fwrite(data, 1, length, state.file) != length) {
    state.error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

void flush_data(png_structp png) {
  WriteState& state = state_of(png);
  errno = 0;
  if (std::fflush(state.file) != 0) {
    state.error = errno != 0 ? errno : EIO;
    png_error(png, "write failed");
  }
}

// libpng's errors come back here and jump out of the library; nothing is printed.
void on_error(png_structp png, png_const_charp message) {
  WriteState& state = *static_cast<WriteState*>(png_get_error_ptr(png));
  if (state.error == 0) {
    try {
      state.message = message;
    } catch (...) {  // no exception may cross libpng's frames
    }
  }
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Every call that can jump back on an error is in here, and nothing here has a destructor for
// the jump to skip. Returns whether the whole picture went out.
// `row` has room for a row of the surface and `wide_row` for a row of the picture.
bool encode(png_structp png, png_infop info, const Surface& surface, int scale, std::byte* row,
            std::byte* wide_row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int width = surface.width() * scale;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(surface.height() * scale), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each row is converted to 0x00RRGGBB words; libpng drops the unused byte and puts the other
  // three in the file's order.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < surface.height(); ++y) {
    convert_rows_to_xrgb8888(surface, y, 1, row, surface.width() * 4);
    if (scale > 1) blow_up_row(row, 4, scale, 0, width, wide_row);
    for (int copy = 0; copy < scale; ++copy) {
      png_write_row(png, reinterpret_cast<png_bytep>(scale > 1 ? wide_row : row));
    }
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

PngFile::PngFile(std::string path) : file_(std::move(path)) {}

void PngFile::write(const Surface& surface, int scale) {
  if (file_.stream() == nullptr) throw std::logic_error("the screenshot file is written once");
  scale = bounded_scale(scale, surface.width(), surface.height());
  WriteState state;
  state.file = file_.stream();
  std::vector<std::byte> row(static_cast<std::size_t>(surface.width()) * 4);
  std::vector<std::byte> wide_row(scale > 1 ? row.size() * static_cast<std::size_t>(scale) : 0);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool whole = false;
  if (png != nullptr && info != nullptr) {
    png_set_write_fn(png, &state, write_data, flush_data);
    whole = encode(png, info, surface, scale, row.data(), wide_row.data());
  } else {
    state.message = "out of memory";
  }
  png_destroy_write_struct(&png, &info);

  // Only a whole picture takes the file's name.
  if (whole && state.error == 0) {
    state.error = file_.close();
    if (state.error == 0) return;
  }
  file_.discard();
  throw EOSError("Cannot write " + path() + ": " +
                 (state.error != 0 ? std::string(std::strerror(state.error)) : state.message));
}

}  // namespace zarvel
