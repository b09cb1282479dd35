// Jobs that wait for a device, in one lane per device. A lane runs its jobs
// one at a time, in the order posted, on a thread of its own, beside every
// other lane: a device slow to answer (a 30 s camera search, a recorder that
// never answers) holds back its own jobs only.
//
// What it promises:
// - A lane's thread exists while the lane has work, no longer; so
//   there are never more threads than devices with work. A thread that ended
//   is joined by the next post of any lanes object, or when the application
//   ends; nothing ever waits for a job that still runs, except that end,
//   where jobs not begun are dropped.
// - drop(key) ends the jobs of that key not begun yet at once: each one's
//   dropped() runs, on the calling thread, and its run() never does. The job
//   running goes on to its end.
// - The destructor drops every job not begun (without calling dropped()) and
//   leaves a running one to end on its thread, unless the lanes were made to
//   wait for it. A job must then carry what it uses (a ticket, shared state),
//   never the lanes object or its owner.
//
// Keys only tell lanes apart: a key is never read.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DeviceLanes
{
public:
    struct Job {
        std::function<void()> run;
        // The job ends without running (drop()).
        std::function<void()> dropped;
        // A foldable job whose lane's last waiting job of the same action is
        // foldable too replaces it there: a hundred stops of one move wait
        // as one, and a job of the action posted between two keeps both.
        std::string action;
        bool foldable = false;
    };

    enum class AtEnd { LeaveRunning, WaitForRunning };

    explicit DeviceLanes(const char* threadName, AtEnd atEnd = AtEnd::LeaveRunning);
    ~DeviceLanes();
    DeviceLanes(const DeviceLanes&) = delete;
    DeviceLanes& operator=(const DeviceLanes&) = delete;

    void post(const void* key, Job job);
    void drop(const void* key);
    // Jobs posted and not yet ended, of every lane.
    int pending() const;
    // Lane threads alive, of every lanes object.
    static int threads();

private:
    struct Core;
    // At the application's end: jobs not begun are dropped everywhere, and
    // every lane thread has ended and is joined.
    static void endAll();
    static std::vector<std::weak_ptr<Core>>& cores(); // under the reaper's lock

    std::shared_ptr<Core> m_core;
};
