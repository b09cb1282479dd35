// The live-stream play instance and the base of every instance that shows
// video from frames: an input queue of frame copies, one decode pass and one
// render pass at a time on the task pool, and pacing by presentation times.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <string>

#include "Base/sl_event.h"
#include "PlayInstance.h"
#include "StreamParts.h"
#include "zt_render_types.h"

class CBaseRecordFile;
struct backupspecialinfo_t;

class CNetStreamPlay : public CPlayInstance {
public:
    CNetStreamPlay();
    ~CNetStreamPlay() override;

    int SetNetPlayBufNum(int n) override;
    int SetPlayWnd(void* view) override;
    int StartPlay() override;
    int StopPlay() override;
    int InputNetFrame(__ZT_FRAME_S__* frame, int length) override;
    int SetCushionRange(signed char on, int range) override;
    int SetCallbackMessage(void* window, unsigned message, void* user) override;
    int SetCallbackMessageEx(ZTPlayMessageCallback cb, void* user) override;
    int SetCrossDayCallbackMessageEx(ZTPlayCrossDayCallback cb, void* user) override;
    int SetPlayMode(int mode, int flag) override;
    int GetPlayMode() override;
    int GetPlayPicSize(int* width, int* height) override;
    uint64_t GetCurPlayedTime() override;
    int OpenSound() override;
    int CloseSound() override;
    int SetPlayVolume(int volume) override;
    int GetPlayVolume() override;
    int SetMute(bool mute) override;
    signed char GetMute() override;
    int GetFrameRate(signed char) override;
    int GetBitRate(signed char) override;
    int ClearFrameBuffer() override;
    int SetViewHidden(int hidden) override;
    int KeepsFramesOnly() override;
    int ClearTime() override;
    void ClearFlag(_ZTPLAY_FLAG_) override {}
    int RegisterPictureCallback(const PictureCallbackParam* param) override;
    int GetFrameInfo(ZTPlayFrameInfo* info) override;
    int GetNetFrameInfo(ZTPlayFrameInfo* info) override;
    int RegisterManyCallbacks(const ZTPlayManyCallbacks* cbs) override;
    int SetPlayWndEx(void* view, const ZTPlayWndExParam* param) override;
    int GetNetPlayBufNum() override;

    // Snapshots, thumbnails and local recording (NetStreamCapture.cpp).
    int CapturePicture(const char* path) override;
    int CapturePictureBuf(ZTPlayCaptureBufCallback cb, void* user, int type) override;
    int CapturePictureEx(const _CapturePictureParamEx_* param) override;
    int SetCapturePictureCallback(ZTPlayThumbnailCallback cb, void* user, int type) override;
    int StartlocalrecordFile(ZTFILE_INFO* info) override;
    int StartlocalrecordFileEx(ZTFILE_INFO_EX* info) override;
    int StopLocalRecord(uint64_t& begin, uint64_t& end) override;
    // 0 with the recording's clock shift, -1 before its first frame.
    int GetRecordClockShift(int64_t& shift_us);
    int SwitchRecordFile(const char* path, int value) override;
    int GetPlayFileTimeRange(uint64_t& begin, uint64_t& end) override;

    // Writes a decoded picture where `where` says (kind 3: the type follows
    // the path's extension). 1 delivered, 0 failed.
    int SaveImageWithoutLock(const __ZT_DEC_FRAME_S__* picture, _CAPTURE_CALLBACK_PARAM_& where);
    // The BMP, RGB24 and YUV420 cases of SaveImageWithoutLock; 1 or 0.
    static int process_yuv_to_picture(const __ZT_DEC_FRAME_S__* picture, _CAPTURE_CALLBACK_PARAM_& where,
                                      int picture_type);
    // The picture type a file name asks for.
    static int PictureTypeOfPath(const char* path);

