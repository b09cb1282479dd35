// Helpers of the record file tests: a scratch folder, writing frames
// through the player's record-file exports, reading them back, and what
// the outside tools (ffprobe, ffmpeg, mediainfo, GStreamer, our byte
// walker) say about a file.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Frame/zt_frame_util.h"
#include "RecordFile/RecordFileFactory.h"
#include "ZTPlay.h"
#include "zt_av_fixture.h"
#include "zt_frame.h"

namespace rf_test {

using Frames = std::vector<std::vector<uint8_t>>;
constexpr uint64_t kBase = 1700000000ull * 1000000ull; // 2023-11-14 22:13:20 UTC
constexpr int kReadBuffer = 2097192;

// A folder of its own per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string t = zt_test::cache_dir() + "/rf_XXXXXX";
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        dir_ = ::mkdtemp(b.data()) ? b.data() : "";
    }
    ~ScratchDir()
    {
        if (!dir_.empty() && !std::getenv("ZT_KEEP_TEST_FILES"))
            zt_test::run_command("rm -rf " + zt_test::shell_quote(dir_));
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

private:
    std::string dir_;
};

inline const __ZT_FRAME_S__* head(const std::vector<uint8_t>& f) { return reinterpret_cast<const __ZT_FRAME_S__*>(f.data()); }

// Writes frames through ZTPlayCreateRecordFile / ZTPlayInputRecordFile /
// ZTPlayDestroyRecordFile. Returns the result of the destroy call, or -2
// when the file could not be created; `failures` counts failed writes.
inline int write_record(const std::string& path, const Frames& frames, int* failures = nullptr)
{
    void* f = ZTPlayCreateRecordFile(path.c_str());
    if (!f)
        return -2;
    int bad = 0;
    for (const auto& fr : frames)
        if (ZTPlayInputRecordFile(f, head(fr), int(fr.size())) != 0)
            ++bad;
    if (failures)
        *failures = bad;
    return ZTPlayDestroyRecordFile(f);
}

struct Reader {
    std::unique_ptr<CBaseRecordFile> file;
    int open_result = -1;
    explicit Reader(const std::string& path, bool refuseProtected = true)
        : file(zt_new_record_file(path.c_str()))
    {
        if (file)
            open_result = file->Open(path.c_str(), true, nullptr, refuseProtected, nullptr);
    }
    bool ok() const { return file && open_result == 0; }
    // The next frame trimmed to head plus payload; empty at the end.
    std::vector<uint8_t> next()
    {
        std::vector<uint8_t> buf(kReadBuffer);
        int size = int(buf.size());
        if (file->ReadFrame(buf.data(), size) != 0)
            return {};
        buf.resize(ZT_FRAME_HEAD_LEN + head(buf)->FrameSize);
        return buf;
    }
    Frames all(size_t limit = 1000000)
    {
        Frames out;
        for (std::vector<uint8_t> f; out.size() < limit && !(f = next()).empty();)
            out.push_back(std::move(f));
        return out;
    }
};

// A video frame with a made-up payload in start-code form, `len` bytes in
// all; a 'V' frame refers `ref_dist` frames back.
inline std::vector<uint8_t> synth_video(char kind, int32_t number, uint64_t time, size_t len = 301,
                                        uint8_t codec = ZT_VCODEC_H264, uint16_t ref_dist = 0)
{
    std::vector<uint8_t> p(std::max<size_t>(len, 5));
    p[0] = p[1] = p[2] = 0;
    p[3] = 1;
    p[4] = kind == 'I' ? 0x65 : 0x41;
    for (size_t i = 5; i < p.size(); ++i)
        p[i] = uint8_t(1 + (i * 7 + size_t(number)) % 251);
    if (codec == ZT_VCODEC_JPEG) {
        p[0] = 0xFF;
        p[1] = 0xD8;
        p[2] = 0xFF;
        p[3] = 0xE0;
    }
    return zt_test::make_frame(p, codec, kind, number, 320, 240, time, 25, uint16_t(ref_dist << ZT_VFLAG_REF_DIST_SHIFT));
}

inline std::vector<uint8_t> synth_audio(int32_t number, uint64_t time, size_t len = 160, uint8_t codec = ZT_ACODEC_PCMA,
                                        bool block_header = false)
{
    std::vector<uint8_t> p(len);
    for (size_t i = 0; i < len; ++i)
        p[i] = uint8_t(0x55 ^ (i + size_t(number)));
    if (block_header) {
        uint16_t words = uint16_t((len - 4) / 2);
        p[0] = 0;
        p[1] = 1;
        p[2] = uint8_t(words);
        p[3] = uint8_t(words >> 8);
    }
    return zt_test::make_audio_frame(p, codec, 8000, number, time);
}

