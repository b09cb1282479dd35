#include "ptzrequestqueue.h"

#include <QMetaObject>

#include <mutex>

// What the calls share with the queue: results are handed over only while
// the queue lives, under the lock its destructor takes; the receiver
// outlives its queue.
struct PtzRequestQueue::Shared {
    std::mutex lock;
    bool alive = true;

    void deliver(QObject* receiver, const std::function<void(int)>& done, int result)
    {
        std::lock_guard<std::mutex> l(lock);
        if (!alive || !done || !receiver)
            return;
        QMetaObject::invokeMethod(receiver, [done, result] { done(result); }, Qt::QueuedConnection);
    }
};

PtzRequestQueue::PtzRequestQueue()
    : m_shared(std::make_shared<Shared>())
    , m_lanes("ptz-request")
{
    m_departures = DeviceDepartures::listen([this](const void* device) { m_lanes.drop(device); });
}

PtzRequestQueue::~PtzRequestQueue()
{
    DeviceDepartures::unlisten(m_departures);
    std::lock_guard<std::mutex> l(m_shared->lock);
    m_shared->alive = false;
}

void PtzRequestQueue::post(const DeviceTicket& device, std::function<int(devBase*)> call, QObject* receiver,
                           std::function<void(int)> done, const std::string& action, bool foldable)
{
    std::shared_ptr<Shared> shared = m_shared;
    QObject* to = receiver;
    // A device gone already: its lane may still run a call of it.
    if (!device.alive()) {
        shared->deliver(to, done, DeviceTicket::kGone);
        return;
    }
    DeviceLanes::Job job;
    job.run = [shared, device, call, to, done] {
        shared->deliver(to, done, device.run([&](devBase* f) { return call ? call(f) : 0; }));
    };
    job.dropped = [shared, to, done] { shared->deliver(to, done, DeviceTicket::kGone); };
    job.action = action;
    job.foldable = foldable;
    m_lanes.post(device.id(), std::move(job));
}

int PtzRequestQueue::pending() const
{
    return m_lanes.pending();
}
