"""The pixels of a PNG file, for the tests that look at pictures: non-interlaced, 8 bits or
fewer per sample, greyscale, RGB, palette, with or without alpha (what libansilove and a
browser's screenshot write). Python's own zlib does the inflating."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Png:
    def __init__(self, data):
        if not data.startswith(SIGNATURE):
            raise ValueError("not a PNG file")
        chunks, at = {}, len(SIGNATURE)
        idat = b""
        while at < len(data):
            length, kind = struct.unpack(">I4s", data[at:at + 8])
            body = data[at + 8:at + 8 + length]
            if kind == b"IDAT":
                idat += body
            else:
                chunks.setdefault(kind, body)
            at += 12 + length
        (self.width, self.height, self.depth, self.colour, _, _,
         interlace) = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
        if interlace or self.depth > 8:
            raise ValueError("an interlaced or 16-bit PNG")
        palette = chunks.get(b"PLTE", b"")
        self.palette = [tuple(palette[i:i + 3]) for i in range(0, len(palette), 3)]
        self.channels = CHANNELS[self.colour]
        self.rows = self._unfilter(zlib.decompress(idat))

    def _unfilter(self, raw):
        bits = self.depth * self.channels
        stride = (self.width * bits + 7) // 8
        step = max(1, bits // 8)
        rows, previous, at = [], bytearray(stride), 0
        for _ in range(self.height):
            kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
            at += 1 + stride
            for i in range(stride):
                left = line[i - step] if i >= step else 0
                up = previous[i]
                corner = previous[i - step] if i >= step else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 2:
                    line[i] = (line[i] + up) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 0xFF
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    line[i] = (line[i] + (left if pa <= pb and pa <= pc else
                                          up if pb <= pc else corner)) & 0xFF
            rows.append(bytes(line))
            previous = line
        return rows

    def sample(self, row, index):
        if self.depth == 8:
            return row[index]
        per_byte = 8 // self.depth
        byte = row[index // per_byte]
        shift = 8 - self.depth * (index % per_byte + 1)
        return byte >> shift & ((1 << self.depth) - 1)

    def pixel(self, x, y):
        """The (red, green, blue) of one pixel."""
        row = self.rows[y]
        values = [self.sample(row, x * self.channels + c) for c in range(self.channels)]
        if self.colour == 3:
            return self.palette[values[0]]
        if self.colour in (0, 4):
            return (values[0],) * 3
        return tuple(values[:3])


def read(path):
    with open(path, "rb") as f:
        return Png(f.read())
