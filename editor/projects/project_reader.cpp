#include "editor/projects/project_reader.h"

#include "editor/core/catalogue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>
#include <iterator>
#include <memory>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/core/errors.h"
#include "editor/core/name_cache.h"
#include "editor/core/short_text.h"
#include "editor/core/text_hash.h"
#include "editor/core/unicode.h"
#include "editor/projects/file_descriptor.h"
#include "editor/projects/text_file.h"

namespace tovani {
namespace {

// Thrown inside the reader when the text leaves the path it handles; it
// never leaves this file.
struct Decline {};

[[noreturn]] void decline() { throw Decline{}; }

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
// Copying skips the catalogue look-ups and builds each list at its final
// size; the result is the brick Brick::create gives with the file's values
// put in, as the careful reader builds it.
struct TypeInfo {
    BrickPtr defaults;
    BrickPtr blank;
};

// The second half of a large file, read on a thread of its own while the
// main reader reads the first half: a run of bricks in a list of the page's
// own slots, from a '{' found by its indentation. The main reader takes the
// run only if it arrives at that very byte in such a list; otherwise, or
// when the run was declined, it reads on as if there had been none.
struct SecondHalf {
    off_t start = -1;           // the '{' of the first brick of the run
    off_t end = -1;             // the ']' after the last one
    std::vector<BrickPtr> bricks;
    bool read = false;          // the run ended at a ']' as it should
    std::atomic<bool> stop{false};
    std::thread thread;
};

// Where the children of the page's slots stand: their depth in bricks and
// in JSON nesting (page, "slots", the list, the child).
constexpr int kTopChildDepth = 2;
constexpr int kTopChildLevel = 4;

class Reader {
public:
    // A text in memory: one window over all of it.
    Reader(const Catalogue& catalogue, std::string_view text)
        : catalogue_(catalogue), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // An open file, read window by window from `offset`. A reader given
    // `stop` declines as soon as it is set.
    Reader(const Catalogue& catalogue, int fd, off_t offset = 0, const std::atomic<bool>* stop = nullptr)
        : catalogue_(catalogue), fd_(fd), offset_(offset), stop_(stop), buffer_(new char[kWindow + kKeep]) {
        begin_ = p_ = end_ = checked_ = buffer_.get();
    }

    // Lets `half`, read on another thread, stand in for its bricks.
    void take_second_half(SecondHalf* half) { half_ = half; }

    // The run of a second half: bricks up to the ']' that closes their list,
    // which is left unread.
    std::vector<BrickPtr> read_run() {
        std::vector<BrickPtr> bricks;
        for (;;) {
            expect('{');
            bricks.push_back(read_node(nullptr, nullptr, kTopChildDepth, kTopChildLevel));
            skip_ws();
            if (peek() == ']') return bricks;
            if (next_char() != ',') decline();
        }
    }

    // The file offset of the next byte to read.
    off_t offset() const { return offset_ - (end_ - p_); }

