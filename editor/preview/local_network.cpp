/*
 * Classifies addresses as public or not, using fixed IPv4 blocks and IPv6 prefixes. IPv4 addresses
 * carried inside IPv6 are unwrapped and judged as IPv4. The same judgement is applied to host
 * strings and URLs. is_local_network_host normalises a host before parsing it; names other than
 * localhost are not resolved and count as not local.
 */
#include "editor/preview/local_network.h"

#include <array>

namespace tovani {
namespace {

struct Block4 {
    quint32 network;
    int prefix;
};

constexpr quint32 v4(int a, int b, int c, int d) {
    // Packs the four octets most significant first, the order QHostAddress::toIPv4Address uses:
    // v4(10, 0, 0, 0) is 0x0A000000.
    return (quint32(a) << 24) | (quint32(b) << 16) | (quint32(c) << 8) | quint32(d);
}

// IPv4 blocks that are not the public internet.
constexpr std::array<Block4, 9> NOT_PUBLIC_V4{{
    {v4(0, 0, 0, 0), 8},       // "this" network, the unspecified address
    {v4(10, 0, 0, 0), 8},      // private
    {v4(100, 64, 0, 0), 10},   // shared (carrier-grade NAT)
    {v4(127, 0, 0, 0), 8},     // loopback
    {v4(169, 254, 0, 0), 16},  // link-local
    {v4(172, 16, 0, 0), 12},   // private
    {v4(192, 168, 0, 0), 16},  // private
    {v4(224, 0, 0, 0), 4},     // multicast
    {v4(240, 0, 0, 0), 4},     // reserved, and the broadcast address
}};

bool in_block(quint32 address, const Block4& block) {
    // A prefix of 8 gives the mask 0xFF000000. Prefix 0 is handled apart, because shifting a
    // 32-bit value by 32 is undefined.
    const quint32 mask = block.prefix == 0 ? 0 : ~quint32(0) << (32 - block.prefix);
    return (address & mask) == block.network;
}

bool is_public_v4(quint32 address) {
    for (const Block4& block : NOT_PUBLIC_V4)
        if (in_block(address, block)) return false;
    return true;
}

quint32 v4_at(const Q_IPV6ADDR& bytes, int at) {
    return (quint32(bytes[at]) << 24) | (quint32(bytes[at + 1]) << 16) | (quint32(bytes[at + 2]) << 8) |
           quint32(bytes[at + 3]);
}

bool all_zero(const Q_IPV6ADDR& bytes, int from, int to) {
    for (int i = from; i < to; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

}  // namespace

QHostAddress carried_ipv4(const QHostAddress& address) {
    if (address.protocol() != QAbstractSocket::IPv6Protocol) return {};
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // ::ffff:a.b.c.d
    if (all_zero(bytes, 0, 10) && bytes[10] == 0xff && bytes[11] == 0xff) return QHostAddress(v4_at(bytes, 12));
    // 64:ff9b::a.b.c.d
    if (bytes[0] == 0x00 && bytes[1] == 0x64 && bytes[2] == 0xff && bytes[3] == 0x9b && all_zero(bytes, 4, 12))
        return QHostAddress(v4_at(bytes, 12));
    // 2002:aabb:ccdd::/48
    if (bytes[0] == 0x20 && bytes[1] == 0x02) return QHostAddress(v4_at(bytes, 2));
    return {};
}

bool is_public_address(const QHostAddress& address) {
    switch (address.protocol()) {
    case QAbstractSocket::IPv4Protocol:
        return is_public_v4(address.toIPv4Address());
    case QAbstractSocket::IPv6Protocol: {
        const QHostAddress carried = carried_ipv4(address);
        if (!carried.isNull()) return is_public_v4(carried.toIPv4Address());
        // Global unicast, 2000::/3.
        return (address.toIPv6Address()[0] & 0xe0) == 0x20;
    }
    default:
        // Any other protocol, including that of a null address, is not public.
        return false;
    }
}

bool is_local_network_host(QString host) {
    host = host.toLower();
    // Dropping one final dot makes "localhost." equal to "localhost".
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    // A bracketed IPv6 host such as [::1] is unwrapped before it is parsed.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;

    QHostAddress address;
    // A name that does not parse as an address is left to the proxy, so it is not local here.
    if (!address.setAddress(host)) return false;
    return !is_public_address(address);
}

bool is_local_network_url(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    // A URL with an empty host is never local.
    return !host.isEmpty() && is_local_network_host(host);
}

}  // namespace tovani
