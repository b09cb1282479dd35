// Shared pieces of the local recording, file play, sync play and thumbnail
// tests: ffmpeg-made recordings with times and refresh frames, written in
// every record format, pictures taken through the render callback and the
// reference pictures of ffmpeg's own decode.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "recordfile_test_util.h"
#include "ZTPlay.h"
#include "zt_media_fixture.h"

namespace lp_test {

using namespace std::chrono_literals;
using rf_test::Frames;
using rf_test::ScratchDir;

// Frames of an ffmpeg-made stream, 40 ms apart from `base`; the key frames
// listed in `refresh` are sent as refresh frames ('V', referring to the
// key frame before them). Every access unit of these streams is an IDR or
// a P frame, so a 'V' frame here decodes the way its 'I' form would.
inline Frames stream_frames(const zt_test::MediaSpec& spec, uint64_t base, const std::vector<int>& refresh = {},
                            int first_number = 1)
{
    Frames out;
    std::vector<zt_test::AccessUnit> aus = zt_test::access_units(spec);
    int last_key = -1;
    for (size_t i = 0; i < aus.size(); ++i) {
        const uint64_t t = base + uint64_t(i) * 1000000ull / uint64_t(spec.fps);
        std::vector<uint8_t> f = zt_test::make_frame(aus[i], spec, int32_t(i) + first_number, t);
        auto* h = reinterpret_cast<__ZT_FRAME_S__*>(f.data());
        if (aus[i].key) {
            bool v = std::find(refresh.begin(), refresh.end(), int(i)) != refresh.end() && last_key >= 0;
            if (v) {
                h->FrameType = ZT_FRAME_KIND_V;
                h->VideoHead.Flags = uint16_t(uint16_t(int(i) - last_key) << ZT_VFLAG_REF_DIST_SHIFT);
            } else {
                last_key = int(i);
            }
        }
        out.push_back(std::move(f));
    }
    return out;
}

inline const __ZT_FRAME_S__* head(const std::vector<uint8_t>& f) { return reinterpret_cast<const __ZT_FRAME_S__*>(f.data()); }

// Writes frames into a record file of the path's format; true when closed clean.
inline bool write_file(const std::string& path, const Frames& frames) { return rf_test::write_record(path, frames) == 0; }

// The frames a record file holds, read back with our own reader.
inline Frames read_back(const std::string& path)
{
    rf_test::Reader r(path);
    if (!r.ok())
        return {};
    return r.all();
}

// The video payloads of frames as one Annex B stream (decode-only frames
// included: a decoder needs them).
inline std::vector<uint8_t> elementary(const Frames& frames)
{
    std::vector<uint8_t> es;
    for (const auto& f : frames)
        if (head(f)->FrameType != ZT_FRAME_KIND_A)
            es.insert(es.end(), f.begin() + ZT_FRAME_HEAD_LEN, f.begin() + ZT_FRAME_HEAD_LEN + head(f)->FrameSize);
    return es;
}

inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& b)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return std::fclose(f) == 0 && ok;
}

// What `ffmpeg -v error -i file -f null -` prints (empty: a clean decode).
inline std::string ffmpeg_errors(const std::string& path, const std::string& input_format = "")
{
    std::string fmt = input_format.empty() ? "" : " -f " + input_format;
    return zt_test::command_output("ffmpeg -nostdin -hide_banner -v error" + fmt + " -i " + zt_test::shell_quote(path) +
                                   " -f null - 2>&1");
}

// Video frames ffprobe counts in a file.
inline int ffprobe_frames(const std::string& path)
{
    std::string out = zt_test::command_output("ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                              "stream=nb_read_frames -of csv=p=0 " +
                                              zt_test::shell_quote(path) + " 2>/dev/null");
    return out.empty() ? -1 : std::atoi(out.c_str());
}

// One I420 picture, packed.
struct Picture {
    std::chrono::steady_clock::time_point at; // when it was shown
    int no = 0;
    uint64_t time = 0;
    int w = 0, h = 0;
    std::vector<uint8_t> yuv;
};