    // The top brick; `page_only` declines any other type there.
    BrickPtr read_root(bool page_only = true) {
        skip_ws();
        if (next_char() != '{') decline();
        BrickPtr root = read_node(nullptr, nullptr, 1, 1);
        skip_ws();
        if (more()) decline();  // text after the root
        if (page_only && root->btype != "page") decline();
        return root;
    }

private:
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
        const char* cut = complete_end(checked_, end_);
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
        if (p_ < end_ && !is_blank(*p_)) return;
        // The one blank after a colon.
        if (end_ - p_ >= 2 && *p_ == ' ' && !is_blank(p_[1])) {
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
            p_ = skip_blanks(p_, end_);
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
        const std::uint64_t others = ~space_mask(p_ + 1);
        if ((others & ((std::uint64_t{2} << guess) - 1)) != std::uint64_t{1} << guess || is_blank(p_[1 + guess]))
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
        const char* stop = find_special(start, end_);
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
        const char* stop = find_special(start, end_);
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
            const char* stop = find_special(p_, end_);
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

    // ---- Bricks ------------------------------------------------------------

    const TypeInfo& type_of(std::string_view btype) {
        if (const TypeInfo* known = recent_types_.find(btype)) return *known;
        if (const auto it = types_.find(btype); it != types_.end()) {
            recent_types_.remember(btype, &it->second);
            return it->second;
        }
        BrickPtr defaults;
        try {
            defaults = Brick::create(catalogue_, std::string(btype));
        } catch (const TovaniError&) {
            decline();  // an unknown type, or a property of an unknown kind
        }
        BrickPtr blank = std::make_shared<Brick>(*defaults);
        blank->props.clear();
        blank->slots.clear();
        TypeInfo& info = types_.emplace(std::string(btype), TypeInfo{std::move(defaults), std::move(blank)}).first->second;
        recent_types_.remember(btype, &info);
        return info;
    }

    // A node whose `{` is read. `level` is its JSON nesting level.
    BrickPtr read_node(Brick* parent, const std::string* slot, int depth, int level) {
        if (depth > MAX_BRICK_DEPTH) decline();
        if (stop_ && stop_->load(std::memory_order_relaxed)) decline();
        // The editor writes "btype" first; a node that names its type later
        // is left to the careful reader.
        expect('"');
        if (read_key() != "btype") decline();
        expect(':');
        expect('"');
        const TypeInfo& type = type_of(read_key());

        BrickPtr brick = std::make_shared<Brick>(*type.blank);
        brick->parent = parent;
        if (slot) brick->parent_slot = *slot;
        bool has_props = false, has_slots = false;
        for (;;) {
            skip_ws();
            const char c = next_char();
            if (c == '}') break;
            if (c != ',') decline();
            expect('"');
            const std::string_view name = read_key();
            const bool props = name == "props", slots = name == "slots";
            if (name == "btype") decline();
            expect(':');
            // A repeated member counts with its last value in the JSON
            // library; the careful reader handles that.
            if (props) {
                if (has_props) decline();
                has_props = true;
                read_props(*brick, type);
            } else if (slots) {
                if (has_slots) decline();
                has_slots = true;
                read_slots(*brick, type, depth, level);
            } else {
                skip_value(level + 1);  // other members are ignored
            }
        }
        if (!has_props) brick->props = type.defaults->props;
        if (!has_slots) brick->slots = type.defaults->slots;
        return brick;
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

    // The editor writes every declared property once, in the catalogue's
    // order: those go straight into the brick, with no look-up. Otherwise the
    // file's own properties count in file order (a repeated key keeps its
    // first place and its last value), then what the catalogue declares and
    // the file lacks.
    void read_props(Brick& brick, const TypeInfo& type) {
        const BrickProps::Map& declared = type.defaults->props;
        auto next = declared.begin();
        bool in_order = true;
        // Built here and handed over whole: the brick's set is made once.
        BrickProps::Map props;
        props.reserve(declared.size());
        read_members([&](std::string_view key) {
            if (in_order && next != declared.end() && same_text(key, next->first)) {
                const std::string& name = (next++)->first;
                props.append_absent(name, read_property_value());
                return;
            }
            in_order = false;
            std::string own(key);
            props.set(std::move(own), read_property_value());
        });
        if (!in_order || next != declared.end())
            for (const auto& [key, value] : declared)
                if (!props.contains(key)) props.set(key, value);
        brick.props = std::move(props);
    }

    // The same for slots: the editor's form goes straight in; otherwise a
    // declared slot keeps its place and other names follow in file order (a
    // repeated name keeps its last list).
    void read_slots(Brick& brick, const TypeInfo& type, int depth, int level) {
        const OrderedMap<BrickList>& declared = type.defaults->slots;
        auto next = declared.begin();
        bool in_order = true;
        brick.slots.reserve(declared.size());
        read_members([&](std::string_view name) {
            if (in_order && next != declared.end() && same_text(name, next->first)) {
                const std::string& slot = (next++)->first;
                expect('[');
                BrickList children = read_children(&brick, slot, depth + 1, level + 3);
                brick.slots.append_absent(slot, std::move(children));
                return;
            }
            if (in_order) {
                // The declared slots not read yet take their places now.
                in_order = false;
                for (; next != declared.end(); ++next) brick.slots.append_absent(next->first, {});
            }
            std::string own(name);
            expect('[');
            BrickList children = read_children(&brick, own, depth + 1, level + 3);
            brick.slots.set(std::move(own), std::move(children));
        });
        for (; next != declared.end(); ++next) brick.slots.append_absent(next->first, {});
    }

    // The nodes of a slot whose `[` is read, in a list of their exact number.
    BrickList read_children(Brick* parent, const std::string& slot, int depth, int level) {
        skip_ws();
        if (peek() == ']') {
            ++p_;
            return {};
        }
        const std::size_t first = pending_.size();
        for (;;) {
            if (!(half_ && depth == kTopChildDepth && level == kTopChildLevel && took_second_half(parent, slot))) {
                expect('{');
                pending_.push_back(read_node(parent, &slot, depth, level));
            }
            skip_ws();
            const char c = next_char();
            if (c == ']') break;
            if (c != ',') decline();
        }
        BrickList children(std::make_move_iterator(pending_.begin() + static_cast<std::ptrdiff_t>(first)),
                           std::make_move_iterator(pending_.end()));
        pending_.resize(first);
        return children;
    }

    // At the second half's first brick: its bricks join the list and the
    // reading goes on at the ']' after them. False, and nothing read, anywhere
    // else or when the other thread declined.
    bool took_second_half(Brick* parent, const std::string& slot) {
        skip_ws();
        if (offset() != half_->start) return false;
        SecondHalf& half = *half_;
        half_ = nullptr;
        half.thread.join();
        if (!half.read) return false;
        for (BrickPtr& brick : half.bricks) {
            brick->parent = parent;
            brick->parent_slot = slot;
            pending_.push_back(std::move(brick));
        }
        // Its bytes were checked there: the next window starts at the ']'.
        offset_ = half.end;
        begin_ = p_ = end_ = checked_ = buffer_.get();
        at_eof_ = false;
        return true;
    }

    const Catalogue& catalogue_;
    const char* begin_ = nullptr;  // the first byte in memory: no byte before it can be looked at
    const char* p_ = nullptr;
    const char* end_ = nullptr;

    int fd_ = -1;
    off_t offset_ = 0;  // where the next window is read from
    const std::atomic<bool>* stop_ = nullptr;
    SecondHalf* half_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    const char* checked_ = nullptr;  // the window's bytes before this one are valid UTF-8
    bool at_eof_ = false;

    static constexpr int kUnknownIndent = -1;
    int indent_ = kUnknownIndent;  // blanks after the last line break passed

    std::string key_, scratch_, number_;
    std::unordered_map<std::string, TypeInfo, TextHash, std::equal_to<>> types_;
    NameCache<const TypeInfo> recent_types_;
    // A stack shared by all levels of the tree, so that each list is built once at its size.
    std::vector<BrickPtr> pending_;
};

// Reads the second half of a large file on a thread of its own, from the
// first brick of a page slot that its indentation shows past the middle. A
// file with no such line is read by one thread. The thread ends before the
// reader returns.
class SecondHalfThread {
public:
    SecondHalfThread(const Catalogue& catalogue, int fd, off_t size, SecondHalf& half) : half_(half) {
        if (size < kSplitFrom) return;
        half.start = top_child_after(fd, size / 2);
        if (half.start < 0) return;
        try {
            half.thread = std::thread([&catalogue, fd, &half] {
                try {
                    Reader reader(catalogue, fd, half.start, &half.stop);
                    half.bricks = reader.read_run();
                    half.end = reader.offset();
                    half.read = true;
                } catch (...) {
                    // Declined, or out of memory: the main reader reads these bricks itself.
                }
            });
        } catch (const std::system_error&) {
            half.start = -1;  // no thread: one reader does it all
        }
    }
    ~SecondHalfThread() {
        half_.stop = true;
        if (half_.thread.joinable()) half_.thread.join();
    }
    SecondHalfThread(const SecondHalfThread&) = delete;
    SecondHalfThread& operator=(const SecondHalfThread&) = delete;

    bool started() const { return half_.thread.joinable(); }

private:
    // Smaller files read in less time than a thread takes to pay off.
    static constexpr off_t kSplitFrom = off_t{4} << 20;

    // The offset of a child of a page slot as the editor lays it out (a line
    // of its '{' at six blanks, then its type at eight) in the 64 KiB after
    // `from`, or -1. A line break cannot stand inside a JSON string, so the
    // line is structure; whether it is a page slot's child the main reader
    // sees when it gets there.
    static off_t top_child_after(int fd, off_t from) {
        static constexpr std::string_view kLine = "\n      {\n        \"btype\": \"";
        std::string chunk(std::size_t{64} << 10, '\0');
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), from);
        if (n <= 0) return -1;
        chunk.resize(static_cast<std::size_t>(n));
        const std::size_t at = chunk.find(kLine);
        return at == std::string::npos ? -1 : from + static_cast<off_t>(at) + 7;
    }

