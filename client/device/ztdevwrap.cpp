#include "ztdevwrap.h"

#include "qt_sdk_wrapper.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int kReplyBuffer = 4 * 1024 * 1024;
constexpr int kDefaultMessageType = 890;

std::mutex s_instanceLock;
ztDevWrap* s_instance = nullptr;
bool s_destroyed = false;

// The facades' parameter requests come to this worker: the facade hands
// them on through its hooks, as it names no layer above it.
[[maybe_unused]] const bool s_facadePostsHere = [] {
    devBase::s_postQuery = [](int vendor, void* handle, int tag, const QString& request, QObject* receiver) {
        if (ztDevWrap* wrap = ztDevWrap::getDevWrap())
            wrap->postQueryMsgToDev(vendor, handle, tag, request, receiver);
    };
    devBase::s_postSet = [](int vendor, void* handle, int tag, const QString& request, const QString& data,
                            QObject* receiver) {
        if (ztDevWrap* wrap = ztDevWrap::getDevWrap())
            wrap->postSetMsgToDev(vendor, handle, tag, request, data, receiver);
    };
    return true;
}();

} // namespace

ztDevWrap* ztDevWrap::getDevWrap()
{
    std::lock_guard<std::mutex> lock(s_instanceLock);
    if (!s_instance && !s_destroyed) {
        s_instance = new ztDevWrap;
        // The worker thread must end while Qt still runs.
        if (QCoreApplication::instance())
            qAddPostRoutine(&ztDevWrap::destroy);
        else
            std::atexit(&ztDevWrap::destroy);
    }
    return s_instance;
}

ztDevWrap* ztDevWrap::existing()
{
    std::lock_guard<std::mutex> lock(s_instanceLock);
    return s_instance;
}

void ztDevWrap::destroy()
{
    ztDevWrap* wrap = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_instanceLock);
        wrap = s_instance;
        s_instance = nullptr;
        s_destroyed = true;
    }
    delete wrap;
}

ztDevWrap::ztDevWrap()
    : m_lanes(new DeviceLanes("dev-request", DeviceLanes::AtEnd::WaitForRunning))
{
    // A facade that leaves takes its queued requests with it.
    m_departures = DeviceDepartures::listen([this](const void* facade) {
        RemoveDevIdMap(static_cast<const devBase*>(facade)->deviceHandle());
    });
}

ztDevWrap::~ztDevWrap()
{
    DeviceDepartures::unlisten(m_departures);
    // A request that runs finishes; those still queued are not run.
    m_lanes.reset();
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& entry : m_devices)
        dropPayload(entry.second);
}

void ztDevWrap::enqueue(QObject* receiver, void* device, int eventType, int first, std::function<void(quint64)> run,
                        std::shared_ptr<QByteArray> payload)
{
    // Looked up before the request lock: the facade registry has its own.
    const DeviceTicket ticket = DeviceTicket::ofHandle(device);
    quint64 id = 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto it = m_receivers.find(receiver);
        // A requester at the address of one deleted is another requester.
        if (it == m_receivers.end() || it->second.guard.isNull())
            it = m_receivers.insert_or_assign(receiver, Receiver{m_nextGeneration++, QPointer<QObject>(receiver)})
                     .first;
        Pending p;
        p.id = id = m_nextId++;
        p.generation = it->second.generation;
        p.receiver = receiver;
        p.eventType = eventType;
        p.first = first;
        p.ticket = ticket;
        p.payload = std::move(payload);
        if (p.payload)
            ++m_ownedPayloads;
        m_devices.emplace(device, p);
    }
    DeviceLanes::Job job;
    job.run = [run, id] { run(id); };
    m_lanes->post(device, std::move(job));
}

void ztDevWrap::dropPayload(Pending& p)
{
    if (!p.payload)
        return;
    // The bytes may be a key: cleared before they go.
    volatile char* bytes = p.payload->data();
    for (int i = 0; i < p.payload->size(); ++i)
        bytes[i] = 0;
    p.payload.reset();
    --m_ownedPayloads;
}

int ztDevWrap::ownedPayloads()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_ownedPayloads;
}

void ztDevWrap::postOwnedSimpleMsgToDev(int vendor, void* device, int type, int subType, QByteArray payload,
                                        QObject* receiver)
{
    // Detached here, on the poster's thread: the worker's copy is the only one.
    auto owned = std::make_shared<QByteArray>(payload.constData(), payload.size());
    payload.fill('\0');
    void* data = owned->data();
    const int length = owned->size();
    enqueue(receiver, device, DevEvent_SimpleCommand, subType, [=](quint64 id) {
        ztMsgWrap::recvSetSimpleMsg(this, vendor, device, type, subType, data, length, receiver, id);
    }, std::move(owned));
}

