"""Reads the image files the program writes, for the end-to-end tests: its --screenshot and
picture-key PNG files and its --record GIF files, and ImageMagick's screenshots. Python 3
standard library only; written apart from the program's own writers, so that a file is read as
any viewer would read it.

- read_png(path) -> Image (8-bit grey, grey and alpha, RGB, RGBA and palette PNGs,
  non-interlaced, every filter type; the CRCs are checked). Image.pixel(x, y) -> (r, g, b),
  .crop(), .blown_up(factor), .colours(), .count_differences().
- read_gif(path) -> Gif(version, width, height, loops, frames): every frame of a --record file
  as a GifFrame(image, delay in hundredths of a second), composed as viewers show it.

Malformed files raise ValueError naming the file.
"""

import struct
import zlib
from typing import NamedTuple, Optional

__all__ = ["Gif", "GifFrame", "Image", "read_gif", "read_png"]


# ---------------------------------------------------------------------------------------------
# PNG files.

class Image:
    """Pixels of 8 bits a channel, RGB, top row first."""

    def __init__(self, width: int, height: int, rgb: bytes):
        if len(rgb) != width * height * 3:
            raise ValueError("the pixel data does not fit the size")
        self.width = width
        self.height = height
        self.rgb = rgb

    def pixel(self, x: int, y: int) -> tuple:
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"({x}, {y}) is outside {self.width} x {self.height}")
        offset = (y * self.width + x) * 3
        return tuple(self.rgb[offset:offset + 3])

    def crop(self, x: int, y: int, width: int, height: int) -> "Image":
        if x < 0 or y < 0 or width < 0 or height < 0 or x + width > self.width or \
                y + height > self.height:
            raise IndexError("the rectangle is not inside the image")
        rows = [self.rgb[((y + row) * self.width + x) * 3:((y + row) * self.width + x + width) * 3]
                for row in range(height)]
        return Image(width, height, b"".join(rows))

    def blown_up(self, factor: int) -> "Image":
        """Each pixel as a factor x factor block, as a window scaled by `factor` shows it."""
        rows = []
        for y in range(self.height):
            row = self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
            wide = b"".join(row[i:i + 3] * factor for i in range(0, len(row), 3))
            rows.extend([wide] * factor)
        return Image(self.width * factor, self.height * factor, b"".join(rows))

    def colours(self) -> set:
        """The distinct (r, g, b) values."""
        return {tuple(self.rgb[i:i + 3]) for i in range(0, len(self.rgb), 3)}

    def count_differences(self, other: "Image") -> int:
        """How many pixels differ from the other image of the same size."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("the images differ in size")
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


_PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}  # colour type -> samples a pixel


def read_png(path: str) -> Image:
    """Reads a non-interlaced PNG of 8-bit samples (or a palette of 1 to 8 bits) as RGB."""
    with open(path, "rb") as file:
        data = file.read()
    if not data.startswith(_PNG_SIGNATURE):
        raise ValueError(f"{path} is not a PNG file")
    position = len(_PNG_SIGNATURE)
    header = None
    palette = b""
    compressed = []
    while True:
        if position + 8 > len(data):
            raise ValueError(f"{path} ends before its IEND chunk")
        length, kind = struct.unpack(">I4s", data[position:position + 8])
        if position + 12 + length > len(data):
            raise ValueError(f"{path}: chunk {kind!r} is cut short")
        body = data[position + 8:position + 8 + length]
        (crc,) = struct.unpack(">I", data[position + 8 + length:position + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise ValueError(f"{path}: chunk {kind!r} has a wrong CRC")
        position += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed.append(body)
        elif kind == b"IEND":
            break
    if header is None:
        raise ValueError(f"{path} has no IHDR chunk")
    width, height, depth, colour_type, compression, filtering, interlace = header
    if colour_type not in _CHANNELS or compression != 0 or filtering != 0:
        raise ValueError(f"{path}: colour type {colour_type} is not a PNG colour type")
    if interlace != 0:
        raise ValueError(f"{path} is interlaced, which this reader does not read")
    if depth != 8 and not (colour_type == 3 and depth in (1, 2, 4)):
        raise ValueError(f"{path}: {depth}-bit samples of colour type {colour_type} are not read")
    raw = zlib.decompress(b"".join(compressed))
    samples = _CHANNELS[colour_type]
    row_bytes = (width * samples * depth + 7) // 8
    rows = _unfilter(raw, row_bytes, height, max(1, samples * depth // 8), path)
    return Image(width, height, _to_rgb(rows, width, depth, colour_type, palette, path))


def _unfilter(raw: bytes, row_bytes: int, height: int, step: int, path: str) -> list:
    if len(raw) < (row_bytes + 1) * height:
        raise ValueError(f"{path}: the image data is shorter than its size")
    rows = []
    previous = bytearray(row_bytes)
    for row_index in range(height):
        start = row_index * (row_bytes + 1)
        kind = raw[start]
        row = bytearray(raw[start + 1:start + 1 + row_bytes])
        if kind == 0:
            pass
        elif kind == 1:  # Sub: the byte one pixel to the left
            for i in range(step, row_bytes):
                row[i] = (row[i] + row[i - step]) & 0xFF
        elif kind == 2:  # Up: the byte above
            row = bytearray((a + b) & 0xFF for a, b in zip(row, previous))
        elif kind == 3:  # Average of left and above
            for i in range(row_bytes):
                left = row[i - step] if i >= step else 0
                row[i] = (row[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:  # Paeth: whichever of left, above, upper left is nearest the estimate
            for i in range(row_bytes):
                left = row[i - step] if i >= step else 0
                above = previous[i]
                upper_left = previous[i - step] if i >= step else 0
                estimate = left + above - upper_left
                distance_left = abs(estimate - left)
                distance_above = abs(estimate - above)
                distance_upper_left = abs(estimate - upper_left)
                if distance_left <= distance_above and distance_left <= distance_upper_left:
                    nearest = left
                elif distance_above <= distance_upper_left:
                    nearest = above
                else:
                    nearest = upper_left
                row[i] = (row[i] + nearest) & 0xFF
        else:
            raise ValueError(f"{path}: row {row_index} has the unknown filter type {kind}")
        rows.append(row)
        previous = row
    return rows


def _to_rgb(rows: list, width: int, depth: int, colour_type: int, palette: bytes,
            path: str) -> bytes:
    out = bytearray()
    for row in rows:
        if colour_type == 2:
            out += row
        elif colour_type == 6:
            out += bytes(value for i, value in enumerate(row) if i % 4 != 3)
        elif colour_type == 0:
            out += bytes(value for value in row for _ in range(3))
        elif colour_type == 4:
            out += bytes(row[i] for i in range(0, len(row), 2) for _ in range(3))
        else:
            per_byte = 8 // depth
            mask = (1 << depth) - 1
            for x in range(width):
                index = (row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & mask
                if 3 * index + 3 > len(palette):
                    raise ValueError(f"{path}: palette index {index} has no colour")
                out += palette[3 * index:3 * index + 3]
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# GIF files.

class GifFrame(NamedTuple):
    image: Image  # the whole logical screen after this frame was drawn
    delay: int    # hundredths of a second from its graphic control block (0 without one)


class Gif(NamedTuple):
    version: str           # "GIF87a" or "GIF89a"
    width: int
    height: int
    loops: Optional[int]   # the NETSCAPE2.0 repeat count (0: forever); None without the block
    frames: list           # GifFrame, in order


def _gif_sub_blocks(data: bytes, position: int, path: str) -> tuple:
    """The bytes of a run of sub-blocks from `position`, and where the run ends."""
    out = bytearray()
    while True:
        if position >= len(data):
            raise ValueError(f"{path} ends inside a block")
        size = data[position]
        position += 1
        if size == 0:
            return bytes(out), position
        out += data[position:position + size]
        position += size


def _lzw_decode(code_data: bytes, minimum_size: int, pixel_count: int, path: str) -> bytes:
    """GIF's variable-length LZW, codes packed from the low bit of each byte up."""
    clear, end = 1 << minimum_size, (1 << minimum_size) + 1
    table: list = []
    size = minimum_size + 1
    previous = None
    out = bytearray()
    bit_buffer, bit_count, position = 0, 0, 0

    def reset():
        nonlocal table, size, previous
        table = [bytes([i]) for i in range(clear)] + [b"", b""]
        size = minimum_size + 1
        previous = None
    reset()
    while len(out) < pixel_count:
        while bit_count < size:
            if position >= len(code_data):
                raise ValueError(f"{path}: the image data ends after {len(out)} pixels")
            bit_buffer |= code_data[position] << bit_count
            bit_count += 8
            position += 1
        code = bit_buffer & ((1 << size) - 1)
        bit_buffer >>= size
        bit_count -= size
        if code == clear:
            reset()
            continue
        if code == end:
            break
        if code < len(table) and code not in (clear, end):
            entry = table[code]
            if previous is not None:
                table.append(previous + entry[:1])
        elif code == len(table) and previous is not None:
            entry = previous + previous[:1]
            table.append(entry)
        else:
            raise ValueError(f"{path}: LZW code {code} is not in the table")
        out += entry
        previous = entry
        if len(table) == (1 << size) and size < 12:
            size += 1
    if len(out) < pixel_count:
        raise ValueError(f"{path}: {len(out)} pixels of {pixel_count}")
    return bytes(out[:pixel_count])


