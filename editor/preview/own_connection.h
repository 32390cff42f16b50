#pragma once
// Whether a connection to the preview's proxy comes from the editor itself.
// The web engine's network service runs inside the editor's process, so the
// socket at the other end of every connection the preview makes is one of
// this process's open files; any other program on this computer, of this
// user or another, is refused. (Proxy authentication would not serve: the web
// engine answers a proxy's question only for some requests, never for a
// picture or a web socket.)

#include <optional>

#include <QtGlobal>

class QTcpSocket;

namespace tovani {

// True when `accepted` (a connection taken on a loopback IPv4 address) was
// opened by this process.
bool opened_by_this_process(const QTcpSocket& accepted);

// The two ways to find the inode of the TCP socket from `from_port` to
// `to_port` on 127.0.0.1: the kernel's socket diagnostics, or its table of
// sockets where those are not built in. Nothing when there is no such socket.
enum class SocketLookup { Diagnostics, Table };
std::optional<quint64> loopback_socket_inode(quint16 from_port, quint16 to_port, SocketLookup how);

}  // namespace tovani