    // Overlay and view operations, forwarded through the render wrapper.
    int SetOsdString(int index, const __osd_info_t& osd) override;
    int RemoveOsdstring(int index) override;
    int GetAllOsdstring(__osd_info_t* entries, bool* used) override;
    int RegisterDrawFun(ZTPlayDrawFun cb, void* user) override;
    int AdjustViewArea(int left, int right, int top, int bottom) override;
    void RenderActualProportion(int mode) override;
    int FishSetMode(ztFISHEYE_COMB_TYPE_E mode) override;
    int FishControl(_FISH_CONTROL_REQ_S_* request) override;
    int RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user) override;
    int RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user) override;
    int UploadPictureFromMemory(const char* data, int length) override;
    int DeletePicture(int handle) override;
    int SetColor(const zt_color* color) override;
    int DrawLine(const zt_rect* lines, int count) override;
    int DrawRect(const zt_rect* rects, int count) override;
    int DrawSolidRect(const zt_rect* rects, int count, float alpha) override;
    int DrawHollowCircle(const zt_rect* rects, int count) override;
    int DrawText(const char* text, const zt_rect* rect) override;
    int DrawPicture(int handle, const zt_rect* rect, float alpha) override;
    int SetZoomCallback(const ZTPlayZoomCallbackParam* param) override;

    // The decode task's frame source: 1 when it has just reported the
    // drained queue, else 0. Messages it raises are added to msgs and sent
    // by the caller once the instance lock is released.
    virtual int GetFrame(__ZT_FRAME_S__*& frame, std::vector<unsigned>& msgs);

    // Pool and timer-line entries.
    static void* HomeWorkItem(void* self);
    static void* DecodeWorkItem(void* self);
    static void* RenderWorkItem(void* self);
    static int TimeLineRenderWorkItem(void* self);
    static void* RenderWithCurrentPictureWorkItem(void* self);
    static int TimeLineRenderWithCurrentPictureWorkItem(void* self);

    // Sync group side.
    sl_event* SyncEvent() { return &m_syncEvent; }
    // The published next picture: its time (all ones at the end of data)
    // and whether it is an 'I' picture.
    void SyncNext(uint64_t& time, bool& key);
    // Marks a render as in flight; false while the last one still is.
    bool TryMarkRenderBusy();
    void RenderWithCurrentPicture();
    void RenderWithBlack();
    void SendMsgToPlayWnd(unsigned message);
    void SetSyncPlayInstance(CPlayInstance* sync);

    // Process-wide resource shortage state.
    static std::atomic<int64_t> s_lack_resource;
    static std::atomic<int64_t> s_total_player;
    static int64_t s_has_send_to_app;
    static std::mutex s_mutex_has_send_to_app;
    static int s_nDrawType;

    // The interval until the next picture, in microseconds (pacing, below).
    struct PaceInput {
        uint64_t t = 0;          // presentation time of the next picture
        uint64_t last = 0;       // presentation time of the last rendered one
        bool key = false, last_key = false, reverse = false;
        int mode = 1;
        bool cushion = false;    // live catch-up in force (a cushion range, frames queued)
        int cushion_ms = 100;
        uint64_t newest = 0;     // presentation time of the newest queued frame
        bool speed_factors = false;
    };
    static int64_t PaceInterval(const PaceInput& in);

    // Tests stand in their own decoder or renderer; only before StartPlay.
    void ReplacePartsForTest(std::unique_ptr<StreamDecoder> dec, std::unique_ptr<StreamRender> render);
    // Tests reach the renderer's read-back through it; null with a stand-in.
    VideoRenderWrapper* RenderWrapperForTest() { return m_render->Wrapper(); }

protected:
    // The instance's own decoder, for kinds that decode outside the decode
    // pass (file pictures, thumbnails); same results as StreamDecoder::Decode.
    int DecodeVideoFrame(__ZT_FRAME_S__* frame, __ZT_DEC_FRAME_S__* out);
    void ResetDecoder();
    bool IsStarted() const { return m_bStarted.load(); }
    // The picture to the thumbnail callback with its time; false without one.
    bool DeliverThumbnail(const __ZT_DEC_FRAME_S__* dec, uint64_t time);
    // Sound and mode state a seek keeps (local file play).
    struct PlayState {
        int mode = 1;
        bool skip_p = false, key_only = false;
        bool sound = false;
        int volume = 50;
        bool mute = false;
    };
    PlayState SavePlayState();
    void RestorePlayState(const PlayState& st);

    // The kind's row and its stream part (PlayKinds.h); the kinds'
    // constructors call it. The buffer size and the pacing also follow the
    // application's settings later.
    void ApplyKind(int kind);
    int m_nMaxFrames = 250;
    bool m_bRealTime = true;
    bool m_bDecodeWithoutOutput = false;
    bool m_bSendDrainMessage = false;
    bool m_bNetStatistics = true;
    bool m_bCushionCatchUp = true;
    bool m_bSpeedFactors = false;
    bool m_bHomeWorker = false;
    int m_nPicturesAhead = 2;

