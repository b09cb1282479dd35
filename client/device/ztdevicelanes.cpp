/*
 * Runs each key's jobs in order on a thread that exists only while the key has work. post() queues
 * a job under the core's lock and starts a thread, or lines the lane up for one when 32 are in
 * use. Core::loop takes jobs until its lane is empty, then moves on to a waiting lane or hands its
 * own std::thread to the process-wide reaper to be joined. Each thread shares ownership of the
 * Core, so a job can outlast its DeviceLanes. Where both locks are held at once, the core's is
 * taken before the reaper's.
 */
#include "ztdevicelanes.h"

#include <QCoreApplication>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Threads of one lanes object at most: beyond them (a thousand devices
// asked at once) lanes wait for a thread in turn.
constexpr int kMaxThreads = 32;

// The lane threads of every lanes object: those that ended wait here to be
// joined. Never destroyed: a thread may still reach it while the process ends.
struct Reaper {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::thread> ended;
    // Threads started and not yet moved to ended; endAll() waits for zero.
    int alive = 0;
    bool atEndSet = false;
};

Reaper& reaper()
{
    static Reaper* r = new Reaper;
    return *r;
}

// Joins outside the reaper's lock. A thread listed in ended may still hold its core's lock for a
// moment while it returns, so a caller must not hold that lock here.
void joinEnded()
{
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(reaper().lock);
        ended.swap(reaper().ended);
    }
    for (std::thread& t : ended)
        t.join();
}

} // namespace

struct DeviceLanes::Core {
    struct Lane {
        std::deque<Job> jobs;
        std::thread thread; // runs until the lane is empty
        bool waiting = false; // for a thread, in Core::waiting
    };

    std::string name;
    AtEnd atEnd = AtEnd::LeaveRunning;
    mutable std::mutex lock;
    std::condition_variable ended; // a running job ended
    std::map<const void*, Lane> lanes;
    // Lanes with jobs and no thread, in the order they asked for one.
    std::deque<const void*> waiting;
    // Counts threads, not lanes: a thread passing from one lane to another leaves it unchanged.
    int threads = 0;
    int queued = 0;
    int running = 0;
    bool closed = false;

    static void loop(std::shared_ptr<Core> core, const void* key);
};

void DeviceLanes::Core::loop(std::shared_ptr<Core> core, const void* key)
{
    pthread_setname_np(pthread_self(), core->name.c_str());
    std::unique_lock<std::mutex> lock(core->lock);
    for (;;) {
        Lane& lane = core->lanes.at(key);
        if (core->closed || lane.jobs.empty()) {
            // The lane ends; its thread serves a lane waiting for one, or ends
            // too (a later post makes both anew).
            std::thread self = std::move(lane.thread);
            // The thread object had to be moved out first, because destroying a joinable
            // std::thread terminates the process. The lane reference is dead from here on.
            core->lanes.erase(key);
            const void* next = nullptr;
            bool found = false;
            while (!core->closed && !found && !core->waiting.empty()) {
                next = core->waiting.front();
                core->waiting.pop_front();
                auto it = core->lanes.find(next);
                if (it == core->lanes.end())
                    continue;
                it->second.waiting = false;
                if (it->second.jobs.empty()) { // dropped while it waited
                    core->lanes.erase(it);
                    continue;
                }
                // With 32 threads busy and a 33rd key posted, that key gets the first thread whose
                // own lane runs dry.
                it->second.thread = std::move(self);
                found = true;
            }
            if (found) {
                key = next;
                continue;
            }
            --core->threads;
            std::lock_guard<std::mutex> r(reaper().lock);
            reaper().ended.push_back(std::move(self));
            --reaper().alive;
            reaper().changed.notify_all();
            return;
        }
        Job job = std::move(lane.jobs.front());
        lane.jobs.pop_front();
        --core->queued;
        ++core->running;
        // Unlocked while the job runs, so that other threads, and the job itself, can post or drop
        // meanwhile.
        lock.unlock();
        if (job.run)
            job.run();
        // What the job holds goes before the lane counts it as ended.
        job = Job();
        lock.lock();
        // Counted down only now, so a destructor that waits for running jobs returns after their
        // captures are gone too.
        --core->running;
        core->ended.notify_all();
    }
}

std::vector<std::weak_ptr<DeviceLanes::Core>>& DeviceLanes::cores()
{
    static auto* all = new std::vector<std::weak_ptr<Core>>;
    return *all;
}

