/*
 * Judges whether the proxy may connect to a set of resolved addresses. Each address must be
 * public, either by local_network's rule or by the test list. None may equal one of this
 * computer's addresses, which are fetched anew on every call. Addresses are compared in one plain
 * form.
 */
#include "editor/preview/destination_rule.h"

#include <QNetworkInterface>

#include "editor/preview/local_network.h"

namespace tovani {
namespace {

// One form per address: IPv4 written inside IPv6 as the IPv4 address, no
// interface scope.
QHostAddress plain(QHostAddress address) {
    const QHostAddress carried = carried_ipv4(address);
    if (!carried.isNull()) return carried;
    // With the scope cleared, fe80::1%eth0 and fe80::1 compare equal.
    address.setScopeId(QString());
    return address;
}

}  // namespace

DestinationRule::DestinationRule(AddressSource own_addresses) : own_addresses_(std::move(own_addresses)) {}

void DestinationRule::treat_as_public(const QList<QHostAddress>& addresses) {
    public_for_tests_.clear();
    for (const QHostAddress& address : addresses) public_for_tests_.append(plain(address));
}

QList<QHostAddress> DestinationRule::this_computers_addresses() { return QNetworkInterface::allAddresses(); }

bool DestinationRule::counts_as_public(const QHostAddress& address) const {
    return is_public_address(address) || public_for_tests_.contains(plain(address));
}

bool DestinationRule::allows_all(const QList<QHostAddress>& addresses) const {
    // An empty list, as from a name that resolved to nothing, is refused.
    if (addresses.isEmpty()) return false;
    for (const QHostAddress& address : addresses)
        if (!counts_as_public(address)) return false;
    QList<QHostAddress> own = own_addresses_();
    for (QHostAddress& address : own) address = plain(address);
    for (const QHostAddress& address : addresses)
        if (own.contains(plain(address))) return false;
    return true;
}

}  // namespace tovani
