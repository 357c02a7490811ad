#!/usr/bin/env python3
"""Seeds the numbers, format and profile fuzz targets with what the project
already holds, so that their runs start from real texts:

- numbers: every field text of the decks (tests/decks, fuzz/corpus/deck) and
  every number-like string of the tests;
- format: the deck layouts and the format strings of the tests (as whole
  format strings), and each value of the decks through one of the layouts'
  conversions;
- profile: the profile texts of the tests and the profile-like lines of the
  decks.

Writes fuzz/corpus/<target>/seeds/ anew, one file per distinct input, named
by its content, so that a second run on the same tree changes nothing. The
seeds are replayed by Fuzz.<target>.CorpusReplay like the rest of the corpus.

    python3 scripts/fuzz-seeds.py
"""
import hashlib
import re
import shutil
import struct
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DECKS = sorted((ROOT / "tests/decks").glob("*.tp5")) + sorted(
    p for p in (ROOT / "fuzz/corpus/deck").iterdir() if p.is_file())
SOURCES = sorted(p for p in (ROOT / "tests").rglob("*") if p.suffix in (".cpp", ".h"))
LAYOUTS = ROOT / "core/cards/deck_layouts.h"

ESCAPES = {"n": b"\n", "t": b"\t", "r": b"\r", '"': b'"', "'": b"'", "\\": b"\\",
           "a": b"\a", "b": b"\b", "f": b"\f", "v": b"\v", "?": b"?"}


def unescape(body):
    out = bytearray()
    i = 0
    while i < len(body):
        if body[i] != "\\":
            out += body[i].encode()
            i += 1
        elif body[i + 1] == "x":
            digits = re.match(r"[0-9a-fA-F]+", body[i + 2:]).group(0)
            out.append(int(digits, 16) & 0xFF)
            i += 2 + len(digits)
        elif body[i + 1] in "01234567":
            digits = re.match(r"[0-7]{1,3}", body[i + 1:]).group(0)
            out.append(int(digits, 8) & 0xFF)
            i += 1 + len(digits)
        else:
            out += ESCAPES.get(body[i + 1], body[i + 1].encode())
            i += 2
    return bytes(out)


def quoted_end(text, i, quote):
    """The index of the quote that closes the literal opened at text[i]."""
    j = i + 1
    while text[j] != quote:
        j += 2 if text[j] == "\\" else 1
    return j


def literals(path):
    """The string literals of a C++ file, adjacent ones joined as the compiler joins them."""
    text = path.read_text(encoding="utf-8")
    found = []
    pending = None
    i = 0
    while i < len(text):
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = len(text) if i < 0 else i
        elif text.startswith("/*", i):
            i = text.index("*/", i + 2) + 2
        elif c == '"' and i > 0 and text[i - 1] == "R":
            open_paren = text.index("(", i)
            close = ")" + text[i + 1:open_paren] + '"'
            end = text.index(close, open_paren)
            pending = (pending or b"") + text[open_paren + 1:end].encode()
            i = end + len(close)
        elif c == '"':
            end = quoted_end(text, i, '"')
            pending = (pending or b"") + unescape(text[i + 1:end])
            i = end + 1
        elif c == "'" and not (i > 0 and text[i - 1].isalnum()):  # not a digit separator
            i = quoted_end(text, i, "'") + 1
        else:
            if not c.isspace() and pending is not None:
                found.append(pending)
                pending = None
            i += 1
    if pending is not None:
        found.append(pending)
    return found


NUMBER_LIKE = re.compile(rb"^[ \t]*(?=[-+0-9.,eEdDqQ \t]*[0-9])[-+0-9.,eEdDqQ \t]+$"
                         rb"|^[ \t]*[-+]?(?i:inf|infinity|nan)[ \t]*$")


def deck_lines():
    for deck in DECKS:
        yield from re.split(rb"\r?\n", deck.read_bytes())


def words(line):
    return [w for w in re.split(rb"[ \t]+", line) if w]


def is_number(word):
    try:
        float(word.replace(b"d", b"e").replace(b"D", b"e"))
        return True
    except ValueError:
        return False


def numbers_seeds():
    seeds = set()
    for line in deck_lines():
        seeds.update(words(line))
        # The fixed columns of the usual fields, blanks and all.
        for width in (5, 10):
            seeds.update(line[i:i + width] for i in range(0, len(line), width) if line[i:i + width].strip())
    for source in SOURCES:
        seeds.update(s for s in literals(source) if len(s) <= 512 and NUMBER_LIKE.match(s))
    return seeds


def conversion_seed(spec, value):
    """An input of the format target: flags, precision, width, then the value's bytes."""
    m = re.fullmatch(r"%(-?)(\d*)(?:\.(\d*))?([fegdcs])", spec)
    left, width, precision, conversion = m.groups()
    flags = "fegdcs".index(conversion) | (0x40 if left else 0) | (0x20 if precision is not None else 0)
    head = bytes([flags, int(precision or 0), int(width or 0)])
    if conversion in "feg":
        return head + struct.pack("<d", float(value.replace(b"d", b"e").replace(b"D", b"e")))
    if conversion == "d":
        return head + struct.pack("<i", int(value))
    return head + value


def format_seeds():
    seeds = set()
    layout_formats = [s for s in literals(LAYOUTS) if b"%" in s]
    for source in [LAYOUTS, ROOT / "tests/core/format_test.cpp"]:
        seeds.update(b"\xff" + s for s in literals(source) if b"%" in s)
    specs = sorted({m.decode() for s in layout_formats for m in re.findall(rb"%-?\d*(?:\.\d*)?[fegdcs]", s)})
    real_specs = [s for s in specs if s[-1] in "feg"]
    integer_specs = [s for s in specs if s[-1] == "d"]
    text_specs = [s for s in specs if s[-1] == "s"]
    for value in {w for line in deck_lines() for w in words(line)}:
        # A conversion chosen by the value itself, so that other values leave its seed as it is.
        pick = int(hashlib.sha1(value).hexdigest(), 16)
        if re.fullmatch(rb"[-+]?\d{1,9}", value):
            seeds.add(conversion_seed(integer_specs[pick % len(integer_specs)], value))
        if is_number(value):
            seeds.add(conversion_seed(real_specs[pick % len(real_specs)], value))
        elif text_specs:
            seeds.add(conversion_seed(text_specs[pick % len(text_specs)], value))
    return seeds


def profile_seeds():
    seeds = set()
    for source in SOURCES:
        for s in literals(source):
            lines = [words(line) for line in s.splitlines()]
            if b"\n" in s and len(s) <= 8192 and any(
                    len(ws) >= 3 and all(is_number(w) for w in ws[:3]) for ws in lines):
                seeds.add(s)
    # Deck lines of four or more numbers, alone and as the run of lines they stand in.
    run = []
    for line in list(deck_lines()) + [b""]:
        ws = words(line)
        if len(ws) >= 4 and all(is_number(w) for w in ws[:4]):
            seeds.add(line + b"\n")
            run.append(line)
        else:
            if len(run) > 1:
                seeds.add(b"\n".join(run) + b"\n")
            run = []
    return seeds


def write(target, seeds):
    folder = ROOT / "fuzz/corpus" / target / "seeds"
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    for seed in seeds:
        (folder / hashlib.sha1(seed).hexdigest()[:16]).write_bytes(seed)
    print(f"{target}: {len(seeds)} seeds in {folder.relative_to(ROOT)}")


write("numbers", numbers_seeds())
write("format", format_seeds())
write("profile", profile_seeds())
