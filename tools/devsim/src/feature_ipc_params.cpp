// The cameras' parameter blocks behind a recorder's JSON messages: the query
// "getIpcParam" answers one channel's block, the asynchronous
// "setIpcParam" stores a block for every channel it names and answers once
// with a status per channel (0 stored, 1 refused), as late as a test asks.
#include "features_io.h"
#include "base64_text.h"
#include "json_text.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace zt_devsim {

namespace {

constexpr uint16_t kJson = 429;

// Trailing zero bytes are cut before parsing, so a zero-terminated text reads like a bare one. A
// payload of nothing but zeros ends with n at 0 and is refused before the parser runs. Text that
// isn't a JSON object is refused too, which lets the caller index the result by name.
bool parse(const Bytes& payload, Json::Value& out)
{
    size_t n = payload.size();
    while (n > 0 && payload[n - 1] == 0)
        --n;
    const char* p = reinterpret_cast<const char*>(payload.data());
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    return n > 0 && r->parse(p, p + n, &out, nullptr) && out.isObject();
}

Bytes text_bytes(const std::string& t) { return Bytes(t.begin(), t.end()); }

} // namespace

// False leaves the message to another handler. handle_params takes every 429 message it is given,
// so this one has to be asked first.
bool handle_ipc_params(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type != kJson)
        return false;
    Json::Value req;
    if (!parse(m.payload, req))
        return false;
    const std::string type = req["msgType"].isString() ? req["msgType"].asString() : std::string();
    if (type != "getIpcParam" && type != "setIpcParam")
        return false;
    const Json::Value& data = req["data"];
    // Both lookups go through const references, so a missing key reads as null and adds nothing to
    // the request. Data that isn't an object can't be indexed by name, hence the check.
    const Json::Value& channels = data.isObject() ? data["Channel"] : Json::Value::nullSingleton();
    Json::Value answer(Json::objectValue);
    answer["msgType"] = type;
    Json::Value& out = answer["data"];
    std::unique_lock<std::mutex> lk(f.mu);
    // Noted before any check of the channels, so refused requests are listed too.
    f.ipc_requests.push_back(type);
    if (f.cfg.print_live_log)
        std::fprintf(stderr, "devsim %s: %s\n", f.cfg.name.c_str(), type.c_str());
    if (type == "getIpcParam") {
        // A query must name exactly one integer channel: [3] gives 3, while [3,4], [] or a missing
        // list gives -1 and fails below.
        const int ch = channels.isArray() && channels.size() == 1 && channels[0].isInt() ? channels[0].asInt() : -1;
        if (ch < 0 || ch >= f.cfg.channels || f.ipc_failing.count(ch)) {
            out["result"] = "failed";
        } else {
            auto it = f.ipc_blocks.find(ch);
            // The default is made afresh and not stored. Blocks delivered by a set go to
            // ipc_received, so they don't change this answer.
            const Bytes block = it != f.ipc_blocks.end() ? it->second : Features::default_ipc_block(ch);
            out["result"] = "success";
            Json::Value param(Json::objectValue);
            param["Channel"] = ch;
            if (f.ipc_base64.count(ch)) {
                out["InfoType"] = "base64";
                param["Info"] = base64_text(block);
            } else {
                Json::Value info(Json::arrayValue);
                for (uint8_t b : block)
                    info.append(int(int8_t(b)));
                param["Info"] = info;
            }
            out["Param"].append(param);
        }
    } else {
        const Json::Value& info = data.isObject() ? data["Info"] : Json::Value::nullSingleton();
        const bool as_text = data.isObject() && data["InfoType"].isString() && data["InfoType"].asString() == "base64";
        Features::IpcBlock got;
        got.base64 = as_text;
        bool valid = as_text ? info.isString() : info.isArray();
        if (valid && as_text) {
            // The base64 text is kept undecoded, its characters as bytes; the base64 flag tells
            // the reader which form it holds.
            got.bytes = text_bytes(info.asString());
        } else if (valid) {
            for (const Json::Value& v : info) {
                // Signed and unsigned spellings are both taken: -16 and 240 each store 0xF0. One
                // number out of range refuses the block for every channel named.
                if (!v.isInt() || v.asInt() < -128 || v.asInt() > 255) {
                    valid = false;
                    break;
                }
                got.bytes.push_back(uint8_t(v.asInt() & 0xFF));
            }
        }
        Json::Value status(Json::arrayValue);
        // Status follows the order of the request, with an entry even for a channel that isn't an
        // integer. With channels 0, 99 and 1 on a four-channel device, none failing, it is
        // [0,1,0].
        for (const Json::Value& c : channels) {
            const int ch = c.isInt() ? c.asInt() : -1;
            const bool ok = valid && ch >= 0 && ch < f.cfg.channels && !f.ipc_failing.count(ch);
            if (ok)
                f.ipc_received[ch] = got;
            status.append(ok ? 0 : 1);
        }
        // Success here means that the request was well formed; channels may still be refused in
        // Status.
        out["result"] = valid && channels.isArray() ? "success" : "failed";
        out["Status"] = status;
    }
    const int delay_ms = type == "setIpcParam" ? f.ipc_set_delay_ms : 0;
    // Released before the wait, so tests can use the accessors below meanwhile. The block is thus
    // visible through ipc_received before the reply goes out.
    lk.unlock();
    // A camera slow to store its block holds the connection meanwhile.
    if (delay_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    const std::string text = json_text(answer);
    io.reply(0, text_bytes(text));
    return true;
}

Bytes Features::default_ipc_block(int channel)
{
    // Length and content both depend on the channel: 600 bytes for channel 0, 637 for channel 1.
    // The i >> 8 term keeps the pattern from repeating every 256 bytes: for channel 0, byte 0 is 0
    // and byte 256 is 1.
    Bytes b(600 + size_t(channel) * 37);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(channel * 31 + i * 7 + (i >> 8));
    return b;
}

void Features::set_ipc_block(int channel, const Bytes& block)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->ipc_blocks[channel] = block;
}

Bytes Features::ipc_block(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->ipc_blocks.find(channel);
    return it != d_->ipc_blocks.end() ? it->second : default_ipc_block(channel);
}

void Features::set_ipc_base64(int channel, bool base64)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (base64)
        d_->ipc_base64.insert(channel);
    else
        d_->ipc_base64.erase(channel);
}

void Features::fail_ipc_channel(int channel, bool fail)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    if (fail)
        d_->ipc_failing.insert(channel);
    else
        d_->ipc_failing.erase(channel);
}

void Features::delay_ipc_set(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->ipc_set_delay_ms = ms;
}

// Holds the last block a set stored for the channel, or nothing while none was accepted.
std::optional<Features::IpcBlock> Features::ipc_received(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->ipc_received.find(channel);
    if (it == d_->ipc_received.end())
        return std::nullopt;
    return it->second;
}

std::vector<std::string> Features::ipc_requests() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->ipc_requests;
}

} // namespace zt_devsim