    SecondHalf& half_;
};

bool readable_kind(const struct stat& st) {
    return S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= MAX_TEXT_FILE_BYTES;
}

}  // namespace

namespace {

BrickPtr quick_read_text(const Catalogue& catalogue, std::string_view text, bool page_only) {
    if (!simdjson::validate_utf8(text.data(), text.size())) return nullptr;
    try {
        return Reader(catalogue, text).read_root(page_only);
    } catch (const Decline&) {
        return nullptr;
    }
}

}  // namespace

BrickPtr quick_read_project_text(const Catalogue& catalogue, std::string_view text) {
    return quick_read_text(catalogue, text, true);
}

BrickPtr quick_read_brick_text(const Catalogue& catalogue, std::string_view text) {
    return quick_read_text(catalogue, text, false);
}

BrickPtr quick_read_project_file(const Catalogue& catalogue, const std::string& path) {
    // The same looks as read_text_file, so that nothing is opened that the
    // careful reader would not open.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !readable_kind(st)) return nullptr;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !readable_kind(st)) return nullptr;
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    SecondHalf half;
    SecondHalfThread second(catalogue, fd.get(), st.st_size, half);
    try {
        Reader reader(catalogue, fd.get());
        if (second.started()) reader.take_second_half(&half);
        return reader.read_root();
    } catch (const Decline&) {
        return nullptr;
    }
}

}  // namespace tovani
