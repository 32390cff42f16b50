#include "editor/preview/local_network.h"

#include <QHostAddress>

namespace tovani {
namespace {

bool in_any(const QHostAddress& address, std::initializer_list<const char*> subnets) {
    for (const char* subnet : subnets)
        if (address.isInSubnet(QHostAddress::parseSubnet(QString::fromLatin1(subnet)))) return true;
    return false;
}

bool is_local_ipv4(const QHostAddress& v4) {
    return in_any(v4, {"0.0.0.0/8", "10.0.0.0/8", "100.64.0.0/10", "127.0.0.0/8", "169.254.0.0/16", "172.16.0.0/12",
                       "192.168.0.0/16", "255.255.255.255/32"});
}

}  // namespace

bool is_local_network_host(QString host) {
    host = host.toLower();
    if (host.endsWith(QLatin1Char('.'))) host.chop(1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))) return true;

    QHostAddress address;
    if (!address.setAddress(host)) return false;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) return is_local_ipv4(address);

    if (in_any(address, {"::/128", "::1/128", "fe80::/10", "fc00::/7", "fec0::/10"})) return true;
    // IPv4 inside IPv6: mapped (::ffff:a.b.c.d), compatible (::a.b.c.d) and
    // translated (64:ff9b::a.b.c.d) addresses reach the IPv4 one.
    if (in_any(address, {"::ffff:0:0/96", "::/96", "64:ff9b::/96"})) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        const quint32 v4 = (quint32(bytes[12]) << 24) | (quint32(bytes[13]) << 16) | (quint32(bytes[14]) << 8) |
                           quint32(bytes[15]);
        return is_local_ipv4(QHostAddress(v4));
    }
    return false;
}

bool is_local_network_url(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    return !host.isEmpty() && is_local_network_host(host);
}

}  // namespace tovani
