// The exports: each instance export checks the handle and makes one virtual
// call on it.
#include "ZTPlay.h"
#include "Base/zt_play_log.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Base/SysMMTimerMngr.h"
#include "Decoder/FFmpegDecoder.h"
#include "Video/zt_gl_surface.h"
#include "Video/zt_png.h"
#include "Frame/zt_frame_util.h"
#include "Frame/zt_picture_cache.h"
#include "PlayInstance/DecodePlay.h"
#include "PlayInstance/DualTalk.h"
#include "PlayInstance/LocalFilePlay.h"
#include "PlayInstance/LocalFileThumbnail.h"
#include "PlayInstance/NetFilePlay.h"
#include "PlayInstance/NetStreamPlay.h"
#include "PlayInstance/SyncPlay.h"
#include "RecordFile/RecordFileFactory.h"

// Plain int with external linkage, set by ZTPlayInitPlayLib without a lock, so the library must be
// initialised before other threads run that might read it.
int g_AppType = 0;

namespace {
// Guards g_log_file and g_log_folder. The diagnostic lines of zt_play_log_sink() do not pass
// through this lock or this file.
std::mutex g_log_mutex;
// Null while no log file is open. ZTPlayInitLog sets it at most once until ZTPlayDeinitPlayLib
// closes the file and sets it back to null.
FILE* g_log_file = nullptr;
// Holds at most 259 characters and the terminator; an empty string means no folder was given.
char g_log_folder[260] = {0};

// A handle is a void*, so this cast is only right if the pointer was a CPlayInstance* when it
// became a handle. No kind is checked: a pointer to anything else, such as a record file, would be
// taken for an instance.
inline CPlayInstance* inst(ZTPLAY_HANDLE h) { return static_cast<CPlayInstance*>(h); }
} // namespace

// Returns from the enclosing export on both paths, so nothing written after it runs; work such as
// checking or zeroing outputs has to come before it. The fallback is what a null handle yields: -1
// for most calls, 0 where the result is a time, a count or a flag. The handle expression is
// evaluated once, and the do/while makes the macro a single statement that takes its own
// semicolon.
#define ZT_CALL(h, fallback, call)          \
    do {                                    \
        CPlayInstance* p_ = inst(h);        \
        if (!p_)                            \
            return fallback;                \
        return p_->call;                    \
    } while (0)

// For exports without a result: a null handle skips the call, and control goes on after the macro
// instead of returning.
#define ZT_CALL_VOID(h, call)               \
    do {                                    \
        CPlayInstance* p_ = inst(h);        \
        if (p_)                             \
            p_->call;                       \
    } while (0)

zt::LogSink& zt_play_log_sink()
{
    // A function-local static is built on the first call, and the language makes that first call
    // thread-safe. Code that logs during start-up therefore never meets a sink that is not yet
    // constructed, whatever the order in which other globals are set up.
    static zt::LogSink sink;
    return sink;
}

