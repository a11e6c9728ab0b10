"""The tests' own readers, on files whose pixels are known: image_files.py's PNG files in every
filter and colour type and its GIF files (made here and by ImageMagick), and the harness's
trace files cut off in the middle of a line.

Run: python3 tests/e2e/test_harness.py   (or: ctest -L e2e)
"""

import os
import struct
import subprocess
import tempfile
import unittest
import zlib

import harness
import image_files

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
                    image = image_files.read_png(self.path)
                    self.assertEqual((image.width, image.height), (WIDTH, HEIGHT))
                    self.assertEqual(image.rgb, expected)

    def test_image_helpers(self):
        write_png(self.path, self.rgb, 2, 3, [0])
        image = image_files.read_png(self.path)
        self.assertEqual(image.pixel(6, 4), tuple(self.rgb[-3:]))
        self.assertEqual(image.crop(2, 1, 3, 2).pixel(0, 0), image.pixel(2, 1))
        changed = bytearray(self.rgb)
        changed[3 * (2 * WIDTH + 3)] ^= 1
        self.assertEqual(image.count_differences(image_files.Image(WIDTH, HEIGHT, bytes(changed))), 1)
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
                    image_files.read_png(self.path)

    def test_imagemagick_files(self):
        # What ImageMagick writes for a screenshot: palettes of few bits, grey, true colour.
        if not os.access(harness.IMAGEMAGICK_CONVERT, os.X_OK):
            self.fail("ImageMagick is missing: run scripts/install-deps --tests")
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
                image = image_files.read_png(self.path)
                self.assertEqual((image.width, image.height), (3 * len(colours), 2))
                for index, colour in enumerate(colours):
                    self.assertEqual(image.pixel(3 * index + 1, 1), expected[colour], colour)


class ReadGif(unittest.TestCase):
    def test_imagemagick_animations(self):
        # Animations written by ImageMagick and read back by it as the reference: a small one,
        # and a large one of 200 colours in no order, whose codes fill LZW's table (12 bits)
        # and clear it.
        if not os.access(harness.IMAGEMAGICK_CONVERT, os.X_OK):
            self.fail("ImageMagick is missing: run scripts/install-deps --tests")
        with tempfile.TemporaryDirectory() as directory:
            small = sample_rgb()
            colours = [bytes(((i * 37) % 256, (i * 91) % 256, (i * 53 + 7) % 256))
                       for i in range(200)]
            state = 12345
            noise = bytearray()
            for _ in range(WIDTH * 20 * HEIGHT * 20):
                state = (state * 1103515245 + 12345) % 2 ** 31
                noise += colours[(state >> 16) % 200]
            # (name, size, pictures, delays, ImageMagick's -loop, the repeat count it writes:
            # its -loop counts the plays, the file the repeats after the first).
            cases = [("small", WIDTH, HEIGHT, [small, small[::-1]], [7, 3], 0, 0),
                     ("large", WIDTH * 20, HEIGHT * 20, [bytes(noise), bytes(noise[::-1])],
                      [250, 1], 3, 2)]
            gif = os.path.join(directory, "animation.gif")
            for name, width, height, pictures, delays, loop, repeats in cases:
                with self.subTest(name):
                    arguments = [harness.IMAGEMAGICK_CONVERT, "-loop", str(loop)]
                    for number, (rgb, delay) in enumerate(zip(pictures, delays)):
                        path = os.path.join(directory, f"frame{number}.png")
                        write_png_sized(path, width, height, rgb)
                        arguments += ["-delay", str(delay), path]
                    subprocess.run(arguments + [gif], check=True, timeout=30)
                    read = image_files.read_gif(gif)
                    self.assertEqual(read.version, "GIF89a")
                    self.assertEqual(read.loops, repeats)
                    self.assertEqual([frame.delay for frame in read.frames], delays)
                    for number, frame in enumerate(read.frames):
                        reference = os.path.join(directory, f"reference{number}.png")
                        subprocess.run([harness.IMAGEMAGICK_CONVERT, f"{gif}[{number}]",
                                        f"PNG24:{reference}"], check=True, timeout=30)
                        self.assertEqual((frame.image.width, frame.image.height), (width, height))
                        self.assertEqual(frame.image.rgb, image_files.read_png(reference).rgb)
            with open(gif, "rb") as file:
                good = file.read()
            for damaged in (b"GIF89b" + good[6:], good[:len(good) // 2]):
                with open(gif, "wb") as file:
                    file.write(damaged)
                with self.assertRaises(ValueError):
                    image_files.read_gif(gif)


def write_png_sized(path: str, width: int, height: int, rgb: bytes) -> None:
    """An RGB PNG of any size, unfiltered."""
    raw = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind: bytes, body: bytes) -> bytes:
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" +
                   chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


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
