#include "NetStreamPlay.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include <libyuv.h>

#include "Base/SysMMTimerMngr.h"
#include "Base/sl_task.h"
#include "Base/zt_clock.h"
#include "Base/zt_play_log.h"
#include "Frame/zt_frame_util.h"
#include "Frame/zt_picture_cache.h"
#include "PlayInstance/PlayCounters.h"
#include "RecordFile/BaseRecordFile.h"
#include "Video/VideoRenderWrapper.h"

extern int g_AppType;

std::atomic<int64_t> CNetStreamPlay::s_lack_resource{0};
std::atomic<int64_t> CNetStreamPlay::s_total_player{0};
int64_t CNetStreamPlay::s_has_send_to_app = 0;
std::mutex CNetStreamPlay::s_mutex_has_send_to_app;
int CNetStreamPlay::s_nDrawType = 0;

namespace {

constexpr int64_t kMaxQueuedBytes = 0xC800000; // 200 MiB of frame data
constexpr int kRefuseAbove = 200;
constexpr int kDrainedAt = 99;
constexpr int kRefillAt = 1; // pictures left ahead when a new decode pass starts
// Pictures decoded ahead beyond two are kept within this many bytes per
// instance: sixteen of 1280x720 (1.3 MiB each), eight of 1920x1080 (3 MiB),
// two of 4K as before.
constexpr size_t kPicturesAheadBytes = 24u << 20;
constexpr int kPadding = 64; // zero bytes behind each copy for the decoder's reads

// Which pass of which instance the current thread runs: a message callback
// that stops its own instance must not wait for the pass it is called from.
thread_local const CNetStreamPlay* t_decode_of = nullptr;
thread_local const CNetStreamPlay* t_render_of = nullptr;
// The instance whose home loop the current thread runs.
thread_local const CNetStreamPlay* t_home_of = nullptr;

constexpr int kHomeIdleMs = 1000; // a home worker without work goes back to the pool
// A view shown again decodes at most this many frames kept while it was
// hidden (a long key frame interval): beyond, it waits for the next key frame.
constexpr uint64_t kHiddenCatchUpFrames = 64;

struct PassMark {
    const CNetStreamPlay*& slot;
    const CNetStreamPlay* saved;
    PassMark(const CNetStreamPlay*& s, const CNetStreamPlay* self) : slot(s), saved(s) { slot = self; }
    ~PassMark() { slot = saved; }
};

bool is_key(uint8_t kind) { return kind == ZT_FRAME_KIND_I || kind == ZT_FRAME_KIND_V; }

bool is_video(const __ZT_FRAME_S__* f) { return f && f->FrameType != ZT_FRAME_KIND_A; }

uint64_t video_frames_in(const std::deque<__ZT_FRAME_S__*>& frames)
{
    uint64_t n = 0;
    for (const __ZT_FRAME_S__* f : frames)
        n += is_video(f) ? 1 : 0;
    return n;
}

void time_text(uint64_t us, char out[16])
{
    time_t s = (time_t)((us + 500000) / 1000000);
    struct tm tm;
    gmtime_r(&s, &tm);
    std::snprintf(out, 16, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void update_window(uint64_t now_ms, uint64_t& window, int& frames, int64_t& bytes, int& fps, int& bps, bool& closed)
{
    closed = false;
    if (window == 0)
        window = now_ms;
    uint64_t elapsed = now_ms - window;
    if (elapsed > 1000) {
        fps = frames;
        bps = (int)(bytes * 8 * 1000.0 / (double)elapsed);
        frames = 0;
        bytes = 0;
        window = now_ms;
        closed = true;
    }
}

} // namespace

void CNetStreamPlay::ApplyKind(int kind)
{
    const StreamPolicy& s = TakeKind(kind).streams;
    m_nMaxFrames = s.max_frames;
    m_bRealTime = s.real_time;
    m_bDecodeWithoutOutput = s.decode_without_output;
    m_bSendDrainMessage = s.send_drain_message;
    m_bNetStatistics = s.net_statistics;
    m_bCushionCatchUp = s.cushion_catch_up;
    m_bSpeedFactors = s.speed_factors;
    m_bHomeWorker = s.home_worker;
    m_nPicturesAhead = s.pictures_ahead < 2 ? 2 : s.pictures_ahead;
    m_nMaxPictures = m_nPicturesAhead;
}

int CNetStreamPlay::PicturesAheadFor(uint32_t width, uint32_t height) const
{
    const size_t bytes = zt_picture_bytes(width, height);
    const size_t fit = bytes ? kPicturesAheadBytes / bytes : size_t(m_nPicturesAhead);
    if (fit <= 2)
        return 2;
    return fit < size_t(m_nPicturesAhead) ? int(fit) : m_nPicturesAhead;
}

CNetStreamPlay::CNetStreamPlay()
{
    ApplyKind(ZTPLAY_KIND_NET_STREAM);
    m_dec = StreamDecoder::CreateDefault();
    m_render = StreamRender::Create(g_AppType);
    if (VideoRenderWrapper* w = m_render->Wrapper())
        w->SetRedrawHook(&CNetStreamPlay::ViewLostPicture, this);
    m_audio = StreamAudio::CreateDefault();
    m_pBlack = MakeBlackPicture();
    sl_event_init(&m_syncEvent, true, false);
    std::lock_guard<std::mutex> lock(m_mutex);
    TidyWithoutLock();
}

CNetStreamPlay::~CNetStreamPlay()
{
    WaitForPasses();
    HomeQuit();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TidyWithoutLock();
    }
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        if (m_pShown != m_pLogo)
            ZTFreePicture(m_pShown);
        ZTFreePicture(m_pLogo);
        m_pShown = m_pLogo = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pRecordFile) {
            m_pRecordFile->Close();
            delete m_pRecordFile;
            m_pRecordFile = nullptr;
        }
        std::free(m_pRecordIFrame);
        m_pRecordIFrame = nullptr;
        std::free(m_pLastInputIFrame);
        m_pLastInputIFrame = nullptr;
        std::free(m_pBackupInfo);
        m_pBackupInfo = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        for (_CAPTURE_PICTURE_INFO_* r : m_captureRequests)
            delete r;
        m_captureRequests.clear();
    }
    m_render.reset();
    m_dec.reset();
    m_audio.reset();
    std::free(m_pBlack);
    sl_event_destroy(&m_syncEvent);
}

__ZT_PICTURE_S__* CNetStreamPlay::MakeBlackPicture()
{
    const uint32_t w = 32, h = 32;
    const size_t cw = zt_chroma_extent(w), ch = zt_chroma_extent(h);
    auto* p = static_cast<__ZT_PICTURE_S__*>(std::calloc(1, zt_picture_bytes(w, h)));
    if (!p)
        return nullptr;
    std::memcpy(p->Head.Magic, ZT_FRAME_MAGIC, 4);
    p->Head.FrameType = ZT_FRAME_KIND_I;
    p->Head.Codec = ZT_VCODEC_H264;
    p->Head.VideoHead.Width = w;
    p->Head.VideoHead.Height = h;
    p->Head.VideoHead.FrameRate = 25;
    uint8_t* y = reinterpret_cast<uint8_t*>(p) + ZT_PICTURE_HEAD_LEN;
    std::memset(y, 0, (size_t)w * h);
    std::memset(y + (size_t)w * h, 128, 2 * cw * ch);
    p->Dec.pY = y;
    p->Dec.pU = y + (size_t)w * h;
    p->Dec.pV = p->Dec.pU + cw * ch;
    p->Dec.Width = w;
    p->Dec.Height = h;
    p->Dec.PitchY = w;
    p->Dec.PitchUV = (uint32_t)cw;
    return p;
}

void CNetStreamPlay::ReplacePartsForTest(std::unique_ptr<StreamDecoder> dec, std::unique_ptr<StreamRender> render)
{
    if (dec)
        m_dec = std::move(dec);
    if (render)
        m_render = std::move(render);
}

// ---- messages --------------------------------------------------------------

void CNetStreamPlay::SendMsgToPlayWnd(unsigned message)
{
    ZTPlayMessageCallback cb;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        if (m_hMsgWnd)
            return; // window messages are not delivered on this platform
        cb = m_fnMsg;
        user = m_pMsgUser;
    }
    if (cb)
        cb(message, user);
}

void CNetStreamPlay::SendMessages(const std::vector<unsigned>& msgs)
{
    for (unsigned m : msgs) {
        if (m != kCrossDayMessage) {
            SendMsgToPlayWnd(m);
            continue;
        }
        ZTPlayCrossDayCallback cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_cbMutex);
            cb = m_fnCrossDay;
            user = m_pCrossDayUser;
        }
        if (cb)
            cb(0, user);
    }
}