inline std::vector<uint8_t> packed(const __ZT_DEC_FRAME_S__& d)
{
    std::vector<uint8_t> b;
    size_t w = d.Width, h = d.Height, cw = (w + 1) / 2, ch = (h + 1) / 2;
    b.reserve(w * h + 2 * cw * ch);
    for (size_t r = 0; r < h; ++r)
        b.insert(b.end(), d.pY + r * d.PitchY, d.pY + r * d.PitchY + w);
    for (const uint8_t* plane : {d.pU, d.pV})
        for (size_t r = 0; r < ch; ++r)
            b.insert(b.end(), plane + r * d.PitchUV, plane + r * d.PitchUV + cw);
    return b;
}

// ffmpeg's decode of an elementary stream in the decoder's own 4:2:0
// format, one packed picture each.
inline std::vector<std::vector<uint8_t>> reference_pictures(const std::string& es, zt_test::Codec c, int w, int h)
{
    std::vector<std::vector<uint8_t>> out;
    std::string yuv = zt_test::reference_decode(es, c);
    if (yuv.empty())
        return out;
    std::vector<uint8_t> all = zt_test::read_file(yuv);
    size_t n = size_t(w) * h + 2 * size_t((w + 1) / 2) * size_t((h + 1) / 2);
    for (size_t pos = 0; pos + n <= all.size(); pos += n)
        out.emplace_back(all.begin() + long(pos), all.begin() + long(pos + n));
    return out;
}

// Collects every picture an instance renders, through its render callback.
struct Pictures {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Picture> seen;
    std::vector<unsigned> messages;

    static int render(__ZT_PICTURE_S__* pic, void* user, void*)
    {
        auto* self = static_cast<Pictures*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        if (pic->Dec.Width != 32 || pic->Dec.Height != 32) { // not the black picture
            if (self->seen.empty() || self->seen.back().no != pic->Head.FrameNo ||
                self->seen.back().time != pic->Head.Time) {
                Picture p;
                p.at = std::chrono::steady_clock::now();
                p.no = pic->Head.FrameNo;
                p.time = pic->Head.Time;
                p.w = int(pic->Dec.Width);
                p.h = int(pic->Dec.Height);
                p.yuv = packed(pic->Dec);
                self->seen.push_back(std::move(p));
            }
        }
        self->cv.notify_all();
        return 0;
    }
    static void message(unsigned msg, void* user)
    {
        auto* self = static_cast<Pictures*>(user);
        std::lock_guard<std::mutex> lock(self->m);
        self->messages.push_back(msg);
        self->cv.notify_all();
    }
    static void ignore_bmp(const PICTURE_RENDER_INFO*, void*) {}

    // Render callback, picture callback (an output without a view) and
    // message callback on an instance.
    void attach(ZTPLAY_HANDLE h)
    {
        ZTPlayManyCallbacks cbs{};
        cbs.user = this;
        cbs.video_render = &Pictures::render;
        ZTPlayRegisterManyCallbacks(h, &cbs);
        PictureCallbackParam pc{};
        pc.callback = &Pictures::ignore_bmp;
        ZTPlayRegisterPictureCallback(h, &pc);
        ZTPlaySetCallbackMessageEx(h, &Pictures::message, this);
    }
    bool wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, timeout, ready);
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m);
        return seen.size();
    }
    int message_count(unsigned msg)
    {
        std::lock_guard<std::mutex> lock(m);
        return int(std::count(messages.begin(), messages.end(), msg));
    }
};

// Polls until ready() holds; false after the timeout.
inline bool eventually(const std::function<bool()>& ready, std::chrono::milliseconds timeout)
{
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

inline uint64_t utc(int year, int mon, int day, int hour, int min, int sec)
{
    struct tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = mon - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = min;
    tm.tm_sec = sec;
    return uint64_t(timegm(&tm)) * 1000000ull;
}

inline std::vector<std::string> list_dir(const std::string& dir)
{
    std::vector<std::string> out;
    std::string text = zt_test::command_output("ls -1 " + zt_test::shell_quote(dir));
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos)
            nl = text.size();
        if (nl > pos)
            out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

} // namespace lp_test
