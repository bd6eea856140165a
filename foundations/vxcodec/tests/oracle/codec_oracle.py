"""Fixtures and pixel dumps for the codec oracle tests.

  codec_oracle.py fixtures <folder>   makes image files with Pillow, ImageMagick and tiffcp (and
                                      a few bitmaps built byte by byte), and for each the pixels
                                      Pillow reads, as the codecs must deliver them; lists them in
                                      <folder>/manifest.txt as "<file> <dump or FAIL>".
  codec_oracle.py dump <image> <out>  writes the pixels Pillow reads from <image>.

Dump format: "VXDUMP <width> <height> <planes> <bytes per sample>\\n", then the planes one after
another, rows top first, samples little-endian.
"""

import struct
import subprocess
import sys

import numpy as np
from PIL import Image

W, H = 23, 11


def write_dump(path, planes):
    planes = [np.asarray(p) for p in planes]
    sample = 2 if planes[0].dtype.itemsize > 1 else 1
    h, w = planes[0].shape
    with open(path, "wb") as out:
        out.write(f"VXDUMP {w} {h} {len(planes)} {sample}\n".encode())
        for p in planes:
            out.write(p.astype("<u2" if sample == 2 else "u1").tobytes())


def planes_of(im):
    """Pillow's pixels as the codecs' planes."""
    if im.mode in ("I;16", "I;16L", "I;16B", "I"):
        return [np.array(im).astype(np.uint16)]
    if im.mode == "LA":
        grey, alpha = im.split()
        return [grey, grey, grey, alpha]
    if im.mode == "RGBA":
        return list(im.split())
    if im.mode in ("1", "L") and "transparency" not in im.info:
        return [im.convert("L")]
    if im.mode == "L":
        return [im]
    return list(im.convert("RGB").split())


def dump(image_path, out_path, transform=None):
    """transform: "rgb" drops an alpha channel (as the TIFF decoder does), "grey" takes a palette
    image whose palette is the grey ramp as grey (as the BMP reader does), "565" keeps the bits a
    5-6-5 bit field holds."""
    with Image.open(image_path) as im:
        im.load()
        if transform == "rgb":
            im = im.convert("RGB")
        elif transform == "grey":
            im = im.convert("L")
        planes = planes_of(im)
        if transform == "565":
            planes = [np.asarray(p) & m for p, m in zip(planes, (0xF8, 0xFC, 0xF8))]
        write_dump(out_path, planes)


def gradient_rgb():
    y, x = np.mgrid[0:H, 0:W]
    rgb = np.stack([(x * 11) % 256, (y * 23) % 256, (x * y * 7 + 5) % 256], axis=-1)
    return Image.fromarray(rgb.astype(np.uint8), "RGB")


def gradient_grey():
    y, x = np.mgrid[0:H, 0:W]
    return Image.fromarray(((x * 13 + y * 29) % 256).astype(np.uint8), "L")


def bmp_header(width, height, bits, compression, extra, data_size, colours=0):
    offset = 54 + len(extra)
    head = b"BM" + struct.pack("<IHHI", offset + data_size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, data_size, 2835,
                       2835, colours, 0)
    return head + info + extra


