/*
 * Plays several stream members as one group, normally releasing their pictures in order of time
 * against a shared clock. StartPlay starts the members and runs TimeLine as a task; each round it
 * waits for the members' events, picks the earliest picture, sleeps until it is due and starts its
 * render. Members added or removed during play are queued, and TimeLine applies the queues between
 * rounds. m_lock guards the member list and the queues. StopPlay clears m_bPlaying, wakes the
 * waits and lets the task end before it stops the members.
 */
#include "SyncPlay.h"

#include <algorithm>
#include <unistd.h>

#include "Base/sl_task.h"
#include "Base/zt_clock.h"
#include "NetStreamPlay.h"

namespace {

// A member's next time when it has no picture to offer. It has to be ruled out before a time is
// compared or subtracted.
constexpr uint64_t kNone = UINT64_MAX;
constexpr uint64_t kFarAhead = 10000000;    // a member this far ahead only shows its picture again
constexpr uint64_t kRepeatEvery = 200000;   // ... at most this often
constexpr uint64_t kMaxJump = 1200000;      // a larger step between pictures counts as 40 ms
constexpr uint64_t kMaxKeyJump = 20000000;  // ... unless key picture follows key picture
constexpr uint64_t kClockSlip = 1999999;    // a group clock this far off starts again from now

// Microseconds cut to whole milliseconds: 1234567 gives 1234000.
uint64_t now_us_ms() { return zt_now_us() / 1000 * 1000; }

} // namespace

CSyncPlay::CSyncPlay()
{
    TakeKind(ZTPLAY_KIND_SYNC_PLAY);
    sl_event_init(&m_timeLineEnded, false, false);
    sl_event_init(&m_sleep, false, false);
}

CSyncPlay::~CSyncPlay()
{
    // TimeLine uses both events and this object, so it must have ended before they are destroyed.
    StopPlay();
    sl_event_destroy(&m_timeLineEnded);
    sl_event_destroy(&m_sleep);
}

// Turns a step between pictures into the wait at this speed: 40000 becomes 160000 in SLOW4 and
// 10000 in FAST4. Other modes leave it alone.
uint64_t CSyncPlay::CalculatePts(uint64_t delta, int mode)
{
    switch (mode) {
    case ZTPLAY_MODE_SLOW2: return delta * 2;
    case ZTPLAY_MODE_SLOW4: return delta * 4;
    case ZTPLAY_MODE_SLOW8: return delta * 8;
    case ZTPLAY_MODE_SLOW16: return delta * 16;
    case ZTPLAY_MODE_FAST2: return delta >> 1;
    case ZTPLAY_MODE_FAST4: return delta >> 2;
    case ZTPLAY_MODE_FAST8: return delta >> 3;
    case ZTPLAY_MODE_FAST16: return delta >> 4;
    default: return delta;
    }
}

int CSyncPlay::SetCallbackMessage(void* window, unsigned message, void* user)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_hMsgWnd = window;
    m_nMsgNo = message;
    m_pMsgUser = user;
    return 0;
}

int CSyncPlay::SetCallbackMessageEx(ZTPlayMessageCallback cb, void* user)
{
    std::lock_guard<std::mutex> lock(m_cbMutex);
    m_fnMsg = cb;
    m_pMsgUser = user;
    return 0;
}

void CSyncPlay::SendMsgToPlayWnd(unsigned message)
{
    // The exchange drops repeats: at the end of the data TimeLine comes here round after round,
    // yet the client is told once, until StopPlay sets m_nLastMessage back to -1.
    if (m_nLastMessage.exchange(int(message)) == int(message))
        return;
    ZTPlayMessageCallback cb;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_cbMutex);
        if (m_hMsgWnd)
            return;
        cb = m_fnMsg;
        user = m_pMsgUser;
    }
    if (cb)
        cb(message, user);
}

int CSyncPlay::GetPlayMode() { return m_nPlayMode.load(); }

uint64_t CSyncPlay::GetCurPlayedTime() { return m_nLastTime.load(); }

