#pragma once
// The byte scanner of the quick reader: white space, the special bytes of a
// JSON string and the end of the last whole UTF-8 character, sixteen or
// sixty-four bytes at a time where the processor allows. Header only.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovani::json_bytes {

constexpr bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The special bytes of a JSON string: its end, an escape, a control character.
constexpr bool is_special(char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; }

#if defined(__SSE2__)
// One bit per byte of p[0, 64) that is a blank.
inline std::uint64_t space_mask(const char* p) {
    const __m128i space = _mm_set1_epi8(' ');
    const auto spaces = [&](int at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))));
    };
    return spaces(0) | spaces(16) << 16 | spaces(32) << 32 | spaces(48) << 48;
}
#endif

// The first byte of [p, end) that is not JSON white space, or end.
inline const char* skip_blanks(const char* p, const char* end) {
#if defined(__SSE2__)
    // Indentation is most of a project file: a line break, then blanks
    // only. Against the blank alone first.
    if (p < end && *p == '\n') ++p;
    const __m128i space = _mm_set1_epi8(' ');
    // Sixty-four bytes in one mask cover almost every indentation at once:
    // a loop whose length changes from line to line mispredicts its end.
    while (end - p >= 64) {
        const std::uint64_t others = ~space_mask(p);
        if (!others) {
            p += 64;
            continue;
        }
        p += __builtin_ctzll(others);
        if (!is_blank(*p)) return p;
        break;  // another kind of white space
    }
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & 0xFFFFu;
        if (!others) {
            p += 16;
            continue;
        }
        p += __builtin_ctz(others);
        if (!is_blank(*p)) return p;
        break;  // another kind of white space
    }
    // Any white space, sixteen bytes at a time.
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), tab = _mm_set1_epi8('\t');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, space), _mm_cmpeq_epi8(v, lf)),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, tab)));
        const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(blank)) & 0xFFFFu;
        if (others) return p + __builtin_ctz(others);
        p += 16;
    }
#endif
    while (p < end && is_blank(*p)) ++p;
    return p;
}

// The first special byte of [p, end), or end.
inline const char* find_special(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), low = _mm_set1_epi8(0x1F);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmpeq_epi8(_mm_max_epu8(v, low), low));
        const int bits = _mm_movemask_epi8(hit);
        if (bits) return p + __builtin_ctz(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    while (p < end && !is_special(*p)) ++p;
    return p;
}

// Where the last complete UTF-8 character of [begin, end) ends: a character
// cut by the end of a window is checked with the next one.
const char* complete_end(const char* begin, const char* end) {
    for (const char* p = end; p > begin && end - p < 4;) {
        const auto byte = static_cast<unsigned char>(*--p);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::ptrdiff_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return end - p < length ? p : end;
    }
    return end;
}

// What the reader learns of a type once: the catalogue's brick, and the same
// type with no props and no slots, which every brick of the type copies.

}  // namespace tovani::json_bytes
