"""What the module's tests share: the programs of the build, generated runs,
and readers of what lenta-cli writes."""

import concurrent.futures
import csv
import io
import os
import struct
import subprocess
import zlib

import pytest

SOURCE = os.environ.get("LENTA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
CLI = os.environ.get("LENTA_CLI", "lenta-cli")
GEN_RUN = os.environ.get("LENTA_GEN_RUN", "lenta-gen-run")
EXAMPLE = os.path.join(SOURCE, "examples", "run.txt")
LIMITS = os.path.join(SOURCE, "examples", "limits.csv")


def cli(*args, check=True):
    """lenta-cli's standard output, standard error and status."""
    done = subprocess.run([CLI, *map(str, args)], capture_output=True, check=False)
    if check and done.returncode != 0:
        raise AssertionError(f"lenta-cli {' '.join(map(str, args))}: {done.stderr.decode()}")
    return done.stdout, done.stderr.decode(), done.returncode


def csv_rows(text):
    return list(csv.DictReader(io.StringIO(text.decode())))


def generate(folder, count, seconds, prefix="run", first_seed=0):
    """`count` generated runs of `seconds` each, seeds from `first_seed`."""
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, f"{prefix}-{i:05d}.txt") for i in range(count)]

    def one(i):
        subprocess.run([GEN_RUN, "--seed", str(first_seed + i), "--seconds", str(seconds), "-o", paths[i]],
                       check=True)

    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        list(pool.map(one, range(count)))
    return paths


@pytest.fixture(scope="session")
def generated(tmp_path_factory):
    """A few generated runs of different lengths, one of them 4 hours long,
    the example run with two pauses of the recorder cut into it, and a
    recording of one line, which stores no sample."""
    folder = tmp_path_factory.mktemp("generated")
    paths = [str(folder / "first-line-only.txt"), str(folder / "paused.txt")]
    with open(paths[0], "wb") as f:
        f.write(b"0.0#9#47#12#5#0#41.0\n")
    with open(EXAMPLE, "rb") as f:
        lines = f.read().splitlines(keepends=True)
    with open(paths[1], "wb") as f:
        f.write(b"".join(lines[:1000] + lines[1300:4000] + lines[4006:]))
    for i, seconds in enumerate([1, 90, 1800, 7200, 14400]):
        paths += generate(folder, 1, seconds, prefix=f"len{seconds}", first_seed=100 + i)
    return paths


def read_png(data):
    """The pixels of a PNG as lenta writes it (8-bit RGB, or a palette of 4
    or 8 bits a pixel, not interlaced) as a (height, width, 3) uint8 array."""
    import numpy

    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks, idat = 8, {}, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert interlace == 0 and (colour, depth) in ((2, 8), (3, 4), (3, 8))
    channels = 3 if colour == 2 else 1
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    raw = numpy.frombuffer(zlib.decompress(idat), numpy.uint8).reshape(height, stride + 1)
    rows = numpy.zeros((height, stride), numpy.uint8)
    above = numpy.zeros(stride, numpy.uint8)
    for y in range(height):
        kind, line = raw[y, 0], raw[y, 1:].copy()
        if kind == 2:
            line += above
        elif kind != 0:
            line = line.astype(numpy.int32)
            for x in range(stride):
                left = line[x - step] if x >= step else 0
                up, corner = int(above[x]), int(above[x - step]) if x >= step else 0
                if kind == 1:
                    guess = left
                elif kind == 3:
                    guess = (left + up) // 2
                else:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    guess = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[x] = (line[x] + guess) & 255
            line = line.astype(numpy.uint8)
        rows[y] = above = line
    if colour == 2:
        return rows.reshape(height, width, 3)
    if depth == 4:
        rows = numpy.stack([rows >> 4, rows & 15], axis=2).reshape(height, stride * 2)
    palette = numpy.frombuffer(chunks[b"PLTE"], numpy.uint8).reshape(-1, 3)
    return palette[rows[:, :width]]


def shortest(value):
    """A single or double as std::to_chars writes it: the shortest digits
    that read back to it, fixed or scientific, whichever is shorter."""
    import numpy

    fixed = numpy.format_float_positional(value, unique=True, trim="-")
    scientific = numpy.format_float_scientific(value, unique=True, trim="-", exp_digits=2)
    return fixed if len(fixed) <= len(scientific) else scientific


def event_texts(columns, i):
    """Row i of a dict of event columns, each field as lenta-cli events
    writes it into its CSV."""
    import math

    limit = columns["limit_kmh"][i]
    return {
        "kind": columns["kind"][i],
        "start_time": columns["start_time"][i],
        "end_time": columns["end_time"][i],
        "duration_s": str(columns["duration_s"][i]),
        "start_km": f"{columns['start_km'][i]:.3f}",
        "end_km": f"{columns['end_km'][i]:.3f}",
        "start_m": shortest(columns["start_m"][i]),
        "end_m": shortest(columns["end_m"][i]),
        "max_speed_kmh": shortest(columns["max_speed_kmh"][i]),
        "limit_kmh": "" if math.isnan(limit) else shortest(limit),
        "detail": columns["detail"][i] or "",
    }


def summary_texts(columns, i):
    """Row i of a dict of summary columns, each field as lenta-cli summary
    writes it into its CSV."""
    import math

    texts = {}
    for name, column in columns.items():
        value = column[i]
        if name.endswith("_km"):
            texts[name] = f"{value:.3f}"
        elif name in ("average_moving_kmh", "highest_speed_kmh"):
            texts[name] = "" if math.isnan(value) else shortest(value)
        elif value is None:
            texts[name] = ""
        else:
            texts[name] = str(value)
    return texts
