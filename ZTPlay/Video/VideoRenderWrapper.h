// One per play instance: creates the renderer for the client's view,
// replaces it when the fisheye mode needs the other kind, and routes each
// picture to the client's render callback, its picture callback or the
// renderer.
#pragma once

#include <mutex>
#include <vector>

#include "Video/BaseRender.h"

// The application type of the desktop client (its renderer is CAppleRender).
enum { ZT_APP_TYPE_DESKTOP = 4 };

class VideoRenderWrapper {
public:
    explicit VideoRenderWrapper(int app_type);
    ~VideoRenderWrapper();
    VideoRenderWrapper(const VideoRenderWrapper&) = delete;
    VideoRenderWrapper& operator=(const VideoRenderWrapper&) = delete;

    // `options` may be null; its first int being 0 sets the carried flag.
    // A second view replaces the renderer (its overlay state moves over).
    int SetPlayWnd(void* view, const ZTPlayWndExParam* options);
    void SetCaptureHook(ZTPlayCaptureHook hook, void* user);
    // Given to every renderer made from now on (CBaseRender::SetRedrawHook).
    void SetRedrawHook(void (*hook)(void* user), void* user);
    void SetMessageCallback(ZTPlayMessageCallback cb, void* user);
    void RegisterPictureCallback(ZTPlayPictureCallback cb, void* user);
    void RegisterManyCallbacks(const ZTPlayManyCallbacks* callbacks);

    // 0, or -2 when the client's render callback refused the picture. The
    // capture requests' entries are deleted before it returns (the vector
    // itself stays the caller's, left empty).
    int Update(__ZT_PICTURE_S__* picture, std::vector<_CAPTURE_PICTURE_INFO_*>* requests);
    // On the decoding thread: a picture Update gets later goes to the
    // renderer ahead (CBaseRender::Prepare), unless a client callback takes
    // the pictures (it may change them) or a fisheye layout draws it.
    void Prepare(const __ZT_PICTURE_S__* picture, uint32_t epoch);
    int FishSetMode(int mode);
    int FishControl(_FISH_CONTROL_REQ_S_* request);

    // Locked forwarders; without a renderer nothing happens.
    int SetOsdString(int index, const __osd_info_t& osd);
    int RemoveOsdstring(int index);
    int GetAllOsdstring(__osd_info_t* entries, bool* used);
    int RegisterDrawFun(ZTPlayDrawFun fn, void* user, void* view);
    int AdjustViewArea(int left, int right, int top, int bottom);
    void RenderActualProportion(int mode);
    int RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user);
    int RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user); // -1 without a renderer
    int SetZoomCallback(const ZTPlayZoomCallbackParam* param);
    int UploadPictureFromMemory(const char* png, int length); // -1 without a renderer
    int SetRenderStatus(int status);
    int GetPlayPicSize(int* width, int* height);

    // For the drawing calls the client makes inside the SDK-wrapper draw
    // callback (the mutex is held by Update then): no lock, null without a
    // renderer.
    CBaseRender* GetRender() const { return m_pRender; }
    int SetColor(const zt_color* color) { return m_pRender ? m_pRender->SetColor(color) : -1; }
    int DrawLine(const zt_rect* r, int n) { return m_pRender ? m_pRender->DrawLine(r, n) : -1; }
    int DrawRect(const zt_rect* r, int n) { return m_pRender ? m_pRender->DrawRect(r, n) : -1; }
    int DrawSolidRect(const zt_rect* r, int n, float a) { return m_pRender ? m_pRender->DrawSolidRect(r, n, a) : -1; }
    int DrawHollowCircle(const zt_rect* r, int n) { return m_pRender ? m_pRender->DrawHollowCircle(r, n) : -1; }
    int DrawText(const char* t, const zt_rect* r) { return m_pRender ? m_pRender->DrawText(t, r) : -1; }
    int DeletePicture(int h) { return m_pRender ? m_pRender->DeletePicture(h) : -1; }
    int DrawPicture(int h, const zt_rect* r, float a) { return m_pRender ? m_pRender->DrawPicture(h, r, a) : -1; }

    bool HasView() const { return m_pView != nullptr; }
    bool HasPictureCallback() const { return m_pPictureCallback != nullptr; }
    bool HasFirstPicture() const { return m_bFirstPicture; }
    int CurrentFishMode() const { return m_nCurFishMode; }

private:
    CBaseRender* CreateRender(void* view, bool fisheye_view);
    void DeliverBmp(__ZT_PICTURE_S__* picture, ZTPlayPictureCallback callback, void* user);

    int m_nAppType;
    void* m_pView = nullptr;
    int m_nCurFishMode = ZT_FISHEYE_COMB_NONE;
    int m_nReqFishMode = ZT_FISHEYE_COMB_NONE;
    std::mutex m_mutex;
    CBaseRender* m_pRender = nullptr;
    ZTPlayPictureCallback m_pPictureCallback = nullptr;
    void* m_pPictureUser = nullptr;
    ZTPlayMessageCallback m_pMessageCallback = nullptr;
    void* m_pMessageUser = nullptr;
    bool m_bFisheyeStream = false;
    bool m_bFirstPicture = false;
    void* m_pCallbackUser = nullptr;
    ZTPlayVideoRenderCallback m_pRenderCallback = nullptr;
    bool m_bOptionFlag = false;
    ZTPlayCaptureHook m_pCaptureHook = nullptr;
    void (*m_pRedrawHook)(void*) = nullptr;
    void* m_pRedrawUser = nullptr;
    void* m_pCaptureUser = nullptr;
    unsigned char* m_pBmp = nullptr;
    size_t m_nBmpSize = 0;
};
