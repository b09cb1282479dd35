// Parameters of the simulated device: a set (216) stores its body in the
// type's file as received; a query (211) or a default query (217) answers
// with it. JSON requests (429) get the scripted texts, one reply each.
#include "features_io.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

namespace zt_devsim {

namespace {

constexpr uint16_t kQuery = 211, kDefault = 217, kSet = 216, kJson = 429;
constexpr uint16_t kCloudCertificate = 824;
constexpr size_t kCertificateBytes = 8304;
constexpr uint16_t kSystemTime = 524;
constexpr uint32_t kLightPage = 715;
constexpr uint16_t kPreviewChangeReport = 258;
constexpr uint16_t kCameraSearch = 310, kCameraNetwork = 848;
constexpr uint32_t kIpChannels = 530;

// The general system record (524) with the device's clock, the host's local
// time, its year counted from 2000 as devices send it (24 for 2024); 24-hour
// time, year-month-day dates, no daylight saving. Until a set stores one.
Bytes system_time_reply()
{
    Bytes rec(292, 0);
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    put_u32(rec.data(), uint32_t(rec.size()));
    put_u32(rec.data() + 4, 44);
    put_u16(rec.data() + 8, uint16_t(t.tm_year + 1900 - 2000));
    rec[10] = uint8_t(t.tm_mon + 1);
    rec[11] = uint8_t(t.tm_mday);
    rec[12] = uint8_t(t.tm_hour);
    rec[13] = uint8_t(t.tm_min);
    rec[14] = uint8_t(t.tm_sec);
    rec[17] = 1;
    put_u32(rec.data() + 48, 20);
    Bytes body;
    body.resize(4);
    put_u32(body.data(), uint32_t(rec.size()));
    body.insert(body.end(), rec.begin(), rec.end());
    return body;
}

bool read_store(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A light page (715) set that changed a channel's light or siren is
// reported to every client, as the device does for its own menu.
void report_light_changes(Features::Impl& f, const std::vector<RecordBytes>& before)
{
    for (size_t c = 0; c < before.size(); ++c) {
        const RecordBytes now = f.records->record(kLightPage, int(c));
        if (now.size() < 42 || before[c].size() < 42 || std::equal(now.begin() + 13, now.begin() + 19, before[c].begin() + 13))
            continue;
        Bytes report(72, 0);
        put_u32(report.data() + 4, uint32_t(c));
        std::copy(now.begin() + 13, now.begin() + 19, report.begin() + 8);
        if (f.push_report)
            f.push_report(kPreviewChangeReport, report);
        std::fprintf(stderr, "light ch %zu mode %u siren %u\n", c, unsigned(now[13]), unsigned(now[15]));
    }
}

// The record store's types: refusal, silence and delay as scripted.
bool handle_records(Features::Impl& f, FeatureIo& io, const Message& m)
{
    uint16_t ack = 0;
    Bytes body;
    // A refusal of this type alone (a right the user lacks).
    if (const uint16_t refused = f.records->refusal(m.sub, m.type == kSet)) {
        std::fprintf(stderr, "param %s %u refused %u\n", m.type == kSet ? "set" : "query", unsigned(m.sub),
                     unsigned(refused));
        io.reply(refused, {});
        return true;
    }
    if (m.type == kSet) {
        // The order of sets is logged; their contents never are (they carry secrets).
        std::fprintf(stderr, "param set %u %zu bytes\n", unsigned(m.sub), m.payload.size());
        std::optional<Script> s = f.script_for(m.type);
        const bool refused = s && (s->ack || s->silent || s->close);
        std::vector<RecordBytes> before;
        if (m.sub == kLightPage)
            for (int c = 0; c < f.records->channels(); ++c)
                before.push_back(f.records->record(kLightPage, c));
        if (!refused && !f.records->store(m.sub, m.payload))
            ack = 1;
        // Bound channels are connected before the reply: a client reading them back sees them so.
        if (!refused && ack == 0 && m.sub == kIpChannels)
            f.records->settle_ip_channels();
        if (f.scripted(io, m.type, ack, body))
            io.reply(ack, {});
        if (!refused && ack == 0)
            report_light_changes(f, before);
        return true;
    }
    f.records->answer(m.sub, m.type == kDefault, m.payload, body);
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, ack == 0 ? body : Bytes());
    return true;
}

} // namespace

// A recorder's search for cameras on its network and the network change of
// one of them, where the device keeps IP channels.
bool handle_camera_search(Features::Impl& f, FeatureIo& io, const Message& m)
{
    const bool set = m.type == kSet;
    const uint32_t type = set ? kCameraNetwork : kCameraSearch;
    uint16_t ack = f.records->refusal(type, set);
    Bytes body;
    if (ack) {
        std::fprintf(stderr, "camera %s refused %u\n", set ? "network change" : "search", unsigned(ack));
        io.reply(ack, {});
        return true;
    }
    if (set) {
        if (!f.records->change_camera_network(m.payload))
            ack = 1;
    } else {
        std::fprintf(stderr, "camera search\n");
        body = f.records->camera_search_reply();
    }
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, ack == 0 && !set ? body : Bytes());
    return true;
}

