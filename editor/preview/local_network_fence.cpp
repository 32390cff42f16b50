/*
 * Blocks any engine request whose URL host is_local_network_url judges local, before it is sent.
 */
#include "editor/preview/local_network_fence.h"

#include "editor/preview/local_network.h"

namespace tovani {

void LocalNetworkFence::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (is_local_network_url(info.requestUrl())) info.block(true);
}

}  // namespace tovani
