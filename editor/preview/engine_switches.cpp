#include "editor/preview/engine_switches.h"

#include <QList>

namespace tovani {
namespace {

// Resolving a peer's ".local" name asks the local network by multicast UDP.
constexpr QByteArrayView MDNS_FEATURE = "WebRtcHideLocalIpsWithMdns";

// A switch's name without its dashes (Chromium reads one dash or two), or
// nothing for a word that is no switch.
QByteArray switch_name(const QByteArray& word) {
    if (!word.startsWith('-')) return {};
    qsizetype start = 0;
    while (start < word.size() && word[start] == '-') ++start;
    const qsizetype end = word.indexOf('=');
    return word.mid(start, end < 0 ? -1 : end - start);
}

// Switches that would choose another way out; the preview's own replace them.
bool chooses_the_way_out(const QByteArray& name) {
    for (const char* prefix : {"proxy-", "no-proxy-server", "winhttp-proxy-resolver", "force-webrtc-ip-handling-policy",
                               "webrtc-ip-handling-policy"})
        if (name.startsWith(prefix)) return true;
    return false;
}

QList<QByteArray> features_of(const QByteArray& word) {
    QList<QByteArray> features;
    for (const QByteArray& feature : word.mid(word.indexOf('=') + 1).split(','))
        if (!feature.isEmpty()) features.append(feature);
    return features;
}

}  // namespace

QByteArray switches_with_preview_proxy(const QByteArray& existing, quint16 proxy_port) {
    QList<QByteArray> kept;
    QList<QByteArray> enabled;
    QList<QByteArray> disabled;
    // Qt splits the variable at blanks, as here. The feature lists are joined
    // into one of each, as Chromium reads only the last.
    for (const QByteArray& word : existing.split(' ')) {
        const QByteArray name = switch_name(word);
        if (word.isEmpty() || chooses_the_way_out(name)) continue;
        if (name == "enable-features") enabled += features_of(word);
        else if (name == "disable-features") disabled += features_of(word);
        else kept.append(word);
    }
    enabled.removeAll(MDNS_FEATURE.toByteArray());
    if (!disabled.contains(MDNS_FEATURE.toByteArray())) disabled.append(MDNS_FEATURE.toByteArray());
    if (!enabled.isEmpty()) kept.append("--enable-features=" + enabled.join(','));
    kept.append("--disable-features=" + disabled.join(','));
    kept.append("--proxy-server=http://127.0.0.1:" + QByteArray::number(proxy_port));
    kept.append("--proxy-bypass-list=<-loopback>");
    kept.append("--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
    return kept.join(' ');
}

}  // namespace tovani