extern "C" {

int ZTPlayInitPlayLib(int app_type, int draw_type, const char* folder)
{
    ZtGlSurface::PrepareDriver(); // before any thread of ours opens a display
    g_AppType = app_type;
    // A static member of the live-stream class, so one draw type holds for the process and is not
    // chosen per instance.
    CNetStreamPlay::s_nDrawType = draw_type;
    CFFmpegDecoderBase::LoadDll(folder);
    zt_png::load_dll(folder);
    std::lock_guard<std::mutex> lock(g_log_mutex);
    // Forgets a folder given to an earlier ZTPlayInitLog, so a caller that wants the folder kept
    // has to call ZTPlayInitLog after this. A log file that is already open stays open.
    g_log_folder[0] = 0;
    return 0;
}

int ZTPlayDeinitPlayLib(void)
{
    CFFmpegDecoderBase::UnLoadDll();
    zt_png::unload_dll();
    Singleton<CSysMMTimerMngr>::destroy();
    zt_picture_cache_clear();
    // Taken only for the log file; the unloading above runs outside the lock.
    std::lock_guard<std::mutex> lock(g_log_mutex);
    // Setting the pointer to null after fclose keeps a second call from closing the file twice,
    // and lets a later ZTPlayInitLog open a file again.
    if (g_log_file) {
        std::fclose(g_log_file);
        g_log_file = nullptr;
    }
    return 0;
}

void ZTPlaySetLogCallback(ZTPlayLogCallback callback, int level, void* user)
{
    zt_play_log_sink().set(callback, level, user);
}

void ZTPlayInitLog(const ZTPlayLogParam* param)
{
    if (!param)
        return;
    std::lock_guard<std::mutex> lock(g_log_mutex);
    // Once a file is open, a later call changes nothing, not even the folder. If the earlier call
    // had an empty path or fopen failed, the pointer is still null and this call tries afresh.
    if (g_log_file)
        return;
    // The caller's 256-byte field may be filled to its last byte without a terminator. All 256
    // bytes are copied and the extra byte at index 256 ends the string, so fopen never reads past
    // the array.
    char path[257];
    std::memcpy(path, param->path, 256);
    path[256] = 0;
    // An empty path opens no file, but the folder below is still stored.
    if (path[0])
        g_log_file = std::fopen(path, "a");
    if (param->folder) {
        // strncpy writes no terminator when the source fills the count, so the next line sets the
        // last byte itself. A folder of 300 characters is cut to its first 259.
        std::strncpy(g_log_folder, param->folder, sizeof(g_log_folder) - 1);
        g_log_folder[sizeof(g_log_folder) - 1] = 0;
    }
}

int ZTPlayGetSDKVesion(char* buffer)
{
    if (!buffer)
        return -1;
    // The bound of 24 is the size the caller's buffer must have. The present text takes 13 bytes
    // with its terminator; a longer one would be cut at 23 characters.
    std::snprintf(buffer, 24, "ZTPlay 1.0.0");
    return 0;
}

int ZTPlayClearFlag(int flags)
{
    // Only bit 0 is looked at: flags 1 or 3 end the shortage, 0 or 2 leave it as it is.
    if (flags & 1)
        CNetStreamPlay::s_lack_resource = 0;
    // Runs for any flags value, so ZTPlayClearFlag(0) lets message 21 be sent again without ending
    // the shortage.
    std::lock_guard<std::mutex> lock(CNetStreamPlay::s_mutex_has_send_to_app);
    CNetStreamPlay::s_has_send_to_app = 0;
    return 0;
}

int ZTPlaySetMaxHardwareDecodeNumber(int limit)
{
    return CFFmpegDecoderBase::SetMaxHardwareDecodeNumber(limit);
}

int ZTPlayGetFileInfo(ZTPlayGetFileInfoParam* param) { return CLocalFilePlay::GetFileInfo(param); }

ZTPLAY_HANDLE ZTPlayCreatePlayInstance(unsigned kind)
{
    switch (kind) {
    // The cast to CPlayInstance* comes before the conversion to void* because inst() casts back to
    // that type. Should a class have another base in front of CPlayInstance, the two addresses
    // would differ and a handle made straight from the derived pointer would be wrong. A new kind
    // needs the same cast.
    case ZTPLAY_KIND_LOCAL_FILE: return static_cast<CPlayInstance*>(new CLocalFilePlay());
    case ZTPLAY_KIND_NET_FILE: return static_cast<CPlayInstance*>(new CNetFilePlay());
    case ZTPLAY_KIND_NET_STREAM: return static_cast<CPlayInstance*>(new CNetStreamPlay());
    case ZTPLAY_KIND_DUAL_TALK: return static_cast<CPlayInstance*>(new CDualTalk());
    case ZTPLAY_KIND_SYNC_PLAY: return static_cast<CPlayInstance*>(new CSyncPlay());
    case ZTPLAY_KIND_DECODE: return static_cast<CPlayInstance*>(new CDecodePlay());
    case ZTPLAY_KIND_THUMBNAIL: return static_cast<CPlayInstance*>(new CLocalFileThumbnail());
    // Unknown kinds end here, among them 5, which lies between two valid kinds but has no case.
    default: return nullptr;
    }
}

// A negative kind is refused before the cast; -1 would turn into 4294967295 as an unsigned int.
ZTPLAY_HANDLE ZTPlayCreatePlayInstanceEx(int kind) { return kind < 0 ? nullptr : ZTPlayCreatePlayInstance((unsigned)kind); }

int ZTPlayDestroyPlayInstance(ZTPLAY_HANDLE h)
{
    // Deletes through the base pointer, which relies on CPlayInstance having a virtual destructor.
    // delete does nothing for null, so no check is needed. The handle must not be used again, by a
    // sync group or a pool task either.
    delete inst(h);
    return 0;
}

void* ZTPlayCreateRecordFile(const char* path) { return ZTPlayCreateRecordFileEx(path, nullptr); }

void* ZTPlayCreateRecordFileEx(const char* path, const void* backup_info)
{
    CBaseRecordFile* f = zt_new_record_file(path);
    // The factory may yield null, and any result of Open other than 0 is a failure. The object is
    // then deleted here, so the caller gets either an open file that it must pass to
    // ZTPlayDestroyRecordFile, or null with nothing to free.
    if (f && f->Open(path, false, nullptr, true, static_cast<const backupspecialinfo_t*>(backup_info)) != 0) {
        delete f;
        f = nullptr;
    }
    return f;
}

int ZTPlaySetRecordFileWriteBehind(void* file, int on)
{
    if (!file)
        return -1;
    static_cast<CBaseRecordFile*>(file)->SetWriteBehind(on != 0);
    return 0;
}

int ZTPlayInputRecordFile(void* file, const __ZT_FRAME_S__* frame, int length)
{
    if (!file || !frame || length <= 0)
        return -1;
    // The writer takes the length by pointer, so it gets a local copy and the caller's value is
    // untouched. It also takes a non-const frame, hence the const_cast.
    int len = length;
    int rc = write_standard_record_frame(static_cast<CBaseRecordFile*>(file), const_cast<__ZT_FRAME_S__*>(frame), &len);
    // Only -1 from the writer counts as a failure; any other result is reported as 0.
    return rc == -1 ? -1 : 0;
}

int ZTPlayDestroyRecordFile(void* file)
{
    int rc = 0;
    if (CBaseRecordFile* f = static_cast<CBaseRecordFile*>(file)) {
        // The result of Close is kept before the object goes. The file is deleted even when Close
        // fails, so the pointer is dead after this call whatever it returns, and a failed close
        // cannot be retried.
        rc = f->Close();
        delete f;
    }
    return rc;
}

int ZTPlaySetNetPlayBufNum(ZTPLAY_HANDLE h, int n) { ZT_CALL(h, -1, SetNetPlayBufNum(n)); }
int ZTPlaySetPlayWnd(ZTPLAY_HANDLE h, void* view) { ZT_CALL(h, -1, SetPlayWnd(view)); }
int ZTPlaySetPlayWndEx(ZTPLAY_HANDLE h, void* view, const ZTPlayWndExParam* param) { ZT_CALL(h, -1, SetPlayWndEx(view, param)); }
int ZTPlayStartPlay(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, StartPlay()); }
int ZTPlayStopPlay(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, StopPlay()); }
int ZTPlayInputNetFrame(ZTPLAY_HANDLE h, __ZT_FRAME_S__* frame, int length) { ZT_CALL(h, -1, InputNetFrame(frame, length)); }
int ZTPlaySetCushionRange(ZTPLAY_HANDLE h, signed char on, int range) { ZT_CALL(h, -1, SetCushionRange(on, range)); }
int ZTPlaySetCallbackMessage(ZTPLAY_HANDLE h, void* window, unsigned message, void* user) { ZT_CALL(h, -1, SetCallbackMessage(window, message, user)); }
int ZTPlaySetCallbackMessageEx(ZTPLAY_HANDLE h, ZTPlayMessageCallback cb, void* user) { ZT_CALL(h, -1, SetCallbackMessageEx(cb, user)); }
int ZTPlaySetCrossDayCallbackMessageEx(ZTPLAY_HANDLE h, ZTPlayCrossDayCallback cb, void* user) { ZT_CALL(h, -1, SetCrossDayCallbackMessageEx(cb, user)); }
// Passes flag 0, which shows key frames only in modes 17 to 20: mode 17 here is the same as
// ZTPlaySetPlayModeEx(h, 17, 0). Use the Ex form with another flag to keep all frames.
int ZTPlaySetPlayMode(ZTPLAY_HANDLE h, int mode) { ZT_CALL(h, -1, SetPlayMode(mode, 0)); }
int ZTPlaySetPlayModeEx(ZTPLAY_HANDLE h, int mode, int flag) { ZT_CALL(h, -1, SetPlayMode(mode, flag)); }
int ZTPlayGetPlayMode(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, GetPlayMode()); }
int ZTPlayGetPlayPicSize(ZTPLAY_HANDLE h, int* width, int* height) { ZT_CALL(h, -1, GetPlayPicSize(width, height)); }
int ZTPlayCapturePicture(ZTPLAY_HANDLE h, const char* path) { ZT_CALL(h, -1, CapturePicture(path)); }
int ZTPlayCapturePictureToBuf(ZTPLAY_HANDLE h, ZTPlayCaptureBufCallback cb, void* user, int type) { ZT_CALL(h, -1, CapturePictureBuf(cb, user, type)); }
int ZTPlayCapturePictureEx(ZTPLAY_HANDLE h, const _CapturePictureParamEx_* param) { ZT_CALL(h, -1, CapturePictureEx(param)); }
// The fallback is 0 because the result is unsigned: -1 would come out as the largest 64-bit number
// and look like a time.
uint64_t ZTPlayGetCurPlayedTime(ZTPLAY_HANDLE h) { ZT_CALL(h, 0, GetCurPlayedTime()); }
int ZTPlaySetCurPlayedTime(ZTPLAY_HANDLE h, uint64_t time) { ZT_CALL(h, -1, SetCurPlayedTime(time)); }
int ZTPlaySetCurPlayedTimeEX(ZTPLAY_HANDLE h, uint64_t time) { ZT_CALL(h, -1, SetCurPlayedTimeEx(time)); }
int ZTPlayOpenSound(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, OpenSound()); }
int ZTPlayCloseSound(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, CloseSound()); }
int ZTPlaySetPlayVolume_s(ZTPLAY_HANDLE h, int volume) { ZT_CALL(h, -1, SetPlayVolume(volume)); }
int ZTPlayGetPlayVolume_s(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, GetPlayVolume()); }
int ZTPlaySetMute_s(ZTPLAY_HANDLE h, bool mute) { ZT_CALL(h, -1, SetMute(mute)); }
signed char ZTPlayGetMute_s(ZTPLAY_HANDLE h) { ZT_CALL(h, 0, GetMute()); }
int ZTPlayOpenPlayFile(ZTPLAY_HANDLE h, const char* path) { ZT_CALL(h, -1, OpenPlayFile(path)); }
int ZTPlayOpenPlayFileListEx(ZTPLAY_HANDLE h, const char* paths, unsigned long count) { ZT_CALL(h, -1, OpenPlayFileList(paths, count)); }
// OpenPlayFileList is overloaded, and the type of param picks the version. The entry records
// differ in size (616 bytes here, 1376 in the V1 form), so casting one parameter type to the other
// would read the list with the wrong stride.
int ZTPlayNewOpenPlayFileListEx(ZTPLAY_HANDLE h, const ZTPlayNewOpenPlayFileListExParam* param) { ZT_CALL(h, -1, OpenPlayFileList(param)); }
int ZTPlayNewOpenPlayFileListExV1(ZTPLAY_HANDLE h, const ZTPlayNewOpenPlayFileListExParamV1* param) { ZT_CALL(h, -1, OpenPlayFileList(param)); }
int ZTPlayClosePlayFile(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, ClosePlayFile()); }
int ZTPlayGetPlayFileTimeRange(ZTPLAY_HANDLE h, uint64_t* begin, uint64_t* end)
{
    // The instance method takes references, so both pointers must be valid before they are
    // dereferenced below. With either one null, neither output is written.
    if (!begin || !end)
        return -1;
    *begin = *end = 0;
    // Both outputs are already 0 by now, so a null handle returns -1 with an empty range instead
    // of leaving old values.
    ZT_CALL(h, -1, GetPlayFileTimeRange(*begin, *end));
}
int ZTPlayStartDualTalk(ZTPLAY_HANDLE h, AudioTalkConfig_t* config) { ZT_CALL(h, -1, StartDualTalk(config)); }
int ZTPlayStopDualTalk(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, StopDualTalk()); }
int ZTPlayRegisterSetDualCallback(ZTPLAY_HANDLE h, ZTPlayDualCallback cb, void* user) { ZT_CALL(h, -1, RegisterSetDualCallback(cb, user)); }
// Only the group handle is checked here; a null member is passed on to the group as a null
// pointer.
int ZTPlayAddSyncPlayInstance(ZTPLAY_HANDLE h, ZTPLAY_HANDLE member) { ZT_CALL(h, -1, AddSyncPlayInstance(inst(member))); }
int ZTPlayDelSyncPlayInstance(ZTPLAY_HANDLE h, ZTPLAY_HANDLE member) { ZT_CALL(h, -1, DelSyncPlayInstance(inst(member))); }
int ZTPlaySetOsdString(ZTPLAY_HANDLE h, int index, const __osd_info_t* osd)
{
    // The entry is handed on by reference, so null has to be caught before the dereference.
    if (!osd)
        return -1;
    ZT_CALL(h, -1, SetOsdString(index, *osd));
}
int ZTPlayRemoveOsdstring(ZTPLAY_HANDLE h, int index) { ZT_CALL(h, -1, RemoveOsdstring(index)); }
int ZTPlayGetAllOsdstring(ZTPLAY_HANDLE h, __osd_info_t* entries, bool* used) { ZT_CALL(h, -1, GetAllOsdstring(entries, used)); }
int ZTPlayRegisterDrawFun(ZTPLAY_HANDLE h, ZTPlayDrawFun cb, void* user) { ZT_CALL(h, -1, RegisterDrawFun(cb, user)); }
// The last argument is ignored; the registration is the same as that of ZTPlayRegisterDrawFun.
int ZTPlayRegisterDrawFun_s(ZTPLAY_HANDLE h, ZTPlayDrawFun cb, void* user, void*) { ZT_CALL(h, -1, RegisterDrawFun(cb, user)); }
int ZTPlayAdjustViewArea(ZTPLAY_HANDLE h, int left, int right, int top, int bottom) { ZT_CALL(h, -1, AdjustViewArea(left, right, top, bottom)); }
void ZTPlayRenderActualProportion(ZTPLAY_HANDLE h, int mode) { ZT_CALL_VOID(h, RenderActualProportion(mode)); }
int ZTPlayStartlocalrecordFile(ZTPLAY_HANDLE h, ZTFILE_INFO* info)
{
    if (!info)
        return -1;
    ZT_CALL(h, -1, StartlocalrecordFile(info));
}
int ZTPlayStartlocalrecord(ZTPLAY_HANDLE h, const char* path, int reserved, int record_at_output)
{
    // Value-initialised, so picture_path and the unused fields are null or 0. The record lives on
    // this stack frame, so the pointer passed below is valid only during the call.
    ZTFILE_INFO info{};
    info.path = path;
    info.reserved1 = reserved;
    // 0 records frames as they arrive; other values record at decoding.
    info.record_at_decoding = record_at_output;
    ZT_CALL(h, -1, StartlocalrecordFile(&info));
}
int ZTPlayStartlocalrecordFileEx(ZTPLAY_HANDLE h, ZTFILE_INFO_EX* info)
{
    if (!info)
        return -1;
    ZT_CALL(h, -1, StartlocalrecordFileEx(info));
}
int ZTPlayCreatePicbylocalFile(ZTPLAY_HANDLE h, ZTFILE_INFOEx* info)
{
    if (!info)
        return -1;
    ZT_CALL(h, -1, CreatePicbylocalFile(info));
}
int ZTPlayStoplocalrecord(ZTPLAY_HANDLE h, uint64_t* begin, uint64_t* end)
{
    // The instance method fills references, while either pointer of the caller may be null. The
    // locals take the values, and each is copied out only where there is a pointer for it.
    uint64_t b = 0, e = 0;
    if (begin)
        *begin = 0;
    if (end)
        *end = 0;
    // Written out instead of using ZT_CALL, which would return before the times could be copied to
    // the caller.
    CPlayInstance* p = inst(h);
    if (!p)
        return -1;
    int rc = p->StopLocalRecord(b, e);
    // Copied whatever rc is, so a recording that ends with -1 because frames were lost can still
    // report its time range.
    if (begin)
        *begin = b;
    if (end)
        *end = e;
    return rc;
}
int ZTPlayGetRecordClockShift(ZTPLAY_HANDLE h, int64_t* shift_us)
{
    // The clock shift is asked of CNetStreamPlay itself, not through the base class. dynamic_cast
    // gives null for a null handle and for any other kind of instance, so those cases and a null
    // shift_us all end in -1.
    auto* p = dynamic_cast<CNetStreamPlay*>(inst(h));
    return p && shift_us ? p->GetRecordClockShift(*shift_us) : -1;
}
int ZTPlaySwitchRecordFile(ZTPLAY_HANDLE h, const char* path, int value) { ZT_CALL(h, -1, SwitchRecordFile(path, value)); }
int ZTPlayGetPosImage(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, GetPosImage()); }
int ZTPlayConvertFileStart(ZTPLAY_HANDLE h, const char* source, const char* target, void* user, ZTPlayConvertStatusCallback status) { ZT_CALL(h, -1, PlayConvertFileStart(source, target, user, status)); }
// Does exactly what ZTPlayConvertFileStart does; the name does not force AVI, as the target's
// extension selects the format. Either stop export ends either conversion.
int ZTPlay264ToAviStart(ZTPLAY_HANDLE h, const char* source, const char* target, void* user, ZTPlayConvertStatusCallback status) { ZT_CALL(h, -1, PlayConvertFileStart(source, target, user, status)); }
int ZTPlayConvertFileStop(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, PlayConvertFileStop()); }
int ZTPlay264ToAviStop(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, PlayConvertFileStop()); }
// The picture type comes second here but last in the instance method; keep the swap when editing.
int ZTPlaySetCapturePictureCallback(ZTPLAY_HANDLE h, int type, ZTPlayThumbnailCallback cb, void* user) { ZT_CALL(h, -1, SetCapturePictureCallback(cb, user, type)); }
int ZTPlayGetFrameRate(ZTPLAY_HANDLE h, signed char r) { ZT_CALL(h, -1, GetFrameRate(r)); }
int ZTPlayGetBitRate(ZTPLAY_HANDLE h, signed char r) { ZT_CALL(h, -1, GetBitRate(r)); }
int ZTPlayFishSetMode(ZTPLAY_HANDLE h, ztFISHEYE_COMB_TYPE_E mode) { ZT_CALL(h, -1, FishSetMode(mode)); }
int ZTPlayFishControl(ZTPLAY_HANDLE h, _FISH_CONTROL_REQ_S_* request) { ZT_CALL(h, -1, FishControl(request)); }
int ZTPlayClearFrameBuffer(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, ClearFrameBuffer()); }
int ZTPlaySetViewHidden(ZTPLAY_HANDLE h, int hidden) { ZT_CALL(h, -1, SetViewHidden(hidden)); }
int ZTPlayKeepsFramesOnly(ZTPLAY_HANDLE h) { ZT_CALL(h, 0, KeepsFramesOnly()); }
int ZTPlayClearTime(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, ClearTime()); }
void ZTPlayClearFlagEx(ZTPLAY_HANDLE h, _ZTPLAY_FLAG_ flag) { ZT_CALL_VOID(h, ClearFlag(flag)); }
int ZTPlayRegisterBeforeRenderCallback(ZTPLAY_HANDLE h, ZTPlayBeforeRenderCallback cb, void* user) { ZT_CALL(h, -1, RegisterBeforeRenderCallback(cb, user)); }
int ZTPlayWindowInZoomStatus(ZTPLAY_HANDLE h) { ZT_CALL(h, 0, WindowInZoomStatus()); }
int ZTPlayGetKeyFrameCount(ZTPLAY_HANDLE h) { ZT_CALL(h, 0, GetKeyFrameCount()); }
int ZTPlaySeekByKeyFrameIndex(ZTPLAY_HANDLE h, int index) { ZT_CALL(h, -1, SeekByKeyFrameIndex(index)); }
int ZTPlayRegisterSdkwrapperDrawCallback(ZTPLAY_HANDLE h, ZTPlaySdkwrapperDrawCallback cb, void* user) { ZT_CALL(h, -1, RegisterSdkwrapperDrawCallback(cb, user)); }
int ZTPlayUploadPictureFromMemory(ZTPLAY_HANDLE h, const char* data, int length) { ZT_CALL(h, -1, UploadPictureFromMemory(data, length)); }
int ZTPlayDeletePicture(ZTPLAY_HANDLE h, int handle) { ZT_CALL(h, -1, DeletePicture(handle)); }
int ZTPlaySetColor(ZTPLAY_HANDLE h, const zt_color* color) { ZT_CALL(h, -1, SetColor(color)); }
int ZTPlayDrawLine(ZTPLAY_HANDLE h, const zt_rect* lines, int count) { ZT_CALL(h, -1, DrawLine(lines, count)); }
int ZTPlayDrawRect(ZTPLAY_HANDLE h, const zt_rect* rects, int count) { ZT_CALL(h, -1, DrawRect(rects, count)); }
int ZTPlayDrawSolidRect(ZTPLAY_HANDLE h, const zt_rect* rects, int count, float alpha) { ZT_CALL(h, -1, DrawSolidRect(rects, count, alpha)); }
int ZTPlayDrawHollowCircle(ZTPLAY_HANDLE h, const zt_rect* rects, int count) { ZT_CALL(h, -1, DrawHollowCircle(rects, count)); }
int ZTPlayDrawText(ZTPLAY_HANDLE h, const char* text, const zt_rect* rect) { ZT_CALL(h, -1, DrawText(text, rect)); }
int ZTPlayDrawPicture(ZTPLAY_HANDLE h, int handle, const zt_rect* rect, float alpha) { ZT_CALL(h, -1, DrawPicture(handle, rect, alpha)); }
int ZTPlayRegisterPictureCallback(ZTPLAY_HANDLE h, const PictureCallbackParam* param) { ZT_CALL(h, -1, RegisterPictureCallback(param)); }
void ZTPlaySetZoomCallback(ZTPLAY_HANDLE h, const ZTPlayZoomCallbackParam* param)
{
    // The macro expands to one do/while statement, so it can stand as the body of this if without
    // braces.
    if (param)
        ZT_CALL_VOID(h, SetZoomCallback(param));
}
int ZTPlayRegisterSetAudioDbCallback(ZTPLAY_HANDLE h, ZTPlayAudioDbCallback cb, void* user)
{
    // The user pointer is required too, unlike in the other registrations here. As a null callback
    // is refused, this export cannot be used to remove one.
    if (!cb || !user)
        return -1;
    ZT_CALL(h, -1, RegisterSetAudioDbCallback(cb, user));
}
int ZTPlayGetFrameInfo(ZTPLAY_HANDLE h, ZTPlayFrameInfo* info) { ZT_CALL(h, -1, GetFrameInfo(info)); }
int ZTPlayGetNetFrameInfo(ZTPLAY_HANDLE h, ZTPlayFrameInfo* info) { ZT_CALL(h, -1, GetNetFrameInfo(info)); }
int ZTPlayRegisterManyCallbacks(ZTPLAY_HANDLE h, const ZTPlayManyCallbacks* cbs) { ZT_CALL(h, -1, RegisterManyCallbacks(cbs)); }
int ZTPlayGetNetPlayBufNum(ZTPLAY_HANDLE h) { ZT_CALL(h, -1, GetNetPlayBufNum()); }

