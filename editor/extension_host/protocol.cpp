/*
 * Encodes and decodes the frames shared by editor and host, and moves them over the socket. Writer
 * appends fixed-size numbers in host byte order and length-prefixed texts after four reserved
 * bytes that frame() fills with the body length; Reader walks a body in the same order, checking
 * each read against the bytes left. FrameReader buffers whatever recv returns, hands out whole
 * bodies as views into that buffer, and grows, compacts or drops the buffer as frames require.
 * write_frame and the monotonic clocks serve both directions and the deadlines of calls.
 */
#include "editor/extension_host/protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace tovani::host {

// A text is its byte length as u32 followed by the bytes, with no terminator.
Writer& Writer::text(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    buf_.append(s);
    return *this;
}

Writer& Writer::opt_text(const std::optional<std::string>& s) {
    u8(s ? 1 : 0);
    if (s) text(*s);
    return *this;
}

Writer& Writer::record(const RecordInfo& r) {
    // The field order here must match Reader::record exactly; the css and js text is written even
    // when its state is Absent.
    text(r.btype).text(r.cat).text(r.label);
    u32(static_cast<std::uint32_t>(r.props.size()));
    // at() throws std::out_of_range for a prop with fewer than three entries instead of writing a
    // short record.
    for (const auto& prop : r.props) text(prop.at(0)).text(prop.at(1)).text(prop.at(2));
    u32(static_cast<std::uint32_t>(r.slots.size()));
    for (const auto& [names, allowed] : r.slots) {
        text(names.first).text(names.second);
        u32(static_cast<std::uint32_t>(allowed.size()));
        for (const auto& cat : allowed) text(cat);
    }
    props(r.defaults);
    u8(r.css.state).text(r.css.text);
    u8(r.js.state).text(r.js.text);
    u8(r.has_generate).u8(r.has_template).u32(r.handle);
    return *this;
}

const std::string& Writer::frame() {
    // The length counts the kind byte and everything after it but not the four-byte prefix: a
    // Writer holding its kind byte and one u32 has 9 bytes and writes 5.
    const auto length = static_cast<std::uint32_t>(buf_.size() - 4);
    std::memcpy(buf_.data(), &length, 4);
    return buf_;
}

// Reading the kind byte here makes an empty body a ProtocolError at construction.
Reader::Reader(std::string_view body) : body_(body) { kind_ = static_cast<Kind>(u8()); }

const char* Reader::take(std::size_t n) {
    // Compared against the remaining size so a huge n cannot wrap around in pos_ + n; pos_ never
    // passes body_.size().
    if (body_.size() - pos_ < n) throw ProtocolError("frame too short");
    const char* p = body_.data() + pos_;
    pos_ += n;
    return p;
}

std::uint8_t Reader::u8() { return static_cast<std::uint8_t>(*take(1)); }

std::uint32_t Reader::u32() {
    std::uint32_t v;
    // memcpy reads the value from any alignment within the body.
    std::memcpy(&v, take(4), 4);
    return v;
}

std::uint64_t Reader::u64() {
    std::uint64_t v;
    std::memcpy(&v, take(8), 8);
    return v;
}

double Reader::f64() {
    double v;
    std::memcpy(&v, take(8), 8);
    return v;
}

std::string Reader::text() {
    const std::uint32_t n = u32();
    // The length is checked against the remaining bytes before the string is built, so a bogus
    // length never allocates.
    return std::string(take(n), n);
}

std::optional<std::string> Reader::opt_text() {
    if (u8() == 0) return std::nullopt;
    return text();
}

Props Reader::props() {
    Props out;
    const std::uint32_t n = u32();
    for (std::uint32_t i = 0; i < n; ++i) {
        // The key is read in its own statement because the order of two text() calls as arguments
        // is unspecified.
        std::string key = text();
        out.emplace_back(std::move(key), text());
    }
    return out;
}

NodeInfo Reader::node() {
    NodeInfo n;
    n.id = u64();
    n.btype = text();
    n.props = props();
    // Same order as Writer::node: id, btype, props, optional parent slot, parent.
    n.parent_slot = opt_text();
    n.parent = u64();
    return n;
}

RecordInfo Reader::record() {
    RecordInfo r;
    r.btype = text();
    r.cat = text();
    r.label = text();
    for (std::uint32_t i = 0, n = u32(); i < n; ++i) {
        std::string key = text(), label = text(), kind = text();
        r.props.push_back({std::move(key), std::move(label), std::move(kind)});
    }
    for (std::uint32_t i = 0, n = u32(); i < n; ++i) {
        std::string name = text(), label = text();
        std::vector<std::string> allowed;
        for (std::uint32_t j = 0, m = u32(); j < m; ++j) allowed.push_back(text());
        r.slots.push_back({{std::move(name), std::move(label)}, std::move(allowed)});
    }
    r.defaults = props();
    const auto item = [this] {
        TextItem t;
        const std::uint8_t state = u8();
        // Only the three known states pass; the text follows in every state.
        if (state > TextItem::NotText) throw ProtocolError("bad text item");
        t.state = static_cast<TextItem::State>(state);
        t.text = text();
        return t;
    };
    r.css = item();
    r.js = item();
    r.has_generate = u8() != 0;
    r.has_template = u8() != 0;
    r.handle = u32();
    return r;
}

