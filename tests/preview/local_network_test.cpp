// The preview's fence decides on the address alone: this computer and the
// local networks are closed, public addresses and names stay open. (No
// network here: public addresses are never contacted, only judged.)
#include <gtest/gtest.h>

#include <QUrl>

#include "editor/preview/destination_rule.h"
#include "editor/preview/engine_switches.h"
#include "editor/preview/local_network.h"

namespace tovani {
namespace {

// Each URL here must be judged local. The name "localhost" counts in any case, with a subdomain or
// with a trailing dot. Addresses count in IPv6, IPv4-mapped and 64:ff9b:: forms. The scheme does
// not matter: ws, wss and ftp are judged like http.
TEST(LocalNetwork, ClosesThisComputerAndTheNetworksBesideIt) {
    for (const char* url : {
             "http://localhost/", "http://LOCALHOST:8080/x", "https://app.localhost/", "http://localhost./",
             "http://127.0.0.1/", "http://127.1.2.3:9/", "http://0.0.0.0/", "http://10.0.0.1/", "http://172.16.0.1/",
             "http://172.31.255.255/", "http://192.168.1.1/login", "http://169.254.169.254/latest", "http://100.64.0.1/",
             "http://[::1]/", "http://[::]/", "http://[fe80::1]/", "http://[fd12:3456::1]/", "http://[fc00::1]/",
             "http://[::ffff:127.0.0.1]/", "http://[::ffff:192.168.0.1]/", "http://[64:ff9b::10.0.0.1]/",
             "ws://127.0.0.1:9/", "wss://localhost/", "ftp://192.168.0.2/",
         })
        EXPECT_TRUE(is_local_network_url(QUrl(QString::fromLatin1(url)))) << url;
}

TEST(LocalNetwork, LeavesPublicAddressesAndPagesWithoutAHostOpen) {
    for (const char* url : {
             "https://example.com/a.png", "http://93.184.216.34/", "http://8.8.8.8/", "http://172.32.0.1/",
             "http://172.15.255.255/", "http://192.169.0.1/", "http://11.0.0.1/", "http://[2001:db8::1]/",
             "http://[2606:4700::1111]/", "http://[::ffff:8.8.8.8]/", "https://localhost.example.com/",
             "https://mylocalhost/", "tovani-preview://page/", "data:image/png;base64,AAAA", "about:blank",
             "blob:tovani-preview://page/0f1e",
         })
        EXPECT_FALSE(is_local_network_url(QUrl(QString::fromLatin1(url)))) << url;
}

// The rule the proxy applies to every address a name leads to.
TEST(LocalNetwork, OnlyPublicUnicastAddressesArePublic) {
    for (const char* address : {
             "0.0.0.0", "0.1.2.3", "10.1.2.3", "100.64.0.1", "100.127.255.254", "127.0.0.1", "127.255.0.9",
             "169.254.169.254", "172.16.0.1", "172.31.1.1", "192.168.0.1", "224.0.0.251", "239.255.255.250",
             "240.0.0.1", "255.255.255.255",
             "::", "::1", "fe80::1", "fe80::1%1", "fec0::1", "fc00::1", "fd00::5", "ff02::1", "ff05::1:3",
             "::127.0.0.1", "::8.8.8.8", "100::1",
             "::ffff:127.0.0.1", "::ffff:10.0.0.1", "::ffff:224.0.0.1", "64:ff9b::7f00:1", "64:ff9b::a9fe:a9fe",
             "2002:7f00:1::1", "2002:c0a8:101::1",
         })
        EXPECT_FALSE(is_public_address(QHostAddress(QString::fromLatin1(address)))) << address;
    for (const char* address : {
             "1.1.1.1", "8.8.8.8", "93.184.216.34", "100.63.255.255", "100.128.0.1", "172.15.0.1", "172.32.0.1",
             "192.169.0.1", "198.51.100.7", "203.0.113.9", "223.255.255.255",
             "2001:db8::1", "2606:4700::1111", "2a00:1450::1", "3fff::1",
             "::ffff:8.8.8.8", "64:ff9b::808:808", "2002:808:808::1",
         })
        EXPECT_TRUE(is_public_address(QHostAddress(QString::fromLatin1(address)))) << address;
    // A null address, as from an unparsed string, is not public.
    EXPECT_FALSE(is_public_address(QHostAddress()));
}

TEST(DestinationRule, RefusesANameWithAnyAddressNotPublicOrThisComputersOwn) {
    const QHostAddress own(QStringLiteral("203.0.113.9"));
    // The callback supplies this computer's own addresses, here loopback plus one address that is
    // otherwise public.
    DestinationRule rule([own] { return QList<QHostAddress>{QHostAddress::LocalHost, own}; });
    const QHostAddress public_one(QStringLiteral("8.8.8.8"));
    const QHostAddress test_server(QStringLiteral("127.0.0.2"));
    EXPECT_TRUE(rule.allows_all({public_one}));
    EXPECT_TRUE(rule.allows_all({public_one, QHostAddress(QStringLiteral("2606:4700::1111"))}));
    // An empty list allows nothing: a name that leads nowhere is refused.
    EXPECT_FALSE(rule.allows_all({}));
    // A single non-public address refuses the whole list, even next to a public one.
    EXPECT_FALSE(rule.allows_all({public_one, QHostAddress::LocalHost}));
    EXPECT_FALSE(rule.allows_all({own}));
    EXPECT_FALSE(rule.allows_all({QHostAddress(QStringLiteral("::ffff:203.0.113.9"))}));
    EXPECT_FALSE(rule.allows_all({QHostAddress(QStringLiteral("64:ff9b::cb00:7109"))}));
    EXPECT_FALSE(rule.allows_all({test_server}));

    // The test seam: a loopback address counts as public, never this computer's own.
    rule.treat_as_public({test_server, QHostAddress::LocalHost});
    EXPECT_TRUE(rule.allows_all({test_server}));
    EXPECT_TRUE(rule.allows_all({QHostAddress(QStringLiteral("::ffff:127.0.0.2"))}));
    // LocalHost was also passed to treat_as_public, but it stays refused because the own-address
    // list still holds it.
    EXPECT_FALSE(rule.allows_all({QHostAddress::LocalHost}));
    EXPECT_FALSE(rule.allows_all({QHostAddress(QStringLiteral("127.0.0.3"))}));
}

TEST(EngineSwitches, SendEveryAddressThroughTheProxyAndKeepTheOthers) {
    // With no switches given, the result is four switches in a fixed order, with the given port in
    // the proxy address. In the second case, single-dash forms are recognised too, and doubled
    // spaces collapse. The mDNS feature leaves the enable list and ends the disable list, after B
    // and C, and a trailing comma is dropped.
    EXPECT_EQ(switches_with_preview_proxy("", 4321),
              "--disable-features=WebRtcHideLocalIpsWithMdns --proxy-server=http://127.0.0.1:4321 "
              "--proxy-bypass-list=<-loopback> --force-webrtc-ip-handling-policy=disable_non_proxied_udp");
    // What would choose another way out goes; the rest stays in its order,
    // and the feature lists are joined.
    EXPECT_EQ(switches_with_preview_proxy("--disable-gpu  --no-proxy-server -proxy-server=socks5://x:1 "
                                          "--proxy-bypass-list=* --proxy-pac-url=http://x/p --proxy-auto-detect "
                                          "--webrtc-ip-handling-policy=default --force-webrtc-ip-handling-policy=default "
                                          "--enable-features=A,WebRtcHideLocalIpsWithMdns --disable-features=B "
                                          "--lang=zh-CN -disable-features=C,",
                                          80),
              "--disable-gpu --lang=zh-CN --enable-features=A --disable-features=B,C,WebRtcHideLocalIpsWithMdns "
              "--proxy-server=http://127.0.0.1:80 --proxy-bypass-list=<-loopback> "
              "--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
}

}  // namespace
}  // namespace tovani
