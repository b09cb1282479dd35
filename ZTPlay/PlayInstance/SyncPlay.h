// Sync play: several file-play instances on one time line. Each member
// keeps its file, queue, decoder and view and publishes the time of its
// next picture; one time-line task picks the member whose picture is due
// next, paces the group clock by the picture times and the play mode, and
// asks that member to render.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Base/sl_event.h"
#include "PlayInstance.h"

class CNetStreamPlay;

class CSyncPlay : public CPlayInstance {
public:
    CSyncPlay();
    ~CSyncPlay() override;

    int StartPlay() override;
    int StopPlay() override;
    int SetCallbackMessage(void* window, unsigned message, void* user) override;
    int SetCallbackMessageEx(ZTPlayMessageCallback cb, void* user) override;
    int SetPlayMode(int mode, int flag) override;
    int GetPlayMode() override;
    uint64_t GetCurPlayedTime() override;
    int AddSyncPlayInstance(CPlayInstance* member) override;
    int DelSyncPlayInstance(CPlayInstance* member) override;

    // A time difference under a play mode: slow modes stretch it, fast
    // modes shrink it.
    static uint64_t CalculatePts(uint64_t delta, int mode);

private:
    struct SyncMemberState {
        CNetStreamPlay* member;
        bool last_key;          // the picture released last was a key picture
        uint64_t last_release;  // group clock of the last release
        uint64_t next;          // the member's next picture time
    };

    static void* TimeLineTask(void* self);
    void TimeLine();
    void SendMsgToPlayWnd(unsigned message);
    void ApplyPendingWithoutLock(std::vector<SyncMemberState>& states);
    void Sleep(unsigned ms);
    // Waits for a member's render to finish, then marks the next one.
    bool MarkBusy(CNetStreamPlay* member);
    void Unlink(CNetStreamPlay* member);

    std::mutex m_cbMutex;
    void* m_hMsgWnd = nullptr;
    unsigned m_nMsgNo = 0;
    void* m_pMsgUser = nullptr;
    ZTPlayMessageCallback m_fnMsg = nullptr;

    std::mutex m_lock; // the pending lists, the playing flag and the time line's end
    std::atomic<bool> m_bPlaying{false};
    bool m_bTimeLineRunning = false;
    std::atomic<int> m_nPlayMode{1};
    std::atomic<uint64_t> m_nLastTime{0};
    std::atomic<int> m_nLastMessage{-1};
    std::vector<CNetStreamPlay*> m_members;
    std::vector<CNetStreamPlay*> m_pendingRemovals, m_pendingAdditions;
    sl_event m_timeLineEnded;
    sl_event m_sleep; // timed waits of the time line; set to wake it
};