void CSyncPlay::Unlink(CNetStreamPlay* member) { member->SetSyncPlayInstance(nullptr); }

int CSyncPlay::AddSyncPlayInstance(CPlayInstance* instance)
{
    auto* member = dynamic_cast<CNetStreamPlay*>(instance);
    if (!member)
        return -1;
    std::lock_guard<std::mutex> lock(m_lock);
    // TimeLine keeps its states in step with m_members by index, so while playing the list is left
    // to it and the request waits in the queue.
    if (m_bPlaying) {
        m_pendingAdditions.push_back(member);
        return 0;
    }
    if (std::find(m_members.begin(), m_members.end(), member) == m_members.end()) {
        m_members.push_back(member);
        member->SetSyncPlayInstance(this);
    }
    return 0;
}

int CSyncPlay::DelSyncPlayInstance(CPlayInstance* instance)
{
    auto* member = dynamic_cast<CNetStreamPlay*>(instance);
    if (!member)
        return -1;
    bool playing;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        playing = m_bPlaying;
        if (playing) {
            m_pendingRemovals.push_back(member);
            sl_event_set(member->SyncEvent()); // the time line must not wait for it
        } else {
            auto it = std::find(m_members.begin(), m_members.end(), member);
            if (it == m_members.end())
                return 0;
            m_members.erase(it);
        }
    }
    if (playing) {
        member->InputNetFrame(nullptr, 0);
    } else {
        member->RenderWithBlack();
        Unlink(member);
    }
    return 0;
}

int CSyncPlay::SetPlayMode(int mode, int flag)
{
    if (!m_bPlaying.load())
        return 0;
    if (mode == m_nPlayMode.load() && mode != ZTPLAY_MODE_SINGLE_FRAME)
        return 0;
    m_nPlayMode = mode;
    std::vector<CNetStreamPlay*> members;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        members = m_members;
    }
    for (CNetStreamPlay* m : members)
        m->SetPlayMode(mode, flag);
    sl_event_set(&m_sleep); // a new speed applies from the next picture
    return 0;
}

int CSyncPlay::StartPlay()
{
    std::vector<CNetStreamPlay*> members;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bPlaying)
            return 0;
        if (m_members.empty())
            return -1;
        m_bPlaying = true;
        m_bTimeLineRunning = true;
        members = m_members;
    }
    for (CNetStreamPlay* m : members)
        m->StartPlay();
    // Reset before the task exists; afterwards it could wipe out the signal of a task that ended
    // at once and leave StopPlay waiting for ever.
    sl_event_reset(&m_timeLineEnded);
    if (sl_task_add(&CSyncPlay::TimeLineTask, this) != 0) {
        std::lock_guard<std::mutex> lock(m_lock);
        // No task will signal the end, so it is done here; otherwise StopPlay would wait for ever.
        m_bTimeLineRunning = false;
        sl_event_set(&m_timeLineEnded);
    }
    return 0;
}

int CSyncPlay::StopPlay()
{
    std::vector<CNetStreamPlay*> members;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bPlaying)
            return 0;
        m_bPlaying = false;
        // Wake the time line wherever it waits.
        for (CNetStreamPlay* m : m_members)
            sl_event_set(m->SyncEvent());
        sl_event_set(&m_sleep);
    }
    // Waited for without m_lock, because TimeLine takes that lock before it signals.
    sl_event_wait(&m_timeLineEnded, SL_EVENT_INFINITE);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Copied before the queues are applied: a member being removed is still stopped below, and
        // one being added, which was not started, is not.
        members = m_members;
        // Changes asked for after the last round.
        for (CNetStreamPlay* r : m_pendingRemovals) {
            auto it = std::find(m_members.begin(), m_members.end(), r);
            if (it != m_members.end())
                m_members.erase(it);
        }
        for (CNetStreamPlay* a : m_pendingAdditions)
            if (std::find(m_members.begin(), m_members.end(), a) == m_members.end()) {
                m_members.push_back(a);
                a->SetSyncPlayInstance(this);
            }
        m_pendingRemovals.clear();
        m_pendingAdditions.clear();
    }
    for (CNetStreamPlay* m : members)
        m->StopPlay();
    m_nPlayMode = ZTPLAY_MODE_NORMAL;
    m_nLastTime = 0;
    m_nLastMessage = -1;
    return 0;
}

