"""Writes the pinyin table of the block search from the Unicode Han database.

Reads Unihan_Readings.txt.bz2 (Debian's unicode-data) and writes a C++ file
with every reading of each Han character in today's Mandarin, tones taken
off, the most common first, sorted by code point. Run at build time:
python3 make_pinyin_table.py IN.bz2 OUT.cpp
"""
import bz2
import sys
import unicodedata

# Where the readings come from, the common one first: the usual reading, the
# two modern dictionaries, and the readings counted in everyday texts. The
# historical dictionary (kHanyuPinyin) is left out: its old readings would
# find blocks a pupil never meant.
FIELDS = ("kMandarin", "kXHC1983", "kTGHZ2013", "kHanyuPinlu")


def plain(reading):
    # "nǚ" -> "nv", "dà" -> "da": the letters a pupil types.
    # ǚ comes apart into u, the diaeresis and the tone: the first two are v.
    letters = unicodedata.normalize("NFD", reading.lower()).replace("u\u0308", "v")
    return "".join(c for c in letters if not unicodedata.combining(c))


def readings_in(field, value):
    # kXHC1983 and kTGHZ2013 put page numbers before a colon, kHanyuPinlu
    # counts in parentheses after the reading.
    for item in value.split():
        if field in ("kXHC1983", "kTGHZ2013"):
            item = item.split(":", 1)[1]
        elif field == "kHanyuPinlu":
            item = item.split("(", 1)[0]
        yield plain(item)


def main(source, target):
    found = {}
    with bz2.open(source, "rt", encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or not line.strip():
                continue
            code, field, value = line.rstrip("\n").split("\t")
            if field not in FIELDS:
                continue
            found.setdefault(int(code[2:], 16), {})[field] = value
    entries = []
    for code, fields in found.items():
        readings = []
        for field in FIELDS:
            for reading in readings_in(field, fields.get(field, "")):
                if reading.isascii() and reading.isalpha() and reading not in readings:
                    readings.append(reading)
        if readings:
            entries.append((code, ",".join(readings)))
    entries.sort()
    with open(target, "w", encoding="utf-8") as out:
        out.write("// Made at build time from the Unicode Han database; do not edit.\n")
        out.write('#include "editor/core/pinyin.h"\n\nnamespace tovani::pinyin_data {\n\n')
        out.write("const std::size_t COUNT = %d;\n" % len(entries))
        out.write("const char32_t CODES[] = {\n")
        for i in range(0, len(entries), 12):
            out.write("    " + ", ".join("0x%X" % c for c, _ in entries[i:i + 12]) + ",\n")
        out.write("};\n")
        out.write("// The readings of CODES, in order, split by commas, each character's ended by a blank.\n")
        out.write("const char* const READINGS =\n")
        for i in range(0, len(entries), 16):
            out.write('    "' + "".join(r + " " for _, r in entries[i:i + 16]) + '"\n')
        out.write(";\n\n}  // namespace tovani::pinyin_data\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
