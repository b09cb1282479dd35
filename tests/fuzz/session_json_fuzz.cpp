// The session JSON of the stream clients ("id", "key", "ip", "media port",
// "channel", "session_index", "version", "auto connect", ...), as the
// network SDK builds it from what a device's key service and login said:
// the check-then-apply reader, a live preview started with it and a
// session update of the running preview. The process sits in a network
// namespace of its own, so whatever address a text names stays unreached.
#include "HttpAPI/Net/src/stream_client.h"
#include "HttpAPI/Net/src/zt_net_stream.h"
#include "fuzz_support.h"
#include "util/json.h"

#include <json/json.h>

#include <cstdint>
#include <string>

namespace {

class Wrapper : public zt::base_client_wrapper {
public:
    int net_update_session_info(const char*) override { return -1; }
    int stop(const char*) override { return -1; }
};

bool on_data(const char*, int, void*) { return true; }
void on_status(const char*, void*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int init = (zt_fuzz::require_netns(), zt_net_init(nullptr));
    (void)init;
    std::vector<std::string> texts = zt_fuzz::split(data, size);
    const std::string& first = texts[0];

    Json::Value v;
    if (ztnet::json_parse(first.c_str(), v)) {
        Wrapper w;
        zt::apply_session_json(w, v, true);
        zt::apply_session_json(w, v, false);
    }

    zt_net_stream_request r{};
    r.json = first.c_str();
    r.data_callback = on_data;
    r.status_callback = on_status;
    void* preview = zt_net_start_preview(&r);
    if (preview) {
        for (size_t i = 1; i < texts.size() && i < 4; ++i)
            zt_net_update_session_info(preview, texts[i].c_str());
        zt_net_stop_preview(preview);
    }
    return 0;
}
