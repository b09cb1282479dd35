// Recordings, playback, download and talk of the simulated device, from the
// device's side of the stream protocol.
#include "recordings_stream.h"

#include "media.h"
#include "proto.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace zt_devsim {

namespace {

uint8_t alaw_of(int16_t pcm)
{
    // G.711 A-law of one sample.
    int sign = pcm >= 0 ? 0x80 : 0x00;
    int v = pcm >= 0 ? pcm : -pcm - 1;
    if (v > 32767)
        v = 32767;
    int exponent = 7;
    for (int mask = 0x4000; exponent > 0 && !(v & mask); mask >>= 1)
        --exponent;
    int mantissa = exponent == 0 ? (v >> 4) & 0x0F : (v >> (exponent + 3)) & 0x0F;
    return uint8_t((sign | (exponent << 4) | mantissa) ^ 0x55);
}

// Device date "MM/DD/YYYY" and time "HH:MM:SS" as UTC microseconds; false
// when they do not read.
bool device_us(const std::string& date, const std::string& time, uint64_t& out)
{
    int mon = 0, day = 0, year = 0, h = 0, m = 0, s = 0;
    if (std::sscanf(date.c_str(), "%d/%d/%d", &mon, &day, &year) != 3 ||
        std::sscanf(time.c_str(), "%d:%d:%d", &h, &m, &s) != 3)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = h;
    tm.tm_min = m;
    tm.tm_sec = s;
    out = uint64_t(timegm(&tm)) * 1000000ull;
    return true;
}

uint64_t frame_time(const Bytes& f) { return f.size() >= 24 ? get_u64(f.data() + 16) : 0; }
bool is_key(const Bytes& f) { return f.size() > 4 && (f[4] == 'I' || f[4] == 'V'); }

} // namespace

struct Recordings::Impl {
    DeviceConfig cfg;
    mutable std::mutex mu;
    mutable std::condition_variable cv;
    // Shared, never changed once made: sessions hold them without a copy.
    std::map<int, std::shared_ptr<const std::vector<Bytes>>> frames;
    std::map<int, std::vector<RecordedFile>> files;
    RecordingFaults faults;
    std::vector<RecordedOpen> opens;
    std::vector<TalkRecord> talks;
    std::set<int> talk_targets; // open talks: channels, -1 the device
    unsigned talk_generation = 0; // close_talks() ends the talks opened before it
    uint32_t next_record_id = 1;

    void cut(int channel, std::vector<size_t> starts)
    {
        static const std::vector<Bytes> none;
        auto fit = frames.find(channel);
        const std::vector<Bytes>& fr = fit != frames.end() && fit->second ? *fit->second : none;
        std::vector<RecordedFile>& out = files[channel];
        out.clear();
        starts.push_back(0);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        for (size_t k = 0; k < starts.size() && starts[k] < fr.size(); ++k) {
            RecordedFile f;
            f.first = starts[k];
            const size_t last = k + 1 < starts.size() ? std::min(starts[k + 1], fr.size()) : fr.size();
            f.count = last - f.first;
            f.record_id = next_record_id++;
            f.disk_event_id = 1000 + f.record_id;
            f.record_type = 1;
            f.begin_us = frame_time(fr[f.first]);
            f.end_us = frame_time(fr[last - 1]);
            for (size_t i = f.first; i < last; ++i)
                f.size += fr[i].size();
            out.push_back(f);
        }
    }
    template <class F> void record(F&& f)
    {
        {
            std::lock_guard<std::mutex> lk(mu);
            f();
        }
        cv.notify_all();
    }
};

Recordings::Recordings(const DeviceConfig& config) : d_(std::make_unique<Impl>()) { d_->cfg = config; }

Recordings::~Recordings() = default;

