// Remote tests of the simulated device.
#include "features_io.h"
#include "proto.h"

#include <algorithm>
#include <cstring>

namespace zt_devsim {

namespace {

constexpr uint16_t kParamQuery = 211, kListTest = 723, kCodeTest = 367, kThumbnailDelete = 426;
constexpr size_t kDeleteEntry = 120;

bool is_test_type(uint16_t t)
{
    const std::vector<uint16_t>& types = remote_test_types();
    return std::find(types.begin(), types.end(), t) != types.end();
}

bool repeats(uint16_t t) { return t == 309 || t == 331 || t == 374; }

// 211/723: u32 total, a record {u32 8, u32 count}, u32 T, then per item
// u32 d and the item (whose first u32 is its own length).
Bytes list_answer(const std::vector<Bytes>& items)
{
    Bytes list;
    for (const Bytes& it : items) {
        append_u32(list, uint32_t(it.size()));
        append(list, it.data(), it.size());
    }
    Bytes b;
    append_u32(b, 0);
    append_u32(b, 8);
    append_u32(b, uint32_t(items.size()));
    append_u32(b, uint32_t(list.size()));
    append(b, list.data(), list.size());
    put_u32(b.data(), uint32_t(b.size() - 4));
    return b;
}

// A text field up to its terminator, never past its width.
std::string field(const Bytes& b, size_t at, size_t width)
{
    if (at >= b.size())
        return std::string();
    const char* s = reinterpret_cast<const char*>(b.data() + at);
    return std::string(s, strnlen(s, std::min(width, b.size() - at)));
}

// What the device read of a remote test: its kind and size, and a mail
// test's account as it would use it (the password only as its SHA-256).
std::string test_line(const Message& m)
{
    std::string line = "test type=" + std::to_string(m.type) + " length=" + std::to_string(m.payload.size());
    size_t w = 0;
    if (m.type == 301 || m.type == 412 || m.type == 413)
        w = 36;
    else if (m.type == 427)
        w = 128;
    if (w == 0)
        return line;
    const Bytes& p = m.payload;
    const std::string password = field(p, 4 + 3 * w, w);
    const Bytes digest = sha256(password.data(), password.size());
    line += " SMTP=" + field(p, 4, w) + " SendEmail=" + field(p, 4 + w, w) + " username=" + field(p, 4 + 4 * w + 16 + 3 * w, w)
            + " SendEmailPW.sha256=" + hex_lower(digest.data(), digest.size());
    return line;
}

} // namespace

const std::vector<uint16_t>& remote_test_types()
{
    // Every test the device runs: mail, DDNS, FTP, disks, wireless, address
    // and bandwidth checks, analysis algorithms, statistics and the rest.
    static const std::vector<uint16_t> types = {301, 302, 303, 309, 312, 321, 323, 327, 329, 330, 331, 333,
                                                334, 336, 337, 365, 366, 367, 374, 403, 412, 413, 420, 421,
                                                422, 425, 426, 427, 436, 438, 626, 710};
    return types;
}

bool handle_commands(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.type == kParamQuery && m.sub == kListTest) {
        Bytes body;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            body = list_answer(f.items723);
        }
        uint16_t ack = 0;
        if (f.scripted(io, kParamQuery, ack, body))
            io.reply(ack, body);
        return true;
    }
    if (!is_test_type(m.type))
        return false;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        f.test_log.push_back(test_line(m));
    }
    if (m.type == kThumbnailDelete) {
        Bytes body;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            f.deletes.push_back(m.payload);
            if (f.delete_reply != ThumbnailDeleteReply::Empty) {
                body = m.payload;
                for (size_t i = 0; i + kDeleteEntry <= body.size(); i += kDeleteEntry) {
                    const size_t n = i / kDeleteEntry;
                    const uint32_t r = f.delete_results.empty() ? 0 : f.delete_results[n % f.delete_results.size()];
                    put_u32(body.data() + i + 4, r);
                    if (f.delete_reply == ThumbnailDeleteReply::ZeroStride)
                        put_u32(body.data() + i, 0);
                }
            }
        }
        uint16_t ack = 0;
        if (f.scripted(io, m.type, ack, body))
            io.reply(ack, body);
        return true;
    }
    uint16_t ack = 0;
    Bytes body;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        auto it = f.test_answers.find(m.type);
        body = it != f.test_answers.end() ? it->second : Bytes{'o', 'k'};
        if (m.type == kCodeTest) {
            ack = uint16_t(f.code367);
            body.clear();
        }
    }
    if (!repeats(m.type)) {
        if (f.scripted(io, m.type, ack, body))
            io.reply(ack, body);
        return true;
    }
    // The second message of a repeating type on a connection is its stop.
    const auto key = std::make_pair(io.connection, m.type);
    Features::Impl::Repeater old;
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        auto it = f.repeaters.find(key);
        if (it != f.repeaters.end()) {
            old = std::move(it->second);
            f.repeaters.erase(it);
            stopping = true;
        }
    }
    if (stopping) {
        *old.stop = true;
        if (old.thread.joinable())
            old.thread.join();
        std::lock_guard<std::mutex> lk(f.mu);
        f.stops.push_back(RemoteTestStop{io.connection, m.type, old.sent->load()});
        return true;
    }
    if (!f.scripted(io, m.type, ack, body))
        return true;
    Features::Impl::Repeater r;
    r.stop = std::make_shared<std::atomic<bool>>(false);
    r.sent = std::make_shared<std::atomic<int>>(0);
    int period;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        period = f.repeat_ms;
    }
    auto send = io.send;
    const uint16_t type = m.type;
    const uint32_t seq = m.seq;
    r.thread = std::thread([send, type, seq, ack, body, period, stop = r.stop, sent = r.sent] {
        while (!*stop) {
            if (!send(ack, type, 0, seq, body))
                return;
            ++*sent;
            for (int waited = 0; waited < period && !*stop; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::lock_guard<std::mutex> lk(f.mu);
    f.repeaters[key] = std::move(r);
    return true;
}

} // namespace zt_devsim
