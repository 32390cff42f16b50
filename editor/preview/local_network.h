#pragma once
// Which addresses the live preview may reach: public ones. This computer and
// the networks beside it (home routers, printers, other devices) stay closed,
// whatever the page uses to ask.

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace tovani {

// True for a public unicast address. For IPv4 that is every address outside
// this computer (0/8, 127/8), the private and shared networks (10/8,
// 172.16/12, 192.168/16, 100.64/10), link-local (169.254/16), multicast
// (224/4) and the reserved block with the broadcast address (240/4). For IPv6
// it is the global unicast block 2000::/3, where 6to4 (2002::/16) is judged
// by the IPv4 address it carries; an IPv4 address inside IPv6, mapped
// (::ffff:a.b.c.d) or translated (64:ff9b::a.b.c.d), is judged as that IPv4
// address. Everything else (loopback, unspecified, link-local, unique-local,
// site-local, multicast, the old compatible form) is not public.
bool is_public_address(const QHostAddress& address);

// The IPv4 address that `address` reaches when it is an IPv4 address
// carried inside IPv6 (mapped, translated or 6to4); null otherwise.
QHostAddress carried_ipv4(const QHostAddress& address);

// The first gate, on a request's address alone: true for the name
// "localhost" (and names under it, with or without a final dot) and for any
// address written out that is not public. Other names are not looked up
// here; the preview's proxy looks them up and judges what they lead to.
bool is_local_network_host(QString host);

// The same for the host of `url`; an address without a host (data:, blob:,
// about:) is never local.
bool is_local_network_url(const QUrl& url);

}  // namespace tovani
