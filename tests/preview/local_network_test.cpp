// The preview's fence decides on the address alone: this computer and the
// local networks are closed, public addresses and names stay open. (No
// network here: public addresses are never contacted, only judged.)
#include <gtest/gtest.h>

#include <QUrl>

#include "editor/preview/local_network.h"

namespace tovani {
namespace {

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

}  // namespace
}  // namespace tovani