// Counts nothing itself: callers have already counted the shortage.
void CNetStreamPlay::ReportShortage(std::vector<unsigned>* msgs)
{
    bool first;
    {
        std::lock_guard<std::mutex> lock(s_mutex_has_send_to_app);
        first = s_has_send_to_app == 0;
        s_has_send_to_app = 1;
    }
    if (!first)
        return;
    if (msgs)
        msgs->push_back(ZTPLAY_MSG_CREATE_DECODER_FAILED);
    else
        SendMsgToPlayWnd(ZTPLAY_MSG_CREATE_DECODER_FAILED);
}

int CNetStreamPlay::SetCallbackMessage(void* window, unsigned message, void* user)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_hMsgWnd = window;
    m_nMsgNo = message;
    m_pMsgUser = user;
    return 0;
}

int CNetStreamPlay::SetCallbackMessageEx(ZTPlayMessageCallback cb, void* user)
{
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        m_fnMsg = cb;
        m_pMsgUser = user;
    }
    m_render->SetMessageCallback(cb, user);
    return 0;
}

int CNetStreamPlay::SetCrossDayCallbackMessageEx(ZTPlayCrossDayCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_fnCrossDay = cb;
    m_pCrossDayUser = user;
    return 0;
}

// ---- configuration ---------------------------------------------------------

int CNetStreamPlay::SetNetPlayBufNum(int n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n >= 251)
        m_nMaxFrames = n;
    return 0;
}

int CNetStreamPlay::SetPlayWnd(void* view) { return SetPlayWndEx(view, nullptr); }

int CNetStreamPlay::SetPlayWndEx(void* view, const ZTPlayWndExParam* param)
{
    m_render->SetPlayWnd(view, param);
    m_dec->SetView(view);
    if (param)
        m_dec->SetHardware(!param->disable_hardware_decode);
    return 0;
}

int CNetStreamPlay::RegisterManyCallbacks(const ZTPlayManyCallbacks* cbs)
{
    if (!cbs)
        return -1;
    m_dec->SetCallbacks(cbs);
    m_audio->SetCallbacks(cbs);
    m_render->SetCallbacks(cbs);
    std::memcpy(&m_callbacks, cbs, sizeof(m_callbacks));
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEveryPicture = cbs->video_decode || cbs->audio_decode;
    return 0;
}

int CNetStreamPlay::SetCushionRange(signed char on, int range)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (on) {
        m_bRealTime = false;
        m_nCushion = range < 100 ? 100 : range > 5000 ? 5000 : range;
    } else {
        m_bRealTime = true;
    }
    return 0;
}

int CNetStreamPlay::GetPlayPicSize(int* width, int* height)
{
    m_render->GetPicSize(width, height);
    return 0;
}

bool CNetStreamPlay::HasOutput() { return m_bDecodeWithoutOutput || m_render->HasOutput(); }

// ---- overlays and view -----------------------------------------------------
// The wrapper locks what it must; the drawing calls come from inside the
// draw callback while it draws, so they take no lock here either.

#define ZT_WRAPPED(none, call)                                                                   \
    do {                                                                                         \
        VideoRenderWrapper* w = m_render->Wrapper();                                             \
        return w ? w->call : (none);                                                             \
    } while (0)

// A change of what the view shows around the picture is drawn at once,
// not with the next picture or repeat.
#define ZT_WRAPPED_REDRAW(none, call)                                                            \
    do {                                                                                         \
        VideoRenderWrapper* w = m_render->Wrapper();                                             \
        const int rc = w ? w->call : (none);                                                     \
        RedrawAfterChange();                                                                     \
        return rc;                                                                               \
    } while (0)

int CNetStreamPlay::SetOsdString(int index, const __osd_info_t& osd) { ZT_WRAPPED_REDRAW(0, SetOsdString(index, osd)); }
int CNetStreamPlay::RemoveOsdstring(int index) { ZT_WRAPPED_REDRAW(0, RemoveOsdstring(index)); }
int CNetStreamPlay::GetAllOsdstring(__osd_info_t* entries, bool* used) { ZT_WRAPPED(0, GetAllOsdstring(entries, used)); }
int CNetStreamPlay::RegisterDrawFun(ZTPlayDrawFun cb, void* user) { ZT_WRAPPED(0, RegisterDrawFun(cb, user, nullptr)); }
int CNetStreamPlay::AdjustViewArea(int left, int right, int top, int bottom)
{
    ZT_WRAPPED_REDRAW(0, AdjustViewArea(left, right, top, bottom));
}
void CNetStreamPlay::RenderActualProportion(int mode)
{
    if (VideoRenderWrapper* w = m_render->Wrapper())
        w->RenderActualProportion(mode);
    RedrawAfterChange();
}
int CNetStreamPlay::FishSetMode(ztFISHEYE_COMB_TYPE_E mode) { ZT_WRAPPED_REDRAW(0, FishSetMode(int(mode))); }
int CNetStreamPlay::FishControl(_FISH_CONTROL_REQ_S_* request) { ZT_WRAPPED(0, FishControl(request)); }
int CNetStreamPlay::RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user)
{
    ZT_WRAPPED(0, RegisterBeforeRenderCallback(cb, user));
}
int CNetStreamPlay::RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user)
{
    ZT_WRAPPED(-1, RegisterSdkwrapperDrawCallback(cb, user));
}
int CNetStreamPlay::UploadPictureFromMemory(const char* data, int length)
{
    ZT_WRAPPED(-1, UploadPictureFromMemory(data, length));
}
int CNetStreamPlay::DeletePicture(int handle) { ZT_WRAPPED(-1, DeletePicture(handle)); }
int CNetStreamPlay::SetColor(const zt_color* color) { ZT_WRAPPED(-1, SetColor(color)); }
int CNetStreamPlay::DrawLine(const zt_rect* lines, int count) { ZT_WRAPPED(-1, DrawLine(lines, count)); }
int CNetStreamPlay::DrawRect(const zt_rect* rects, int count) { ZT_WRAPPED(-1, DrawRect(rects, count)); }
int CNetStreamPlay::DrawSolidRect(const zt_rect* rects, int count, float alpha)
{
    ZT_WRAPPED(-1, DrawSolidRect(rects, count, alpha));
}
int CNetStreamPlay::DrawHollowCircle(const zt_rect* rects, int count) { ZT_WRAPPED(-1, DrawHollowCircle(rects, count)); }
int CNetStreamPlay::DrawText(const char* text, const zt_rect* rect) { ZT_WRAPPED(-1, DrawText(text, rect)); }
int CNetStreamPlay::DrawPicture(int handle, const zt_rect* rect, float alpha)
{
    ZT_WRAPPED(-1, DrawPicture(handle, rect, alpha));
}
int CNetStreamPlay::SetZoomCallback(const ZTPlayZoomCallbackParam* param) { ZT_WRAPPED(0, SetZoomCallback(param)); }

#undef ZT_WRAPPED

// ---- sound -----------------------------------------------------------------

int CNetStreamPlay::OpenSound()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSoundOpen = true;
    m_audio->Open();
    return 0;
}

int CNetStreamPlay::CloseSound()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSoundOpen = false;
    m_audio->Close();
    return 0;
}

int CNetStreamPlay::SetPlayVolume(int volume) { return m_audio->SetVolume(volume); }
int CNetStreamPlay::GetPlayVolume() { return m_audio->GetVolume(); }
int CNetStreamPlay::SetMute(bool mute) { return m_audio->SetMute(mute); }
signed char CNetStreamPlay::GetMute() { return m_audio->GetMute() ? 1 : 0; }

// ---- statistics ------------------------------------------------------------

uint64_t CNetStreamPlay::GetCurPlayedTime()
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    return m_nCurTime;
}

int CNetStreamPlay::GetFrameRate(signed char)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    return m_renderStats.frame_rate;
}

int CNetStreamPlay::GetBitRate(signed char)
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    return m_renderStats.bit_rate;
}

int CNetStreamPlay::GetFrameInfo(ZTPlayFrameInfo* info)
{
    if (!info)
        return -1;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    info->frame_rate = m_renderStats.frame_rate;
    info->bit_rate = m_renderStats.bit_rate;
    info->width = m_renderStats.width;
    info->height = m_renderStats.height;
    info->codec = m_renderStats.codec;
    info->has_refresh_frames = m_renderStats.refresh ? 1 : 0;
    return 0;
}

int CNetStreamPlay::GetNetFrameInfo(ZTPlayFrameInfo* info)
{
    if (!info)
        return -1;
    std::memset(info, 0, sizeof(*info));
    std::lock_guard<std::mutex> lock(m_netStatMutex);
    info->frame_rate = m_netStats.frame_rate;
    info->bit_rate = m_netStats.bit_rate;
    return 0;
}

