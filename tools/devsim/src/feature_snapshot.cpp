// Snapshots of the simulated device: 306 on a side connection (the picture
// head in the reply, the picture right after it outside any message) and
// "/API/screenshots/Get" of the HTTP API (the picture in base64).
#include "features_io.h"
#include "base64_text.h"

#include <json/json.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace zt_devsim {

namespace {

// Serves snapshot requests from one stored picture, both as message 306 and over the HTTP path.
// Each handler records the request and copies the picture and refusal code in one locked step,
// then builds its answer from the copies with the lock released. Scripts and picture faults shape
// the message answer only. The log line is added last or just before sending, through a helper
// that locks f.mu itself, so it must be called with that mutex free.
void log_snapshot(Features::Impl& f, uint32_t channel, bool http, int result)
{
    std::lock_guard<std::mutex> lk(f.mu);
    f.snapshot_log.push_back("snapshot ch=" + std::to_string(channel) + " http=" + (http ? "1" : "0") +
                             " result=" + (result < 0 ? std::string("none") : std::to_string(result)));
}

} // namespace

bool handle_snapshot(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != 306)
        return false;
    SnapshotRequest r;
    r.connection = io.connection;
    r.main = io.main;
    // A shorter payload leaves the request's words at their defaults, but the request is still
    // recorded and answered.
    if (m.payload.size() >= 20) {
        r.length = get_u32(m.payload.data());
        r.session_word = get_u32(m.payload.data() + 4);
        r.channel = get_u32(m.payload.data() + 8);
        r.option1 = get_u32(m.payload.data() + 12);
        r.option2 = get_u32(m.payload.data() + 16);
        r.word_known = io.known_word(r.session_word);
    }
    // The script is read before the request shows in the log: a test that
    // sees the request and then changes the scripts has not changed its answer.
    const std::optional<Script> script = f.script_for(m.type);
    PictureFault fault;
    Bytes picture;
    uint16_t refusal;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        f.snapshots.push_back(r);
        fault = f.picture_fault;
        picture = f.picture;
        refusal = f.snapshot_refusal;
    }
    // The configured refusal counts only for a well-formed request: a known word with length 20
    // and refusal 0 gives ack 0, while length 24 gives 1 whatever is configured.
    uint16_t ack = r.word_known && r.length == 20 ? refusal : 1;
    Bytes head(fault == PictureFault::Head24 ? 24 : 20, 0);
    uint32_t announced = uint32_t(picture.size());
    if (fault == PictureFault::ZeroLength)
        announced = 0;
    if (fault == PictureFault::HugeLength)
        announced = 0xFFFFFFF0u;
    put_u32(head.data(), announced);
    if (ack)
        head.clear();
    Bytes reply = head;
    const bool answered = f.scripted(io, script, ack, reply);
    // Logged before the reply goes out, so a client that has its reply will find the line. An
    // empty picture is logged as 1 although the ack sent is 0; -1 becomes "none".
    log_snapshot(f, r.channel, false, answered ? (ack ? ack : picture.empty() ? 1 : 0) : -1);
    if (!answered)
        return true;
    // Checked again because a script may have changed ack or payload: picture bytes follow only a
    // successful reply that still has room for the length word.
    if (!io.reply(ack, reply) || ack != 0 || reply.size() < 4)
        return true;
    if (fault == PictureFault::ZeroLength || fault == PictureFault::HugeLength)
        return true;
    if (fault == PictureFault::CloseAfterHead) {
        // The head has announced the full size, so a picture of 1001 bytes breaks off after 500.
        io.send_raw(Bytes(picture.begin(), picture.begin() + long(picture.size() / 2)));
        io.close();
        return true;
    }
    io.send_raw(picture);
    return true;
}

std::optional<HttpFeatureAnswer> http_snapshot(Features::Impl& f, const std::string& path, const std::string& body)
{
    if (path != "/API/screenshots/Get")
        return std::nullopt;
    SnapshotRequest r;
    r.http = true;
    r.http_body = body;
    Bytes picture;
    uint16_t refusal;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        f.snapshots.push_back(r);
        picture = f.picture;
        refusal = f.snapshot_refusal;
    }
    Json::Value req;
    Json::CharReaderBuilder rb;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(rb.newCharReader());
    reader->parse(body.data(), body.data() + body.size(), &req, &errors);
    // "CH1" is channel 0.
    const std::string id = req.isObject() && req["data"]["channel"].isString() ? req["data"]["channel"].asString() : "";
    // "CH3" gives 2; "CH0" and "CHx" are clamped to 0. The number is used only for the log line.
    const uint32_t channel = id.size() > 2 ? uint32_t(std::max(0, std::atoi(id.c_str() + 2) - 1)) : 0;
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    if (refusal || picture.empty()) {
        root["result"] = "failed";
        root["error_code"] = "snapshot_failed";
    } else {
        root["result"] = "success";
        root["data"]["img_data"] = base64_text(picture);
    }
    log_snapshot(f, channel, true, refusal ? refusal : picture.empty() ? 1 : 0);
    Json::StreamWriterBuilder w;
    w["indentation"] = "";
    return HttpFeatureAnswer{200, Json::writeString(w, root)};
}

} // namespace zt_devsim
