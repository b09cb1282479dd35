// The base of every play instance: one virtual operation per instance export
// of the C interface, each export only checks the handle and calls it.
#pragma once
#include <cstdint>

#include "PlayKinds.h"
#include "ZTPlay.h"

// Callers hold a pointer to this class and reach the kind's own version through the virtual table.
// An operation a kind does not override falls to the default here, which does nothing and reports
// -1, 0 or nothing at all, so an export needs no knowledge of kinds. The number after each
// operation is its place in that table; the destructor takes two places, 0 and 1, as under the
// Itanium C++ ABI. Inserting, removing or reordering a virtual method shifts the numbers after it.
class CPlayInstance {
public:
    CPlayInstance() = default;
    // An instance is known by its address: CSyncPlay, for one, keeps raw pointers to its members,
    // which a copy would not share.
    CPlayInstance(const CPlayInstance&) = delete;
    CPlayInstance& operator=(const CPlayInstance&) = delete;
    // Virtual, so deleting through a base pointer runs the kind's destructor. By the time this one
    // runs the kind's overrides are gone, so a kind that must stop first does it in its own
    // destructor, as CSyncPlay does.
    virtual ~CPlayInstance() = default;                                              // 0, 1

    virtual int SetNetPlayBufNum(int n) { return -1; }                               // 2
    virtual int SetPlayWnd(void* view) { return -1; }                                // 3
    virtual int StartPlay() { return -1; }                                           // 4
    virtual int StopPlay() { return -1; }                                            // 5
    virtual int InputNetFrame(__ZT_FRAME_S__* frame, int length) { return -1; }      // 6
    virtual int SetCushionRange(signed char on, int range) { return -1; }            // 7
    virtual int SetCallbackMessage(void* window, unsigned message, void* user) { return -1; } // 8
    virtual int SetCallbackMessageEx(ZTPlayMessageCallback cb, void* user) { return -1; }     // 9
    virtual int SetCrossDayCallbackMessageEx(ZTPlayCrossDayCallback cb, void* user) { return -1; } // 10
    virtual int SetPlayMode(int mode, int flag) { return -1; }                       // 11
    virtual int GetPlayMode() { return -1; }                                         // 12
    // The default leaves width and height unwritten, so a caller should read them only after a
    // result other than -1.
    virtual int GetPlayPicSize(int* width, int* height) { return -1; }               // 13
    virtual int CapturePicture(const char* path) { return -1; }                      // 14
    virtual int CapturePictureBuf(ZTPlayCaptureBufCallback cb, void* user, int type) { return -1; } // 15
    virtual int CapturePictureEx(const _CapturePictureParamEx_* param) { return -1; } // 16
    // The unsigned result leaves no room for -1, so the default is 0; a caller cannot tell it from
    // playback at time zero.
    virtual uint64_t GetCurPlayedTime() { return 0; }                                // 17
    virtual int SetCurPlayedTime(uint64_t time) { return -1; }                       // 18
    virtual int SetCurPlayedTimeEx(uint64_t time) { return -1; }                     // 19
    // Empty, but it has to stay: without it OpenSound and the operations below would move up one
    // place.
    virtual void Reserved20() {}                                                     // 20
    virtual int OpenSound() { return -1; }                                           // 21
    virtual int CloseSound() { return -1; }                                          // 22
    virtual int SetPlayVolume(int volume) { return -1; }                             // 23
    virtual int GetPlayVolume() { return -1; }                                       // 24
    virtual int SetMute(bool mute) { return -1; }                                    // 25
    // A signed char rather than bool, so that -1, no mute state, differs from 0 and 1. Tested as a
    // plain condition, -1 would count as muted.
    virtual signed char GetMute() { return -1; }                                     // 26
    virtual int OpenPlayFile(const char* path) { return -1; }                        // 27
    // The three OpenPlayFileList versions are told apart by their arguments alone, and a bare
    // nullptr fits both struct versions, so such a call does not compile. A kind that overrides
    // just one of them hides the other two from calls made through its own type.
    virtual int OpenPlayFileList(const char* paths, unsigned long count) { return -1; } // 28
    virtual int OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParam* p) { return -1; } // 29
    virtual int OpenPlayFileList(const ZTPlayNewOpenPlayFileListExParamV1* p) { return -1; } // 30
    virtual int ClosePlayFile() { return -1; }                                       // 31
    // Begin and end are references the default does not touch, and StopLocalRecord below behaves
    // alike. Callers set them beforehand or check the result first.
    virtual int GetPlayFileTimeRange(uint64_t& begin, uint64_t& end) { return -1; }  // 32
    virtual int StartDualTalk(AudioTalkConfig_t* config) { return -1; }              // 33
    virtual int StopDualTalk() { return -1; }                                        // 34
    virtual int RegisterSetDualCallback(ZTPlayDualCallback cb, void* user) { return -1; } // 35
    // Takes the base type, so a group can be handed an instance of whatever kind; CSyncPlay checks
    // with a dynamic_cast and answers -1 unless the member is a CNetStreamPlay.
    virtual int AddSyncPlayInstance(CPlayInstance* member) { return -1; }            // 36
    virtual int DelSyncPlayInstance(CPlayInstance* member) { return -1; }            // 37
    virtual int SetOsdString(int index, const __osd_info_t& osd) { return -1; }      // 38
    virtual int RemoveOsdstring(int index) { return -1; }                            // 39
    virtual int GetAllOsdstring(__osd_info_t* entries, bool* used) { return -1; }    // 40
    virtual int RegisterDrawFun(ZTPlayDrawFun cb, void* user) { return -1; }         // 41
    virtual int AdjustViewArea(int left, int right, int top, int bottom) { return -1; } // 42
    virtual int Reserved43() { return -1; }                                          // 43
    // With no result, a caller cannot learn from the call whether the kind supports it.
    virtual void RenderActualProportion(int mode) {}                                 // 44
    virtual int Reserved45() { return 0; }                                           // 45
    virtual int Reserved46() { return 0; }                                           // 46
    virtual int StartlocalrecordFile(ZTFILE_INFO* info) { return -1; }               // 47
    virtual int StartlocalrecordFileEx(ZTFILE_INFO_EX* info) { return -1; }          // 48
    virtual int CreatePicbylocalFile(ZTFILE_INFOEx* info) { return -1; }             // 49
    virtual int StopLocalRecord(uint64_t& begin, uint64_t& end) { return -1; }       // 50
    virtual int SwitchRecordFile(const char* path, int value) { return -1; }         // 51
    virtual int GetPosImage() { return -1; }                                         // 52
    virtual int PlayConvertFileStart(const char* source, const char* target, void* user,
                                     ZTPlayConvertStatusCallback status) { return -1; } // 53
    virtual int PlayConvertFileStop() { return -1; }                                 // 54
    virtual int SetCapturePictureCallback(ZTPlayThumbnailCallback cb, void* user, int type) { return -1; } // 55
    virtual int GetFrameRate(signed char reserved) { return -1; }                    // 56
    virtual int GetBitRate(signed char reserved) { return -1; }                      // 57
    virtual int FishSetMode(ztFISHEYE_COMB_TYPE_E mode) { return -1; }               // 58
    virtual int FishControl(_FISH_CONTROL_REQ_S_* request) { return -1; }            // 59
    virtual int ClearFrameBuffer() { return -1; }                                    // 60
    virtual int ClearTime() { return -1; }                                           // 61
    virtual void ClearFlag(_ZTPLAY_FLAG_ flag) {}                                    // 62
    virtual int RegisterBeforeRenderCallback(ZTPlayBeforeRenderCallback cb, void* user) { return -1; } // 63
    // Here the default 0 is an ordinary answer rather than a failure, so a kind without zoom needs
    // no special handling; the key frame count below likewise reads as none.
    virtual int WindowInZoomStatus() { return 0; }                                   // 64
    virtual int GetKeyFrameCount() { return 0; }                                     // 65
    virtual int SeekByKeyFrameIndex(int index) { return -1; }                        // 66
    virtual int RegisterSdkwrapperDrawCallback(ZTPlaySdkwrapperDrawCallback cb, void* user) { return -1; } // 67
    virtual int UploadPictureFromMemory(const char* data, int length) { return -1; } // 68
    virtual int DeletePicture(int handle) { return -1; }                             // 69
    virtual int SetColor(const zt_color* color) { return -1; }                       // 70
    virtual int DrawLine(const zt_rect* lines, int count) { return -1; }             // 71
    virtual int DrawRect(const zt_rect* rects, int count) { return -1; }             // 72
    virtual int DrawSolidRect(const zt_rect* rects, int count, float alpha) { return -1; } // 73
    virtual int DrawHollowCircle(const zt_rect* rects, int count) { return -1; }     // 74
    virtual int DrawText(const char* text, const zt_rect* rect) { return -1; }       // 75
    virtual int DrawPicture(int handle, const zt_rect* rect, float alpha) { return -1; } // 76
    virtual int RegisterPictureCallback(const PictureCallbackParam* param) { return -1; } // 77
    virtual int SetZoomCallback(const ZTPlayZoomCallbackParam* param) { return -1; } // 78
    virtual int RegisterSetAudioDbCallback(ZTPlayAudioDbCallback cb, void* user) { return -1; } // 79
    virtual int GetFrameInfo(ZTPlayFrameInfo* info) { return -1; }                   // 80
    virtual int GetNetFrameInfo(ZTPlayFrameInfo* info) { return -1; }                // 81
    virtual int RegisterManyCallbacks(const ZTPlayManyCallbacks* cbs) { return -1; } // 82
    virtual int SetPlayWndEx(void* view, const ZTPlayWndExParam* param) { return -1; } // 83
    virtual int GetNetPlayBufNum() { return -1; }                                    // 84
    virtual void Reserved85(int) {}                                                  // 85
    virtual int SetViewHidden(int hidden) { return -1; }                             // 86
    virtual int KeepsFramesOnly() { return 0; }                                      // 87

    int Kind() const { return m_nKind; }

protected:
    // Takes the kind's row of the table (PlayKinds.h).
    const PlayKindPolicy& TakeKind(int kind)
    {
        // A kind missing from the table gets the net-stream row, and m_nKind is taken from that
        // row, not from the argument, so Kind() then says ZTPLAY_KIND_NET_STREAM. The reference
        // returned points into a constant table of static lifetime, so a constructor may keep it.
        const PlayKindPolicy& p = play_kind_policy(kind);
        m_nKind = p.kind;
        return p;
    }
    // Stays -1 until TakeKind runs, so a kind whose constructor does not call it reports -1 from
    // Kind().
    int m_nKind = -1;
};
