"""Screenshots of the end-to-end scripts: binary PPM files (P6, 8 bits) as
ImageMagick's `import -depth 8` writes them, read into a width, a height and
the raw RGB bytes. Run as `python3 -m ppm bands FILE COLOUR...` it prints,
for each named colour, the number of pixel rows whose stretch from 30 % to
45 % of the width is wholly that colour: the text area right of the short
lines, left of the overview strip."""
import sys

COLOURS = {
    'yellow': (255, 255, 0),
    'red': (255, 0, 0),
    'pink': (255, 0, 255),
    'white': (255, 255, 255),
}


def load(name):
    """(width, height, pixels) of a P6 file; header comments are skipped."""
    data = open(name, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            while data[pos:pos + 1] != b'\n':
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def reader(name):
    """(width, height, rgb) where rgb(x, y) is the pixel's colour tuple."""
    width, height, pixels = load(name)

    def rgb(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    return width, height, rgb


def bands(name, colours):
    width, height, rgb = reader(name)
    counts = {colour: 0 for colour in colours}
    x0, x1 = int(width * 0.30), int(width * 0.45)
    for y in range(height):
        row = {rgb(x, y) for x in range(x0, x1)}
        if len(row) == 1:
            for colour in colours:
                if COLOURS[colour] in row:
                    counts[colour] += 1
    return [counts[colour] for colour in colours]


if __name__ == '__main__':
    if len(sys.argv) < 4 or sys.argv[1] != 'bands':
        sys.exit('usage: python3 -m ppm bands FILE COLOUR...')
    print(*bands(sys.argv[2], sys.argv[3:]))
