"""Writes the pinyin table of the block search from the Unicode Han database.

Reads Unihan_Readings.txt.bz2 (Debian's unicode-data) and writes a C++ file
with every Han character's first Mandarin reading, tones taken off, sorted by
code point. Run at build time: python3 make_pinyin_table.py IN.bz2 OUT.cpp
"""
import bz2
import sys
import unicodedata


def plain(reading):
    # "nǚ" -> "nv", "dà" -> "da": the letters a pupil types.
    reading = reading.replace("ü", "v").replace("Ü", "v")
    letters = unicodedata.normalize("NFD", reading)
    out = "".join(c for c in letters if not unicodedata.combining(c))
    return out.replace("ü", "v").lower()


def main(source, target):
    entries = []
    with bz2.open(source, "rt", encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("#") or "\tkMandarin\t" not in line:
                continue
            code, _, readings = line.rstrip("\n").split("\t")
            first = plain(readings.split()[0])
            if first.isascii() and first.isalpha():
                entries.append((int(code[2:], 16), first))
    entries.sort()
    with open(target, "w", encoding="utf-8") as out:
        out.write("// Made at build time from the Unicode Han database; do not edit.\n")
        out.write('#include "editor/core/pinyin.h"\n\nnamespace tovani::pinyin_data {\n\n')
        out.write("const std::size_t COUNT = %d;\n" % len(entries))
        out.write("const char32_t CODES[] = {\n")
        for i in range(0, len(entries), 12):
            out.write("    " + ", ".join("0x%X" % c for c, _ in entries[i:i + 12]) + ",\n")
        out.write("};\n")
        out.write("// The readings of CODES, in order, each ended by a blank.\n")
        out.write("const char* const READINGS =\n")
        for i in range(0, len(entries), 16):
            out.write('    "' + "".join(r + " " for _, r in entries[i:i + 16]) + '"\n')
        out.write(";\n\n}  // namespace tovani::pinyin_data\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