int CNetStreamPlay::GetNetPlayBufNum()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return (int)m_frames.size();
}

int CNetStreamPlay::GetPlayMode() { return m_nPlayMode.load(); }

int CNetStreamPlay::ClearTime()
{
    std::lock_guard<std::mutex> lock(m_timeMutex);
    m_nCurTime = 0;
    m_renderStats = RenderStats();
    std::lock_guard<std::mutex> lock2(m_netStatMutex);
    m_netStats = NetStats();
    return 0;
}

// ---- input -----------------------------------------------------------------

uint64_t CNetStreamPlay::ShownPosition()
{
    uint64_t p;
    {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        p = m_nCurTime;
    }
    std::lock_guard<std::mutex> lock(m_picMutex);
    if (m_pShown && m_pShown != m_pLogo)
        p = m_pShown->Head.Time;
    return p;
}

void CNetStreamPlay::ResetSyncWithoutLock()
{
    m_nSyncNextTime = UINT64_MAX;
    m_bSyncNextIsI = false;
}

int CNetStreamPlay::InputNetFrame(__ZT_FRAME_S__* frame, int length)
{
    if (m_nPlayMode.load() == ZTPLAY_MODE_BLACK)
        return 0;

    if (frame && (length == 0 || frame->FrameSize == 0)) {
        if (frame->FrameNo == 0) {
            uint64_t p = ShownPosition();
            std::lock_guard<std::mutex> lock(m_mutex);
            if (p)
                m_bSkipUntilPosition = true;
            ResetSyncWithoutLock();
        } else if (frame->FrameNo == 1) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ResetSyncWithoutLock();
        }
        return 0;
    }

    if (frame) {
        // A head that claims more payload than was handed in would make
        // every later step read past the caller's buffer.
        if (length < ZT_FRAME_HEAD_LEN || frame->FrameSize > (uint32_t)(length - ZT_FRAME_HEAD_LEN)) {
            ZTPLAY_LOG(m_nChannel, this, "input net frame malformed, length:%d, frame_size:%u\n", length,
                       frame->FrameSize);
            if (is_video(frame)) {
                zt_play_counters::add(zt_play_counters::kTaken);
                zt_play_counters::add(zt_play_counters::kRefused);
            }
            return -1;
        }
        length = (int)frame->FrameSize + ZT_FRAME_HEAD_LEN;
        if (is_video(frame))
            zt_play_counters::add(zt_play_counters::kTaken);
    }

    if (frame && m_bNetStatistics && frame->FrameType != ZT_FRAME_KIND_A) {
        std::lock_guard<std::mutex> lock(m_netStatMutex);
        m_netStats.bytes += frame->FrameSize + ZT_FRAME_HEAD_LEN;
        m_netStats.frames += 1;
        bool closed;
        update_window(zt_now_ms(), m_netStats.window_ms, m_netStats.frames, m_netStats.bytes,
                      m_netStats.frame_rate, m_netStats.bit_rate, closed);
    }

    if (frame) {
        bool skipping;
        bool reverse;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            skipping = m_bSkipUntilPosition;
            reverse = m_bReverse;
        }
        if (skipping) {
            uint64_t p = ShownPosition();
            if (reverse ? frame->Time > p : frame->Time < p) {
                if (is_video(frame))
                    zt_play_counters::add(zt_play_counters::kGapDropped);
                return 0;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bSkipUntilPosition = false;
        }
    }

    if (frame && frame->FrameType != ZT_FRAME_KIND_A) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame->FrameType == ZT_FRAME_KIND_P) {
            if (m_bDropPUntilKey || frame->FrameNo != m_nLastVideoNo + 1) {
                // A gap: nothing decodes until the next key frame.
                m_bDropPUntilKey = true;
                zt_play_counters::add(zt_play_counters::kGapDropped);
                return 0;
            }
        } else if (is_key(frame->FrameType)) {
            m_bDropPUntilKey = false;
            if (frame->FrameType == ZT_FRAME_KIND_I)
                NoteInputKeyWithoutLock(frame);
        }
        m_nLastVideoNo = frame->FrameNo;
        m_nChannel = zt_frame_channel(frame);
    }

    std::vector<unsigned> record_msgs;
    if (frame) {
        // Recording as frames arrive: without any output the frame goes
        // only into the file; in a shortage it is recorded but not queued.
        bool recorded_only = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_bRecording && !m_bRecordAtDecoding &&
                (s_lack_resource.load() != 0 || !HasOutput())) {
                RecordWithoutLock(frame, record_msgs);
                NoteRecordArrivalWithoutLock(frame);
                recorded_only = true;
            }
        }
        if (recorded_only) {
            if (is_video(frame))
                zt_play_counters::add(zt_play_counters::kRefused);
            SendMessages(record_msgs);
            if (s_lack_resource.load() != 0)
                ReportShortage(nullptr);
            return 0;
        }
    }

    if (s_lack_resource.load() != 0) {
        if (is_video(frame))
            zt_play_counters::add(zt_play_counters::kRefused);
        ReportShortage(nullptr);
        return 0;
    }

    if (m_pSyncPlayInstance && !m_bStarted.load()) {
        if (!frame) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(nullptr);
        } else if (is_video(frame)) {
            zt_play_counters::add(zt_play_counters::kRefused);
        }
        return -2;
    }

    __ZT_FRAME_S__* copy = nullptr;
    if (frame) {
        size_t payload = frame->FrameSize;
        bool convert = zt_frame_needs_standard(frame, payload);
        // Sized from a first pass over the payload, so even a frame with
        // many NAL units behind 3-byte start codes fits its copy.
        size_t need = convert ? zt_standard_frame_length(frame, payload) : (size_t)length;
        size_t size = (need > (size_t)length ? need : (size_t)length) + kPadding;
        copy = static_cast<__ZT_FRAME_S__*>(std::malloc(size));
        if (!copy) {
            s_lack_resource.fetch_add(1);
            ZTPLAY_LOG(m_nChannel, this, "[resources shortage] input net frame malloc fail, size:%d, ch:%d\n",
                       (int)size, zt_frame_channel(frame));
            if (is_video(frame))
                zt_play_counters::add(zt_play_counters::kRefused);
            return -1;
        }
        if (convert) {
            zt_convert_to_standard_frame(copy, size, frame, payload);
        } else {
            std::memcpy(copy, frame, (size_t)length);
            std::memset(reinterpret_cast<uint8_t*>(copy) + length, 0, size - (size_t)length);
        }
    }

    bool output = HasOutput();
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame && m_bRecording && !m_bRecordAtDecoding) {
            RecordWithoutLock(frame, record_msgs);
            NoteRecordArrivalWithoutLock(frame);
        }
        if ((int)m_frames.size() >= m_nMaxFrames || m_nQueuedBytes > kMaxQueuedBytes) {
            // What is kept may no longer follow the last decoded frame.
            m_bHiddenGap = m_bHiddenGap || SkipsDecodeWithoutLock();
            DropWhenFullWithoutLock();
        }
        bool refuse = (int)m_frames.size() > kRefuseAbove;
        if (copy && copy->FrameType == ZT_FRAME_KIND_I && SkipsDecodeWithoutLock()) {
            DropBeforeKeyWithoutLock();
            m_bHiddenGap = false;
        }
        m_frames.push_back(copy);
        if (copy)
            m_nQueuedBytes += (int64_t)copy->FrameSize + ZT_FRAME_HEAD_LEN;
        if (output) {
            ScheduleDecodeWithoutLock();
        } else if (copy) {
            std::lock_guard<std::mutex> tl(m_timeMutex);
            m_nCurTime = copy->Time; // an instance without output follows its input
        }
        if (refuse) {
            m_bRefused200 = true;
            result = -1;
        }
    }
    SendMessages(record_msgs);
    return result;
}