// `n` video frames at 25 fps with a key frame every `gop`, optional A-law
// audio behind every video frame, and 'V' frames (referring to the key
// frame of their group) at the positions in `refresh`.
inline Frames synth_stream(int n, int gop, bool audio = false, const std::vector<int>& refresh = {},
                           uint64_t base = kBase)
{
    Frames out;
    int last_key = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t t = base + uint64_t(i) * 40000;
        bool key = i % gop == 0;
        bool v = std::find(refresh.begin(), refresh.end(), i) != refresh.end();
        if (key)
            last_key = i;
        out.push_back(synth_video(key ? 'I' : v ? 'V' : 'P', i, t, 300 + size_t(i % 7), ZT_VCODEC_H264,
                                  uint16_t(v ? i - last_key : 0)));
        if (audio)
            out.push_back(synth_audio(i, t));
    }
    return out;
}

inline uint64_t frame_time(int i, uint64_t base = kBase) { return base + uint64_t(i) * 40000; }

// The next video frames read have these numbers; a negative number: the
// frame is flagged decode-only.
inline void expect_next_video(Reader& r, const std::vector<int>& numbers)
{
    for (int want : numbers) {
        std::vector<uint8_t> f;
        do
            f = r.next();
        while (!f.empty() && head(f)->FrameType == ZT_FRAME_KIND_A);
        ASSERT_FALSE(f.empty());
        EXPECT_EQ(head(f)->FrameNo, std::abs(want));
        EXPECT_EQ(bool(head(f)->Flags & ZT_FRAME_FLAG_DECODE_ONLY), want < 0);
    }
}

inline Frames read_record(const std::string& path)
{
    Reader r(path);
    EXPECT_TRUE(r.ok()) << path << " opens: " << r.open_result;
    return r.ok() ? r.all() : Frames();
}

// Frames as record files store them: video payloads in 4-byte start-code form.
inline Frames standard_form(const Frames& in)
{
    Frames out;
    for (const auto& f : in) {
        std::vector<uint8_t> s(f.size() * 2 + 64);
        int n = zt_convert_to_standard_frame(s.data(), s.size(), head(f), head(f)->FrameSize);
        s.resize(zt_frame_needs_standard(head(f), head(f)->FrameSize) && n > 0 ? size_t(n) : 0);
        out.push_back(s.empty() ? f : s);
    }
    return out;
}

// Frames as MP4 gives them back: its samples are length-prefixed units, so
// every start-code video payload returns with a 4-byte code before each
// unit, also one that was stored as it came (4-byte code first).
inline Frames mp4_form(const Frames& in)
{
    Frames out;
    for (const auto& f : in) {
        const __ZT_FRAME_S__* h = head(f);
        if (h->FrameType == ZT_FRAME_KIND_A || !zt_codec_is_startcode(h->Codec)) {
            out.push_back(f);
            continue;
        }
        std::vector<uint8_t> s(f.size() * 2 + 64);
        int n = zt_convert_to_standard_frame(s.data(), s.size(), h, h->FrameSize);
        s.resize(n > 0 ? size_t(n) : 0);
        out.push_back(s.empty() ? f : s);
    }
    return out;
}

inline Frames video_only(const Frames& in)
{
    Frames out;
    for (const auto& f : in)
        if (head(f)->FrameType != ZT_FRAME_KIND_A)
            out.push_back(f);
    return out;
}

inline Frames audio_only(const Frames& in)
{
    Frames out;
    for (const auto& f : in)
        if (head(f)->FrameType == ZT_FRAME_KIND_A)
            out.push_back(f);
    return out;
}

// Frames equal in head and payload; the decode-only flag compared too.
inline ::testing::AssertionResult same_frames(const Frames& want, const Frames& got)
{
    if (want.size() != got.size())
        return ::testing::AssertionFailure() << "frame count " << got.size() << ", expected " << want.size();
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return ::testing::AssertionFailure()
                   << "frame " << i << " differs (kind " << char(head(got[i])->FrameType) << ", size "
                   << got[i].size() << " vs " << want[i].size() << ")";
    return ::testing::AssertionSuccess();
}

// Overwrites bytes of a file in place.
inline void patch_file(const std::string& path, long offset, const void* data, size_t len)
{
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_TRUE(f) << path;
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(data, 1, len, f);
    std::fclose(f);
}

inline void truncate_file(const std::string& path, long size) { ASSERT_EQ(::truncate(path.c_str(), size), 0); }

