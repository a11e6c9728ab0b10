"""The harness's own readers, on files whose pixels are known: PNG files in every filter and
colour type (made here and by ImageMagick), and trace files cut off in the middle of a line.

Run: python3 tests/e2e/test_harness.py   (or: ctest -L e2e)
"""

import os
import struct
import subprocess
import tempfile
import unittest
import zlib

import harness

WIDTH, HEIGHT = 7, 5


def sample_rgb() -> bytes:
    """A 7 x 5 picture whose bytes all differ from their neighbours, so every filter matters."""
    return bytes((x * 37 + y * 91 + channel * 53 + x * y * 11) % 256
                 for y in range(HEIGHT) for x in range(WIDTH) for channel in range(3))


def paeth(left: int, above: int, upper_left: int) -> int:
    estimate = left + above - upper_left
    distances = (abs(estimate - left), abs(estimate - above), abs(estimate - upper_left))
    if distances[0] <= distances[1] and distances[0] <= distances[2]:
        return left
    return above if distances[1] <= distances[2] else upper_left


def filtered_row(kind: int, row: bytes, previous: bytes, step: int) -> bytes:
    """Encodes one row with one filter type, straight from the PNG definition."""
    out = bytearray([kind])
    for i, value in enumerate(row):
        left = row[i - step] if i >= step else 0
        above = previous[i]
        upper_left = previous[i - step] if i >= step else 0
        predictor = [0, left, above, (left + above) // 2, paeth(left, above, upper_left)][kind]
        out.append((value - predictor) % 256)
    return bytes(out)


def chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path: str, samples: bytes, colour_type: int, channels: int, filters,
              palette: bytes = b"") -> None:
    row_bytes = WIDTH * channels
    raw = bytearray()
    previous = bytes(row_bytes)
    for y in range(HEIGHT):
        row = samples[y * row_bytes:(y + 1) * row_bytes]
        raw += filtered_row(filters[y % len(filters)], row, previous, channels)
        previous = row
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, colour_type, 0, 0, 0)
    compressed = zlib.compress(bytes(raw))
    # The image data split over two chunks, as encoders may do.
    parts = [compressed[:len(compressed) // 2], compressed[len(compressed) // 2:]]
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                   (chunk(b"PLTE", palette) if palette else b"") +
                   b"".join(chunk(b"IDAT", part) for part in parts) + chunk(b"IEND", b""))


class ReadPng(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory()
        self.addCleanup(directory.cleanup)
        self.path = os.path.join(directory.name, "image.png")
        self.rgb = sample_rgb()

    def test_every_filter_type_and_colour_type(self):
        pixels = [self.rgb[i:i + 3] for i in range(0, len(self.rgb), 3)]
        grey = bytes(pixel[0] for pixel in pixels)
        rgba = b"".join(pixel + bytes([200]) for pixel in pixels)
        grey_alpha = b"".join(bytes([pixel[0], 9]) for pixel in pixels)
        expected_grey = bytes(value for value in grey for _ in range(3))
        palette = bytes(range(0, 96))  # 32 colours
        indices = bytes((x + y * 3) % 32 for y in range(HEIGHT) for x in range(WIDTH))
        expected_palette = b"".join(palette[3 * i:3 * i + 3] for i in indices)
        cases = [
            ("RGB", 2, 3, self.rgb, self.rgb, b""),
            ("RGBA", 6, 4, rgba, self.rgb, b""),
            ("grey", 0, 1, grey, expected_grey, b""),
            ("grey and alpha", 4, 2, grey_alpha, expected_grey, b""),
            ("palette", 3, 1, indices, expected_palette, palette),
        ]
        for name, colour_type, channels, samples, expected, plte in cases:
            for filters in ([0], [1], [2], [3], [4], [4, 3, 2, 1, 0]):
                with self.subTest(colour=name, filters=filters):
                    write_png(self.path, samples, colour_type, channels, filters, plte)
                    image = harness.read_png(self.path)
                    self.assertEqual((image.width, image.height), (WIDTH, HEIGHT))
                    self.assertEqual(image.rgb, expected)

    def test_image_helpers(self):
        write_png(self.path, self.rgb, 2, 3, [0])
        image = harness.read_png(self.path)
        self.assertEqual(image.pixel(6, 4), tuple(self.rgb[-3:]))
        self.assertEqual(image.crop(2, 1, 3, 2).pixel(0, 0), image.pixel(2, 1))
        changed = bytearray(self.rgb)
        changed[3 * (2 * WIDTH + 3)] ^= 1
        self.assertEqual(image.count_differences(harness.Image(WIDTH, HEIGHT, bytes(changed))), 1)
        self.assertEqual(image.colours(),
                         {tuple(self.rgb[i:i + 3]) for i in range(0, len(self.rgb), 3)})
        with self.assertRaises(IndexError):
            image.pixel(WIDTH, 0)

    def test_damaged_files_are_refused(self):
        write_png(self.path, self.rgb, 2, 3, [1])
        with open(self.path, "rb") as file:
            good = file.read()
        damaged = {
            "not a PNG": b"GIF89a" + good[6:],
            "wrong CRC": good[:40] + bytes([good[40] ^ 0xFF]) + good[41:],
            "cut short": good[:len(good) - 20],
        }
        for name, data in damaged.items():
            with self.subTest(name):
                with open(self.path, "wb") as file:
                    file.write(data)
                with self.assertRaises(ValueError):
                    harness.read_png(self.path)

    def test_imagemagick_files(self):
        # What ImageMagick writes for a screenshot: palettes of few bits, grey, true colour.
        if not os.access(harness.IMAGEMAGICK_CONVERT, os.X_OK):
            self.fail("ImageMagick is missing: run scripts/install-deps")
        colours = ["red", "lime", "blue", "white", "black", "yellow", "cyan", "magenta"]
        expected = {"red": (255, 0, 0), "lime": (0, 255, 0), "blue": (0, 0, 255),
                    "white": (255, 255, 255), "black": (0, 0, 0), "yellow": (255, 255, 0),
                    "cyan": (0, 255, 255), "magenta": (255, 0, 255)}
        arguments = [harness.IMAGEMAGICK_CONVERT]
        for colour in colours:
            arguments += ["-size", "3x2", f"xc:{colour}"]
        arguments += ["+append"]
        for kind in ("PNG8", "PNG24", "PNG32", "PNG"):
            with self.subTest(kind):
                subprocess.run(arguments + [f"{kind}:{self.path}"], check=True, timeout=30)
                image = harness.read_png(self.path)
                self.assertEqual((image.width, image.height), (3 * len(colours), 2))
                for index, colour in enumerate(colours):
                    self.assertEqual(image.pixel(3 * index + 1, 1), expected[colour], colour)


class ReadTrace(unittest.TestCase):
    def test_a_line_still_being_written_is_left_out(self):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "trace.jsonl")
            with open(path, "w") as file:
                file.write('{"step":1,"drawn":true}\n{"step":2,"drawn":false}\n{"step":3,"dr')
            self.assertEqual(harness.read_trace(path),
                             [{"step": 1, "drawn": True}, {"step": 2, "drawn": False}])
            with open(path, "w") as file:
                file.write('{"step":1}\nnot json\n')
            with self.assertRaisesRegex(ValueError, ":2 "):
                harness.read_trace(path)


if __name__ == "__main__":
    harness.main()