void* CSyncPlay::TimeLineTask(void* self)
{
    static_cast<CSyncPlay*>(self)->TimeLine();
    return nullptr;
}

void CSyncPlay::Sleep(unsigned ms) { sl_event_wait(&m_sleep, ms); }

bool CSyncPlay::MarkBusy(CNetStreamPlay* member)
{
    // Polls every 3 ms until the member's mark can be taken; false means playback ended and the
    // member is not to be rendered.
    while (!member->TryMarkRenderBusy()) {
        if (!m_bPlaying.load())
            return false;
        usleep(3000);
    }
    return true;
}

// The caller holds m_lock. states[i] belongs to m_members[i], so both lists are changed together.
// Removals go first and cancel a waiting addition of the same member: a newcomer added and removed
// within one round is not started.
void CSyncPlay::ApplyPendingWithoutLock(std::vector<SyncMemberState>& states)
{
    for (CNetStreamPlay* r : m_pendingRemovals) {
        auto a = std::find(m_pendingAdditions.begin(), m_pendingAdditions.end(), r);
        if (a != m_pendingAdditions.end())
            m_pendingAdditions.erase(a);
        auto it = std::find(m_members.begin(), m_members.end(), r);
        if (it == m_members.end())
            continue;
        states.erase(states.begin() + (it - m_members.begin()));
        m_members.erase(it);
        // Taken out while playing: it stops (its view keeps the last
        // picture), leaves the group and is told.
        r->StopPlay();
        Unlink(r);
        r->SendMsgToPlayWnd(ZTPLAY_MSG_SYNC_REMOVED);
    }
    m_pendingRemovals.clear();
    for (CNetStreamPlay* a : m_pendingAdditions) {
        if (std::find(m_members.begin(), m_members.end(), a) != m_members.end())
            continue;
        a->SetSyncPlayInstance(this);
        a->SetPlayMode(m_nPlayMode.load(), 0);
        a->StartPlay();
        m_members.push_back(a);
        states.push_back(SyncMemberState{a, false, 0, kNone});
    }
    m_pendingAdditions.clear();
}