void CNetStreamPlay::DropWhenFullWithoutLock()
{
    size_t before = m_frames.size();
    int64_t bytes_before = m_nQueuedBytes;
    const uint64_t video_before = video_frames_in(m_frames);
    size_t keep = before / 2;
    __ZT_FRAME_S__* kept_i = nullptr;
    uint64_t first_time = 0, last_time = 0;
    auto remove_front = [&]() {
        __ZT_FRAME_S__* f = m_frames.front();
        m_frames.pop_front();
        if (f) {
            m_nQueuedBytes -= (int64_t)f->FrameSize + ZT_FRAME_HEAD_LEN;
            if (f->FrameType != ZT_FRAME_KIND_A) {
                if (!first_time)
                    first_time = f->Time;
                last_time = f->Time;
            }
        }
        return f;
    };
    while (m_frames.size() > keep) {
        __ZT_FRAME_S__* f = remove_front();
        if (f && f->FrameType == ZT_FRAME_KIND_I) {
            std::free(kept_i);
            kept_i = f;
        } else {
            std::free(f);
        }
    }
    while (!m_frames.empty()) {
        __ZT_FRAME_S__* f = m_frames.front();
        if (f && is_key(f->FrameType))
            break;
        f = remove_front();
        // An 'I' frame met here is as good a reference as one from above.
        if (f && f->FrameType == ZT_FRAME_KIND_I) {
            std::free(kept_i);
            kept_i = f;
        } else {
            std::free(f);
        }
    }
    if (!m_frames.empty() && m_frames.front()->FrameType == ZT_FRAME_KIND_V && kept_i) {
        kept_i->Flags |= ZT_FRAME_FLAG_DECODE_ONLY;
        m_frames.push_front(kept_i);
        m_nQueuedBytes += (int64_t)kept_i->FrameSize + ZT_FRAME_HEAD_LEN;
    } else {
        std::free(kept_i);
    }
    if (m_nQueuedBytes < 0)
        m_nQueuedBytes = 0;
    zt_play_counters::add(zt_play_counters::kOverflowDropped, video_before - video_frames_in(m_frames));
    char t1[16], t2[16];
    time_text(first_time, t1);
    time_text(last_time, t2);
    ZTPLAY_LOG(m_nChannel, this,
               "drop frame channel:%d, time:(%s %s), frame_size(before, current):(%d, %d), max:%d, "
               "cache_bytes(before, current):(%d, %d), max_cache_size:%d\n",
               m_nChannel.load(), t1, t2, (int)before, (int)m_frames.size(), m_nMaxFrames, (int)bytes_before,
               (int)m_nQueuedBytes, (int)kMaxQueuedBytes);
}

// ---- decoding --------------------------------------------------------------

void CNetStreamPlay::ScheduleDecodeWithoutLock(bool more)
{
    const int ahead = (int)m_pictures.size();
    if (!m_bStarted.load() || m_frames.empty() || ahead >= m_nMaxPictures || m_bDecodeScheduled ||
        (!more && ahead > kRefillAt) || SkipsDecodeWithoutLock())
        return;
    m_bDecodeScheduled = true;
    bool ok = (OnHomeWithoutLock() || m_pSyncPlayInstance) ? HomePostWithoutLock(true, false)
                                  : sl_task_add(&CNetStreamPlay::DecodeWorkItem, this) == 0;
    if (!ok)
        m_bDecodeScheduled = false; // the next frame or render tries again
}

void* CNetStreamPlay::DecodeWorkItem(void* self)
{
    // The next frame is decoded on this same worker: a task per frame
    // would move the decoder's state to another thread (and core) each time.
    while (static_cast<CNetStreamPlay*>(self)->Decode()) {
    }
    return nullptr;
}

int CNetStreamPlay::GetFrame(__ZT_FRAME_S__*& frame, std::vector<unsigned>& msgs)
{
    frame = nullptr;
    while (!m_frames.empty() && !frame) {
        __ZT_FRAME_S__* f = m_frames.front();
        m_frames.pop_front();
        if (!f) {
            m_bEndOfData = true;
            continue;
        }
        m_nQueuedBytes -= (int64_t)f->FrameSize + ZT_FRAME_HEAD_LEN;
        if (m_nQueuedBytes < 0)
            m_nQueuedBytes = 0;
        if (m_bRecording && m_bRecordAtDecoding)
            RecordWithoutLock(f, msgs);
        switch (f->FrameType) {
        case ZT_FRAME_KIND_A:
            if (m_bSoundOpen && m_nPlayMode.load() == ZTPLAY_MODE_NORMAL)
                m_audio->Update(f);
            std::free(f);
            break;
        case ZT_FRAME_KIND_I:
        case ZT_FRAME_KIND_V:
            frame = f;
            break;
        case ZT_FRAME_KIND_P:
            if (m_bSkipP)
                std::free(f);
            else
                frame = f;
            break;
        default:
            std::free(f);
            break;
        }
    }
    int result = 0;
    if ((int)m_frames.size() <= kDrainedAt && m_bRefused200) {
        m_bRefused200 = false;
        if (m_bSendDrainMessage)
            msgs.push_back(ZTPLAY_MSG_NET_FILE_NOT_ENOUGH);
        result = 1;
    }
    if (m_bEndOfData) {
        if (m_pSyncPlayInstance) {
            // Pictures still waiting are shown first; the render that
            // takes the last one publishes the end.
            if (m_pictures.empty()) {
                ResetSyncWithoutLock();
                m_bSyncPictureReady = true;
                sl_event_set(&m_syncEvent);
            }
        } else if (m_nPicturesAhead > 2 && !m_pictures.empty()) {
            m_bEndToSend = true;
        } else {
            msgs.push_back(ZTPLAY_MSG_FILE_PLAY_END);
        }
    }
    return result;
}

bool CNetStreamPlay::Decode()
{
    PassMark mark(t_decode_of, this);
    std::vector<unsigned> msgs;
    __ZT_FRAME_S__* frame = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        GetFrame(frame, msgs);
    }
    // Messages go out with no lock held: the client may stop us from there.
    SendMessages(msgs);
    msgs.clear();
    if (!frame || !m_bStarted.load()) {
        std::free(frame);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDecodeScheduled = false;
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        if (m_nCurTime == 0)
            m_nCurTime = frame->Time;
    }

    __ZT_FRAME_S__ head = *frame;
    __ZT_DEC_FRAME_S__ dec{};
    int rc = m_dec->Decode(frame, &dec);

    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (head.FrameType == ZT_FRAME_KIND_I) {
            std::free(m_pLastIFrame);
            m_pLastIFrame = frame;
        } else {
            std::free(frame);
        }
    }
    frame = nullptr;

    __ZT_PICTURE_S__* pic = nullptr;
    bool copy_failed = false;
    bool decode_only = head.Flags & ZT_FRAME_FLAG_DECODE_ONLY;
    bool thumbnail = false;
    if (rc == -2) {
        s_lack_resource.fetch_add(1);
        ZTPLAY_LOG(m_nChannel, this, "[resources shortage] decode return -2, w:%d, h:%d, ch:%d\n",
                   head.VideoHead.Width, head.VideoHead.Height, zt_frame_channel(&head));
        ReportShortage(&msgs);
    } else if (!decode_only && rc == 0 && DeliverThumbnail(&dec, head.Time)) {
        // A thumbnail instance: the picture went to its callback only.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFirstDecoded = true;
        thumbnail = true;
    } else if (!decode_only && rc == 0 && s_lack_resource.load() == 0) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bFirstDecoded = true;
        }
        if (dec.hDecFrame) {
            pic = static_cast<__ZT_PICTURE_S__*>(zt_picture_alloc(ZT_PICTURE_ALLOC_EXTRA));
            if (pic) {
                pic->Head = head;
                pic->Dec = dec;
                dec.hDecFrame = nullptr; // the picture owns it now
            }
        } else {
            // Odd sizes keep their last chroma column and row: blocks and
            // pitches come from (w + 1) / 2 and (h + 1) / 2, as the decoder
            // and the view count them.
            const uint32_t w = dec.Width, h = dec.Height;
            const size_t cw = zt_chroma_extent(w), ch = zt_chroma_extent(h);
            pic = static_cast<__ZT_PICTURE_S__*>(zt_picture_alloc(zt_picture_bytes(w, h)));
            if (pic) {
                pic->Head = head;
                pic->Dec = dec;
                uint8_t* y = reinterpret_cast<uint8_t*>(pic) + ZT_PICTURE_HEAD_LEN;
                uint8_t* u = y + (size_t)w * h;
                uint8_t* v = u + cw * ch;
                const int iw = (int)w, ih = (int)h, icw = (int)cw;
                int ok;
                if (dec.pV)
                    ok = libyuv::I420Copy(dec.pY, dec.PitchY, dec.pU, dec.PitchUV, dec.pV, dec.PitchUV, y, iw, u, icw,
                                          v, icw, iw, ih);
                else
                    ok = libyuv::NV12ToI420(dec.pY, dec.PitchY, dec.pU, dec.PitchUV, y, iw, u, icw, v, icw, iw, ih);
                pic->Dec.pY = y;
                pic->Dec.pU = u;
                pic->Dec.pV = v;
                pic->Dec.PitchY = w;
                pic->Dec.PitchUV = (uint32_t)cw;
                pic->Dec.hDecFrame = nullptr;
                if (ok != 0) {
                    // Planes libyuv did not fill are no picture: the last
                    // good one stays on screen.
                    ZTPLAY_LOG(m_nChannel, this, "picture copy failed (%d), %ux%u\n", ok, w, h);
                    ZTFreePicture(pic);
                    pic = nullptr;
                    copy_failed = true;
                }
            }
        }
        if (!pic && !copy_failed) {
            s_lack_resource.fetch_add(1);
            ZTPLAY_LOG(m_nChannel, this, "[resources shortage] after decode copy new fail, size:%d\n",
                       (int)zt_picture_bytes(dec.Width, dec.Height));
        }
    }
    zt_free_decoder_frame(dec.hDecFrame); // not taken over by a picture
    // No picture from a frame that should give one: the decoder refused it,
    // its copy failed, or a shortage is in force.
    if (!decode_only && !thumbnail && !pic)
        zt_play_counters::add(zt_play_counters::kDecodeFailed);

    SendMessages(msgs);

    // A file's pictures wait a while to be shown, by when they have left
    // the caches: the view scales each into its place now.
    if (pic && m_nPicturesAhead > 2)
        m_render->Prepare(pic, m_nPictureEpoch.load());

    std::lock_guard<std::mutex> lock(m_mutex);
    m_bDecodeScheduled = false;
    if (pic) {
        if (m_bClearing || !m_bStarted.load() || SkipsDecodeWithoutLock()) {
            ZTFreePicture(pic);
            zt_play_counters::add(zt_play_counters::kDiscarded);
        } else {
            m_pictures.push_back(pic);
            m_nMaxPictures = PicturesAheadFor(pic->Dec.Width, pic->Dec.Height);
            zt_play_counters::add(zt_play_counters::kDecoded);
            if (!m_pSyncPlayInstance && m_bRepeatForEmptyQueue) {
                // The render waits only to repeat the old picture because
                // the queue ran dry: run it now, or every picture that the
                // decoder delivers just in time would wait up to 40 ms and
                // no fast mode could go faster than that.
                m_bRepeatForEmptyQueue = false;
                // A repeat still waiting (on this worker or on the timer
                // line) is dropped; one already fired runs as before.
                bool dropped = false;
                if (OnHomeWithoutLock()) {
                    dropped = HomeCancelArmWithoutLock();
                    dropped = zt_timer_line()->CancelTimers(this) > 0 || dropped;
                }
                if (dropped) {
                    // The old picture is not drawn again: the new one is
                    // paced from here.
                    m_bRenderScheduled = false;
                    m_bRenderTimerArmed = false;
                    TriggerRenderWithoutLock();
                } else {
                    if (m_bRealTime)
                        m_bRenderTimerArmed = false; // take the new picture at once
                    zt_timer_line()->NotifyStopPlay(this);
                }
            } else if (!m_pSyncPlayInstance) {
                TriggerRenderWithoutLock();
            } else if (!m_bSyncPictureReady || m_nSyncNextTime == UINT64_MAX) {
                // Nothing published since the last render took its picture.
                PublishOldestWithoutLock();
                m_bEndOfData = false;
            }
        }
    }
    m_bClearing = false;
    if (OnHomeWithoutLock()) {
        ScheduleDecodeWithoutLock(true);
        return false;
    }
    // A pool pass goes on with the next frame under the same conditions a
    // new pass would be scheduled on.
    if (!m_bStarted.load() || m_frames.empty() || (int)m_pictures.size() >= m_nMaxPictures ||
        SkipsDecodeWithoutLock())
        return false;
    m_bDecodeScheduled = true;
    return true;
}

