#include "editor/preview/preview_network.h"

#include "editor/preview/engine_switches.h"

namespace tovani {
namespace {

constexpr const char* SWITCHES_VARIABLE = "QTWEBENGINE_CHROMIUM_FLAGS";

}  // namespace

PreviewNetwork::PreviewNetwork(PreviewProxy::Options options) : proxy_(std::move(options)) {}

std::unique_ptr<PreviewNetwork> PreviewNetwork::start(const std::optional<PreviewNetworkSeams>& seams) {
    PreviewProxy::Options options;
    if (seams) options.rule.treat_as_public(seams->treated_as_public);
    auto network = std::make_unique<PreviewNetwork>(std::move(options));
    if (!network->proxy_.listening()) return nullptr;
    if (qEnvironmentVariableIsSet(SWITCHES_VARIABLE)) network->switches_before_ = qgetenv(SWITCHES_VARIABLE);
    // Qt's application proxy stays unset: set, Qt would hand it to the
    // engine in place of these switches, with the engine's own exceptions.
    qputenv(SWITCHES_VARIABLE, switches_with_preview_proxy(network->switches_before_.value_or(QByteArray()),
                                                           network->proxy_.port()));
    return network;
}

void PreviewNetwork::engine_started() {
    if (switches_before_) qputenv(SWITCHES_VARIABLE, *switches_before_);
    else qunsetenv(SWITCHES_VARIABLE);
}

}  // namespace tovani