void DeviceLanes::endAll()
{
    std::vector<std::shared_ptr<Core>> live;
    {
        std::lock_guard<std::mutex> r(reaper().lock);
        for (const std::weak_ptr<Core>& c : cores())
            if (std::shared_ptr<Core> core = c.lock())
                live.push_back(core);
        cores().clear();
    }
    // Gathers the jobs so that whatever they hold is destroyed with no lock held.
    std::vector<Job> dropped;
    for (const std::shared_ptr<Core>& core : live) {
        std::lock_guard<std::mutex> lock(core->lock);
        core->closed = true;
        for (auto& entry : core->lanes) {
            for (Job& job : entry.second.jobs)
                dropped.push_back(std::move(job));
            entry.second.jobs.clear();
        }
        core->queued = 0;
    }
    dropped.clear();
    {
        std::unique_lock<std::mutex> lock(reaper().lock);
        // A thread lowers alive only after adding itself to ended, under this same lock, so at
        // zero no lane thread is left unlisted.
        reaper().changed.wait(lock, [] { return reaper().alive == 0; });
    }
    joinEnded();
}

DeviceLanes::DeviceLanes(const char* threadName, AtEnd atEnd)
    : m_core(std::make_shared<Core>())
{
    // A thread's name holds 15 characters.
    m_core->name = std::string(threadName ? threadName : "device-lane").substr(0, 15);
    m_core->atEnd = atEnd;
    std::lock_guard<std::mutex> r(reaper().lock);
    auto& all = cores();
    // Cores whose lanes object and threads are gone are pruned here, which keeps the list from
    // growing without end.
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::weak_ptr<Core>& c) { return c.expired(); }),
              all.end());
    all.push_back(m_core);
}

DeviceLanes::~DeviceLanes()
{
    std::vector<Job> dropped;
    {
        std::unique_lock<std::mutex> lock(m_core->lock);
        m_core->closed = true;
        for (auto& entry : m_core->lanes) {
            for (Job& job : entry.second.jobs)
                dropped.push_back(std::move(job));
            entry.second.jobs.clear();
        }
        m_core->queued = 0;
        // The wait gives up the lock so running jobs can finish. With WaitForRunning the
        // destructor must not run inside one of these lanes' own jobs, as running would then never
        // reach zero.
        if (m_core->atEnd == AtEnd::WaitForRunning)
            m_core->ended.wait(lock, [this] { return m_core->running == 0; });
    }
    dropped.clear();
    joinEnded();
}

void DeviceLanes::post(const void* key, Job job)
{
    joinEnded();
    {
        std::lock_guard<std::mutex> r(reaper().lock);
        if (!reaper().atEndSet) {
            reaper().atEndSet = true;
            if (QCoreApplication::instance())
                qAddPostRoutine(&DeviceLanes::endAll);
            else
                std::atexit(&DeviceLanes::endAll);
        }
    }
    // Declared before the lock, so a job folded away is destroyed after the lock is released.
    Job replaced;
    std::lock_guard<std::mutex> lock(m_core->lock);
    // A job posted after closing is discarded without its dropped() being called.
    if (m_core->closed)
        return;
    Core::Lane& lane = m_core->lanes[key];
    if (job.foldable && !job.action.empty()) {
        // Searches from the newest job and stops at the first with this action. With stop and go
        // waiting, a new foldable stop takes the old foldable stop's place ahead of go, and queued
        // stays 2.
        for (auto it = lane.jobs.rbegin(); it != lane.jobs.rend(); ++it) {
            if (it->action != job.action)
                continue;
            if (!it->foldable)
                break;
            replaced = std::move(*it);
            *it = std::move(job);
            return;
        }
    }
    lane.jobs.push_back(std::move(job));
    ++m_core->queued;
    // A lane's thread checks the queue under the lock before it ends, so it will find this job.
    if (lane.thread.joinable() || lane.waiting)
        return;
    if (m_core->threads >= kMaxThreads) {
        lane.waiting = true;
        m_core->waiting.push_back(key);
        return;
    }
    ++m_core->threads;
    {
        std::lock_guard<std::mutex> r(reaper().lock);
        // Counted before the thread starts, so the thread's own decrement cannot come first.
        ++reaper().alive;
    }
    // Started with the core's lock held: loop() takes that lock first, so lane.thread is assigned
    // before loop() moves it out.
    lane.thread = std::thread(&Core::loop, m_core, key);
}

void DeviceLanes::drop(const void* key)
{
    std::deque<Job> gone;
    {
        std::lock_guard<std::mutex> lock(m_core->lock);
        auto it = m_core->lanes.find(key);
        if (it == m_core->lanes.end())
            return;
        // The emptied lane stays in the map; its thread, or the one that later picks it from
        // waiting, erases it.
        gone.swap(it->second.jobs);
        m_core->queued -= int(gone.size());
    }
    // Runs without the lock, so dropped() may itself post to these lanes.
    for (Job& job : gone)
        if (job.dropped)
            job.dropped();
}

int DeviceLanes::pending() const
{
    std::lock_guard<std::mutex> lock(m_core->lock);
    return m_core->queued + m_core->running;
}

int DeviceLanes::threads()
{
    std::lock_guard<std::mutex> r(reaper().lock);
    return reaper().alive;
}
