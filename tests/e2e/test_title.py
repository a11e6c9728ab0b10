"""The title's ripple and fade in the real program: headless runs in every pixel format, whose
trace must count the title's phase down and whose last frame must equal, pixel for pixel, a
model of the whole frame (background, fists, title) written here in plain Python.

The model reads the pictures from the media files themselves, so it shares no code with the
program: if both agree on every pixel, the clear, the fists' colour-keyed copies in slot order,
the title's row shifts, its colour key and its blend (or copy on 8 bits) are all as intended.

Run: python3 tests/e2e/test_title.py --program build/app/zarvel   (or: ctest -R e2e_title)
"""

import math
import os
import struct
import unittest
from typing import NamedTuple, Optional

import harness

MEDIA = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "media")
SEED = 7
CAPTION_ROWS = 12     # the caption line is written in the bottom 12 rows; not modelled here
BACKGROUND = 100      # the raw value every pixel is cleared to, in every format
TITLE_WIDTH, TITLE_HEIGHT = 198, 53
AMPLITUDE = 7
WAVE_STEP = (256 * 65536) // 75   # 16.16 wave index steps per row for a wave length of 75 rows


# ---------------------------------------------------------------------------------------------
# The pictures, read from the media files.

class Picture(NamedTuple):
    width: int
    height: int
    rows: list   # top row first, each a list of (red, green, blue)