void CNetStreamPlay::PublishOldestWithoutLock()
{
    if (m_pictures.empty())
        return;
    m_nSyncNextTime = m_pictures.front()->Head.Time;
    m_bSyncNextIsI = m_pictures.front()->Head.FrameType == ZT_FRAME_KIND_I;
    m_bSyncPictureReady = true;
    sl_event_set(&m_syncEvent);
}

// ---- pacing ----------------------------------------------------------------

int64_t CNetStreamPlay::PaceInterval(const PaceInput& in)
{
    uint64_t interval;
    if (in.reverse)
        interval = in.t > in.last ? in.t - in.last : in.last - in.t;
    else
        interval = in.t - in.last; // earlier than the last wraps and is caught by the limit
    if (interval == 0)
        interval = 40000;
    uint64_t limit;
    if (in.mode == ZTPLAY_MODE_NORMAL)
        limit = in.reverse ? 20000000 : 1200000;
    else
        limit = (in.reverse || (in.key && in.last_key)) ? 20000000 : 1200000;
    if (interval > limit)
        interval = 40000;
    if (in.cushion) {
        int64_t backlog_ms = (int64_t)(in.newest - in.last) / 1000;
        int64_t c = in.cushion_ms;
        if (backlog_ms >= c) {
            if (backlog_ms * 2 < c * 3)
                interval = interval * 19 / 20;
            else if (backlog_ms < c * 2)
                interval = interval * 17 / 20;
            else
                interval = interval * 15 / 20;
        }
    } else if (in.speed_factors) {
        switch (in.mode) {
        case ZTPLAY_MODE_SLOW2: interval *= 2; break;
        case ZTPLAY_MODE_SLOW4: interval *= 4; break;
        case ZTPLAY_MODE_SLOW8: interval *= 8; break;
        case ZTPLAY_MODE_SLOW16: interval *= 16; break;
        case ZTPLAY_MODE_FAST2: interval /= 2; break;
        case ZTPLAY_MODE_FAST4: interval /= 4; break;
        case ZTPLAY_MODE_FAST8: interval /= 8; break;
        case ZTPLAY_MODE_FAST16: interval /= 16; break;
        default: break;
        }
    }
    return (int64_t)interval;
}

void CNetStreamPlay::AddRenderTaskWithoutLock()
{
    bool ok;
    if (!OnHomeWithoutLock())
        ok = sl_task_add(&CNetStreamPlay::RenderWorkItem, this) == 0;
    else if (t_home_of == this)
        ok = HomePostWithoutLock(false, true); // right after the pass in hand
    else
        ok = HomeRenderNow();
    if (!ok)
        m_bRenderScheduled = false;
}

void CNetStreamPlay::ArmTimerWithoutLock(uint64_t due_us, bool repeat)
{
    const bool home = OnHomeWithoutLock();
    if (home && HomeArmWithoutLock((int64_t)due_us, !repeat)) {
        // The home worker waits for the time itself. A repeat may wait for
        // a decode in progress and is dropped when a new picture comes
        // first; a new picture holds back a decode that would make it late.
    } else if (home && repeat) {
        m_bRenderScheduled = false;
        return;
    } else {
        zt_timer_line()->AddTimer(due_us / 1000,
                                  home ? &CNetStreamPlay::TimeLineHomeRenderWorkItem
                                       : &CNetStreamPlay::TimeLineRenderWorkItem,
                                  this);
    }
    if (repeat)
        m_bRenderTimerArmed = true;
}

int64_t CNetStreamPlay::RepeatDelayUsWithoutLock() const
{
    if (!OnHomeWithoutLock() || !m_bLastRenderNew)
        return 40000;
    return m_nFrameIntervalUs * 3 / 2;
}

// ---- home worker -----------------------------------------------------------

bool CNetStreamPlay::OnHomeWithoutLock() const
{
    return m_bHomeWorker && !m_pSyncPlayInstance;
}

bool CNetStreamPlay::HomePostWithoutLock(bool decode, bool render)
{
    bool wake;
    {
        std::lock_guard<std::mutex> lk(m_homeMutex);
        if (decode)
            m_bHomeDecode = true;
        if (render)
            m_bHomeRender = true;
        if (t_home_of == this)
            return true; // the loop takes it on its next turn
        if (!m_bHomeRunning) {
            m_bHomeRunning = true;
            m_bHomeQuit = false;
            if (sl_task_add(&CNetStreamPlay::HomeWorkItem, this) != 0) {
                m_bHomeRunning = false;
                if (decode)
                    m_bHomeDecode = false;
                if (render)
                    m_bHomeRender = false;
                return false;
            }
            return true;
        }
        wake = m_bHomeWaiting;
    }
    if (wake)
        m_homeCond.notify_one();
    return true;
}

bool CNetStreamPlay::HomeArmWithoutLock(int64_t due_us, bool fresh)
{
    {
        std::lock_guard<std::mutex> lk(m_homeMutex);
        m_nHomeDueUs = due_us > 0 ? due_us : 1;
        m_bHomeDueFresh = fresh;
        m_nHomeIntervalUs = m_nFrameIntervalUs;
    }
    if (HomePostWithoutLock(false, false))
        return true;
    std::lock_guard<std::mutex> lk(m_homeMutex);
    m_nHomeDueUs = 0;
    return false;
}

