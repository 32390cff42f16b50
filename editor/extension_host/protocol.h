#pragma once
// The conversation between the editor and tovani-extension-host over their
// socket pair. A frame is a 4-byte length (host byte order: both ends run on
// the same machine) and that many bytes; the first byte of a frame is its
// kind. Numbers are fixed-size, texts are a length and their bytes.
//
// The editor asks (load, call, fill) and the host answers once; a call
// carries the hook calls of one generation run, in order, and is answered
// with one result each, up to the first failure. During a call the host may
// ask back for parts of the tree (node, slots) and the editor answers each
// before the host goes on. Neither side trusts the other's frames: a reader
// checks every length against what is there.
//
// No Python and no Qt, so both programs use it.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovani::host {

enum class Kind : std::uint8_t {
    // editor -> host
    Load = 1,       // script id, code, source, budget
    Call = 2,       // extension names, deadline, reported budget; per hook call: handle, level, brick, root id
    Fill = 3,       // handle, properties
    Node = 4,       // answer to NodeRequest
    Slots = 5,      // answer to SlotsRequest
    // host -> editor
    Ready = 10,     // the sandbox is in place: whether file access is fenced
    Loaded = 11,    // the records of a load, or its failure
    Result = 12,    // one hook call's text or its failure
    Filled = 13,    // a filled template or none
    NodeRequest = 14,
    SlotsRequest = 15,
};

// The largest frame either side accepts (a page's largest texts fit easily).
inline constexpr std::uint32_t MAX_FRAME = 256u << 20;

// The file descriptor the host finds its end of the socket pair on.
inline constexpr int HOST_FD = 3;

struct ProtocolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using Props = std::vector<std::pair<std::string, std::string>>;

// What the host knows of a brick: enough for btype, props, parent and
// parent_slot without asking again. Ids are only valid during one call.
struct NodeInfo {
    std::uint64_t id = 0;
    std::string btype;
    Props props;
    std::optional<std::string> parent_slot;
    std::uint64_t parent = 0;  // 0: none
};

// A record's text item as it was at load: absent, text, or not text.
struct TextItem {
    enum State : std::uint8_t { Absent = 0, Text = 1, NotText = 2 } state = Absent;
    std::string text;
};

struct RecordInfo {
    std::string btype;
    std::string cat;
    std::string label;
    std::vector<std::vector<std::string>> props;  // key, label, kind
    std::vector<std::pair<std::pair<std::string, std::string>, std::vector<std::string>>> slots;  // (name, label), allowed
    std::vector<std::pair<std::string, std::string>> defaults;
    TextItem css;
    TextItem js;
    bool has_generate = false;
    bool has_template = false;
    std::uint32_t handle = 0;
};

struct LoadReply {
    std::vector<RecordInfo> records;
    std::optional<std::string> failure;
    std::optional<std::string> failed_btype;
};

class Writer {
public:
    explicit Writer(Kind kind) : buf_(4, '\0') { u8(static_cast<std::uint8_t>(kind)); }
    Writer& u8(std::uint8_t v) { return raw(&v, 1); }
    Writer& u32(std::uint32_t v) { return raw(&v, 4); }
    Writer& u64(std::uint64_t v) { return raw(&v, 8); }
    Writer& f64(double v) { return raw(&v, 8); }
    Writer& text(std::string_view s);
    Writer& opt_text(const std::optional<std::string>& s);
    // Any sequence of (key, value) pairs with a size, so a brick's own
    // properties go out without a copy.
    template <class PropRange>
    Writer& props(const PropRange& p) {
        u32(static_cast<std::uint32_t>(p.size()));
        for (const auto& [key, value] : p) text(key).text(value);
        return *this;
    }
    template <class PropRange>
    Writer& node(std::uint64_t id, std::string_view btype, const PropRange& props_of_node,
                 const std::optional<std::string>& parent_slot, std::uint64_t parent) {
        u64(id).text(btype).props(props_of_node).opt_text(parent_slot).u64(parent);
        return *this;
    }
    Writer& node(const NodeInfo& n) { return node(n.id, n.btype, n.props, n.parent_slot, n.parent); }
    Writer& record(const RecordInfo& r);
    // The frame with its length in front.
    const std::string& frame();

private:
    Writer& raw(const void* p, std::size_t n) {
        buf_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string buf_;
};

class Reader {
public:
    // `body` is a frame without its length.
    explicit Reader(std::string_view body);
    Kind kind() const { return kind_; }
    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    double f64();
    std::string text();
    std::optional<std::string> opt_text();
    Props props();
    NodeInfo node();
    RecordInfo record();
    // Every frame is read whole; anything left is a fault.
    void end() const;

private:
    const char* take(std::size_t n);
    std::string_view body_;
    std::size_t pos_ = 0;
    Kind kind_;
};

// Writes a whole frame; false when the other end is gone.
bool write_frame(int fd, const std::string& frame);

enum class ReadStatus { Frame, Closed, TimedOut };

// Reads the frames of one socket through a buffer of its own: one system
// call takes in whatever has arrived, often many frames, and frames already
// in the buffer cost none.
class FrameReader {
public:
    explicit FrameReader(int fd = -1) : fd_(fd) {}
    // The next frame body, valid until the next call. Waits without limit
    // when `deadline_ms` is negative, else until that point of
    // CLOCK_MONOTONIC (milliseconds). Throws ProtocolError for a frame
    // longer than MAX_FRAME.
    ReadStatus next(std::string_view& body, std::int64_t deadline_ms = -1);

private:
    // Takes in more bytes, at least one.
    ReadStatus fill(std::size_t wanted, std::int64_t deadline_ms);

    int fd_;
    std::unique_ptr<char[]> data_;  // not zeroed: a large frame is written over at once
    std::size_t capacity_ = 0;
    std::size_t begin_ = 0;  // the first byte not handed out
    std::size_t end_ = 0;    // the end of what was read
};

// Now on CLOCK_MONOTONIC, in milliseconds and in seconds.
std::int64_t monotonic_ms();
double monotonic_seconds();

}  // namespace tovani::host
