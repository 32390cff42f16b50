#pragma once
// The tokenizer of the quick reader: a window over a text in memory or over
// a file read piece by piece (each piece checked as UTF-8), and the JSON
// tokens of a project file read from it: white space with the editor's
// indentation guessed ahead, strings decoded at their size, numbers as the
// JSON library writes them, values passed over. Anything it does not take
// throws Decline, which the reader turns into "ask the careful reader".
// Header only: every call is on the reader's hot path.

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "editor/core/unicode.h"
#include "editor/projects/json_bytes.h"
#include "editor/projects/project_format.h"

namespace tovani {

// Thrown inside the quick reader when the text leaves the path it handles;
// it never leaves the reader.
struct Decline {};

[[noreturn]] inline void decline() { throw Decline{}; }

class JsonTokens {
public:
    // A text in memory: one window over all of it.
    explicit JsonTokens(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // An open file, read window by window from `offset`. A reader given
    // `stop` declines as soon as it is set.
    JsonTokens(int fd, off_t offset, const std::atomic<bool>* stop)
        : fd_(fd), offset_(offset), stop_(stop), buffer_(new char[kWindow + kKeep]) {
        begin_ = p_ = end_ = checked_ = buffer_.get();
    }

    // The file offset of the next byte to read.
    off_t offset() const { return offset_ - (end_ - p_); }
    // Goes on reading the file at `offset`, whose bytes before it were
    // checked elsewhere.
    void jump_to(off_t offset) {
        offset_ = offset;
        begin_ = p_ = end_ = checked_ = buffer_.get();
        at_eof_ = false;
    }
    bool stopped() const { return stop_ && stop_->load(std::memory_order_relaxed); }

protected:
    static constexpr std::size_t kWindow = 64 * 1024;
    static constexpr std::size_t kKeep = 16;  // the cut character carried to the next window

    // ---- Bytes -------------------------------------------------------------

    // Brings the next window of the file once the current one is used up.
    // False at the end of the text.
    bool refill() {
        if (fd_ < 0 || at_eof_) return false;
        // Keep the part of a character that the last window cut, for the UTF-8 check.
        const std::size_t kept = static_cast<std::size_t>(end_ - checked_);
        std::memmove(buffer_.get(), checked_, kept);
        checked_ = buffer_.get();
        p_ = end_ = checked_ + kept;
        ssize_t n;
        do n = ::pread(fd_, buffer_.get() + kept, kWindow, offset_);
        while (n < 0 && errno == EINTR);
        if (n < 0) decline();  // the careful reader reads again and names the fault
        offset_ += n;
        if (n == 0) {
            at_eof_ = true;
            if (!simdjson::validate_utf8(checked_, kept)) decline();
            checked_ = end_;
            return false;
        }
        end_ += n;
        const char* cut = json_bytes::complete_end(checked_, end_);
        if (!simdjson::validate_utf8(checked_, static_cast<std::size_t>(cut - checked_))) decline();
        checked_ = cut;
        return true;
    }

    bool more() { return p_ < end_ || refill(); }

    char peek() {
        if (!more()) decline();
        return *p_;
    }

    char next_char() {
        if (!more()) decline();
        return *p_++;
    }

    // The usual case, a token right here, is taken inline.
    void skip_ws() {
        if (p_ < end_ && !json_bytes::is_blank(*p_)) return;
        // The one blank after a colon.
        if (end_ - p_ >= 2 && *p_ == ' ' && !json_bytes::is_blank(p_[1])) {
            ++p_;
            return;
        }
        skip_blank_run();
    }

    [[gnu::noinline]] void skip_blank_run() {
        if (skip_expected_indent()) return;
        const char* const from = p_;
        bool refilled = false;
        for (;;) {
            p_ = json_bytes::skip_blanks(p_, end_);
            if (p_ < end_ || !refill()) break;
            refilled = true;
        }
        // The indentation of the line the run ends on, for the next guess.
        const char* line = p_;
        if (!refilled)
            while (line > from && line[-1] == ' ') --line;
        indent_ = !refilled && line > from && line[-1] == '\n' ? static_cast<int>(p_ - line) : kUnknownIndent;
    }

    // The editor's layout: a line break, then two blanks per level; one level
    // deeper after an opening bracket, the same after a comma, one less
    // before a closing bracket (after a value). Guessed from the byte before
    // the break, the reader goes on at once and only checks the blanks,
    // instead of waiting to count them; a wrong guess takes the general way.
    bool skip_expected_indent() {
#if defined(__SSE2__)
        if (indent_ == kUnknownIndent || end_ - p_ < 66 || *p_ != '\n' || p_ == begin_) return false;
        const char before = p_[-1];
        const int guess = indent_ + (before == '{' || before == '[' ? 2 : before == ',' ? 0 : -2);
        if (guess < 0 || guess > 63) return false;
        const std::uint64_t others = ~json_bytes::space_mask(p_ + 1);
        if ((others & ((std::uint64_t{2} << guess) - 1)) != std::uint64_t{1} << guess || json_bytes::is_blank(p_[1 + guess]))
            return false;
        p_ += 1 + guess;
        indent_ = guess;
        return true;
#else
        return false;
#endif
    }

    void expect(char c) {
        skip_ws();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return;
        }
        if (next_char() != c) decline();
    }


    // ---- Tokens ------------------------------------------------------------
    // The rest of a string whose opening quote is read, decoded, at its exact size.
    std::string read_text() {
        const char* start = p_;
        const char* stop = json_bytes::find_special(start, end_);
        if (stop < end_ && *stop == '"') {
            p_ = stop + 1;
            return std::string(start, stop);
        }
        scratch_.clear();
        append_string(scratch_);
        return std::string(scratch_);
    }