void CSyncPlay::TimeLine()
{
    std::vector<SyncMemberState> states;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (CNetStreamPlay* m : m_members)
            states.push_back(SyncMemberState{m, false, 0, kNone});
    }
    // T is when the latest picture is due on the group clock, 0 while that clock has not started;
    // last_min is that picture's own time, which the pause compares against.
    uint64_t T = 0, last_min = 0;
    int prev_choice = -1;
    while (m_bPlaying.load()) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            ApplyPendingWithoutLock(states);
        }
        if (states.empty()) {
            // The last member left: idle until one comes or the stop.
            Sleep(40);
            prev_choice = -1;
            continue;
        }
        // Every member has published its next picture.
        for (const SyncMemberState& s : states)
            sl_event_wait(s.member->SyncEvent(), SL_EVENT_INFINITE);
        // StopPlay also sets the members' events, so the wait above can end without a picture
        // being there.
        if (!m_bPlaying.load())
            break;
        {
            // A removal asked for meanwhile is applied before anyone is chosen.
            std::lock_guard<std::mutex> lock(m_lock);
            if (!m_pendingRemovals.empty() || !m_pendingAdditions.empty())
                continue;
        }

        if (m_nPlayMode.load() == ZTPLAY_MODE_PAUSE) {
            while (m_bPlaying.load() && m_nPlayMode.load() == ZTPLAY_MODE_PAUSE) {
                for (SyncMemberState& s : states) {
                    bool key;
                    s.member->SyncNext(s.next, key);
                    const uint64_t gap = s.next > last_min ? s.next - last_min : last_min - s.next;
                    // Tried once rather than waited for: a member still rendering is passed over
                    // until the next turn.
                    if (s.next != kNone && gap < kFarAhead && s.member->TryMarkRenderBusy())
                        CNetStreamPlay::TimeLineRenderWorkItem(s.member);
                }
                Sleep(40);
            }
            if (!m_bPlaying.load())
                break;
            // The clock restarts here, so the time spent paused is not made up by rushing.
            T = now_us_ms();
        }

        const int mode = m_nPlayMode.load();
        int choice = -1;
        bool choice_key = false;
        for (size_t i = 0; i < states.size(); ++i) {
            bool key;
            states[i].member->SyncNext(states[i].next, key);
            // The strict comparison gives a tie to the member earlier in the list: times 5000,
            // 4000, 4000 choose index 1.
            if (states[i].next != kNone && (choice < 0 || states[i].next < states[size_t(choice)].next)) {
                choice = int(i);
                choice_key = key;
            }
        }
        if (mode == ZTPLAY_MODE_SINGLE_FRAME) {
            usleep(3000);
            // Single-frame goes round the members in turn, not by time: with three members, 2 is
            // followed by 0, and a prev_choice of -1 also leads to 0.
            choice = prev_choice + 1 < int(states.size()) ? prev_choice + 1 : 0;
            bool key;
            uint64_t next;
            states[size_t(choice)].member->SyncNext(next, key);
            choice_key = key;
        } else if (choice < 0) {
            // Every member at the end of its data.
            SendMsgToPlayWnd(ZTPLAY_MSG_FILE_PLAY_END);
            Sleep(40);
            prev_choice = -1;
            continue;
        }
        SyncMemberState& chosen = states[size_t(choice)];
        // Cleared before the render starts, so that a signal for the member's following picture is
        // not wiped out.
        sl_event_reset(chosen.member->SyncEvent());
        if (!MarkBusy(chosen.member))
            break;

        const uint64_t now = now_us_ms();
        const uint64_t ts = chosen.next;
        const uint64_t off = now > T ? now - T : T - now;
        if (T != 0 && off <= kClockSlip && ts != kNone) {
            // Unsigned, so a step back in time wraps to a huge value, exceeds the limit and
            // becomes 40 ms. A 5 s step is also cut to 40 ms, unless both this picture and the
            // member's previous one are key pictures.
            uint64_t delta = ts - m_nLastTime.load();
            const uint64_t limit = (choice_key && chosen.last_key) ? kMaxKeyJump : kMaxJump;
            if (delta > limit)
                delta = 40000;
            chosen.last_key = choice_key;
            delta = CalculatePts(delta, mode);
            m_nLastTime = ts;
            // T advances by the step, not from now, so small delays do not add up. With T 1000000,
            // a step of 40000 and now 1010000, T becomes 1040000 and the sleep is 30 ms.
            T += delta;
            if (T > now + 3000)
                Sleep(unsigned((T - now) / 1000));
        } else {
            // With no clock yet, a clock 2 s or more off, or a picture without a time, the picture
            // is released at once and the clock starts from now.
            if (ts != kNone)
                m_nLastTime = ts;
            chosen.last_key = choice_key;
            T = now;
        }
        chosen.last_release = T;
        CNetStreamPlay::TimeLineRenderWorkItem(chosen.member);

        // Members far ahead (or at their end) show their picture again now and then.
        for (SyncMemberState& s : states) {
            if (&s == &chosen)
                continue;
            bool key;
            s.member->SyncNext(s.next, key);
            const bool far = s.next == kNone || (ts != kNone && s.next > ts && s.next - ts > kFarAhead);
            if (far && s.last_release + kRepeatEvery < T) {
                if (!MarkBusy(s.member))
                    break;
                s.last_release = T;
                CNetStreamPlay::TimeLineRenderWithCurrentPictureWorkItem(s.member);
            }
        }
        if (ts != kNone)
            last_min = ts;
        prev_choice = choice;
    }
    // StopPlay takes m_lock again after its wait, so it cannot return, and the destructor cannot
    // go on, before this lock is let go.
    std::lock_guard<std::mutex> lock(m_lock);
    m_bTimeLineRunning = false;
    sl_event_set(&m_timeLineEnded);
}
