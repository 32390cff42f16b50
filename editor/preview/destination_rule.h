#pragma once
// Where the preview's proxy may connect: a public address (local_network.h)
// that is none of this computer's own. A name is judged by every address it
// resolves to, and the proxy connects only to addresses judged here.

#include <functional>

#include <QHostAddress>
#include <QList>

namespace tovani {

class DestinationRule {
public:
    using AddressSource = std::function<QList<QHostAddress>()>;

    // `own_addresses` lists this computer's addresses; it is asked at every
    // judgement, as interfaces come and go (a network joined, a VPN).
    explicit DestinationRule(AddressSource own_addresses);
    DestinationRule() : DestinationRule(&this_computers_addresses) {}

    // The addresses of this computer's interfaces.
    static QList<QHostAddress> this_computers_addresses();

    // For tests: these addresses count as public (they are still refused
    // when they are this computer's own).
    void treat_as_public(const QList<QHostAddress>& addresses);

    // True when every one of `addresses` may be reached; false for none.
    bool allows_all(const QList<QHostAddress>& addresses) const;

private:
    bool counts_as_public(const QHostAddress& address) const;

    AddressSource own_addresses_;
    QList<QHostAddress> public_for_tests_;
};

}  // namespace tovani
