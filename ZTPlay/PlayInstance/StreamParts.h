// The three parts a net-stream instance drives: the video decoder, the
// renderer and the audio output. Each is reached through one small class so
// the instance's queueing and pacing do not depend on how decoding, drawing
// and sound are done (and so tests can stand in a part of their own).
#pragma once
#include <memory>
#include <vector>

#include "ZTPlay.h"
#include "zt_frame.h"

struct _CAPTURE_PICTURE_INFO_;
class VideoRenderWrapper;

class StreamDecoder {
public:
    virtual ~StreamDecoder();
    // One frame in, at most one picture out: 0 picture, -3 accepted without
    // picture, -1 refused or failed, -2 no resources.
    virtual int Decode(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out);
    // Drops the decoder; the next key frame opens a new one.
    virtual void Reset();
    virtual void SetCallbacks(const ZTPlayManyCallbacks* callbacks);
    virtual void SetHardware(bool allowed);
    virtual void SetView(void* view);
    static std::unique_ptr<StreamDecoder> CreateDefault();

protected:
    StreamDecoder() = default;
};

class StreamRender {
public:
    virtual ~StreamRender();
    virtual void SetPlayWnd(void* view, const ZTPlayWndExParam* options);
    // A view or a picture callback: decoded pictures have somewhere to go.
    virtual bool HasOutput();
    // 0 shown (or consumed by a callback), -2 the client's render callback failed.
    virtual int Update(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>* requests);
    // A picture Update gets later, on the decoding thread right after it
    // was made (VideoRenderWrapper::Prepare); nothing by default.
    virtual void Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch);
    virtual void SetMessageCallback(ZTPlayMessageCallback callback, void* user);
    virtual void SetCallbacks(const ZTPlayManyCallbacks* callbacks);
    virtual void SetPictureCallback(ZTPlayPictureCallback callback, void* user);
    // 0 with a renderer (outputs set), -1 without.
    virtual int GetPicSize(int* width, int* height);
    // The render wrapper the overlay and view operations go through; null
    // for a part without one (those operations then act as without a renderer).
    virtual VideoRenderWrapper* Wrapper();
    static std::unique_ptr<StreamRender> Create(int app_type);
    // Keeps the view and callbacks, calls only the client's render callback.
    static std::unique_ptr<StreamRender> CreatePlain();

protected:
    StreamRender() = default;
};

class StreamAudio {
public:
    virtual ~StreamAudio();
    virtual int Update(__ZT_FRAME_S__* frame);
    virtual int Open();
    virtual int Close();
    virtual int SetVolume(int volume);
    virtual int GetVolume();
    virtual int SetMute(bool mute);
    virtual bool GetMute();
    virtual void SetCallbacks(const ZTPlayManyCallbacks* callbacks);
    static std::unique_ptr<StreamAudio> CreateDefault();
    // Keeps volume and mute, plays nothing.
    static std::unique_ptr<StreamAudio> CreatePlain();

protected:
    StreamAudio() = default;
};
