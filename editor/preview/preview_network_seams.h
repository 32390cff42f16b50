#pragma once
// The seam of the preview's network for tests that drive the real preview:
// test addresses on loopback that count as public web servers. The engine
// module exports SET_PREVIEW_NETWORK_SEAMS; a test calls it before the
// preview is first opened, as the proxy is made once per process. Only code
// inside the editor's own process can reach it.

#include <QHostAddress>
#include <QList>

namespace tovani {

struct PreviewNetworkSeams {
    QList<QHostAddress> treated_as_public;  // still refused when this computer's own
};

// False when the preview's network runs already: the seams come too late.
using SetPreviewNetworkSeams = bool (*)(const PreviewNetworkSeams& seams);
inline constexpr const char* SET_PREVIEW_NETWORK_SEAMS = "tovani_preview_network_seams_for_tests_v1";

}  // namespace tovani
