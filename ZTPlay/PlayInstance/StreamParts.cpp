/*
 * Joins a stream instance to the wrappers that decode, draw and play, and supplies plain parts
 * that use no wrapper. The instance reaches each part through its base class and gets it from a
 * static create function, since the concrete classes are private to this file. The wrapped parts
 * pass calls on, with a decode gate around decoding. The plain renderer hands pictures to the
 * client's render callback alone, and the plain audio only remembers its settings. Whatever a part
 * does not override falls to the base versions, which do nothing and answer with fixed values.
 */
#include "StreamParts.h"

#include <cstring>
#include <mutex>

#include "Audio/AudioRenderWrapper.h"
#include "Base/zt_decode_gate.h"
#include "Decoder/VideoDecodeWrapper.h"
#include "Video/VideoRenderWrapper.h"

// The base versions keep nothing and refuse to decode, draw or play; the
// instances use the wrappers below.

StreamDecoder::~StreamDecoder() = default;
int StreamDecoder::Decode(__ZT_FRAME_S__*, __ZT_DEC_FRAME_S__*) { return -1; }
void StreamDecoder::Reset() {}
void StreamDecoder::SetCallbacks(const ZTPlayManyCallbacks*) {}
void StreamDecoder::SetHardware(bool) {}
void StreamDecoder::SetView(void*) {}

namespace {

class WrappedDecoder : public StreamDecoder {
public:
    WrappedDecoder() { m_wrapper.SetHandOverFrame(true); }
    int Decode(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out) override
    {
        // The pass is a local, so it is held for the whole decode and given up after the result is
        // formed. It is built on this decoder's own account, one per decoder object.
        zt_decode_gate::Pass pass(m_decodeTime);
        return m_wrapper.DecodeVideoFrame(frame, out, true);
    }
    void Reset() override { m_wrapper.ResetDecodeState(); }
    void SetCallbacks(const ZTPlayManyCallbacks* callbacks) override { m_wrapper.RegisterManyCallbacks(callbacks); }
    void SetHardware(bool allowed) override { m_wrapper.SetHardwareDecode(allowed); }
    void SetView(void* view) override { m_wrapper.SetPlayWnd(view); }

private:
    VideoDecodeWrapper m_wrapper;
    zt_decode_gate::Account m_decodeTime;
};

class WrappedRender : public StreamRender {
public:
    explicit WrappedRender(int app_type) : m_wrapper(app_type) {}
    void SetPlayWnd(void* view, const ZTPlayWndExParam* options) override { m_wrapper.SetPlayWnd(view, options); }
    // Either outlet is enough: a stream with a picture callback and no view still has output.
    bool HasOutput() override { return m_wrapper.HasView() || m_wrapper.HasPictureCallback(); }
    int Update(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>* requests) override
    {
        return m_wrapper.Update(picture, requests);
    }
    void Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch) override { m_wrapper.Prepare(picture, epoch); }
    void SetMessageCallback(ZTPlayMessageCallback callback, void* user) override { m_wrapper.SetMessageCallback(callback, user); }
    void SetCallbacks(const ZTPlayManyCallbacks* callbacks) override { m_wrapper.RegisterManyCallbacks(callbacks); }
    void SetPictureCallback(ZTPlayPictureCallback callback, void* user) override
    {
        m_wrapper.RegisterPictureCallback(callback, user);
    }
    int GetPicSize(int* width, int* height) override { return m_wrapper.GetPlayPicSize(width, height); }
    // The pointer stays owned by this part and is valid only as long as the part lives; callers
    // must not delete it.
    VideoRenderWrapper* Wrapper() override { return &m_wrapper; }

private:
    VideoRenderWrapper m_wrapper;
};

class WrappedAudio : public StreamAudio {
public:
    int Update(__ZT_FRAME_S__* frame) override { return m_wrapper.Update(frame); }
    int Open() override { return m_wrapper.OpenSound(); }
    int Close() override { return m_wrapper.CloseSound(); }
    int SetVolume(int volume) override { return m_wrapper.SetVolume(volume); }
    int GetVolume() override { return m_wrapper.GetVolume(); }
    int SetMute(bool mute) override { return m_wrapper.SetMute(mute); }
    bool GetMute() override { return m_wrapper.GetMute() != 0; }
    void SetCallbacks(const ZTPlayManyCallbacks* callbacks) override { m_wrapper.SetCallbacks(callbacks); }

private:
    AudioRenderWrapper m_wrapper;
};

} // namespace

std::unique_ptr<StreamDecoder> StreamDecoder::CreateDefault() { return std::unique_ptr<StreamDecoder>(new WrappedDecoder()); }