// From here on the exports ignore their arguments and return constants, so even a valid handle
// gets these answers and a null one is no error of its own.
int ZTPlayDelPlayWnd(ZTPLAY_HANDLE) { return -1; }
int ZTPlayRefreshImage(ZTPLAY_HANDLE) { return -1; }
int ZTPlayHardwareStretch(ZTPLAY_HANDLE, int) { return -1; }
// The volume and mute calls that reach an instance are the ones with the _s suffix.
int ZTPlaySetPlayVolume(ZTPLAY_HANDLE, int) { return -1; }
int ZTPlayGetPlayVolume(ZTPLAY_HANDLE) { return -1; }
int ZTPlaySetMute(ZTPLAY_HANDLE, bool) { return -1; }
int ZTPlayGetMute(ZTPLAY_HANDLE) { return 0; }
int ZTPlaySetPlayVolume_bysoft(ZTPLAY_HANDLE, int) { return -1; }
int ZTPlayRegisterDecCallback(ZTPLAY_HANDLE, void*, void*) { return -1; }
int ZTPlayImageCallback(ZTPLAY_HANDLE, void*, void*) { return -1; }
int ZTPlaySetRenderEffect(ZTPLAY_HANDLE, int) { return -1; }
int ZTPlayRePaint(ZTPLAY_HANDLE) { return 0; }
// The one constant of 1 among these exports; the others with a result return -1 or 0.
int ZTPlayNSynchroRePaint(ZTPLAY_HANDLE) { return 1; }
void ZTPlaySetRenderStatus(ZTPLAY_HANDLE, int) {}
int ZTPlayGetAudioCaptureInfo(ZTPLAY_HANDLE, void*) { return -1; }
int ZTPlaySetHardWareDecode(ZTPLAY_HANDLE, int) { return -1; }
int ZTPlayFishGetChnNums(ZTPLAY_HANDLE) { return -1; }
void ZTUseWaterMarkDecorder(ZTPLAY_HANDLE, int) {}
int ZTShowWaterMark(ZTPLAY_HANDLE, int) { return 0; }
int ZTPlaySetPlayPicSize(ZTPLAY_HANDLE, int, int) { return -1; }
int ZTPlayGetPlayWnd(ZTPLAY_HANDLE) { return -1; }
// The list calls that open files are ZTPlayOpenPlayFileListEx and the two
// ZTPlayNewOpenPlayFileListEx forms.
int ZTPlayOpenPlayFileList(ZTPLAY_HANDLE, const char*, unsigned long) { return -1; }
int ZTPlayGetImageiBpp(ZTPLAY_HANDLE) { return -1; }
int ZTPlayGetTotalFrames(ZTPLAY_HANDLE) { return -1; }
int ZTPlayGetListFrameNum(ZTPLAY_HANDLE) { return -1; }
int ZTPlaySetMicPlayVolume(ZTPLAY_HANDLE, int) { return -1; }
int ZTPlayGetMicPlayVolume(ZTPLAY_HANDLE) { return -1; }
int ZTPlaySetMicMute(ZTPLAY_HANDLE, bool) { return -1; }
int ZTPlayGetMicMute(ZTPLAY_HANDLE) { return -1; }
// Snapshots to memory go through ZTPlayCapturePictureToBuf instead.
int ZTPlayCapturePictureBuf(ZTPLAY_HANDLE, void*, int) { return -1; }
int ZTPlayCapturePictureCallUser(ZTPLAY_HANDLE, void*, void*) { return -1; }
int ZTPlayGetLastError(ZTPLAY_HANDLE) { return -1; }
int ZTPlayGetCurrentFrameNo(ZTPLAY_HANDLE) { return -1; }

} // extern "C"
