// Synthetic frames and stand-in decoder and renderer for the net-stream
// instances: the queueing, flow control and pacing under test are the
// instance's own; the stand-ins only record what reaches them.
#pragma once
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "PlayInstance/NetStreamPlay.h"
#include "ZTPlay.h"

namespace zt_fixture {

using Clock = std::chrono::steady_clock;

// Header and payload share one buffer, so the pointer from head() goes stale once bytes is resized
// or reassigned.
struct Frame {
    std::vector<uint8_t> bytes;
    __ZT_FRAME_S__* head() { return reinterpret_cast<__ZT_FRAME_S__*>(bytes.data()); }
    int length() const { return (int)bytes.size(); }
};

inline Frame video(char kind, int no, uint64_t pts_us, int payload = 16)
{
    Frame f;
    // The fill covers the header too: a field not assigned below reads as 0x5A bytes, not zero.
    // With the default payload the frame is ZT_FRAME_HEAD_LEN + 16 bytes long.
    f.bytes.assign(ZT_FRAME_HEAD_LEN + payload, 0x5A);
    auto* h = f.head();
    std::memcpy(h->Magic, ZT_FRAME_MAGIC, 4);
    h->FrameType = (uint8_t)kind;
    h->Codec = ZT_VCODEC_H264;
    h->Channel = 3;
    h->FrameNo = no;
    h->FrameSize = (uint32_t)payload;
    // Time and Pts share a fixed base, so pts_us 40000 gives 1700000000040000 in both.
    h->Time = 1700000000000000ull + pts_us;
    h->Pts = 1700000000000000ull + pts_us;
    h->VideoHead.Width = 16;
    h->VideoHead.Height = 16;
    h->VideoHead.FrameRate = 25;
    // A start code and NAL header need five bytes; a shorter payload stays plain filler.
    if (payload >= 5) {
        uint8_t* p = f.bytes.data() + ZT_FRAME_HEAD_LEN;
        p[0] = p[1] = p[2] = 0;
        p[3] = 1;
        // The low five bits give the H.264 NAL type: 0x41 is a non-IDR slice (1), 0x65 an IDR
        // slice (5). Every kind other than 'P' gets the IDR byte.
        p[4] = kind == 'P' ? 0x41 : 0x65;
    }
    return f;
}

struct Decoded {
    int no;
    char kind;
    bool decode_only;
    std::thread::id thread;
};

class FakeDecoder : public StreamDecoder {
public:
    // The call is logged before the delay and the forced result, so decodes that fail are in the
    // log as well.
    int Decode(__ZT_FRAME_S__* f, __ZT_DEC_FRAME_S__* out) override
    {
        {
            // The lock ends with this block, so snapshot() need not wait out a slow decode.
            std::lock_guard<std::mutex> lock(m);
            decoded.push_back({f->FrameNo, (char)f->FrameType, (f->Flags & ZT_FRAME_FLAG_DECODE_ONLY) != 0,
                               std::this_thread::get_id()});
        }
        if (delay_us.load())
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us.load()));
        if (result.load() != 0)
            return result.load();
        // The picture carries the low byte of its frame number, so frame 258 is filled with 2. The
        // next successful decode overwrites this one buffer.
        std::memset(plane, f->FrameNo & 0xFF, sizeof(plane));
        out->pY = plane;
        // Luma takes 16 * 16 = 256 bytes and each 8 x 8 chroma plane 64, so V starts at 320 and
        // ends at 384, the size of the array.
        out->pU = plane + 256;
        out->pV = plane + 320;
        out->Width = out->Height = 16;
        out->PitchY = 16;
        out->PitchUV = 8;
        // A picture whose planes cannot be copied (libyuv refuses them).
        if (bad_planes.load() == f->FrameNo)
            out->pY = nullptr;
        return 0;
    }
    std::vector<Decoded> snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return decoded;
    }
    std::atomic<int> result{0};
    std::atomic<int> delay_us{0}; // time each decode takes
    std::atomic<int> bad_planes{-1}; // frame number whose picture cannot be copied
    std::mutex m;
    std::vector<Decoded> decoded;
    uint8_t plane[16 * 16 * 3 / 2];
};

struct Rendered {
    int no;
    char kind;
    uint32_t width;
    Clock::time_point at;
    std::thread::id thread;
};

