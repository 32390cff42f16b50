#pragma once
// Seams of the preview's network for tests that drive the real preview: the
// proxy's name lookup and the test addresses that count as public. The engine
// module exports SET_PREVIEW_NETWORK_SEAMS; a test calls it before the
// preview is first opened, as the proxy is made once per process. Only code
// inside the editor's own process can reach it.

#include <QHostAddress>
#include <QList>

#include "editor/preview/preview_proxy.h"

namespace tovani {

struct PreviewNetworkSeams {
    PreviewProxy::Resolver resolve;          // called on the proxy's thread
    QList<QHostAddress> treated_as_public;
};

using SetPreviewNetworkSeams = void (*)(const PreviewNetworkSeams& seams);
inline constexpr const char* SET_PREVIEW_NETWORK_SEAMS = "tovani_preview_network_seams_for_tests_v1";

}  // namespace tovani