// The cloud certificate (216/824), behind the set's u32 length: u32 size,
// 12 zero bytes, then the end point (64), certificate (4096), private key
// (4096) and thing name (32) as texts. Only their lengths are kept.
static bool handle_certificate(Features::Impl& f, FeatureIo& io, const Message& m)
{
    const Bytes& in = m.payload;
    const uint32_t length = in.size() >= 4 ? get_u32(in.data()) : 0;
    const Bytes p = in.size() >= 4 && length == in.size() - 4 ? Bytes(in.begin() + 4, in.end()) : Bytes();
    const auto text = [&](size_t at, size_t width) {
        size_t n = 0;
        while (at + n < p.size() && n < width && p[at + n])
            ++n;
        return std::to_string(n);
    };
    const std::string line = "certificate size=" + std::to_string(p.size()) +
                             " first=" + std::to_string(p.size() >= 4 ? get_u32(p.data()) : 0) +
                             " EndPoint=" + text(16, 64) + " CertPem=" + text(80, 4096) +
                             " PrivateKey=" + text(4176, 4096) + " ThingName=" + text(8272, 32);
    {
        std::lock_guard<std::mutex> lk(f.mu);
        f.certificate_log.push_back(line);
    }
    std::fprintf(stderr, "devsim %s: %s\n", f.cfg.name.c_str(), line.c_str());
    uint16_t ack = p.size() == kCertificateBytes && get_u32(p.data()) == kCertificateBytes ? 0 : 1;
    Bytes body;
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, {});
    return true;
}

bool handle_params(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if ((m.type == kCameraSearch || (m.type == kSet && m.sub == kCameraNetwork)) && f.records->has_type(kIpChannels))
        return handle_camera_search(f, io, m);
    if (m.type == kJson) {
        std::vector<std::string> texts;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            texts = f.json_replies;
        }
        for (const std::string& t : texts) {
            uint16_t ack = 0;
            Bytes body(t.begin(), t.end());
            if (!f.scripted(io, m.type, ack, body))
                return true;
            if (!io.reply(ack, body))
                return true;
        }
        return true;
    }
    // 211/723 is the PIR record list when the device keeps records, else the
    // remote test's scripted list.
    if (!((m.type == kQuery && (m.sub != 723 || f.records->has_type(723))) || m.type == kDefault || m.type == kSet))
        return false;
    if (f.records->has_type(m.sub))
        return handle_records(f, io, m);
    if (m.type == kSet && m.sub == kCloudCertificate)
        return handle_certificate(f, io, m);
    const std::string path = f.param_dir + "/" + std::to_string(m.sub) + ".bin";
    uint16_t ack = 0;
    Bytes body;
    if (m.type == kSet) {
        // A refused set keeps what was stored.
        std::optional<Script> s = f.script_for(m.type);
        if (s && (s->ack || s->silent || s->close)) {
            f.scripted(io, m.type, ack, body);
            if (s->ack && !s->silent && !s->close)
                io.reply(s->ack, {});
            return true;
        }
        std::lock_guard<std::mutex> lk(f.mu);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(m.payload.data()), std::streamsize(m.payload.size()));
        ack = out ? 0 : 1;
    } else {
        std::lock_guard<std::mutex> lk(f.mu);
        ack = read_store(path, body) ? 0 : 1;
        if (ack && m.sub == kSystemTime) {
            body = system_time_reply();
            ack = 0;
        }
    }
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, ack == 0 || m.type != kSet ? body : Bytes());
    return true;
}

} // namespace zt_devsim