void ztDevWrap::postQueryMsgToDev(int vendor, void* device, int tag, QString request, QObject* receiver)
{
    enqueue(receiver, device, DevEvent_QueryParam, tag, [=](quint64 id) {
        ztMsgWrap::recvMsg(this, vendor, device, tag, request, receiver, id);
    });
}

void ztDevWrap::postSetMsgToDev(int vendor, void* device, int tag, QString request, QString data, QObject* receiver)
{
    enqueue(receiver, device, DevEvent_SetParam, tag, [=](quint64 id) {
        ztMsgWrap::recvSetMsg(this, vendor, device, tag, request, data, receiver, id);
    });
}

void ztDevWrap::postSimpleMsgToDev(int vendor, void* device, int type, int subType, QObject* receiver)
{
    enqueue(receiver, device, DevEvent_SimpleCommand, subType, [=](quint64 id) {
        ztMsgWrap::recvSimpleMsg(this, vendor, device, type, subType, receiver, id);
    });
}

void ztDevWrap::postSetSimpleMsgToDev(int vendor, void* device, int type, int subType, void* payload, int length,
                                      QObject* receiver)
{
    enqueue(receiver, device, DevEvent_SimpleCommand, subType, [=](quint64 id) {
        ztMsgWrap::recvSetSimpleMsg(this, vendor, device, type, subType, payload, length, receiver, id);
    });
}

void ztDevWrap::RemoveWebRemoteMap(QObject* receiver)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_receivers.erase(receiver);
}

void ztDevWrap::RemoveDevIdMap(void* device)
{
    struct Gone {
        QObject* receiver;
        quint64 generation;
        int type, first;
    };
    std::vector<Gone> gone;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Queued requests never run. Those of a facade answer kGone now, so
        // their requesters hear an end without waiting for the request that
        // runs; one running still uses the device (a facade's holds it).
        auto range = m_devices.equal_range(device);
        for (auto it = range.first; it != range.second;) {
            if (it->second.executing) {
                ++it;
                continue;
            }
            if (!it->second.ticket.isNull())
                gone.push_back(Gone{it->second.receiver, it->second.generation, it->second.eventType,
                                    it->second.first});
            dropPayload(it->second);
            it = m_devices.erase(it);
        }
    }
    m_lanes->drop(device);
    for (const Gone& g : gone)
        deliver(g.receiver, g.generation,
                new QDevDataEvent(g.type, g.first, DeviceTicket::kGone, g.type == DevEvent_QueryParam ? "" : nullptr,
                                  nullptr));
    std::unique_lock<std::mutex> lock(m_lock);
    // One of a bare handle uses what only its caller keeps alive: waited for
    // (not on its own lane, which would wait on itself).
    m_ended.wait(lock, [&] {
        auto r = m_devices.equal_range(device);
        for (auto it = r.first; it != r.second; ++it)
            if (it->second.ticket.isNull() && it->second.runner != std::this_thread::get_id())
                return false;
        return true;
    });
}

bool ztDevWrap::isExecutingTask(void* device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto range = m_devices.equal_range(device);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.executing)
            return true;
    }
    return false;
}

bool ztDevWrap::isIntab(QObject* receiver)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_receivers.count(receiver) != 0;
}

bool ztDevWrap::existDevId(void* device)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_devices.count(device) != 0;
}

bool ztDevWrap::ExecutingTask(void* device, quint64 request_id, quint64& generation, DeviceHold& hold, bool& gone)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto range = m_devices.equal_range(device);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.id == request_id) {
            it->second.executing = true;
            it->second.runner = std::this_thread::get_id();
            generation = it->second.generation;
            // Taken under the request lock, so a RemoveDevIdMap either
            // dropped the request or finds it executing and held.
            if (!it->second.ticket.isNull()) {
                hold = it->second.ticket.hold();
                gone = !hold;
            }
            return true;
        }
    }
    return false;
}

void ztDevWrap::ExecuComplete(void* device, quint64 request_id)
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto range = m_devices.equal_range(device);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.id == request_id) {
            dropPayload(it->second);
            m_devices.erase(it);
            break;
        }
    }
    m_ended.notify_all();
}