std::vector<Bytes> Recordings::make_frames(const DeviceConfig& c, int channel, uint64_t begin_us, int count)
{
    std::shared_ptr<const Clip> clip;
    if (c.media != MediaKind::Synthetic)
        clip = media_clip(c.media == MediaKind::H265, c.width, c.height, c.fps, c.gop, c.media_cache_dir, c.media_kbps);
    const int fps = std::max(1, clip ? clip->fps : c.fps);
    std::vector<Bytes> out;
    for (int i = 0; i < count; ++i) {
        const uint64_t t = begin_us + uint64_t(i) * 1000000ull / uint64_t(fps);
        if (clip) {
            const size_t n = clip->units.size();
            FrameInfo f;
            f.kind = clip->key[size_t(i) % n] ? 'I' : 'P';
            f.codec = clip->codec;
            f.channel = uint8_t(channel);
            f.number = i + 1;
            f.time_us = f.pts_us = t;
            f.width = clip->width;
            f.height = clip->height;
            f.fps = uint8_t(fps);
            out.push_back(make_frame(f, clip->units[size_t(i) % n]));
        } else {
            // Made-up frames: a key frame every gop frames from the first.
            Bytes f = synthetic_frame(c, channel, i, t);
            put_u32(f.data() + 8, uint32_t(i + 1));
            out.push_back(std::move(f));
        }
    }
    return out;
}

void Recordings::make(int channel, uint64_t begin_us, int count, int file_count)
{
    std::vector<Bytes> out = make_frames(d_->cfg, channel, begin_us, count);
    std::vector<size_t> starts;
    for (int k = 1; k < file_count; ++k) {
        size_t at = size_t(count) * size_t(k) / size_t(file_count);
        while (at < out.size() && !is_key(out[at]))
            ++at;
        starts.push_back(at);
    }
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->frames[channel] = std::make_shared<const std::vector<Bytes>>(std::move(out));
    d_->cut(channel, starts);
}

void Recordings::make_segments(int channel, const std::vector<RecordedSegment>& segments)
{
    std::vector<Bytes> out;
    std::vector<size_t> starts;
    for (const RecordedSegment& seg : segments) {
        starts.push_back(out.size());
        std::vector<Bytes> part = make_frames(d_->cfg, channel, seg.begin_us, std::max(1, seg.frames));
        for (Bytes& f : part)
            out.push_back(std::move(f));
    }
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->frames[channel] = std::make_shared<const std::vector<Bytes>>(std::move(out));
    d_->cut(channel, starts);
    std::vector<RecordedFile>& files = d_->files[channel];
    for (size_t i = 0; i < files.size() && i < segments.size(); ++i) {
        files[i].record_type = segments[i].record_type;
        files[i].motion = segments[i].motion;
    }
}

void Recordings::set(int channel, std::vector<Bytes> frames, const std::vector<size_t>& file_starts)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->frames[channel] = std::make_shared<const std::vector<Bytes>>(std::move(frames));
    d_->cut(channel, file_starts);
}

std::vector<RecordedFile> Recordings::files(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->files.find(channel);
    return it == d_->files.end() ? std::vector<RecordedFile>() : it->second;
}

std::vector<Bytes> Recordings::frames(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->frames.find(channel);
    return it == d_->frames.end() ? std::vector<Bytes>() : *it->second;
}

std::shared_ptr<const std::vector<Bytes>> Recordings::shared_frames(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->frames.find(channel);
    return it == d_->frames.end() ? std::make_shared<const std::vector<Bytes>>() : it->second;
}

void Recordings::set_faults(const RecordingFaults& f)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->faults = f;
}

std::vector<RecordedOpen> Recordings::opens() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->opens;
}

int Recordings::close_talks()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    ++d_->talk_generation;
    return int(d_->talk_targets.size());
}

std::vector<TalkRecord> Recordings::talks() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->talks;
}

bool Recordings::wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::unique_lock<std::mutex> lk(d_->mu);
        d_->cv.wait_for(lk, std::chrono::milliseconds(20));
    }
    return true;
}