private:
    struct NetStats {
        uint64_t window_ms = 0;
        int frames = 0;
        int64_t bytes = 0;
        int frame_rate = 0;
        int bit_rate = 0;
    };
    struct RenderStats : NetStats {
        int last_no = -1;
        char key_kind = 0, prev_key_kind = 0;
        int width = 0, height = 0, codec = 0;
        bool refresh = false;
    };

    bool Decode(); // whether a pool pass goes on with the next frame
    void Render();

    // Home worker: live, remote playback and decode-only instances outside
    // a sync group decode on one pool worker of their own, all queued
    // frames in one wake-up, and render there too: a picture due at once
    // right after the decode that made it, and a paced picture or a repeat
    // of the shown one when the worker's own wait for its time ends (a hand
    // over from the timer line would wake two threads per picture). A
    // decode that would end after a new picture is due waits until it is
    // drawn; a worker that cannot be had leaves the picture to the timer
    // line. The worker goes back to the pool after a second without work. Members of a sync group
    // decode their bursts there too (the same thread, so mostly the same
    // core and its caches, each time); their renders come from the group.
    bool OnHomeWithoutLock() const;
    // Under the instance lock. False when no worker could be had.
    bool HomePostWithoutLock(bool decode, bool render);
    // fresh: the armed render shows a new picture, not the shown one again.
    bool HomeArmWithoutLock(int64_t due_us, bool fresh);
    // The armed render runs now (the stop and new-picture cases; with
    // repeats_only, only a repeat), or is dropped.
    void HomeFireNowWithoutLock(bool repeats_only = false);
    bool HomeCancelArmWithoutLock(); // whether one was armed
    // After an overlay or view change: the shown picture again, at once.
    void RedrawAfterChange();
    // The view was exposed or resized: the same, from the view's thread.
    static void ViewLostPicture(void* self);
    void HomeLoop();
    void HomeQuit();
    // A render due now: on the home worker when it waits, else on the pool.
    bool HomeRenderNow();
    static int TimeLineHomeRenderWorkItem(void* self);
    // The interval after which the shown picture is drawn again when no new
    // one has come: one and a half frame intervals after a new picture, then
    // every 40 ms.
    int64_t RepeatDelayUsWithoutLock() const;
    void TidyWithoutLock();
    void WaitForPasses();
    // The view is hidden and nothing else needs the pictures: frames wait
    // undecoded (SetViewHidden).
    bool SkipsDecodeWithoutLock() const;
    // Frees the queued frames before a key frame that comes while skipping.
    void DropBeforeKeyWithoutLock();
    // A decode pass starts once at most one picture is left ahead of the
    // shown one, and goes on (`more`) until the pictures ahead are full.
    void ScheduleDecodeWithoutLock(bool more = false);
    // The pictures kept ahead for pictures of this size: the kind's number,
    // held to a memory budget per instance, never fewer than two.
    int PicturesAheadFor(uint32_t width, uint32_t height) const;
    void TriggerRenderWithoutLock();
    void DropWhenFullWithoutLock();
    void ArmTimerWithoutLock(uint64_t due_us, bool repeat);
    void AddRenderTaskWithoutLock();
    void ResetSyncWithoutLock();
    void PublishOldestWithoutLock();
    void SendMessages(const std::vector<unsigned>& msgs);
    void ReportShortage(std::vector<unsigned>* msgs);
    bool HasOutput();
    uint64_t ShownPosition();
    int RenderPicture(__ZT_PICTURE_S__* pic);
    static __ZT_PICTURE_S__* MakeBlackPicture();

    // Local recording (NetStreamCapture.cpp), under the instance lock.
    // Events for the caller to send once the lock is released go to msgs
    // (kCrossDayMessage stands for the cross-day callback).
    static constexpr unsigned kCrossDayMessage = 0xFFFFFFFFu;
    void RecordWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs);
    int WriteRecordWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs);
    bool OpenRecordTargetWithoutLock(const std::string& path, bool plain_form, CBaseRecordFile*& out);
    // Finishes and deletes the current record file; a file that cannot be
    // finished marks the recording failed.
    void CloseRecordFileWithoutLock();
    // After a failed write: room on the recording's disk again.
    bool RecordSpaceBackWithoutLock() const;
    // The recording goes on in a new file named like a split file, from
    // this key frame on; false when none could be opened.
    bool ResumeInNewFileWithoutLock(const __ZT_FRAME_S__* frame, std::vector<unsigned>& msgs);
    void SnapshotKeyFrameWithoutLock(const __ZT_FRAME_S__* frame);
    int StartRecording(const char* path, const char* picture, bool plain_form, bool at_decoding, uint64_t size_limit,
                       const void* backup);
    void ResetRecordStateWithoutLock();
    void RecordMessage(unsigned message, std::vector<unsigned>& msgs);
    int CaptureShown(_CAPTURE_CALLBACK_PARAM_& where, const char* shortage_line);
    void FreeLogo();
    __ZT_PICTURE_S__* MakeLogo(const unsigned char* bmp, int length);

    std::mutex m_mutex; // the instance lock
    std::deque<__ZT_FRAME_S__*> m_frames; // null entries are end markers
    int64_t m_nQueuedBytes = 0;
    std::deque<__ZT_PICTURE_S__*> m_pictures; // decoded, not shown yet
    // Bumped whenever m_pictures is thrown away: what the view scaled
    // ahead for those pictures goes too.
    std::atomic<uint32_t> m_nPictureEpoch{0};
    int m_nMaxPictures = 2;
    int m_nCushion = 100;
    std::atomic<int> m_nPlayMode{1};
    bool m_bSkipP = false, m_bKeyOnly = false, m_bReverse = false;
    std::atomic<bool> m_bStarted{false};
    bool m_bSoundOpen = false;
    bool m_bDecodeScheduled = false, m_bRenderScheduled = false, m_bRenderTimerArmed = false;
    bool m_bRepeatForEmptyQueue = false; // the armed timer only repeats the shown picture
    bool m_bFirstDecoded = false, m_bRefused200 = false, m_bEndOfData = false;
    // The end of the data met with pictures decoded ahead: the render that
    // shows the last of them reports the end.
    bool m_bEndToSend = false;
    bool m_bClearing = false, m_bSingleStep = false;
    int m_nLastVideoNo = 0;
    bool m_bDropPUntilKey = false;
    bool m_bViewHidden = false;
    // A full queue dropped frames of a hidden view: the kept ones may not
    // follow the last decoded frame, so its next key frame is waited for.
    bool m_bHiddenGap = false;
    // A decode or sound callback is registered: every picture is wanted.
    bool m_bEveryPicture = false; // under m_mutex
    // Set under m_mutex as frames arrive; the decoder's log lines read it without.
    std::atomic<int> m_nChannel{-1};
    bool m_bSkipUntilPosition = false;
    __ZT_FRAME_S__* m_pLastIFrame = nullptr;
    // The last 'I' frame that came in (under m_mutex): a recording that
    // begins at a refresh frame needs the key frame it refers to, which a
    // lagging or stalled decoder has not reached.
    __ZT_FRAME_S__* m_pLastInputIFrame = nullptr;
    void NoteInputKeyWithoutLock(const __ZT_FRAME_S__* frame);

    std::mutex m_homeMutex; // after the instance lock
    std::condition_variable m_homeCond;
    bool m_bHomeRunning = false, m_bHomeWaiting = false, m_bHomeQuit = false;
    bool m_bHomeDecode = false, m_bHomeRender = false;
    int64_t m_nHomeDueUs = 0; // an armed render (0: none)
    bool m_bHomeDueFresh = false; // the armed render shows a new picture
    int64_t m_nHomeDecodeUs = 0; // a decode pass here: the recent longest, fading
    int64_t m_nHomeIntervalUs = 40000; // m_nFrameIntervalUs when the render was armed
    int64_t m_nFrameIntervalUs = 40000; // between the last two new pictures
    bool m_bLastRenderNew = false; // the last render pass showed a new picture
    uint64_t m_nLastNewPts = 0;

    int64_t m_nNextDue = 0;
    uint64_t m_nLastPts = 0;
    bool m_bLastKey = false;

    std::mutex m_timeMutex;
    uint64_t m_nCurTime = 0;
    RenderStats m_renderStats;

    std::mutex m_netStatMutex;
    NetStats m_netStats;

    std::mutex m_picMutex;
    __ZT_PICTURE_S__* m_pShown = nullptr;
    __ZT_PICTURE_S__* m_pLogo = nullptr;
    std::atomic<bool> m_bHasShown{false};
    // Black is drawn in place of the shown picture, which is older than the
    // stream's present, until a new one is shown (a view shown again).
    std::atomic<bool> m_bBlackUntilNew{false};
    __ZT_PICTURE_S__* m_pBlack = nullptr;

    std::unique_ptr<StreamDecoder> m_dec;
    std::unique_ptr<StreamRender> m_render;
    std::unique_ptr<StreamAudio> m_audio;
    ZTPlayManyCallbacks m_callbacks{};

    std::mutex m_cbMutex;
    void* m_hMsgWnd = nullptr;
    unsigned m_nMsgNo = 0;
    void* m_pMsgUser = nullptr;
    ZTPlayMessageCallback m_fnMsg = nullptr;
    ZTPlayCrossDayCallback m_fnCrossDay = nullptr;
    void* m_pCrossDayUser = nullptr;

    // Local recording state (instance lock).
    CBaseRecordFile* m_pRecordFile = nullptr;
    bool m_bRecording = false;
    bool m_bRecordAtDecoding = false;
    bool m_bSwitchPending = false;
    std::string m_switchPath;
    int m_nSwitchValue = 0;
    bool m_bSnapshotPending = true;
    bool m_bWroteToCurrent = false; // the frame in hand already went into the current file
    uint64_t m_nSizeLimit = 0;
    uint64_t m_nBytesWritten = 0;
    // A write failed in this recording (frames were lost): the stop says so.
    bool m_bRecordFailed = false;
    // The current file took a failed write: nothing more goes into it, and
    // the recording resumes in a new file at a key frame once there is room.
    bool m_bWriteBroken = false;
    std::string m_currentPath; // the current file's path
    std::string m_recordPath, m_snapshotPath, m_pendingSnapshotPath;
    backupspecialinfo_t* m_pBackupInfo = nullptr;
    __ZT_FRAME_S__* m_pRecordIFrame = nullptr; // last 'I' frame recorded: the reference of 'V' frames
    // This computer's clock minus the camera's, taken as each video frame
    // of the recording comes in (the least: the frame that came soonest),
    // never across a silence.
    int64_t m_recordShiftUs = 0;
    bool m_bRecordShiftKnown = false;
    void NoteRecordArrivalWithoutLock(const __ZT_FRAME_S__* frame);

    // Capture state.
    std::mutex m_thumbMutex;
    ZTPlayThumbnailCallback m_fnThumbnail = nullptr;
    void* m_pThumbnailUser = nullptr;
    int m_nThumbnailType = 0;
    std::mutex m_captureMutex;
    std::vector<_CAPTURE_PICTURE_INFO_*> m_captureRequests;

    CPlayInstance* m_pSyncPlayInstance = nullptr;
    sl_event m_syncEvent;
    uint64_t m_nSyncNextTime = UINT64_MAX;
    bool m_bSyncPictureReady = false, m_bSyncNextIsI = false;
};