void ztDevWrap::deliver(QObject* receiver, quint64 generation, QEvent* event)
{
    std::unique_ptr<QEvent> owned(event);
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_receivers.find(receiver);
    if (!receiver || it == m_receivers.end() || it->second.generation != generation)
        return;
    // Handed over on the main thread, where requesters live and are deleted:
    // only there does the guard tell for certain that the requester is alive.
    QPointer<QObject> guard = it->second.guard;
    // The hand-over owns the event until it is posted: one the application
    // never runs (it is ending) frees the event with itself.
    struct HandedOver {
        QEvent* event;
        ~HandedOver() { delete event; }
    };
    std::shared_ptr<HandedOver> e(new HandedOver{owned.release()});
    // Posted under this lock, which the call takes first: a hand-over that a
    // thread checker sees, not only Qt's queue.
    static std::mutex handOver;
    std::lock_guard<std::mutex> posting(handOver);
    if (qApp)
        QMetaObject::invokeMethod(qApp, [guard, e] {
            { std::lock_guard<std::mutex> taken(handOver); }
            if (guard)
                QCoreApplication::postEvent(guard.data(), std::exchange(e->event, nullptr), 0);
        }, Qt::QueuedConnection);
}

// --- worker ------------------------------------------------------------------

namespace {

// Runs one request unless its device was forgotten meanwhile; run() makes the
// SDK call and returns the result event for the receiver.
template <class Run>
void execute(ztDevWrap* wrap, void* device, QObject* receiver, quint64 request_id, Run run)
{
    quint64 generation = 0;
    DeviceHold hold;
    bool gone = false;
    if (!wrap->ExecutingTask(device, request_id, generation, hold, gone))
        return;
    // A facade's device that went before its request ran: kGone, the device
    // untouched.
    QEvent* result = run(gone);
    hold.release();
    // Completed (an owned payload wiped) before the result is posted.
    wrap->ExecuComplete(device, request_id);
    wrap->deliver(receiver, generation, result);
    emit wrap->taskComplete();
}

} // namespace

void ztMsgWrap::recvMsg(ztDevWrap* wrap, int vendor, void* device, int tag, QString request, QObject* receiver,
                        quint64 request_id)
{
    execute(wrap, device, receiver, request_id, [&](bool gone) {
        if (gone)
            return new QDevDataEvent(DevEvent_QueryParam, tag, DeviceTicket::kGone, "", nullptr);
        // Every backend writes a whole zero-ended answer or nothing, so only
        // the first byte needs clearing: filling all 4 MiB cost more than
        // most queries.
        std::unique_ptr<char[]> reply(new char[kReplyBuffer]);
        reply[0] = '\0';
        const QByteArray text = request.toUtf8();
        const int result = qt_query_param(VendorType(vendor), device, text.constData(), reply.get(), kReplyBuffer);
        return new QDevDataEvent(DevEvent_QueryParam, tag, result, reply.get(), nullptr);
    });
}

void ztMsgWrap::recvSetMsg(ztDevWrap* wrap, int vendor, void* device, int tag, QString request, QString data,
                           QObject* receiver, quint64 request_id)
{
    execute(wrap, device, receiver, request_id, [&](bool gone) {
        if (gone)
            return new QDevDataEvent(DevEvent_SetParam, tag, DeviceTicket::kGone, nullptr, nullptr);
        const QByteArray text = request.toUtf8();
        const QByteArray body = data.toUtf8();
        const int result = qt_set_param(VendorType(vendor), device, text.constData(), body.constData());
        return new QDevDataEvent(DevEvent_SetParam, tag, result, nullptr, nullptr);
    });
}

void ztMsgWrap::recvSimpleMsg(ztDevWrap* wrap, int vendor, void* device, int type, int subType, QObject* receiver,
                              quint64 request_id)
{
    recvSetSimpleMsg(wrap, vendor, device, type == 0 ? kDefaultMessageType : type, subType, nullptr, 0, receiver,
                     request_id);
}

void ztMsgWrap::recvSetSimpleMsg(ztDevWrap* wrap, int vendor, void* device, int type, int subType, void* payload,
                                 int length, QObject* receiver, quint64 request_id)
{
    execute(wrap, device, receiver, request_id, [&](bool gone) {
        if (gone)
            return new QDevDataEvent(DevEvent_SimpleCommand, subType, DeviceTicket::kGone, nullptr, nullptr);
        simple_command_param command;
        std::memset(&command, 0, sizeof(command));
        command.main_type = uint32_t(type);
        command.sub_type = uint32_t(subType);
        command.data = payload;
        command.length = length;
        const int result = qt_send_simple_command(VendorType(vendor), device, &command);
        // The payload as text up to its first zero byte, never read past its length.
        const QByteArray text = payload && length > 0 ? QByteArray(static_cast<const char*>(payload), length)
                                                      : QByteArray();
        return new QDevDataEvent(DevEvent_SimpleCommand, subType, result, payload ? text.constData() : nullptr,
                                 nullptr);
    });
}