namespace {

// The indices of the frames a playback or download of a range sends.
std::vector<size_t> select_range(const std::vector<Bytes>& fr, uint64_t start, uint64_t end, int speed)
{
    std::vector<size_t> out;
    if (speed >= 0) {
        // The frames of the range, from the key frame the first one needs.
        size_t first = 0;
        while (first < fr.size() && frame_time(fr[first]) < start)
            ++first;
        if (first == fr.size() || frame_time(fr[first]) > end)
            return out;
        while (first > 0 && !is_key(fr[first]))
            --first;
        int keys = 0;
        for (size_t i = first; i < fr.size() && frame_time(fr[i]) <= end; ++i) {
            if (speed == 0) {
                out.push_back(i);
            } else if (is_key(fr[i])) {
                if (keys++ % speed == 0)
                    out.push_back(i);
            }
        }
        return out;
    }
    // Backwards: key frames from the end down to the start.
    const int step = -speed;
    int keys = 0;
    for (size_t i = fr.size(); i-- > 0;) {
        const uint64_t t = frame_time(fr[i]);
        if (t > end || !is_key(fr[i]))
            continue;
        if (t < start)
            break;
        if (keys++ % step == 0)
            out.push_back(i);
    }
    return out;
}

} // namespace

bool serve_recorded_open(Recordings& rec, StreamIo io, int type, const Json::Value& body, int result)
{
    Recordings::Impl& d = rec.impl();
    if ((type == 2 || type == 3) && !body.isMember("start_date"))
        return false; // not a request of the recorded streams: the plain reply
    if (type != 2 && type != 3 && type != 11)
        return false;
    Json::StreamWriterBuilder wb;
    wb["indentation"] = "";
    RecordingFaults faults;
    {
        std::lock_guard<std::mutex> lk(d.mu);
        faults = d.faults;
    }
    if (faults.refuse_result)
        result = faults.refuse_result;
    const int channel = body.isMember("channel") && body["channel"].isIntegral() ? body["channel"].asInt() : -1;

    if (type == 11) {
        bool busy = false;
        {
            std::lock_guard<std::mutex> lk(d.mu);
            if (result == 200 && d.talk_targets.count(channel))
                busy = true;
            if (busy)
                result = 411;
            if (result == 200)
                d.talk_targets.insert(channel);
        }
        size_t index = 0;
        d.record([&] {
            d.opens.push_back(RecordedOpen{io.connection, type, Json::writeString(wb, body), result, 0, 0});
            if (result == 200) {
                d.talks.push_back(TalkRecord{io.connection, channel, {}, 0});
                index = d.talks.size() - 1;
            }
        });
        Json::Value rb;
        rb["encrypt_length"] = io.clear ? 0 : 1;
        rb["result"] = result;
        if (!io.reply(11, rb) || result != 200) {
            if (result == 200) {
                std::lock_guard<std::mutex> lk(d.mu);
                d.talk_targets.erase(channel);
            }
            return true;
        }
        unsigned generation = 0;
        {
            std::lock_guard<std::mutex> lk(d.mu);
            generation = d.talk_generation;
        }
        io.spawn([&d, io, channel, index, generation] {
            // A 1 kHz tone of A-law frames, 20 ms each, until the talk ends.
            const double amplitude = 0.5 * 32767;
            int32_t number = 0;
            auto next = std::chrono::steady_clock::now();
            while (!io.stop->load()) {
                bool closing = false;
                {
                    std::lock_guard<std::mutex> lk(d.mu);
                    closing = d.talk_generation != generation;
                }
                if (closing) {
                    io.close();
                    break;
                }
                Bytes pcm(160);
                for (size_t i = 0; i < pcm.size(); ++i) {
                    const double t = double(size_t(number) * 160 + i) / 8000.0;
                    pcm[i] = alaw_of(int16_t(std::lrint(amplitude * std::sin(2 * M_PI * 1000 * t))));
                }
                FrameInfo f;
                f.kind = 'A';
                f.codec = 1;
                f.number = number++;
                f.time_us = f.pts_us = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                                                     std::chrono::system_clock::now().time_since_epoch())
                                                     .count());
                Bytes fr = make_frame(f, pcm);
                put_u32(fr.data() + 32, 8000);
                fr[36] = 1;
                fr[37] = 16;
                put_u16(fr.data() + 38, 160);
                if (!io.media(fr))
                    break;
                d.record([&] { ++d.talks[index].tone_frames_sent; });
                next += std::chrono::milliseconds(20);
                std::this_thread::sleep_until(next);
            }
            std::lock_guard<std::mutex> lk(d.mu);
            d.talk_targets.erase(channel);
        });
        return true;
    }

    // Playback and download: the frames to send.
    std::vector<size_t> picks;
    std::shared_ptr<const std::vector<Bytes>> held = std::make_shared<const std::vector<Bytes>>();
    {
        std::lock_guard<std::mutex> lk(d.mu);
        auto fit = d.frames.find(channel);
        if (fit != d.frames.end())
            held = fit->second;
        const std::vector<Bytes>& frames = *held;
        if (type == 3 && body.isMember("record_id")) {
            const uint32_t id = body["record_id"].asUInt();
            const uint32_t disk = body.get("disk_event_id", 0).asUInt();
            for (const RecordedFile& f : d.files[channel])
                if (f.record_id == id && f.disk_event_id == disk)
                    for (size_t i = f.first; i < f.first + f.count; ++i)
                        picks.push_back(i);
        } else {
            uint64_t start = 0, end = 0;
            if (device_us(body.get("start_date", "").asString(), body.get("start_time", "").asString(), start) &&
                device_us(body.get("end_date", "").asString(), body.get("end_time", "").asString(), end)) {
                const int speed = type == 2 ? body.get("play_speed", 0).asInt() : 0;
                // A range's end second includes that whole second.
                picks = select_range(frames, start, end + 999999, speed);
            }
        }
    }
    size_t index = 0;
    d.record([&] {
        d.opens.push_back(RecordedOpen{io.connection, type, Json::writeString(wb, body), result, 0, 0});
        index = d.opens.size() - 1;
    });
    Json::Value rb;
    rb["result"] = result;
    if (!io.reply(type, rb) || result != 200)
        return true;
    const int batch = body.get("need_frame_num", 0).asInt();
    const std::string log_name = type == 2 && d.cfg.print_live_log ? d.cfg.name : std::string();
    if (!log_name.empty())
        std::fprintf(stderr, "devsim %s: playback open ch=%d\n", log_name.c_str(), channel);
    io.spawn([&d, io, picks = std::move(picks), held, batch, index, faults, log_name, channel] {
        // Whichever way the stream ends, the verbose log says so.
        struct Closed {
            const std::string& name;
            int channel;
            ~Closed()
            {
                if (!name.empty())
                    std::fprintf(stderr, "devsim %s: playback close ch=%d\n", name.c_str(), channel);
            }
        } closed{log_name, channel};
        const std::vector<Bytes>& frames = *held;
        Json::Value ok;
        ok["result"] = 200;
        if (picks.empty()) {
            io.reply(6, ok);
            return;
        }
        int sent = 0;
        for (size_t k = 0; k < picks.size() && !io.stop->load(); ++k) {
            if (batch > 0 && k > 0 && k % size_t(batch) == 0) {
                io.reply(4, ok);
                d.record([&] { ++d.opens[index].batches; });
                if (!io.wait_more())
                    return;
            }
            if (!io.media(frames[picks[k]]))
                return;
            ++sent;
            d.record([&] { d.opens[index].frames_sent = sent; });
            if (faults.close_after_frames && sent >= faults.close_after_frames) {
                io.close();
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (!io.stop->load())
            io.reply(7, ok);
    });
    return true;
}

void recorded_talk_audio(Recordings& rec, int connection, const Bytes& audio)
{
    Recordings::Impl& d = rec.impl();
    d.record([&] {
        for (TalkRecord& t : d.talks)
            if (t.connection == connection)
                t.frames.push_back(audio);
    });
}

} // namespace zt_devsim