void Reader::end() const {
    if (pos_ != body_.size()) throw ProtocolError("frame too long");
}

bool write_frame(int fd, const std::string& frame) {
    std::size_t done = 0;
    while (done < frame.size()) {
        // send may take only part of the frame, so the rest goes in later rounds; MSG_NOSIGNAL
        // turns a closed peer into an error return rather than SIGPIPE.
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // A zero return, or any error other than EINTR, reports the peer gone.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t monotonic_ms() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // E.g. 5 s and 250000000 ns give 5250 ms.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

double monotonic_seconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

ReadStatus FrameReader::next(std::string_view& body, std::int64_t deadline_ms) {
    for (;;) {
        const std::size_t have = end_ - begin_;
        std::size_t wanted = 4;
        if (have >= 4) {
            std::uint32_t length = 0;
            std::memcpy(&length, data_.get() + begin_, 4);
            // A zero length is refused too, since every body starts with its kind byte.
            if (length == 0 || length > MAX_FRAME) throw ProtocolError("bad frame length");
            if (have - 4 >= length) {
                // The body is a view into the buffer; the next fill may move or replace it, so it
                // lasts only until the next call.
                body = std::string_view(data_.get() + begin_ + 4, length);
                begin_ += 4 + std::size_t{length};
                return ReadStatus::Frame;
            }
            // E.g. 10 bytes buffered with a length of 20 want 24 before the frame is whole.
            wanted = 4 + std::size_t{length};
        }
        if (const ReadStatus status = fill(wanted, deadline_ms); status != ReadStatus::Frame) return status;
    }
}

ReadStatus FrameReader::fill(std::size_t wanted, std::int64_t deadline_ms) {
    // Room for the whole frame and a good deal more, so that a run of small
    // frames comes in with one read.
    constexpr std::size_t kChunk = 64 << 10;
    const std::size_t have = end_ - begin_;
    // Grows or compacts only when the room after begin_ is below the larger of the wanted size and
    // one chunk: capacity 128K, begin_ 100K, 10K held and 20K wanted give max(128K, 84K, 128K) =
    // 128K, so the 10K move to the front.
    if (capacity_ - begin_ < std::max(wanted, kChunk)) {
        const std::size_t capacity = std::max({capacity_, wanted + kChunk, 2 * kChunk});
        if (capacity == capacity_) {
            // memmove because the held bytes and the front of the buffer may overlap.
            std::memmove(data_.get(), data_.get() + begin_, have);
        } else {
            // A wanted size of 1M + 4 gets a fresh buffer of 1M + 4 + 64K; the held bytes are
            // copied over and the old buffer freed.
            auto data = std::make_unique_for_overwrite<char[]>(capacity);
            if (have) std::memcpy(data.get(), data_.get() + begin_, have);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        begin_ = 0;
        end_ = have;
    } else if (have == 0) {
        // With nothing held, reading can restart at the front.
        begin_ = end_ = 0;
        // A very large frame does not keep its memory.
        if (capacity_ > 16 * kChunk) {
            data_.reset();
            capacity_ = 0;
            // The recursive call finds capacity 0, so the first branch allocates a fresh buffer of
            // at least 128K.
            return fill(wanted, deadline_ms);
        }
    }
    for (;;) {
        // Try first: when the answer is there already, no poll is needed.
        const ssize_t got = ::recv(fd_, data_.get() + end_, capacity_ - end_, MSG_DONTWAIT);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            // Frame here only means bytes came in; next parses again to see whether a frame is
            // whole.
            return ReadStatus::Frame;
        }
        // Zero from recv means the peer has shut its end.
        if (got == 0) return ReadStatus::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return ReadStatus::Closed;
        int wait_ms = -1;
        if (deadline_ms >= 0) {
            const std::int64_t left = deadline_ms - monotonic_ms();
            // A deadline already passed returns TimedOut without polling.
            if (left <= 0) return ReadStatus::TimedOut;
            wait_ms = static_cast<int>(left);
        }
        pollfd p{fd_, POLLIN, 0};
        // After poll reports readiness, hang-up included, the loop goes back to recv, which tells
        // data apart from a closed end.
        const int ready = ::poll(&p, 1, wait_ms);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return ReadStatus::TimedOut;
        if (ready < 0) return ReadStatus::Closed;
    }
}

}  // namespace tovani::host