    // A member name, decoded. The view is good until the next read: it may
    // point into the window.
    std::string_view read_key() {
        const char* start = p_;
        const char* stop = json_bytes::find_special(start, end_);
        if (stop < end_ && *stop == '"') {
            p_ = stop + 1;
            return {start, static_cast<std::size_t>(stop - start)};
        }
        key_.clear();
        append_string(key_);
        return key_;
    }

    void append_string(std::string& out) {
        for (;;) {
            const char* stop = json_bytes::find_special(p_, end_);
            out.append(p_, stop);
            p_ = stop;
            if (p_ == end_) {
                if (!refill()) decline();  // no closing quote
                continue;
            }
            const char c = *p_++;
            if (c == '"') return;
            if (c != '\\') decline();  // a raw control character
            read_escape(out);
        }
    }

    void read_escape(std::string& out) {
        switch (const char c = next_char()) {
        case '"':
        case '\\':
        case '/': out += c; return;
        case 'b': out += '\b'; return;
        case 'f': out += '\f'; return;
        case 'n': out += '\n'; return;
        case 'r': out += '\r'; return;
        case 't': out += '\t'; return;
        case 'u': break;
        default: decline();
        }
        char32_t cp = read_hex4();
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed by the escape of a low one.
            if (next_char() != '\\' || next_char() != 'u') decline();
            const char32_t low = read_hex4();
            if (low < 0xDC00 || low > 0xDFFF) decline();
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            decline();
        }
        unicode::append_utf8(out, cp);
    }

    char32_t read_hex4() {
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = next_char();
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else decline();
            value = value * 16 + static_cast<char32_t>(digit);
        }
        return value;
    }

    // A number's text as the JSON library writes the number back: its own
    // conversion and writing keep range errors and float spelling identical.
    std::string read_number() {
        number_.clear();
        const auto digits = [&] {
            std::size_t n = 0;
            while (more() && *p_ >= '0' && *p_ <= '9') number_ += *p_++, ++n;
            return n;
        };
        if (peek() == '-') number_ += *p_++;
        if (peek() == '0') number_ += *p_++;
        else if (digits() == 0) decline();
        if (more() && *p_ == '.') {
            number_ += *p_++;
            if (digits() == 0) decline();
        }
        if (more() && (*p_ == 'e' || *p_ == 'E')) {
            number_ += *p_++;
            if (more() && (*p_ == '+' || *p_ == '-')) number_ += *p_++;
            if (digits() == 0) decline();
        }
        try {
            return nlohmann::ordered_json::parse(number_).dump();
        } catch (const nlohmann::json::exception&) {
            decline();  // out of range
        }
    }

    void read_word(const char* word) {
        for (; *word; ++word)
            if (next_char() != *word) decline();
    }

    // A property value: a string, or a number or boolean as its JSON text.
    std::string read_property_value() {
        skip_ws();
        switch (const char c = peek()) {
        case '"': ++p_; return read_text();
        case 't': read_word("true"); return "true";
        case 'f': read_word("false"); return "false";
        default:
            if (c == '-' || (c >= '0' && c <= '9')) return read_number();
            decline();  // null, an object or an array
        }
    }

    // Checks and passes over a value that the tree does not keep.
    void skip_value(int level) {
        skip_ws();
        const char c = next_char();
        switch (c) {
        case '"': (void)read_key(); return;
        case 't': read_word("rue"); return;
        case 'f': read_word("alse"); return;
        case 'n': read_word("ull"); return;
        case '{':
        case '[': break;
        default:
            if (c != '-' && (c < '0' || c > '9')) decline();
            --p_;  // the first byte of the number is still in the window
            read_number();
            return;
        }
        if (level > MAX_JSON_DEPTH) decline();
        const char close = c == '{' ? '}' : ']';
        skip_ws();
        if (peek() == close) {
            ++p_;
            return;
        }
        for (;;) {
            if (c == '{') {
                expect('"');
                read_key();
                expect(':');
            }
            skip_value(level + 1);
            skip_ws();
            const char after = next_char();
            if (after == close) return;
            if (after != ',') decline();
        }
    }


    // An object's members in order: `member` reads each value after its key.
    // The key is a view that the next read may end: copy it first if needed.
    template <class Member>
    void read_members(Member&& member) {
        expect('{');
        skip_ws();
        if (peek() == '}') {
            ++p_;
            return;
        }
        for (;;) {
            expect('"');
            std::string_view key = read_key();
            if (p_ < end_ && *p_ == ':') {
                ++p_;
            } else {
                // The colon may lie past the window, which the next one replaces.
                if (key.data() != key_.data()) key = key_.assign(key);
                expect(':');
            }
            member(key);
            skip_ws();
            const char c = next_char();
            if (c == '}') return;
            if (c != ',') decline();
        }
    }

    const char* begin_ = nullptr;  // the first byte in memory: no byte before it can be looked at
    const char* p_ = nullptr;
    const char* end_ = nullptr;

    int fd_ = -1;
    off_t offset_ = 0;  // where the next window is read from
    const std::atomic<bool>* stop_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* checked_ = nullptr;  // the window's bytes before this one are valid UTF-8
    bool at_eof_ = false;

    static constexpr int kUnknownIndent = -1;
    int indent_ = kUnknownIndent;  // blanks after the last line break passed

    std::string key_, scratch_, number_;
};

}  // namespace tovani
