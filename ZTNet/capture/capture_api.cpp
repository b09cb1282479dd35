// Snapshots: over a side socket for private-protocol connections, over the
// device HTTP API otherwise, and the asynchronous form on a task.
#include "ZTNet.h"

#include "HttpAPI/Net/src/zt_time_scale.h"
#include "capture/dev_capture.h"
#include "conn/net_call.h"
#include "private_proto/msg_types.h"
#include "util/net_task.h"
#include "util/json.h"

#include <atomic>
#include <cstring>
#include <new>

using namespace ztnet;

namespace {

// The 20-byte request: its length, the session word, channel, options.
MsgHeadWrap capture_request(SessionHost& c, const ZTNetDevCaptureParam& p, uint8_t out[20])
{
    wr32(out, 20);
    wr32(out + 4, c.SessionWord());
    wr32(out + 8, p.channel);
    wr32(out + 12, p.option1);
    wr32(out + 16, p.option2);
    return make_head(msg::kSnapshot, 0, 20, c.message_mode());
}

// One private-protocol round on the context's socket; the picture goes to
// the file only when it arrived whole. A device refusal writes nothing.
bool private_capture(DevCapture& cap, const ZTNetDevCaptureParam& p)
{
    uint8_t req[20];
    MsgHeadWrap h = capture_request(*cap.conn, p, req);
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    if (!cap.side.Exchange(h, req, *reply) || reply->head.AckFlag != 0 || reply->payload_len() < 4)
        return false;
    const uint32_t n = reply->payload_len() < sizeof cap.picture_info ? reply->payload_len() : sizeof cap.picture_info;
    memcpy(cap.picture_info, reply->payload(), n);
    if (rd32(cap.picture_info) == 0)
        return false;
    return zt_capture_recv_to_file(cap);
}

int32_t http_capture(DevCapture& cap, const ZTNetDevCaptureParam& p)
{
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["data"]["channel"] = "CH" + std::to_string(uint64_t(p.channel) + 1);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    zt::client_info req;
    req.target = "/API/screenshots/Get";
    req.body = Json::writeString(w, root);
    req.get_with_body = 1;
    std::string text;
    // An empty answer is no picture: the request failed.
    if (!cap.HttpAPIRequest(std::move(req), text) || text.empty())
        return 0;
    Json::Value v;
    if (!ztnet::json_parse(text, v))
        return 0;
    const Json::Value& data = v["data"];
    if (!data.isObject() || !data["img_data"].isString())
        return 0;
    const std::string picture = decode_base64_prefix(data["img_data"].asString());
    if (picture.empty())
        return 0;
    return write_file(cap.path, picture.data(), picture.size()) ? 1 : 0;
}

void copy_path(char (&dst)[260], const char (&src)[260])
{
    memcpy(dst, src, sizeof dst);
    dst[sizeof dst - 1] = 0;
}

struct AsyncCapture {
    ZTNetDevCaptureParam param;
    DevCapture cap;
    Event stop{true, false};
    Event done{true, false};
    std::atomic<bool> running{true};
    int shots = 1;

    AsyncCapture(SessionHost& c, const ZTNetDevCaptureParam& p) : param(p), cap(c, "async_capture")
    {
        copy_path(cap.path, param.path);
    }

    static void Run(void* self) { static_cast<AsyncCapture*>(self)->Loop(); }

    void Loop()
    {
        cap.side.Shutdown();
        while (running && shots > 0) {
            // Until the connection is logged in, in steps of 100 ms.
            while (running && !cap.conn->logged_in()) {
                if (stop.wait(uint32_t(zt::scaled_ms(100))))
                    break;
            }
            if (!running || stop.is_set())
                break;
            if (cap.side.Open() && running)
                private_capture(cap, param);
            cap.side.Close(610);
            --shots;
        }
        done.set();
    }
};

} // namespace

extern "C" {

int32_t ZTNetCapture(void* connection, const ZTNetDevCaptureParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param || !c->logged_in())
        return 0;
    DevCapture cap(*c);
    copy_path(cap.path, param->path);
    if (!cap.path[0])
        return 0;
    if (!c->IsPrivateProtocol())
        return http_capture(cap, *param);
    const bool ok = cap.side.Open() && private_capture(cap, *param);
    cap.side.Close(611);
    return ok ? 1 : 0;
}

void* ZTNetAsyncCapture(void* connection, const ZTNetDevCaptureParam* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    AsyncCapture* s = new (std::nothrow) AsyncCapture(*c, *param);
    if (!s)
        return nullptr;
    if (task_add(&AsyncCapture::Run, s) != 0) {
        delete s;
        return nullptr;
    }
    return s;
}

void ZTNetStopCapture(void** handle)
{
    if (!handle || !*handle)
        return;
    AsyncCapture* s = static_cast<AsyncCapture*>(*handle);
    s->running = false;
    s->cap.side.Shutdown();
    s->stop.set();
    s->done.wait(Event::kInfinite);
    delete s;
    *handle = nullptr;
}

} // extern "C"