def read_gif(path: str) -> Gif:
    """Reads every frame of a GIF (87a or 89a, global or local palettes, not interlaced) and
    composes each onto the logical screen as viewers show it (disposal "leave in place", the
    transparent index leaving the pixel beneath)."""
    with open(path, "rb") as file:
        data = file.read()
    version = data[:6].decode("ascii", errors="replace")
    if version not in ("GIF87a", "GIF89a"):
        raise ValueError(f"{path} is not a GIF file")
    width, height, flags, _background, _aspect = struct.unpack("<HHBBB", data[6:13])
    position = 13
    global_palette = b""
    if flags & 0x80:
        size = 3 * (2 << (flags & 7))
        global_palette = data[position:position + size]
        position += size
    screen = bytearray(width * height * 3)
    loops = None
    delay = 0
    transparent = None
    frames = []
    while True:
        if position >= len(data):
            raise ValueError(f"{path} ends before its trailer")
        kind = data[position]
        position += 1
        if kind == 0x3B:
            break
        if kind == 0x21:
            label = data[position]
            body, position = _gif_sub_blocks(data, position + 1, path)
            if label == 0xF9 and len(body) >= 4:
                delay = struct.unpack("<H", body[1:3])[0]
                transparent = body[3] if body[0] & 1 else None
            elif label == 0xFF and body[:11] == b"NETSCAPE2.0" and len(body) >= 14:
                loops = struct.unpack("<H", body[12:14])[0]
            continue
        if kind != 0x2C:
            raise ValueError(f"{path}: unknown block 0x{kind:02x}")
        left, top, frame_width, frame_height, frame_flags = struct.unpack(
            "<HHHHB", data[position:position + 9])
        position += 9
        if frame_flags & 0x40:
            raise ValueError(f"{path}: interlaced frames are not read")
        palette = global_palette
        if frame_flags & 0x80:
            size = 3 * (2 << (frame_flags & 7))
            palette = data[position:position + size]
            position += size
        minimum_size = data[position]
        code_data, position = _gif_sub_blocks(data, position + 1, path)
        indices = _lzw_decode(code_data, minimum_size, frame_width * frame_height, path)
        for y in range(frame_height):
            for x in range(frame_width):
                index = indices[y * frame_width + x]
                if index == transparent:
                    continue
                if 3 * index + 3 > len(palette):
                    raise ValueError(f"{path}: palette index {index} has no colour")
                if left + x < width and top + y < height:
                    at = ((top + y) * width + left + x) * 3
                    screen[at:at + 3] = palette[3 * index:3 * index + 3]
        frames.append(GifFrame(Image(width, height, bytes(screen)), delay))
        delay = 0
        transparent = None
    return Gif(version, width, height, loops, frames)
