#pragma once
// Which addresses the live preview may not reach: this computer and the
// networks beside it (home routers, printers, other devices), whatever the
// page uses to ask: a picture, a video, a style, a script, fetch, a form or
// a frame. Public addresses stay reachable.

#include <QString>
#include <QUrl>

namespace tovani {

// True for the name "localhost" (and names under it), and for addresses
// written out that are loopback, unspecified, private (10/8, 172.16/12,
// 192.168/16, the shared 100.64/10), link-local (169.254/16, fe80::/10),
// unique-local (fc00::/7) or site-local (fec0::/10), also inside an IPv6
// address that carries an IPv4 one. Other names are not looked up.
bool is_local_network_host(QString host);

// The same for the host of `url`; an address without a host (data:, blob:,
// about:) is never local.
bool is_local_network_url(const QUrl& url);

}  // namespace tovani