void CNetStreamPlay::HomeFireNowWithoutLock(bool repeats_only)
{
    {
        std::lock_guard<std::mutex> lk(m_homeMutex);
        if (m_nHomeDueUs == 0 || (repeats_only && m_bHomeDueFresh))
            return;
        m_nHomeDueUs = 0;
    }
    HomePostWithoutLock(false, true);
}

void CNetStreamPlay::RedrawAfterChange()
{
    if (t_render_of == this)
        return; // from the draw callback: the pass in hand draws it
    std::lock_guard<std::mutex> lock(m_mutex);
    // A repeat of the shown picture waiting on the home worker runs now; a
    // new picture on its way draws the change anyway.
    if (m_bStarted.load() && OnHomeWithoutLock())
        HomeFireNowWithoutLock(true);
}

void CNetStreamPlay::ViewLostPicture(void* self)
{
    // On the view's watch thread: the instance lock may be held by a thread
    // that is destroying the view and waits for this hook, so only the home
    // worker's own lock is taken. An armed repeat means a picture is shown
    // and no new one is on its way: it runs now. Otherwise the next picture
    // comes before a repeat would.
    auto* p = static_cast<CNetStreamPlay*>(self);
    bool wake = false;
    {
        std::lock_guard<std::mutex> lk(p->m_homeMutex);
        if (!p->m_bHomeRunning || p->m_bHomeQuit || p->m_nHomeDueUs == 0 || p->m_bHomeDueFresh)
            return;
        p->m_nHomeDueUs = 0;
        p->m_bHomeRender = true;
        wake = p->m_bHomeWaiting;
    }
    if (wake)
        p->m_homeCond.notify_one();
}

bool CNetStreamPlay::HomeCancelArmWithoutLock()
{
    std::lock_guard<std::mutex> lk(m_homeMutex);
    bool armed = m_nHomeDueUs != 0;
    m_nHomeDueUs = 0;
    return armed;
}

int CNetStreamPlay::TimeLineHomeRenderWorkItem(void* self)
{
    // On the timer line with its mutex held: hand the pass over only.
    static_cast<CNetStreamPlay*>(self)->HomeRenderNow();
    return 0;
}

bool CNetStreamPlay::HomeRenderNow()
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lk(m_homeMutex);
        if (m_bHomeRunning && m_bHomeWaiting && !m_bHomeQuit) {
            m_bHomeRender = true;
            wake = true;
        }
    }
    // A home worker that is busy decoding would make the picture late.
    if (wake) {
        m_homeCond.notify_one();
        return true;
    }
    return sl_task_add(&CNetStreamPlay::RenderWorkItem, this) == 0;
}

void* CNetStreamPlay::HomeWorkItem(void* self)
{
    static_cast<CNetStreamPlay*>(self)->HomeLoop();
    return nullptr;
}

void CNetStreamPlay::HomeLoop()
{
    const CNetStreamPlay* saved = t_home_of;
    t_home_of = this;
    std::unique_lock<std::mutex> lk(m_homeMutex);
    while (!m_bHomeQuit) {
        const int64_t now = (int64_t)zt_now_us();
        if (m_nHomeDueUs != 0 && now >= m_nHomeDueUs) {
            m_nHomeDueUs = 0;
            m_bHomeRender = true;
        }
        // A due picture goes before the next decode.
        if (m_bHomeRender) {
            m_bHomeRender = false;
            lk.unlock();
            Render();
            lk.lock();
            continue;
        }
        // A decode that would end after the next new picture is due waits
        // until that is drawn (not where decoding takes half an interval or
        // more: it would wait behind every picture).
        const bool hold = m_bHomeDecode && m_nHomeDueUs != 0 && m_bHomeDueFresh &&
                          m_nHomeDueUs - now <= m_nHomeDecodeUs && m_nHomeDecodeUs * 2 < m_nHomeIntervalUs;
        if (m_bHomeDecode && !hold) {
            m_bHomeDecode = false;
            lk.unlock();
            const int64_t start = (int64_t)zt_now_us();
            while (Decode()) {
                // a sync member's burst goes on here
            }
            const int64_t took = (int64_t)zt_now_us() - start;
            lk.lock();
            m_nHomeDecodeUs = std::max(took, m_nHomeDecodeUs - m_nHomeDecodeUs / 16);
            continue;
        }
        m_bHomeWaiting = true;
        if (m_nHomeDueUs != 0) {
            int64_t wait = m_nHomeDueUs - (int64_t)zt_now_us();
            if (wait > 0)
                m_homeCond.wait_for(lk, std::chrono::microseconds(wait));
        } else if (m_homeCond.wait_for(lk, std::chrono::milliseconds(kHomeIdleMs)) == std::cv_status::timeout &&
                   !m_bHomeDecode && !m_bHomeRender && m_nHomeDueUs == 0) {
            m_bHomeWaiting = false;
            break;
        }
        m_bHomeWaiting = false;
    }
    m_bHomeRunning = false;
    t_home_of = saved;
    m_homeCond.notify_all(); // under the lock: a destructor may wait for it
}

void CNetStreamPlay::HomeQuit()
{
    std::unique_lock<std::mutex> lk(m_homeMutex);
    m_bHomeQuit = true;
    m_bHomeDecode = m_bHomeRender = false;
    m_nHomeDueUs = 0;
    if (t_home_of == this)
        return;
    m_homeCond.notify_all();
    m_homeCond.wait(lk, [this] { return !m_bHomeRunning; });
}

void CNetStreamPlay::TriggerRenderWithoutLock()
{
    if (m_nPlayMode.load() == ZTPLAY_MODE_BLACK) {
        m_bRenderScheduled = true;
        AddRenderTaskWithoutLock();
        return;
    }
    if (!m_bStarted.load() || m_bRenderScheduled)
        return;
    m_bRenderScheduled = true;
    m_bRenderTimerArmed = false;
    m_bRepeatForEmptyQueue = false;

    if (m_pictures.empty()) {
        // A hidden view that decodes nothing is not drawn again either.
        if (m_bHasShown.load() && !SkipsDecodeWithoutLock()) {
            ArmTimerWithoutLock(zt_now_us() + (uint64_t)RepeatDelayUsWithoutLock(), true); // show it again
            m_bRepeatForEmptyQueue = true;
        } else
            m_bRenderScheduled = false;
        return;
    }
    if (m_bRealTime) {
        AddRenderTaskWithoutLock();
        return;
    }
    const __ZT_PICTURE_S__* next = m_pictures.front();
    uint64_t t = next->Head.Pts;
    bool key = is_key(next->Head.FrameType);
    int64_t now = (int64_t)zt_now_us();
    if (m_nNextDue == 0 || m_nLastPts == 0) {
        m_nNextDue = now;
        m_nLastPts = t;
        m_bLastKey = key;
        AddRenderTaskWithoutLock();
        return;
    }
    PaceInput in;
    in.t = t;
    in.last = m_nLastPts;
    in.key = key;
    in.last_key = m_bLastKey;
    in.reverse = m_bReverse;
    in.mode = m_nPlayMode.load();
    in.cushion_ms = m_nCushion;
    if (m_bCushionCatchUp && !m_frames.empty()) {
        for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
            if (*it) {
                in.cushion = true;
                in.newest = (*it)->Pts;
                break;
            }
        }
    }
    in.speed_factors = m_bSpeedFactors;
    const int64_t interval = PaceInterval(in);
    int64_t due = m_nNextDue + interval;
    int64_t delay = due - now;
    // A stream of 4 to 15 pictures a second, played at its own pace, is
    // drawn once per picture: its next picture is due within one and a
    // half intervals, so it is not a stall. The speed modes keep looking
    // again every 40 ms, so that a new speed takes hold at once, and so do
    // longer waits (a seek meanwhile would hold its first picture back).
    const bool own_pace = OnHomeWithoutLock() && !m_bReverse && in.mode == ZTPLAY_MODE_NORMAL;
    if (delay >= 66667 && !(own_pace && delay <= 250000 && delay * 2 <= interval * 3)) {
        ArmTimerWithoutLock((uint64_t)now + 40000, true);
        return;
    }
    m_nNextDue = due;
    m_nLastPts = t;
    m_bLastKey = key;
    if (delay >= 3001) {
        ArmTimerWithoutLock((uint64_t)due, false);
    } else {
        if (delay <= -3000)
            m_nNextDue = now; // no catching up on lost time
        AddRenderTaskWithoutLock();
    }
}

// ---- rendering -------------------------------------------------------------

void* CNetStreamPlay::RenderWorkItem(void* self)
{
    static_cast<CNetStreamPlay*>(self)->Render();
    return nullptr;
}