class FakeRender : public StreamRender {
public:
    bool HasOutput() override { return output.load(); }
    int Update(__ZT_PICTURE_S__* pic, std::vector<_CAPTURE_PICTURE_INFO_*>*) override
    {
        {
            std::lock_guard<std::mutex> lock(m);
            rendered.push_back(
                {pic->Head.FrameNo, (char)pic->Head.FrameType, pic->Dec.Width, Clock::now(), std::this_thread::get_id()});
        }
        // Called after the lock is released, so the hook may itself call snapshot() or distinct().
        if (on_render)
            on_render(pic);
        return 0;
    }
    std::vector<Rendered> snapshot()
    {
        std::lock_guard<std::mutex> lock(m);
        return rendered;
    }
    // Distinct pictures in the order they were first shown (repeats of the
    // shown picture are left out).
    std::vector<int> distinct()
    {
        // Only adjacent repeats collapse: 1, 1, 2, 2, 1 gives 1, 2, 1. Entries 32 wide are
        // skipped.
        std::vector<int> out;
        for (auto& r : snapshot())
            if (r.width != 32 && (out.empty() || out.back() != r.no))
                out.push_back(r.no);
        return out;
    }
    std::atomic<bool> output{true};
    // Runs on the thread that calls Update, and no lock guards it, so set it before pictures
    // arrive.
    std::function<void(__ZT_PICTURE_S__*)> on_render;
    std::mutex m;
    std::vector<Rendered> rendered;
};

// An instance of the given kind with both stand-ins in place.
struct Instance {
    explicit Instance(unsigned kind)
    {
        h = ZTPlayCreatePlayInstance(kind);
        // The downcast is unchecked: kind must be one that creates a CNetStreamPlay.
        play = static_cast<CNetStreamPlay*>(static_cast<CPlayInstance*>(h));
        dec = new FakeDecoder;
        render = new FakeRender;
        // Ownership passes to the instance here; dec and render stay as plain pointers for the
        // tests to inspect and must not be deleted.
        play->ReplacePartsForTest(std::unique_ptr<StreamDecoder>(dec), std::unique_ptr<StreamRender>(render));
    }
    ~Instance()
    {
        ZTPlayStopPlay(h);
        ZTPlayDestroyPlayInstance(h);
    }
    // The frame is a by-value parameter, so the pointer handed over is valid only during this
    // call.
    int feed(Frame f) { return ZTPlayInputNetFrame(h, f.head(), f.length()); }
    ZTPLAY_HANDLE h;
    CNetStreamPlay* play;
    FakeDecoder* dec;
    FakeRender* render;
};

// A started live instance: real time, or paced with a cushion range.
struct LiveInstance : Instance {
    explicit LiveInstance(int cushion_ms) : Instance(ZTPLAY_KIND_NET_STREAM)
    {
        // Set before the start; a cushion of 0 leaves the range untouched.
        if (cushion_ms)
            ZTPlaySetCushionRange(h, 1, cushion_ms);
        ZTPlayStartPlay(h);
    }
};

template <class Pred>
bool wait_until(Pred p, int ms = 10000)
{
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        if (p())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last check catches a condition that came true during the final sleep, and with ms = 0 it
    // is the only check.
    return p();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // An even count yields the upper middle value: 1, 2, 3, 10 gives 3.
    return v[v.size() / 2];
}

// Intervals in ms between first showings of consecutive distinct pictures.
inline std::vector<double> intervals(const std::vector<Rendered>& r)
{
    std::vector<double> out;
    const Rendered* prev = nullptr;
    for (const Rendered& x : r) {
        if (x.width == 32)
            continue;
        if (prev && x.no == prev->no)
            continue;
        if (prev)
            out.push_back(std::chrono::duration<double, std::milli>(x.at - prev->at).count());
        // Repeats never reach this line, so prev stays at the first showing: picture 1 at 0 and 20
        // ms, then picture 2 at 40 ms, gives 40.
        prev = &x;
    }
    return out;
}

struct Messages {
    std::mutex m;
    std::vector<unsigned> got;
    std::function<void(unsigned)> hook;
    // user must point to a Messages object that outlives the callbacks.
    static void cb(unsigned msg, void* user)
    {
        auto* self = static_cast<Messages*>(user);
        {
            std::lock_guard<std::mutex> lock(self->m);
            self->got.push_back(msg);
        }
        // Runs outside the lock, so the hook can call count(), which already includes this
        // message.
        if (self->hook)
            self->hook(msg);
    }
    int count(unsigned msg)
    {
        std::lock_guard<std::mutex> lock(m);
        return (int)std::count(got.begin(), got.end(), msg);
    }
};

} // namespace zt_fixture