inline long file_size(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

inline std::string quiet(const std::string& cmd) { return cmd + " 2>&1"; }

inline Json::Value json_of(const std::string& text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(text);
    Json::parseFromStream(b, in, &v, &errs);
    return v;
}

inline Json::Value ffprobe(const std::string& path, const std::string& what = "-show_streams -show_format")
{
    return json_of(zt_test::command_output("ffprobe -v error " + what + " -of json " + zt_test::shell_quote(path) + " 2>/dev/null"));
}

// The stream of the given type ("video", "audio") in ffprobe's answer.
inline Json::Value probe_stream(const Json::Value& probe, const std::string& type)
{
    for (const auto& s : probe["streams"])
        if (s["codec_type"].asString() == type)
            return s;
    return Json::Value();
}

// The MD5 column of an ffmpeg framemd5 listing, one entry per frame.
inline std::vector<std::string> framemd5(const std::string& input_args)
{
    std::string out = zt_test::command_output("ffmpeg -nostdin -v error " + input_args + " -map 0:v:0 -f framemd5 -");
    std::vector<std::string> hashes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t comma = line.rfind(',');
        if (comma != std::string::npos)
            hashes.push_back(line.substr(comma + 1));
    }
    return hashes;
}

// What ffmpeg prints while decoding the whole file (nothing for a good one).
inline std::string decode_errors(const std::string& path)
{
    return zt_test::command_output(quiet("ffmpeg -nostdin -v error -i " + zt_test::shell_quote(path) + " -f null -"));
}

// Our byte walker (record_bytes.py) on a file, as JSON.
inline Json::Value walk_bytes(const std::string& kind, const std::string& path)
{
    std::string script = zt_test::source_dir() + "/tests/Common/RecordFile/record_bytes.py";
    return json_of(zt_test::command_output("python3 " + zt_test::shell_quote(script) + " " + kind + " " +
                                           zt_test::shell_quote(path)));
}

inline std::vector<int16_t> pcm_of(const std::string& file)
{
    std::vector<uint8_t> b = zt_test::read_file(file);
    std::vector<int16_t> x(b.size() / 2);
    std::memcpy(x.data(), b.data(), x.size() * 2);
    return x;
}

// Share of the signal's energy at `hz` (Goertzel over the whole signal):
// 1 for a clean tone, near 0 when headers break it every block.
inline double tone_share(const std::vector<int16_t>& x, double hz, int rate)
{
    if (x.empty())
        return 0;
    const double w = 2 * M_PI * hz / rate, coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (int16_t v : x) {
        const double s = double(v) + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
        energy += double(v) * v;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return energy > 0 ? 2 * power / (double(x.size()) * energy) : 0;
}

// The first sound stream decoded by ffmpeg (or GStreamer) to 16-bit mono
// PCM at `rate`, through the file `out`.
inline std::vector<int16_t> ffmpeg_pcm(const std::string& path, const std::string& out, int rate = 8000)
{
    zt_test::run_command("ffmpeg -nostdin -v error -y -i " + zt_test::shell_quote(path) +
                         " -map 0:a:0 -ac 1 -ar " + std::to_string(rate) + " -f s16le " + zt_test::shell_quote(out));
    return pcm_of(out);
}

inline std::vector<int16_t> gstreamer_pcm(const std::string& path, bool mp4, const std::string& out, int rate = 8000)
{
    zt_test::run_command("timeout 120 gst-launch-1.0 -q filesrc location=" + zt_test::shell_quote(path) + " ! " +
                         (mp4 ? "qtdemux" : "avidemux") +
                         " name=d d.audio_0 ! queue ! decodebin ! audioconvert ! audioresample ! "
                         "audio/x-raw,format=S16LE,channels=1,rate=" + std::to_string(rate) + " ! filesink location=" +
                         zt_test::shell_quote(out) + " >/dev/null 2>&1");
    return pcm_of(out);
}

// gst-discoverer's duration in seconds; -1 when it gives none.
inline double discoverer_seconds(const std::string& path)
{
    std::string out = zt_test::command_output("timeout 60 gst-discoverer-1.0 " + zt_test::shell_quote(path) + " 2>&1");
    size_t at = out.find("Duration: ");
    if (at == std::string::npos)
        return -1;
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(out.c_str() + at + 10, "%d:%d:%lf", &h, &m, &s) != 3)
        return -1;
    return h * 3600 + m * 60 + s;
}

inline Json::Value mediainfo_track(const std::string& path, const std::string& type)
{
    Json::Value mi = json_of(zt_test::command_output("mediainfo --Output=JSON " + zt_test::shell_quote(path)));
    for (const auto& t : mi["media"]["track"])
        if (t["@type"].asString() == type)
            return t;
    return Json::Value();
}

} // namespace rf_test