int CNetStreamPlay::TimeLineRenderWorkItem(void* self)
{
    // Runs on the timer line with its mutex held: only hand the pass over.
    sl_task_add(&CNetStreamPlay::RenderWorkItem, self);
    return 0;
}

void* CNetStreamPlay::RenderWithCurrentPictureWorkItem(void* self)
{
    static_cast<CNetStreamPlay*>(self)->RenderWithCurrentPicture();
    return nullptr;
}

int CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem(void* self)
{
    sl_task_add(&CNetStreamPlay::RenderWithCurrentPictureWorkItem, self);
    return 0;
}

int CNetStreamPlay::RenderPicture(__ZT_PICTURE_S__* pic)
{
    std::vector<_CAPTURE_PICTURE_INFO_*> requests;
    {
        std::lock_guard<std::mutex> lock(m_captureMutex);
        requests.swap(m_captureRequests);
    }
    int rc = m_render->Update(pic, &requests);
    for (_CAPTURE_PICTURE_INFO_* r : requests)
        delete r; // a part that kept them has cleared the list
    if (rc == -2) {
        s_lack_resource.fetch_add(1);
        ZTPLAY_LOG(m_nChannel, this, "[resources shortage] update fail\n");
    }
    return rc;
}

void CNetStreamPlay::Render()
{
    PassMark mark(t_render_of, this);
    while (m_bStarted.load() && m_nPlayMode.load() == ZTPLAY_MODE_BLACK) {
        if (m_pBlack)
            RenderPicture(m_pBlack);
        usleep(30000);
    }

    int mode = m_nPlayMode.load();
    __ZT_PICTURE_S__* taken = nullptr;
    if (!(mode == ZTPLAY_MODE_PAUSE && m_bHasShown.load()) && m_bStarted.load()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if ((!m_bRenderTimerArmed || m_bSingleStep) && !m_pictures.empty()) {
            taken = m_pictures.front();
            m_pictures.pop_front();
            m_bSingleStep = false;
            uint64_t d = taken->Head.Pts - m_nLastNewPts;
            if (m_nLastNewPts && taken->Head.Pts > m_nLastNewPts && d <= 1200000)
                m_nFrameIntervalUs = (int64_t)d;
            m_nLastNewPts = taken->Head.Pts;
            ScheduleDecodeWithoutLock();
        }
        m_bLastRenderNew = taken != nullptr;
    }
    if (taken) {
        std::lock_guard<std::mutex> lock(m_picMutex);
        if (m_pShown != m_pLogo)
            ZTFreePicture(m_pShown);
        m_pShown = taken;
        m_bHasShown = true;
        m_bBlackUntilNew = false;
        // A single step ends in pause once it has shown its picture.
        int single = ZTPLAY_MODE_SINGLE_FRAME;
        m_nPlayMode.compare_exchange_strong(single, ZTPLAY_MODE_PAUSE);
    }

    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        __ZT_PICTURE_S__* shown = m_pShown;
        if (m_bBlackUntilNew.load()) {
            shown = nullptr;
            if (m_pBlack)
                RenderPicture(m_pBlack);
        }
        if (shown && shown != m_pLogo) {
            std::lock_guard<std::mutex> tl(m_timeMutex);
            if (m_nCurTime != 0)
                m_nCurTime = shown->Head.Time;
            RenderStats& s = m_renderStats;
            if (shown->Head.FrameNo != s.last_no) {
                s.last_no = shown->Head.FrameNo;
                s.frames += 1;
                s.bytes += shown->Head.FrameSize + ZT_FRAME_HEAD_LEN;
                if (is_key(shown->Head.FrameType)) {
                    s.prev_key_kind = s.key_kind;
                    s.key_kind = (char)shown->Head.FrameType;
                }
                bool closed;
                update_window(zt_now_ms(), s.window_ms, s.frames, s.bytes, s.frame_rate, s.bit_rate, closed);
                if (closed) {
                    s.width = (int)shown->Dec.Width;
                    s.height = (int)shown->Dec.Height;
                    s.codec = shown->Head.Codec;
                    s.refresh = s.key_kind == ZT_FRAME_KIND_V || s.prev_key_kind == ZT_FRAME_KIND_V;
                }
            }
        }
        if (shown) {
            const int rc = RenderPicture(shown);
            if (taken) {
                zt_play_counters::add(zt_play_counters::kShown);
                if (rc < 0)
                    zt_play_counters::add(zt_play_counters::kRenderFailed);
            }
        }
    }

    bool end = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bStarted.load() && !m_pSyncPlayInstance && m_bEndToSend && m_pictures.empty()) {
            m_bEndToSend = false;
            end = true;
        }
    }
    if (end)
        SendMsgToPlayWnd(ZTPLAY_MSG_FILE_PLAY_END); // no lock held: the client may stop us from there

    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRenderScheduled = false;
    m_bSyncPictureReady = false;
    if (!m_bStarted.load())
        return;
    if (!m_pSyncPlayInstance) {
        TriggerRenderWithoutLock();
    } else if (!m_pictures.empty()) {
        PublishOldestWithoutLock();
    } else if (m_bEndOfData) {
        ResetSyncWithoutLock();
        m_bSyncPictureReady = true;
        sl_event_set(&m_syncEvent);
    }
}

void CNetStreamPlay::RenderWithCurrentPicture()
{
    PassMark mark(t_render_of, this);
    {
        std::lock_guard<std::mutex> lock(m_picMutex);
        __ZT_PICTURE_S__* shown = m_bBlackUntilNew.load() ? m_pBlack : m_pShown ? m_pShown : m_pLogo;
        if (shown)
            RenderPicture(shown);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRenderScheduled = false;
}

void CNetStreamPlay::RenderWithBlack()
{
    PassMark mark(t_render_of, this);
    if (m_pBlack)
        RenderPicture(m_pBlack);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bRenderScheduled = false;
}

void CNetStreamPlay::SyncNext(uint64_t& time, bool& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    time = m_nSyncNextTime;
    key = m_bSyncNextIsI;
}

bool CNetStreamPlay::TryMarkRenderBusy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bRenderScheduled)
        return false;
    m_bRenderScheduled = true;
    return true;
}

void CNetStreamPlay::SetSyncPlayInstance(CPlayInstance* sync)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pSyncPlayInstance = sync;
}

// ---- life cycle ------------------------------------------------------------

int CNetStreamPlay::StartPlay()
{
    bool expected = false;
    if (m_bStarted.compare_exchange_strong(expected, true))
        s_total_player.fetch_add(1);
    bool logo = false;
    {
        // The logo stands in until the first picture.
        std::lock_guard<std::mutex> lock(m_picMutex);
        if (m_pLogo && !m_pShown)
            m_pShown = m_pLogo;
        logo = m_pLogo != nullptr;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_nPlayMode.load() == ZTPLAY_MODE_BLACK) {
        TriggerRenderWithoutLock();
        return 0;
    }
    if (logo && !m_pSyncPlayInstance) {
        m_bHasShown = true;
        TriggerRenderWithoutLock();
    }
    ScheduleDecodeWithoutLock();
    return 0;
}

void CNetStreamPlay::WaitForPasses()
{
    // The pass this thread runs (a callback stopping its own instance) is
    // not waited for; it finishes after the callback returns.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (t_home_of == this) {
                // Our other passes wait for this very thread: they are
                // dropped, not waited for.
                std::lock_guard<std::mutex> lk(m_homeMutex);
                if (m_bDecodeScheduled && t_decode_of != this) {
                    m_bHomeDecode = false;
                    m_bDecodeScheduled = false;
                }
                // A render handed to a pool worker is waited for as ever.
                if (m_bRenderScheduled && t_render_of != this && (m_bHomeRender || m_nHomeDueUs != 0)) {
                    m_bHomeRender = false;
                    m_nHomeDueUs = 0;
                    m_bRenderScheduled = false;
                }
            }
            bool busy = (m_bDecodeScheduled && t_decode_of != this) || (m_bRenderScheduled && t_render_of != this);
            if (!busy)
                return;
        }
        usleep(3000);
    }
}

int CNetStreamPlay::StopPlay()
{
    bool expected = true;
    if (!m_bStarted.compare_exchange_strong(expected, false)) {
        // Stopped already, maybe from a callback whose pass still runs:
        // the caller may destroy us next, so let that pass end first.
        WaitForPasses();
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pSyncPlayInstance) {
            zt_timer_line()->NotifyStopPlay(this); // a pending render runs now and finds us stopped
            HomeFireNowWithoutLock();
        }
    }
    WaitForPasses();
    CloseSound();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TidyWithoutLock();
    }
    if (s_total_player.fetch_sub(1) == 1) {
        s_lack_resource = 0;
        s_has_send_to_app = 0;
    }
    return 0;
}