def read_dib(data: bytes, offset: int, rows: Optional[int] = None) -> Picture:
    """A 4-bit device-independent bitmap (header, 16 colours, rows bottom first) at offset.
    rows: how many colour rows to take (an icon's header counts its mask rows as well)."""
    header_size, width, height, planes, bits = struct.unpack_from("<IiiHH", data, offset)
    if bits != 4 or planes != 1:
        raise ValueError(f"a {bits}-bit picture, where the media are 4-bit")
    rows = rows if rows is not None else height
    colours = [(data[at + 2], data[at + 1], data[at])
               for at in range(offset + header_size, offset + header_size + 16 * 4, 4)]
    pixels_at = offset + header_size + 16 * 4
    stride = ((width * 4 + 31) // 32) * 4
    picture_rows = []
    for y in range(rows):
        row_at = pixels_at + (rows - 1 - y) * stride
        indices = [(data[row_at + x // 2] >> (4 if x % 2 == 0 else 0)) & 0x0F
                   for x in range(width)]
        picture_rows.append([colours[index] for index in indices])
    return Picture(width, rows, picture_rows)


def read_bmp(path: str) -> Picture:
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path} is not a BMP file")
    return read_dib(data, 14)


def read_ico(path: str) -> Picture:
    with open(path, "rb") as file:
        data = file.read()
    if struct.unpack_from("<HHH", data, 0) != (0, 1, 1):
        raise ValueError(f"{path} is not an icon file with one image")
    width, height = data[6], data[7]
    (image_at,) = struct.unpack_from("<I", data, 18)
    picture = read_dib(data, image_at, rows=height)
    # The model draws the whole square and leaves black to the colour key, which holds only
    # while the icon's own transparency mask is empty.
    header_size = struct.unpack_from("<I", data, image_at)[0]
    mask_at = image_at + header_size + 16 * 4 + height * ((width * 4 + 31) // 32) * 4
    mask = data[mask_at:mask_at + height * ((width + 31) // 32) * 4]
    if any(mask):
        raise ValueError(f"{path} has transparent pixels of its own, which the model ignores")
    return picture


TITLE = read_bmp(os.path.join(MEDIA, "zarvel.bmp"))
FISTS = [read_ico(os.path.join(MEDIA, f"pesnica{number}.ico")) for number in range(1, 5)]


# ---------------------------------------------------------------------------------------------
# Pixel formats: raw values, the blend on 8-bit channel values, and what the screenshot shows.

# The colours an 8-bit screen keeps for the system in entries 0 to 9 and 246 to 255; the colour
# table leaves all the entries between black.
SYSTEM_COLOURS_LOW = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128),
                      (128, 0, 128), (0, 128, 128), (192, 192, 192), (192, 220, 192),
                      (166, 202, 240)]
SYSTEM_COLOURS_HIGH = [(255, 251, 240), (160, 160, 164), (128, 128, 128), (255, 0, 0),
                       (0, 255, 0), (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255),
                       (255, 255, 255)]
PALETTE = SYSTEM_COLOURS_LOW + [(0, 0, 0)] * 236 + SYSTEM_COLOURS_HIGH


class Format(NamedTuple):
    bpp: int
    fields: Optional[tuple]   # (shift, bits) of red, green, blue; None for the palette format

    def raw(self, colour: tuple) -> int:
        """The raw value of a colour: each channel's top bits in its field, or the nearest
        palette entry (lowest index on a tie)."""
        if self.fields is None:
            return min(range(256), key=lambda index: (
                sum((a - b) ** 2 for a, b in zip(PALETTE[index], colour)), index))
        return sum((value >> (8 - bits)) << shift
                   for value, (shift, bits) in zip(colour, self.fields))

    def shown(self, raw: int) -> tuple:
        """What the screenshot shows for a raw value: each field widened by repeating its bits
        (a 5-bit 31 shows as 255), or the palette entry."""
        if self.fields is None:
            return PALETTE[raw]
        colour = []
        for shift, bits in self.fields:
            value = (raw >> shift) & ((1 << bits) - 1)
            wide, filled = 0, 0
            while filled < 8:
                move = 8 - filled - bits
                wide |= value << move if move >= 0 else value >> -move
                filled += bits
            colour.append(wide & 0xFF)
        return tuple(colour)

    def blend(self, title: int, under: int, alpha: int) -> int:
        """The title pixel over the surface pixel, on 8-bit channel values; blue's weight of the
        surface is 256 - alpha where red's and green's is 255 - alpha."""
        result = 0
        for channel, (shift, bits) in enumerate(self.fields):
            mask = (1 << bits) - 1
            title8 = ((title >> shift) & mask) << (8 - bits)
            under8 = ((under >> shift) & mask) << (8 - bits)
            weight = 256 - alpha if channel == 2 else 255 - alpha
            value8 = (title8 * alpha + under8 * weight) // 256
            result |= (value8 >> (8 - bits)) << shift
        return result


FORMATS = {
    8: Format(8, None),
    15: Format(15, ((10, 5), (5, 5), (0, 5))),
    16: Format(16, ((11, 5), (5, 6), (0, 5))),
    24: Format(24, ((16, 8), (8, 8), (0, 8))),
    32: Format(32, ((16, 8), (8, 8), (0, 8))),
}


# ---------------------------------------------------------------------------------------------
# The frame.

def halved(value: int) -> int:
    """Integer halving that truncates toward zero: -3 gives -1, not -2."""
    return -((-value) // 2) if value < 0 else value // 2


def phase_of_step(step: int) -> int:
    """The title's phase in frame step `step` when every step draws: 0, 255, 254 ..."""
    return (256 - (step - 1)) % 256


def expected_alpha(phase: int) -> int:
    # At phases 64 and 192 the cosine is exactly zero, so alpha is exactly 127. The program
    # forms cos * 110 + 127 in extended precision and gets 127 at both; in Python's doubles the
    # rounding error of cos(3 pi / 2), about -1.8e-16, makes the sum 126.99999999999997 at 192,
    # which would truncate to 126. Everywhere else no sum is near enough to a whole number.
    if phase in (64, 192):
        return 127
    return int(math.cos(2 * math.pi * phase / 256) * 110 + 127)


def round_half_away(value: float) -> int:
    return int(math.copysign(math.floor(abs(value) + 0.5), value))


def row_offset(phase: int, row: int) -> int:
    """The sideways shift of title row `row`: the sine at the row's wave index, times 7."""
    index = ((2 * phase * 65536 + row * WAVE_STEP) // 65536) & 0xFF
    return round_half_away(AMPLITUDE * math.sin(2 * math.pi * index / 256))


def model_frame(pixel_format: Format, width: int, height: int, fists: list,
                phase: int) -> bytes:
    """The frame as the screenshot should show it, RGB, top row first: cleared to the raw 100,
    the fists from slot 8 down to 1 (so slot 1 lies on top), then the title."""
    key = pixel_format.raw((0, 0, 0))
    surface = [[BACKGROUND] * width for _ in range(height)]

    def raw_rows(picture: Picture) -> list:
        # Each of the picture's few colours is converted once, as the program's drawables are.
        colours = {colour for row in picture.rows for colour in row}
        raw_of = {colour: pixel_format.raw(colour) for colour in colours}
        return [[raw_of[colour] for colour in row] for row in picture.rows]

    fist_rows = [raw_rows(fist) for fist in FISTS]
    for slot in range(8, 0, -1):
        left, top = fists[slot - 1][0], fists[slot - 1][1]
        for y, row in enumerate(fist_rows[(slot - 1) % 4]):
            for x, raw in enumerate(row):
                if raw != key and 0 <= left + x < width and 0 <= top + y < height:
                    surface[top + y][left + x] = raw

    alpha = expected_alpha(phase)
    left, top = halved(width - TITLE_WIDTH), halved(height - TITLE_HEIGHT)
    for r, row in enumerate(raw_rows(TITLE)):
        y = top + r
        if not 0 <= y < height:
            continue
        start = left + row_offset(phase, r)
        for i, raw in enumerate(row):
            x = start + i
            if raw == key or not 0 <= x < width:
                continue
            if pixel_format.fields is None:
                surface[y][x] = raw
            else:
                surface[y][x] = pixel_format.blend(raw, surface[y][x], alpha)
    return bytes(value for row in surface for raw in row for value in pixel_format.shown(raw))


# ---------------------------------------------------------------------------------------------
# The tests.

def run_headless(bpp: int, frames: int, size: Optional[tuple] = None) -> tuple:
    """Runs the program headless; its trace records and its screenshot."""
    arguments = ["--headless", "--seed", str(SEED), "--bpp", str(bpp), "--frames", str(frames),
                 "--screenshot", "shot.png", "--trace", "trace.jsonl"]
    if size is not None:
        arguments += ["--size", f"{size[0]}x{size[1]}"]
    files = {}

    def keep(program):
        files["records"] = harness.read_trace(program.file("trace.jsonl"))
        files["image"] = harness.read_png(program.file("shot.png"))
    result = harness.run(arguments, keep=keep)
    if result.exit_code != 0:
        raise AssertionError(f"the run {arguments} failed: {result}")
    return files["records"], files["image"]


class ModelCheck(unittest.TestCase):
    """The model itself, on values worked out by hand, before it judges the program."""

    def test_ripple_of_the_first_frame(self):
        self.assertEqual([row_offset(0, row) for row in range(TITLE_HEIGHT)],
                         [0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7,
                          6, 6, 6, 5, 5, 5, 4, 4, 3, 3, 2, 2, 1, 0, 0, -1, -1, -2, -3, -3, -4,
                          -4, -5, -5, -5, -6, -6, -6, -7])

    def test_blend_and_palette(self):
        rgb565, rgb555 = FORMATS[16], FORMATS[15]
        cases = [  # format, title pixel, surface pixel, alpha, result
            (rgb565, 0xFFFF, 0x0064, 237, 0xE75C), (rgb565, 0xFFFF, 0x0064, 127, 0x7C11),
            (rgb565, 0xFFFF, 0x0064, 17, 0x10C5), (rgb565, 0xC618, 0x0064, 237, 0xB596),
            (rgb565, 0x8410, 0x0064, 237, 0x73AF), (rgb565, 0xFFFF, 0xFFFF, 17, 0xF7DF),
            (rgb555, 0x7FFF, 0x0064, 237, 0x739C)]
        for pixel_format, title, under, alpha, result in cases:
            with self.subTest(bpp=pixel_format.bpp, title=hex(title), alpha=alpha):
                self.assertEqual(pixel_format.blend(title, under, alpha), result)
        indexed = FORMATS[8]
        self.assertEqual([indexed.raw(colour) for colour in (
            (255, 255, 255), (192, 192, 192), (128, 128, 128), (0, 255, 0), (255, 0, 255),
            (0, 128, 128), (0, 0, 0))], [255, 7, 248, 250, 253, 6, 0])
        self.assertEqual(indexed.shown(BACKGROUND), (0, 0, 0))
        self.assertEqual(rgb565.shown(BACKGROUND), (0, 12, 33))
        self.assertEqual(rgb555.shown(BACKGROUND), (0, 24, 33))

    def test_alpha_at_the_turning_points(self):
        self.assertEqual([expected_alpha(phase) for phase in (0, 255, 64, 128, 192)],
                         [237, 236, 127, 17, 127])


class TitleInTheRealProgram(unittest.TestCase):

    def assert_trace_counts_down(self, records: list, frames: int, size: tuple) -> None:
        self.assertEqual([r["step"] for r in records], list(range(1, frames + 1)))
        for record in records:
            phase = phase_of_step(record["step"])
            self.assertEqual((record["drawn"], record["size"], record["phase"], record["alpha"]),
                             (True, list(size), phase, expected_alpha(phase)),
                             f"step {record['step']}")

    def assert_frame_matches_model(self, bpp: int, image: harness.Image, record: dict) -> None:
        width, height = image.width, image.height
        self.assertEqual([width, height], record["size"])
        expected = model_frame(FORMATS[bpp], width, height, record["fists"], record["phase"])
        differing = []
        for y in range(height - CAPTION_ROWS):
            for x in range(width):
                at = (y * width + x) * 3
                if image.rgb[at:at + 3] != expected[at:at + 3]:
                    differing.append((x, y, image.pixel(x, y), tuple(expected[at:at + 3])))
        self.assertEqual(len(differing), 0,
                         f"{len(differing)} pixels differ from the model, (x, y, shown, "
                         f"expected) first: {differing[:8]}")

    def test_every_format(self):
        # 1: phase 0; 65: phase 192, where alpha is exactly 127; 129: phase 128, the faintest;
        # 300: past a whole turn of the phase, at 213, so the trace sees every phase once.
        for bpp in sorted(FORMATS):
            for frames in (1, 65, 129, 300):
                with self.subTest(bpp=bpp, frames=frames):
                    records, image = run_headless(bpp, frames)
                    self.assert_trace_counts_down(records, frames, (276, 90))
                    self.assert_frame_matches_model(bpp, image, records[-1])

    def test_surfaces_that_cut_the_title(self):
        cases = [  # bpp, size, the title's left and top edges before its ripple
            (16, (195, 90), -1, 18),   # narrower than the title: every row loses columns
            (24, (276, 40), 39, -6),   # shorter than the title: its top six rows are cut off
            (8, (150, 30), -24, -11),  # both, with the title opaque
        ]
        for bpp, size, left, top in cases:
            with self.subTest(bpp=bpp, size=size):
                self.assertEqual((halved(size[0] - TITLE_WIDTH), halved(size[1] - TITLE_HEIGHT)),
                                 (left, top))
                records, image = run_headless(bpp, 40, size)
                self.assert_trace_counts_down(records, 40, size)
                self.assert_frame_matches_model(bpp, image, records[-1])


if __name__ == "__main__":
    harness.main()
