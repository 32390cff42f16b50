#pragma once
// The web engine's switches that send all of the preview's traffic through
// its proxy. They go to Chromium through QTWEBENGINE_CHROMIUM_FLAGS, which it
// reads once, when the first web engine profile is made.
//
// Chromium sends some addresses straight past any proxy it is given as Qt's
// application proxy: loopback, link-local and names without a dot; WebRTC's
// TCP connections to 127.0.0.1 went that way. A proxy given on the command
// line with the bypass list "<-loopback>" leaves none out. WebRTC may use no
// UDP, which the proxy cannot carry, and does not ask the local network for
// a peer's ".local" name (by multicast UDP).

#include <QByteArray>

namespace tovani {

// `existing` (the switches set before, kept) with every switch that chooses
// a proxy or WebRTC's way out removed, and the preview's own added: the proxy
// at 127.0.0.1:`proxy_port` for every address, no UDP outside it and no
// ".local" names (the feature lists joined into one each).
QByteArray switches_with_preview_proxy(const QByteArray& existing, quint16 proxy_port);

}  // namespace tovani