void CNetStreamPlay::TidyWithoutLock()
{
    zt_play_counters::add(zt_play_counters::kCleared, video_frames_in(m_frames));
    zt_play_counters::add(zt_play_counters::kDiscarded, m_pictures.size());
    for (__ZT_FRAME_S__* f : m_frames)
        std::free(f);
    m_frames.clear();
    for (__ZT_PICTURE_S__* p : m_pictures)
        ZTFreePicture(p);
    m_pictures.clear();
    m_nPictureEpoch.fetch_add(1);
    std::free(m_pLastIFrame);
    m_pLastIFrame = nullptr;
    m_nQueuedBytes = 0;
    {
        std::lock_guard<std::mutex> tl(m_timeMutex);
        m_renderStats = RenderStats();
        m_nCurTime = 0;
    }
    {
        std::lock_guard<std::mutex> nl(m_netStatMutex);
        m_netStats = NetStats();
    }
    m_nMaxPictures = m_nPicturesAhead;
    // The scheduled flags belong to passes still in flight (a stop from a
    // callback tidies before its own pass ends); each pass clears its own.
    m_bRenderTimerArmed = m_bRepeatForEmptyQueue = false;
    m_bFirstDecoded = m_bRefused200 = m_bEndOfData = m_bClearing = m_bSingleStep = false;
    m_bEndToSend = false;
    m_bSoundOpen = false;
    m_nNextDue = 0;
    m_nLastPts = 0;
    m_nFrameIntervalUs = 40000;
    m_nLastNewPts = 0;
    m_bLastRenderNew = false;
    m_nPlayMode = ZTPLAY_MODE_NORMAL;
    m_bSkipP = m_bKeyOnly = false;
    m_nLastVideoNo = 0;
    m_bDropPUntilKey = false;
    m_bHiddenGap = false;
    m_bLastKey = false;
    ResetSyncWithoutLock();
    m_bSyncPictureReady = false;
    sl_event_reset(&m_syncEvent);
    m_nChannel = -1;
    m_bReverse = false;
    m_bSkipUntilPosition = false;
    if (m_dec)
        m_dec->Reset();
}

int CNetStreamPlay::ClearFrameBuffer()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    zt_play_counters::add(zt_play_counters::kCleared, video_frames_in(m_frames));
    zt_play_counters::add(zt_play_counters::kDiscarded, m_pictures.size());
    for (__ZT_FRAME_S__* f : m_frames)
        std::free(f);
    m_frames.clear();
    m_nQueuedBytes = 0;
    for (__ZT_PICTURE_S__* p : m_pictures)
        ZTFreePicture(p);
    m_pictures.clear();
    m_nPictureEpoch.fetch_add(1);
    m_bEndToSend = false;
    // Only a pass in flight has a picture to discard; marking an idle
    // instance would throw away the first picture after the clear.
    if (m_bDecodeScheduled)
        m_bClearing = true;
    return 0;
}

// ---- hidden views ----------------------------------------------------------

bool CNetStreamPlay::SkipsDecodeWithoutLock() const
{
    return m_bViewHidden && Kind() == ZTPLAY_KIND_NET_STREAM && !m_bDecodeWithoutOutput && !m_bSoundOpen &&
           !m_pSyncPlayInstance && !(m_bRecording && m_bRecordAtDecoding) && !m_bEveryPicture;
}

void CNetStreamPlay::DropBeforeKeyWithoutLock()
{
    // The frames before a key frame are needed by no picture after it. End
    // markers stay.
    uint64_t video = 0;
    std::deque<__ZT_FRAME_S__*> kept;
    for (__ZT_FRAME_S__* f : m_frames) {
        if (!f) {
            kept.push_back(f);
            continue;
        }
        video += is_video(f) ? 1 : 0;
        m_nQueuedBytes -= (int64_t)f->FrameSize + ZT_FRAME_HEAD_LEN;
        std::free(f);
    }
    m_frames.swap(kept);
    if (m_nQueuedBytes < 0)
        m_nQueuedBytes = 0;
    zt_play_counters::add(zt_play_counters::kHiddenSkipped, video);
}

int CNetStreamPlay::KeepsFramesOnly()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SkipsDecodeWithoutLock() ? 1 : 0;
}

int CNetStreamPlay::SetViewHidden(int hidden)
{
    const bool h = hidden != 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (h == m_bViewHidden)
        return 0;
    const bool skipped = SkipsDecodeWithoutLock();
    m_bViewHidden = h;
    if (h) {
        if (!SkipsDecodeWithoutLock())
            return 0;
        // Pictures decoded ahead, and the shown one, are old by the time the
        // view shows again.
        zt_play_counters::add(zt_play_counters::kDiscarded, m_pictures.size());
        for (__ZT_PICTURE_S__* p : m_pictures)
            ZTFreePicture(p);
        m_pictures.clear();
        m_nPictureEpoch.fetch_add(1);
        if (m_bDecodeScheduled)
            m_bClearing = true;
        m_bBlackUntilNew = true;
        return 0;
    }
    if (!skipped)
        return 0;
    if (m_bHiddenGap || video_frames_in(m_frames) > kHiddenCatchUpFrames) {
        DropBeforeKeyWithoutLock();
        m_bDropPUntilKey = true;
        m_bHiddenGap = false;
    } else {
        // Decoded in order up to the newest, which alone is shown.
        __ZT_FRAME_S__* last = nullptr;
        for (__ZT_FRAME_S__* f : m_frames)
            if (is_video(f))
                last = f;
        for (__ZT_FRAME_S__* f : m_frames)
            if (is_video(f) && f != last)
                f->Flags |= ZT_FRAME_FLAG_DECODE_ONLY;
    }
    m_nNextDue = 0; // the present picture is shown at once, paced on from there
    ScheduleDecodeWithoutLock();
    // Black at once, and again at each expose, until the new picture.
    TriggerRenderWithoutLock();
    return 0;
}

// ---- play modes ------------------------------------------------------------

int CNetStreamPlay::SetPlayMode(int mode, int flag)
{
    int current = m_nPlayMode.load();
    if (mode == ZTPLAY_MODE_BLACK && current != ZTPLAY_MODE_BLACK) {
        if (m_bStarted.load()) {
            StopPlay();
            m_nPlayMode = ZTPLAY_MODE_BLACK;
            StartPlay();
        } else {
            m_nPlayMode = ZTPLAY_MODE_BLACK;
        }
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A real-time instance renders at once: only normal play and the
        // black screen make sense for it.
        if (m_bRealTime && mode != ZTPLAY_MODE_NORMAL && mode != ZTPLAY_MODE_BLACK)
            return -1;
    }
    if (m_bStarted.load() && mode != current) {
        if (mode == ZTPLAY_MODE_FORWARD || mode == ZTPLAY_MODE_REVERSE) {
            bool sound, skip_p, key_only;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                sound = m_bSoundOpen;
                skip_p = m_bSkipP;
                key_only = m_bKeyOnly;
            }
            int volume = GetPlayVolume();
            bool mute = GetMute() != 0;
            StopPlay();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_bReverse = mode == ZTPLAY_MODE_REVERSE;
            }
            StartPlay();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_nPlayMode = current;
                m_bSkipP = skip_p;
                m_bKeyOnly = key_only;
            }
            if (sound) {
                OpenSound();
                SetPlayVolume(volume);
                SetMute(mute);
            }
        } else {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nPlayMode = mode;
            if (mode == ZTPLAY_MODE_SINGLE_FRAME)
                m_bSingleStep = true;
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    int stored = m_nPlayMode.load();
    if (flag == 0 && stored >= ZTPLAY_MODE_FAST4 && stored <= ZTPLAY_MODE_KEY_ONLY) {
        m_bSkipP = true;
        m_bKeyOnly = true;
    } else {
        m_bSkipP = false;
    }
    return 0;
}

CNetStreamPlay::PlayState CNetStreamPlay::SavePlayState()
{
    PlayState st;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        st.mode = m_nPlayMode.load();
        st.skip_p = m_bSkipP;
        st.key_only = m_bKeyOnly;
        st.sound = m_bSoundOpen;
    }
    st.volume = GetPlayVolume();
    st.mute = GetMute() != 0;
    return st;
}

void CNetStreamPlay::RestorePlayState(const PlayState& st)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nPlayMode = st.mode;
        m_bSkipP = st.skip_p;
        m_bKeyOnly = st.key_only;
    }
    if (st.sound) {
        OpenSound();
        SetPlayVolume(st.volume);
        SetMute(st.mute);
    }
}
