/*
 * Decides whether a loopback connection to the proxy was opened by this process. It finds the
 * kernel inode of the peer's socket by its two ports, first through netlink socket diagnostics and
 * then through /proc/self/net/tcp. It then looks in /proc/self/fd for a descriptor naming that
 * socket. Both lookups return 0 for "asked, no such socket" and nothing for "could not ask", and
 * opened_by_this_process refuses in either case.
 */
#include "editor/preview/own_connection.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QTcpSocket>

namespace tovani {
namespace {

constexpr quint32 LOOPBACK = 0x7f000001;

std::optional<quint64> inode_from_diagnostics(quint16 from_port, quint16 to_port) {
    // Each call makes one request and reads one reply. Once the channel opens, it is closed on
    // every path before returning.
    const int channel = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (channel < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    // With all bits set, the kernel matches the socket in any TCP state.
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(from_port);
    message.request.id.idiag_dport = htons(to_port);
    message.request.id.idiag_src[0] = htonl(LOOPBACK);
    message.request.id.idiag_dst[0] = htonl(LOOPBACK);
    // Without a cookie, the kernel matches on the addresses and ports alone.
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    std::optional<quint64> inode;
    alignas(nlmsghdr) char answer[8192];
    // recv follows only a complete send. A short or failed send leaves inode empty.
    if (::send(channel, &message, sizeof message, 0) == ssize_t(sizeof message)) {
        const ssize_t got = ::recv(channel, answer, sizeof answer, 0);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        // A match comes back as one diagnostic message. The length check keeps the read of its
        // fields inside the bytes that arrived.
        if (got >= ssize_t(NLMSG_LENGTH(sizeof(inet_diag_msg))) && NLMSG_OK(reply, size_t(got)) &&
            reply->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(reply));
            inode = found->idiag_inode;
        } else if (got >= ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) && reply->nlmsg_type == NLMSG_ERROR) {
            const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(reply));
            // Any other error leaves inode empty, so the caller can fall back to the table.
            if (error->error == -ENOENT) inode = 0;  // asked and answered: no such socket
        }
    }
    ::close(channel);
    return inode;
}

// /proc/self/net/tcp: "sl local rem st ... uid timeout inode", addresses in
// hexadecimal as the kernel holds them.
std::optional<quint64> inode_from_table(quint16 from_port, quint16 to_port) {
    QFile table(QStringLiteral("/proc/self/net/tcp"));
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto endpoint = [](quint16 port) {
        return QByteArray::number(htonl(LOOPBACK), 16).toUpper().rightJustified(8, '0') + ':' +
               QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    };
    const QByteArray from = endpoint(from_port);
    const QByteArray to = endpoint(to_port);
    table.readLine();  // the titles
    while (!table.atEnd()) {
        // simplified() collapses the padding, so the inode is field 9, after sl, local, rem, st,
        // tx:rx, tr:when, retrnsmt, uid and timeout.
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() > 9 && fields[1] == from && fields[2] == to) return fields[9].toULongLong();
    }
    // Reaching the end with no match means the table was read and holds no such socket.
    return quint64(0);
}

}  // namespace

std::optional<quint64> loopback_socket_inode(quint16 from_port, quint16 to_port, SocketLookup how) {
    std::optional<quint64> inode =
        how == SocketLookup::Diagnostics ? inode_from_diagnostics(from_port, to_port) : inode_from_table(from_port, to_port);
    // The lookups' 0 for "no such socket" becomes nothing, so callers see a single empty case.
    if (inode && *inode == 0) return std::nullopt;
    return inode;
}

bool opened_by_this_process(const QTcpSocket& accepted) {
    if (accepted.peerAddress() != QHostAddress(QHostAddress::LocalHost)) return false;
    // The peer's socket runs from its own port to the proxy's port, so the peer port is the source
    // and the local port the destination.
    const quint16 from = accepted.peerPort();
    const quint16 to = accepted.localPort();
    std::optional<quint64> inode = inode_from_diagnostics(from, to);
    // The table is tried only when diagnostics gave no answer; a 0 from diagnostics is final.
    if (!inode) inode = inode_from_table(from, to);  // a kernel without socket diagnostics
    if (!inode || *inode == 0) return false;

    // One of this process's open files: its descriptors name their sockets.
    const QByteArray wanted = "socket:[" + QByteArray::number(*inode) + ']';
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return false;
    bool ours = false;
    char target[64];
    while (const dirent* entry = ::readdir(descriptors)) {
        // readlinkat writes no terminator, so the match compares the exact length it returned.
        // Entries such as . and .. return -1 and fail the length check.
        const ssize_t length = ::readlinkat(::dirfd(descriptors), entry->d_name, target, sizeof target);
        if (length == wanted.size() && std::memcmp(target, wanted.constData(), size_t(length)) == 0) {
            ours = true;
            break;
        }
    }
    ::closedir(descriptors);
    return ours;
}

}  // namespace tovani