namespace {

// The view and the picture callback are kept just to answer HasOutput; neither is drawn to or
// called here. The mutex guards the fields so that they can be set while another thread renders.
class PlainRender : public StreamRender {
public:
    void SetPlayWnd(void* view, const ZTPlayWndExParam*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_view = view;
    }
    bool HasOutput() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_view || m_picture;
    }
    int Update(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>*) override
    {
        // The callback and its user value are copied as a pair under the lock and used after it is
        // released, so the client can call SetCallbacks from inside the callback without deadlock.
        // A callback replaced in between may still run once.
        ZTPlayVideoRenderCallback cb;
        void* user;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            cb = m_callbacks.video_render;
            user = m_callbacks.user;
        }
        if (cb) {
            int rc = cb(picture, user, nullptr);
            // 0 and 1 both count as shown; another value, such as -1, becomes -2, the callback
            // failure. With no callback set the picture also counts as shown.
            if (rc == 0)
                return 0;
            if (rc != 1)
                return -2;
        }
        return 0;
    }
    void SetMessageCallback(ZTPlayMessageCallback, void*) override {}
    void SetCallbacks(const ZTPlayManyCallbacks* callbacks) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The whole struct is copied, so the caller's may go away afterwards, but the functions
        // and user value it names must stay valid. A callback left null in it clears the earlier
        // one.
        std::memcpy(&m_callbacks, callbacks, sizeof(m_callbacks));
    }
    void SetPictureCallback(ZTPlayPictureCallback callback, void*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_picture = callback;
    }
    int GetPicSize(int*, int*) override { return -1; }

private:
    std::mutex m_mutex;
    void* m_view = nullptr;
    ZTPlayPictureCallback m_picture = nullptr;
    ZTPlayManyCallbacks m_callbacks{};
};

// Keeps volume and mute while there is nothing to play them on.
class PlainAudio : public StreamAudio {
public:
    int Update(__ZT_FRAME_S__*) override { return -1; }
    // Closing forgets the settings: after SetVolume(80) and Close, GetVolume is 50 again and mute
    // is off. Open is not overridden, so the base's 0 makes opening succeed without sound.
    int Close() override
    {
        m_volume = 50;
        m_mute = false;
        return 0;
    }
    int SetVolume(int volume) override
    {
        m_volume = volume;
        return 0;
    }
    int GetVolume() override { return m_volume; }
    int SetMute(bool mute) override
    {
        m_mute = mute;
        return 0;
    }
    bool GetMute() override { return m_mute; }

private:
    int m_volume = 50;
    bool m_mute = false;
};

} // namespace

StreamRender::~StreamRender() = default;
void StreamRender::SetPlayWnd(void*, const ZTPlayWndExParam*) {}
bool StreamRender::HasOutput() { return false; }
int StreamRender::Update(__ZT_PICTURE_S__*, std::vector<_CAPTURE_PICTURE_INFO_*>*) { return 0; }
void StreamRender::Prepare(const __ZT_PICTURE_S__*, uint32_t) {}
void StreamRender::SetMessageCallback(ZTPlayMessageCallback, void*) {}
void StreamRender::SetCallbacks(const ZTPlayManyCallbacks*) {}
void StreamRender::SetPictureCallback(ZTPlayPictureCallback, void*) {}
int StreamRender::GetPicSize(int*, int*) { return -1; }
VideoRenderWrapper* StreamRender::Wrapper() { return nullptr; }
std::unique_ptr<StreamRender> StreamRender::Create(int app_type) { return std::unique_ptr<StreamRender>(new WrappedRender(app_type)); }
std::unique_ptr<StreamRender> StreamRender::CreatePlain() { return std::unique_ptr<StreamRender>(new PlainRender()); }

StreamAudio::~StreamAudio() = default;
int StreamAudio::Update(__ZT_FRAME_S__*) { return -1; }
int StreamAudio::Open() { return 0; }
int StreamAudio::Close() { return 0; }
int StreamAudio::SetVolume(int) { return 0; }
// Fixed at 50, the volume PlainAudio also starts from; the base SetVolume reports success but
// stores nothing.
int StreamAudio::GetVolume() { return 50; }
int StreamAudio::SetMute(bool) { return 0; }
bool StreamAudio::GetMute() { return false; }
void StreamAudio::SetCallbacks(const ZTPlayManyCallbacks*) {}
std::unique_ptr<StreamAudio> StreamAudio::CreateDefault() { return std::unique_ptr<StreamAudio>(new WrappedAudio()); }
std::unique_ptr<StreamAudio> StreamAudio::CreatePlain() { return std::unique_ptr<StreamAudio>(new PlainAudio()); }
