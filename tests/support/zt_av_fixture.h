// Audio made by the ffmpeg tool (AAC in ADTS, G.711 A-law, G.726 at
// 32 kbit/s) and recordings that interleave it with the video access units
// of zt_media_fixture.h by time, as devices send them: one video frame per
// picture, one audio frame per ADTS frame or per 20 ms block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "zt_media_fixture.h"

namespace zt_test {

enum class AudioCodec { None, AAC, ALAW, G726_32 };

struct AudioSpec {
    AudioCodec codec = AudioCodec::None;
    int rate = 8000;
    double seconds = 2.0;
};

inline AudioSpec audio_spec(AudioCodec c, double seconds)
{
    AudioSpec a;
    a.codec = c;
    a.rate = c == AudioCodec::AAC ? 16000 : 8000;
    a.seconds = seconds;
    return a;
}

// The frame codec number a device gives this audio.
inline uint8_t audio_frame_codec(AudioCodec c)
{
    switch (c) {
    case AudioCodec::AAC: return ZT_ACODEC_AAC;
    case AudioCodec::ALAW: return ZT_ACODEC_PCMA;
    default: return ZT_ACODEC_G726_32;
    }
}

// Samples one audio frame holds.
inline int audio_frame_samples(AudioCodec c) { return c == AudioCodec::AAC ? 1024 : 160; }

// The encoded audio file for `a`, made on first use; empty on failure.
inline std::string make_audio_stream(const AudioSpec& a)
{
    const char* ext = a.codec == AudioCodec::AAC ? "aac" : a.codec == AudioCodec::ALAW ? "alaw" : "g726";
    std::string path = cache_dir() + "/tone_" + std::to_string(a.rate) + "_" + std::to_string(int(a.seconds * 1000)) +
                       "ms." + ext;
    bool ok = cached_file(path, [&](const std::string& tmp) {
        std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " +
                          shell_quote("sine=frequency=440:sample_rate=" + std::to_string(a.rate) +
                                      ":duration=" + std::to_string(a.seconds)) +
                          " -ac 1";
        switch (a.codec) {
        case AudioCodec::AAC: cmd += " -c:a aac -b:a 32k -f adts"; break;
        case AudioCodec::ALAW: cmd += " -c:a pcm_alaw -f alaw"; break;
        default: cmd += " -c:a g726 -b:a 32k -f g726"; break;
        }
        return run_command(cmd + " " + shell_quote(tmp));
    });
    return ok ? path : std::string();
}

// ADTS frames of a raw AAC stream.
inline std::vector<std::vector<uint8_t>> split_adts(const std::vector<uint8_t>& data)
{
    std::vector<std::vector<uint8_t>> out;
    size_t pos = 0;
    while (pos + 7 <= data.size() && data[pos] == 0xFF && (data[pos + 1] & 0xF6) == 0xF0) {
        size_t len = (size_t(data[pos + 3] & 3) << 11) | (size_t(data[pos + 4]) << 3) | (data[pos + 5] >> 5);
        if (len < 7 || pos + len > data.size())
            break;
        out.emplace_back(data.begin() + long(pos), data.begin() + long(pos + len));
        pos += len;
    }
    return out;
}

// The payloads of the audio frames: ADTS frames, or 20 ms blocks.
inline std::vector<std::vector<uint8_t>> audio_payloads(const AudioSpec& a)
{
    std::string path = make_audio_stream(a);
    if (path.empty())
        return {};
    std::vector<uint8_t> data = read_file(path);
    if (a.codec == AudioCodec::AAC)
        return split_adts(data);
    const size_t block = a.codec == AudioCodec::ALAW ? 160 : 80;
    std::vector<std::vector<uint8_t>> out;
    for (size_t pos = 0; pos + block <= data.size(); pos += block)
        out.emplace_back(data.begin() + long(pos), data.begin() + long(pos + block));
    return out;
}

inline std::vector<uint8_t> make_audio_frame(const std::vector<uint8_t>& payload, uint8_t codec, int rate,
                                             int32_t number, uint64_t time_us)
{
    std::vector<uint8_t> buf(ZT_FRAME_HEAD_LEN + payload.size());
    __ZT_FRAME_S__ h{};
    std::memcpy(h.Magic, ZT_FRAME_MAGIC, 4);
    h.FrameType = ZT_FRAME_KIND_A;
    h.Codec = codec;
    h.FrameNo = number;
    h.FrameSize = uint32_t(payload.size());
    h.Time = h.Pts = time_us;
    h.AudioHead.SampleRate = uint32_t(rate);
    h.AudioHead.Channels = 1;
    h.AudioHead.BitsPerSample = 16;
    h.AudioHead.PackLen = uint16_t(payload.size());
    std::memcpy(buf.data(), &h, sizeof h);
    std::memcpy(buf.data() + ZT_FRAME_HEAD_LEN, payload.data(), payload.size());
    return buf;
}

// A recording as a device sends it: the video frames of `v` from `base_us`
// on at the frame rate, with the audio of `a` interleaved by time.
inline std::vector<std::vector<uint8_t>> av_frames(const MediaSpec& v, const AudioSpec& a, uint64_t base_us)
{
    struct Timed {
        uint64_t time;
        int order;
        std::vector<uint8_t> frame;
    };
    std::vector<Timed> all;
    std::vector<AccessUnit> units = access_units(v);
    for (size_t n = 0; n < units.size(); ++n) {
        uint64_t t = base_us + uint64_t(n) * 1000000ull / uint64_t(v.fps);
        all.push_back({t, 0, make_frame(units[n], v, int32_t(n), t)});
    }
    if (a.codec != AudioCodec::None) {
        const uint64_t video_end = base_us + uint64_t(units.size()) * 1000000ull / uint64_t(v.fps);
        std::vector<std::vector<uint8_t>> audio = audio_payloads(a);
        for (size_t k = 0; k < audio.size(); ++k) {
            uint64_t t = base_us + uint64_t(k) * uint64_t(audio_frame_samples(a.codec)) * 1000000ull / uint64_t(a.rate);
            if (t >= video_end)
                break;
            all.push_back({t, 1, make_audio_frame(audio[k], audio_frame_codec(a.codec), a.rate, int32_t(k), t)});
        }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Timed& x, const Timed& y) { return x.time != y.time ? x.time < y.time : x.order < y.order; });
    std::vector<std::vector<uint8_t>> out;
    out.reserve(all.size());
    for (Timed& t : all)
        out.push_back(std::move(t.frame));
    return out;
}

} // namespace zt_test
