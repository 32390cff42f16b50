#pragma once
// The preview's way to the web, made once per process before the web engine
// starts: the proxy on its thread, and the engine's switches that send every
// request of every preview through it (engine_switches.h).

#include <memory>
#include <optional>

#include <QByteArray>

#include "editor/preview/preview_network_seams.h"
#include "editor/preview/proxy_thread.h"

namespace tovani {

class PreviewNetwork {
public:
    // Starts the proxy and sets the engine's switches; null when the proxy
    // cannot listen (the preview must then not run at all).
    static std::unique_ptr<PreviewNetwork> start(const std::optional<PreviewNetworkSeams>& seams);

    // The first web engine profile exists, so the engine has read its
    // switches: the environment is put back as it was, and programs the
    // editor starts later (a browser built on Qt WebEngine) do not take them.
    void engine_started();

    explicit PreviewNetwork(PreviewProxy::Options options);

private:
    ProxyThread proxy_;
    std::optional<QByteArray> switches_before_;
};

}  // namespace tovani
