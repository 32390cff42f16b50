#pragma once
// The host's side of the conversation: runs loads, hooks and template fills
// for the editor, one request at a time, and asks the editor for the parts
// of the tree a hook reads. The records live here; the editor knows them by
// handle.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/extension_host/protocol.h"
#include "editor/extension_host/python_object.h"
#include "editor/extension_host/remote_views.h"

namespace tovani::python {

class HostServer : public TreeSource {
public:
    explicit HostServer(int fd) : fd_(fd), reader_(fd) {}

    // Tells the editor the host is ready, then answers until the editor
    // closes its end. Returns the exit status.
    int serve(bool files_fenced);

    host::NodeInfo node(std::uint64_t id) override;
    SlotIds slots(std::uint64_t id, std::vector<host::NodeInfo>& nodes) override;

private:
    void send(host::Writer& writer);
    // The editor's answer to a question asked during a call; valid until
    // the next read.
    std::string_view await(host::Kind kind);
    void load(host::Reader& in);
    void call(host::Reader& in);
    void fill(host::Reader& in);
    PyRef& record(std::uint32_t handle);

    int fd_;
    host::FrameReader reader_;
    std::vector<PyRef> records_;  // by handle
};

}  // namespace tovani::python
