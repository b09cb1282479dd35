// CFishEyeCtrl: turns the mouse gestures and PTZ buttons of one engine's
// views into view parameters. Every operation copies the current parameter
// set, changes it and stores it back through the engine (which clamps). A
// thread of its own keeps a flung view turning after the mouse is released.
//
// Lock order: the control's lock, then the engine's mutex. The engine only
// touches the control's atomic state, never its lock.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Video/fisheye/fish_types.h"

class CFishCorrect;

namespace FishEye {
// Starts body(arg) on a thread: default attributes, or round-robin
// scheduling at the given priority when it is positive.
bool CreateThread(std::thread& out, void (*body)(void*), void* arg, int priority = 0);
}

class CFishEyeCtrl {
public:
    explicit CFishEyeCtrl(CFishCorrect* engine);
    ~CFishEyeCtrl();
    CFishEyeCtrl(const CFishEyeCtrl&) = delete;
    CFishEyeCtrl& operator=(const CFishEyeCtrl&) = delete;

    void mousePressEvent(const ztFISHEYE_CTRL_INFO_S* e);
    void mouseMoveEvent(const ztFISHEYE_CTRL_INFO_S* e);
    void mouseReleaseEvent(const ztFISHEYE_CTRL_INFO_S* e);
    void mouseDoubleClickEvent(const ztFISHEYE_CTRL_INFO_S* e);
    void wheelEvent(const ztFISHEYE_CTRL_INFO_S* e);
    void ptzEvent(ztFISH_MOVE_S m);
    void mouseSpeedClear();
    void MouseReleaseThreadInit();
    void MouseReleaseThreadDeInit();

    uint32_t Selected() const { return sel.load(); }
    uint32_t DragView() const { return dragView.load(); }
    bool InertiaArmed() const { return inertia.load() != 0; }
    bool Dragging() const { return dragging.load() != 0; }
    // A layout switch: requests address view 0 again.
    void ResetCurrentView() { sel = 0; }
    // Snapshot and preview events.
    void SnapShot(int view, const char* path, ztFISH_SNAPSHOT_E type);
    void TogglePreview();
    // Whether the inertia thread runs (tests).
    bool ThreadRunning() const { return threadRun.load() != 0; }

private:
    static void MouseReleaseThreadBody(void* self);
    void Body();
    bool Store();
    bool HitPtzView(int j, float xn, float yn) const;

    std::atomic<uint32_t> sel{0};
    std::atomic<uint8_t> inertia{0};
    std::atomic<uint8_t> dragging{0};
    std::atomic<uint32_t> dragView{0};
    CFishCorrect* m_engine;
    ztFISHEYE_ATTR_S attr{};
    ztFISHEYE_INITANGLE_S initFrame{};
    std::atomic<uint8_t> threadRun{0};
    std::thread m_thread;
    float lastX = 0, lastY = 0, dx = 0, dy = 0;
    float absDx = 0, absDy = 0;
    std::atomic<int32_t> steps{0};
    std::atomic<float> speed{0};
    std::mutex m_lock;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};
