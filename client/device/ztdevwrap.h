// The process-wide worker for parameter requests. Parameter queries and sets
// block until the device answers, so they, and the one-way simple commands,
// run off the main thread, in one lane per device (ztdevicelanes.h): a
// device's requests one at a time in the order they were posted, beside
// other devices' requests, so a slow or silent device holds back its own
// requests only. The result goes to the requester as a posted QDevDataEvent:
// 1027 for a query (first value the tag, second the result, the reply text),
// 1028 for a set, 1029 for a simple command (first value the sub type) - but
// only while the requester is registered: every requester calls
// RemoveWebRemoteMap(this) in its destructor, and nothing reaches it after
// that call has returned, not even the result of a request it posted earlier.
//
// A request holds its device through a DeviceTicket (ztdevicejob.h) taken
// when it is posted: a logout meanwhile frees the facade only after the
// running request has returned, and the device's requests still queued end
// at once with DeviceTicket::kGone as their result, the device untouched.
// So RemoveDevIdMap never waits for a request of a facade's device. A
// request posted for a bare handle that no facade owned (its caller keeps it
// alive) never runs once RemoveDevIdMap forgot its device, and one running
// is waited for.
#pragma once

#include "ztdevicejob.h"
#include "ztdevicelanes.h"

#include <QByteArray>

#include <QObject>
#include <QPointer>
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class ztDevWrap;

// Runs the requests, on their device's lane.
class ztMsgWrap
{
public:
    static void recvMsg(ztDevWrap* wrap, int vendor, void* device, int tag, QString request, QObject* receiver,
                        quint64 request_id);
    static void recvSetMsg(ztDevWrap* wrap, int vendor, void* device, int tag, QString request, QString data,
                           QObject* receiver, quint64 request_id);
    static void recvSimpleMsg(ztDevWrap* wrap, int vendor, void* device, int type, int subType, QObject* receiver,
                              quint64 request_id);
    static void recvSetSimpleMsg(ztDevWrap* wrap, int vendor, void* device, int type, int subType, void* payload,
                                 int length, QObject* receiver, quint64 request_id);
};

class ztDevWrap : public QObject
{
    Q_OBJECT
public:
    // The instance, made on first use and destroyed when the application
    // object goes (after the requests running then); null after that.
    static ztDevWrap* getDevWrap();
    // The instance when it exists, without making one: for a receiver going
    // away, which has nothing to unregister if nothing was ever posted.
    static ztDevWrap* existing();

    void postQueryMsgToDev(int vendor, void* device, int tag, QString request, QObject* receiver);
    void postSetMsgToDev(int vendor, void* device, int tag, QString request, QString data, QObject* receiver);
    // Message type 0 is sent as 890.
    void postSimpleMsgToDev(int vendor, void* device, int type, int subType, QObject* receiver);
    // The payload stays the caller's until the command has run.
    void postSetSimpleMsgToDev(int vendor, void* device, int type, int subType, void* payload, int length,
                               QObject* receiver);
    // The worker keeps the payload: it is wiped and freed once the command
    // has run, or when the request is dropped without running.
    void postOwnedSimpleMsgToDev(int vendor, void* device, int type, int subType, QByteArray payload,
                                 QObject* receiver);
    // Payloads of owned commands not freed yet.
    int ownedPayloads();

    void RemoveWebRemoteMap(QObject* receiver);
    void RemoveDevIdMap(void* device);
    // True while a request of that device runs.
    bool isExecutingTask(void* device);
    bool isIntab(QObject* receiver);
    bool existDevId(void* device);

signals:
    // A request has finished (emitted on its lane's thread, after the device
    // stopped counting as executing it).
    void taskComplete();

public:
    // Used by the worker.
    // Marks the request as executing; false when its device was forgotten
    // meanwhile. Hands out the receiver generation the result belongs to.
    // A request of a facade is held for its run (gone: the facade went first).
    bool ExecutingTask(void* device, quint64 request_id, quint64& generation, DeviceHold& hold, bool& gone);
    void ExecuComplete(void* device, quint64 request_id);
    // Posts the event when the receiver is still the registration that asked
    // (under the lock RemoveWebRemoteMap takes); otherwise deletes it.
    void deliver(QObject* receiver, quint64 generation, class QEvent* event);

private:
    ztDevWrap();
    ~ztDevWrap() override;
    static void destroy();

    struct Pending {
        quint64 id = 0;
        quint64 generation = 0; // of the receiver's registration at posting
        bool executing = false;
        QObject* receiver = nullptr;
        int eventType = 0;  // of its result, and the event's first value
        int first = 0;
        std::thread::id runner; // the lane thread running it
        DeviceTicket ticket;    // null for a handle no facade owned
        std::shared_ptr<QByteArray> payload; // an owned command's
    };

    // Registers the receiver and the request and puts run on the device's
    // lane with the request's id.
    void enqueue(QObject* receiver, void* device, int eventType, int first, std::function<void(quint64)> run,
                 std::shared_ptr<QByteArray> payload = {});
    // Wipes and frees an owned payload (under m_lock).
    void dropPayload(Pending& p);

    std::mutex m_lock;
    // Signalled whenever a request ends (RemoveDevIdMap waits on it).
    std::condition_variable m_ended;
    // Registered receivers with the generation of their registration: a new
    // object at a freed one's address starts a new generation.
    // A requester's generation, and a guard that finds it deleted: a request
    // may answer long after its requester went (a device's queued requests
    // answer kGone after a logout).
    struct Receiver {
        quint64 generation = 0;
        QPointer<QObject> guard;
    };
    std::map<QObject*, Receiver> m_receivers;
    // Requests not completed, by device.
    std::multimap<void*, Pending> m_devices;
    int m_ownedPayloads = 0;
    int m_departures = 0; // DeviceDepartures::listen's number
    quint64 m_nextId = 1;
    quint64 m_nextGeneration = 1;
    // Last: it waits for the running requests before the tables go.
    std::unique_ptr<DeviceLanes> m_lanes;
};
