#include "editor/preview/engine_switches.h"

#include <QList>

namespace tovani {
namespace {

// Switches that would choose another way out; the preview's own replace them.
// Chromium reads a switch after one dash or two.
bool chooses_the_way_out(QByteArray word) {
    if (!word.startsWith('-')) return false;
    while (word.startsWith('-')) word.remove(0, 1);
    for (const char* name : {"proxy-", "no-proxy-server", "winhttp-proxy-resolver", "force-webrtc-ip-handling-policy",
                             "webrtc-ip-handling-policy"})
        if (word.startsWith(name)) return true;
    return false;
}

}  // namespace

QByteArray switches_with_preview_proxy(const QByteArray& existing, quint16 proxy_port) {
    QList<QByteArray> kept;
    // Qt splits the variable at blanks, as here.
    for (const QByteArray& word : existing.split(' '))
        if (!word.isEmpty() && !chooses_the_way_out(word)) kept.append(word);
    kept.append("--proxy-server=http://127.0.0.1:" + QByteArray::number(proxy_port));
    kept.append("--proxy-bypass-list=<-loopback>");
    kept.append("--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
    return kept.join(' ');
}

}  // namespace tovani
