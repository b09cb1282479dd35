// Test media made by the ffmpeg tool: H.264, H.265 and Motion JPEG
// elementary streams, their access units, and ffmpeg's own decode of them
// as the reference the player's pictures are compared against.
//
// Files are cached in zt_test::cache_dir() under names that encode every
// parameter, so the suite makes each stream once. ctest runs test cases as
// parallel processes: every file is written under a unique temporary name
// and renamed into place, so no reader ever sees half a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "zt_frame.h"
#include "zt_command.h"
#include "zt_test_env.h"

namespace zt_test {

enum class Codec { H264, H265, MJPEG };

struct MediaSpec {
    Codec codec = Codec::H264;
    int width = 320;
    int height = 240;
    int frames = 10;
    int fps = 25;
    int gop = 5;                   // key frame every gop frames (H.264/H.265)
    std::string pix_fmt;           // empty: yuv420p (yuvj420p for MJPEG)
    std::string source = "testsrc2"; // lavfi source; "color=c=red" style also works
    std::string filter;            // appended to the source, e.g. "format=yuv444p,crop=65:49:0:0"
    int out_width = 0;             // picture size after the filter (0: width/height)
    int out_height = 0;
    int pic_width() const { return out_width ? out_width : width; }
    int pic_height() const { return out_height ? out_height : height; }
};

inline MediaSpec media_spec(Codec c, int w, int h, int frames, int gop, const std::string& pix_fmt = "",
                            const std::string& filter = "", int out_w = 0, int out_h = 0)
{
    MediaSpec s;
    s.codec = c;
    s.width = w;
    s.height = h;
    s.frames = frames;
    s.gop = gop;
    s.pix_fmt = pix_fmt;
    s.filter = filter;
    s.out_width = out_w;
    s.out_height = out_h;
    return s;
}

struct AccessUnit {
    std::vector<uint8_t> data; // start-code form for H.264/H.265, one JPEG for MJPEG
    bool key = false;
};

inline bool file_exists(const std::string& p)
{
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && st.st_size > 0;
}

inline std::vector<uint8_t> read_file(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a command line; true when it exited with 0.
inline bool run_command(const std::string& cmd) { return std::system(cmd.c_str()) == 0; }



// Produces `target` with `make(tmp)` unless it is cached already.
template <class Make> bool cached_file(const std::string& target, Make make)
{
    if (file_exists(target))
        return true;
    std::string tmp = target + ".tmp" + std::to_string(::getpid());
    if (!make(tmp) || !file_exists(tmp)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return ::rename(tmp.c_str(), target.c_str()) == 0;
}

inline const char* codec_name(Codec c)
{
    switch (c) {
    case Codec::H264: return "h264";
    case Codec::H265: return "hevc";
    default: return "mjpeg";
    }
}

inline std::string spec_pix_fmt(const MediaSpec& s)
{
    if (!s.pix_fmt.empty())
        return s.pix_fmt;
    return s.codec == Codec::MJPEG ? "yuvj420p" : "yuv420p";
}

inline std::string spec_key(const MediaSpec& s)
{
    std::string src;
    for (char c : s.source + s.filter)
        src += (isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return std::string(codec_name(s.codec)) + "_" + std::to_string(s.width) + "x" + std::to_string(s.height) +
           "_n" + std::to_string(s.frames) + "_r" + std::to_string(s.fps) + "_g" + std::to_string(s.gop) + "_" +
           spec_pix_fmt(s) + "_" + src;
}

// Path of the elementary stream for `s`, made on first use; empty on failure.
inline std::string make_elementary_stream(const MediaSpec& s)
{
    std::string path = cache_dir() + "/" + spec_key(s) + (s.codec == Codec::MJPEG ? ".mjpeg" : ".es");
    bool ok = cached_file(path, [&](const std::string& tmp) {
        std::string src = s.source + (s.source.find('=') == std::string::npos ? "=" : ":") + "size=" +
                          std::to_string(s.width) + "x" + std::to_string(s.height) + ":rate=" + std::to_string(s.fps) +
                          (s.filter.empty() ? "" : "," + s.filter);
        std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i " + shell_quote(src) +
                          " -frames:v " + std::to_string(s.frames) + " -pix_fmt " + spec_pix_fmt(s) + " -threads 1";
        switch (s.codec) {
        case Codec::H264:
            cmd += " -c:v libx264 -bf 0 -g " + std::to_string(s.gop) + " -keyint_min " + std::to_string(s.gop) +
                   " -sc_threshold 0 -preset veryfast -f h264";
            break;
        case Codec::H265:
            cmd += " -c:v libx265 -bf 0 -g " + std::to_string(s.gop) + " -keyint_min " + std::to_string(s.gop) +
                   " -x265-params log-level=error:bframes=0:scenecut=0:open-gop=0:pools=1:frame-threads=1"
                   " -preset veryfast -f hevc";
            break;
        case Codec::MJPEG:
            cmd += " -c:v mjpeg -q:v 3 -strict -1 -f mjpeg";
            break;
        }
        return run_command(cmd + " " + shell_quote(tmp));
    });
    return ok ? path : std::string();
}

// ffmpeg's own decode of an elementary stream as raw planes in the decoder's
// native pixel format (no conversion unless pix_fmt is given).
inline std::string reference_decode(const std::string& es, Codec c, const std::string& pix_fmt = "")
{
    std::string path = es + (pix_fmt.empty() ? std::string(".ref") : "." + pix_fmt) + ".yuv";
    bool ok = cached_file(path, [&](const std::string& tmp) {
        std::string cmd = std::string("ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f ") +
                          codec_name(c) + " -i " + shell_quote(es) + " -f rawvideo";
        if (!pix_fmt.empty())
            cmd += " -pix_fmt " + pix_fmt;
        return run_command(cmd + " " + shell_quote(tmp));
    });
    return ok ? path : std::string();
}

// --- access units -----------------------------------------------------------

struct Nal {
    size_t start;   // offset of the start code
    size_t payload; // offset of the NAL header
};

inline std::vector<Nal> find_nals(const std::vector<uint8_t>& b)
{
    std::vector<Nal> out;
    size_t i = 0;
    while (i + 3 <= b.size()) {
        if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
            size_t start = (i > 0 && b[i - 1] == 0) ? i - 1 : i;
            out.push_back({start, i + 3});
            i += 3;
        } else {
            ++i;
        }
    }
    return out;
}

// Splits an Annex B stream into access units: a new unit begins at the first
// parameter set, SEI or delimiter after a slice, or at a slice that starts a
// picture (first_mb_in_slice == 0 / first_slice_segment_in_pic_flag).
inline std::vector<AccessUnit> split_annexb(const std::vector<uint8_t>& b, bool hevc)
{
    std::vector<AccessUnit> aus;
    std::vector<Nal> nals = find_nals(b);
    size_t au_start = 0;
    bool have_vcl = false, key = false, open = false;
    auto close_au = [&](size_t end) {
        if (open && have_vcl) {
            AccessUnit au;
            au.data.assign(b.begin() + au_start, b.begin() + end);
            // Frames always begin with a four-byte start code.
            if (au.data.size() > 3 && au.data[0] == 0 && au.data[1] == 0 && au.data[2] == 1)
                au.data.insert(au.data.begin(), 0);
            au.key = key;
            aus.push_back(std::move(au));
        }
    };
    for (const Nal& n : nals) {
        if (n.payload + 2 >= b.size())
            continue;
        int type = hevc ? (b[n.payload] >> 1) & 0x3F : b[n.payload] & 0x1F;
        bool vcl = hevc ? type < 32 : (type >= 1 && type <= 5);
        bool first_slice = vcl && (b[n.payload + (hevc ? 2 : 1)] & 0x80);
        bool starts = vcl ? first_slice : (hevc ? (type >= 32 && type <= 40) : (type >= 6 && type <= 9));
        if (starts && (have_vcl || !open)) {
            if (have_vcl) {
                close_au(n.start);
                have_vcl = false;
                key = false;
            }
            au_start = n.start;
            open = true;
        }
        if (vcl) {
            have_vcl = true;
            if (hevc ? (type >= 16 && type <= 21) : type == 5)
                key = true;
        }
    }
    close_au(b.size());
    return aus;
}

// Splits concatenated JPEG pictures by walking their markers.
inline std::vector<AccessUnit> split_jpeg(const std::vector<uint8_t>& b)
{
    std::vector<AccessUnit> aus;
    size_t i = 0;
    while (i + 4 <= b.size()) {
        if (!(b[i] == 0xFF && b[i + 1] == 0xD8)) {
            ++i;
            continue;
        }
        size_t start = i, p = i + 2;
        bool done = false;
        while (p + 4 <= b.size() && !done) {
            if (b[p] != 0xFF) {
                break;
            }
            uint8_t m = b[p + 1];
            size_t len = (size_t(b[p + 2]) << 8) | b[p + 3];
            p += 2 + len;
            if (m == 0xDA) { // entropy-coded data up to the next real marker
                while (p + 1 < b.size()) {
                    if (b[p] == 0xFF && b[p + 1] != 0x00 && !(b[p + 1] >= 0xD0 && b[p + 1] <= 0xD7)) {
                        if (b[p + 1] == 0xD9) {
                            p += 2;
                            done = true;
                        }
                        break;
                    }
                    ++p;
                }
            }
        }
        if (!done)
            break;
        AccessUnit au;
        au.data.assign(b.begin() + start, b.begin() + p);
        au.key = true;
        aus.push_back(std::move(au));
        i = p;
    }
    return aus;
}

inline std::vector<AccessUnit> load_access_units(const std::string& es, Codec c)
{
    std::vector<uint8_t> b = read_file(es);
    return c == Codec::MJPEG ? split_jpeg(b) : split_annexb(b, c == Codec::H265);
}

// The access units of a stream made from `s` (empty when ffmpeg failed).
inline std::vector<AccessUnit> access_units(const MediaSpec& s)
{
    std::string es = make_elementary_stream(s);
    return es.empty() ? std::vector<AccessUnit>() : load_access_units(es, s.codec);
}

// The player's codec number for a fixture codec.
inline uint8_t frame_codec(Codec c)
{
    switch (c) {
    case Codec::H264: return ZT_VCODEC_H264;
    case Codec::H265: return ZT_VCODEC_H265;
    default: return ZT_VCODEC_JPEG;
    }
}

// One media frame (40-byte head and payload) holding an access unit.
inline std::vector<uint8_t> make_frame(const std::vector<uint8_t>& payload, uint8_t codec, char kind, int32_t number,
                                       int width, int height, uint64_t time_us = 0, uint8_t fps = 25,
                                       uint16_t video_flags = 0)
{
    std::vector<uint8_t> buf(ZT_FRAME_HEAD_LEN + payload.size());
    __ZT_FRAME_S__ head{};
    std::memcpy(head.Magic, ZT_FRAME_MAGIC, 4);
    head.FrameType = static_cast<uint8_t>(kind);
    head.Codec = codec;
    head.FrameNo = number;
    head.FrameSize = static_cast<uint32_t>(payload.size());
    head.Time = time_us;
    head.Pts = time_us;
    head.VideoHead.Width = static_cast<uint16_t>(width);
    head.VideoHead.Height = static_cast<uint16_t>(height);
    head.VideoHead.FrameRate = fps;
    head.VideoHead.Flags = video_flags;
    std::memcpy(buf.data(), &head, sizeof head);
    if (!payload.empty())
        std::memcpy(buf.data() + ZT_FRAME_HEAD_LEN, payload.data(), payload.size());
    return buf;
}

inline std::vector<uint8_t> make_frame(const AccessUnit& au, const MediaSpec& s, int32_t number,
                                       uint64_t time_us = 0)
{
    return make_frame(au.data, frame_codec(s.codec), au.key ? 'I' : 'P', number, s.pic_width(), s.pic_height(), time_us,
                      static_cast<uint8_t>(s.fps));
}

inline __ZT_FRAME_S__* as_frame(std::vector<uint8_t>& buf) { return reinterpret_cast<__ZT_FRAME_S__*>(buf.data()); }

} // namespace zt_test