def rle4_grey(path):
    """A 4-bit RLE bitmap with the grey palette i x 0x111111: runs and literals."""
    palette = b"".join(struct.pack("<I", i * 0x111111) for i in range(16))
    codes = bytearray()
    for y in range(H):  # file rows bottom-up
        row = [((x // 3) + y) % 16 for x in range(W)]
        x = 0
        while x < W:
            if x % 2 == 0 and x + 6 <= W:
                # A literal of 6 nibbles: 3 bytes, an odd count, so one fill byte follows. (Odd
                # nibble counts are left out: Pillow drops their last nibble.)
                n = 6
                nibbles = row[x:x + n]
                codes += bytes([0, n]) + bytes(nibbles[i] << 4 | nibbles[i + 1] for i in range(0, 6, 2))
                codes += b"\0"
                x += n
            else:
                run = 1
                while x + run < W and row[x + run] == row[x] and run < 255:
                    run += 1
                codes += bytes([run, row[x] << 4 | row[x]])
                x += run
        codes += b"\0\0"
    codes += b"\0\1"
    with open(path, "wb") as out:
        out.write(bmp_header(W, H, 4, 2, palette, len(codes), 16) + codes)


def bitfields565(path):
    y, x = np.mgrid[0:H, 0:W]
    r, g, b = (x * 3) % 32, (y * 5 + x) % 64, (x + y) % 32
    values = (r << 11 | g << 5 | b).astype("<u2")
    stride = (W * 2 + 3) & ~3
    rows = b"".join(values[H - 1 - i].tobytes().ljust(stride, b"\0") for i in range(H))
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    with open(path, "wb") as out:
        out.write(bmp_header(W, H, 16, 3, masks, len(rows)) + rows)


def top_down(source, path):
    """Turns a bottom-up 24-bit bitmap into its top-down twin."""
    data = open(source, "rb").read()
    offset, = struct.unpack("<I", data[10:14])
    width, height = struct.unpack("<ii", data[18:26])
    stride = (width * 3 + 3) & ~3
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    head = bytearray(data[:offset])
    head[22:26] = struct.pack("<i", -height)
    open(path, "wb").write(bytes(head) + b"".join(reversed(rows)))


def set_tiff_short(path, tag, value):
    """Rewrites a SHORT entry of a little-endian TIFF's first directory in place."""
    data = bytearray(open(path, "rb").read())
    assert data[:2] == b"II"
    ifd, = struct.unpack("<I", data[4:8])
    count, = struct.unpack("<H", data[ifd:ifd + 2])
    for i in range(count):
        at = ifd + 2 + 12 * i
        if struct.unpack("<H", data[at:at + 2])[0] == tag:
            data[at + 8:at + 10] = struct.pack("<H", value)
    open(path, "wb").write(bytes(data))


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def fixtures(folder):
    rgb = gradient_rgb()
    grey = gradient_grey()
    palette = rgb.quantize(colors=40)
    made = []  # (file, expected load: True or False)

    def f(name):
        return f"{folder}/{name}"

    # PNG
    palette.save(f("palette8.png"))
    rgb.quantize(colors=12).save(f("palette4.png"), bits=4)
    grey.convert("1").save(f("grey1.png"))
    grey.point(lambda v: v // 64).save(f("grey2.png"), bits=2)
    grey.point(lambda v: v // 16).save(f("grey4.png"), bits=4)
    grey.save(f("grey-trns.png"), transparency=29)
    palette.save(f("palette-trns.png"), transparency=3)
    rgb.save(f("rgb-trns.png"), transparency=(0, 23, 5))
    Image.merge("LA", (grey, grey.point(lambda v: 255 - v))).save(f("grey-alpha.png"))
    rgb.convert("RGBA").save(f("rgba.png"))
    run("convert", f("rgba.png"), "-interlace", "PNG", f("adam7.png"))
    run("convert", f("grey-alpha.png"), "-interlace", "PNG", f("adam7-grey-alpha.png"))
    grey16 = Image.fromarray((np.arange(W * H).reshape(H, W) * 2531 % 65536).astype(np.uint16))
    grey16.save(f("grey16.png"))
    made += [(n, True) for n in ["palette8.png", "palette4.png", "grey1.png", "grey2.png",
                                 "grey4.png", "grey-trns.png", "palette-trns.png", "rgb-trns.png",
                                 "grey-alpha.png", "rgba.png", "adam7.png",
                                 "adam7-grey-alpha.png"]]
    made.append(("grey16.png", False))

    # TIFF
    grey.save(f("grey8.tif"))
    rgb.save(f("rgb8.tif"))
    grey16.save(f("grey16.tif"))
    palette.save(f("palette.tif"))
    run("tiffcp", "-c", "lzw:2", f("grey8.tif"), f("grey8-lzw-predictor.tif"))
    run("tiffcp", "-c", "lzw:2", f("rgb8.tif"), f("rgb8-lzw-predictor.tif"))
    run("tiffcp", "-c", "lzw", "-r", "3", f("grey16.tif"), f("grey16-lzw-strips.tif"))
    run("tiffcp", "-c", "packbits", f("rgb8.tif"), f("rgb8-packbits.tif"))
    run("tiffcp", "-c", "lzw", f("palette.tif"), f("palette-lzw.tif"))
    grey.save(f("inverted.tif"))
    set_tiff_short(f("inverted.tif"), 262, 0)
    rgb.convert("RGBA").save(f("rgba.tif"))
    run("convert", f("rgb8.tif"), "-endian", "MSB", f("rgb8-big-endian.tif"))
    made += [(n, True) for n in ["grey8.tif", "rgb8.tif", "grey16.tif", "palette.tif",
                                 "grey8-lzw-predictor.tif", "rgb8-lzw-predictor.tif",
                                 "grey16-lzw-strips.tif", "rgb8-packbits.tif", "palette-lzw.tif",
                                 "inverted.tif", "rgba.tif", "rgb8-big-endian.tif"]]
    Image.merge("LA", (grey, grey)).save(f("grey-alpha.tif"))
    made.append(("grey-alpha.tif", False))

    # BMP
    grey.save(f("grey8.bmp"))
    palette.save(f("palette8.bmp"))
    grey.convert("1").save(f("mono.bmp"))
    rgb.save(f("rgb24.bmp"))
    run("convert", f("grey8.bmp"), "-colors", "16", "BMP3:" + f("palette4.bmp"))
    run("convert", f("palette8.png"), "-compress", "RLE", "BMP3:" + f("rle8.bmp"))
    run("convert", f("grey8.bmp"), "-type", "Palette", "-compress", "RLE", "BMP3:" + f("rle8-grey.bmp"))
    rle4_grey(f("rle4-grey.bmp"))
    bitfields565(f("bitfields565.bmp"))
    top_down(f("rgb24.bmp"), f("top-down.bmp"))
    made += [(n, True) for n in ["grey8.bmp", "palette8.bmp", "mono.bmp", "rgb24.bmp",
                                 "palette4.bmp", "rle8.bmp", "rle8-grey.bmp", "rle4-grey.bmp",
                                 "bitfields565.bmp", "top-down.bmp"]]

    with open(f("manifest.txt"), "w") as manifest:
        for name, loads in made:
            if loads:
                transform = {"rgba.tif": "rgb", "bitfields565.bmp": "565",
                             "rle4-grey.bmp": "grey"}.get(name)
                dump(f(name), f(name + ".dump"), transform)
                manifest.write(f"{name} {name}.dump\n")
            else:
                manifest.write(f"{name} FAIL\n")


if __name__ == "__main__":
    if sys.argv[1] == "fixtures":
        fixtures(sys.argv[2])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command")
