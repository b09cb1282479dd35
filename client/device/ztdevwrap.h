// The process-wide worker for parameter requests. Parameter queries and sets
// block until the device answers, so they, and the one-way simple commands,
// run one at a time on one worker thread in the order they were posted. The
// result goes to the requester as a posted QDevDataEvent: 1027 for a query
// (first value the tag, second the result, the reply text), 1028 for a set,
// 1029 for a simple command (first value the sub type) - but only while the
// requester is registered: every requester calls RemoveWebRemoteMap(this) in
// its destructor, and nothing reaches it after that call has returned, not
// even the result of a request it posted earlier.
//
// A request holds its device through a DeviceTicket (ztdevicejob.h) taken
// when it is posted: a logout meanwhile frees the facade only after the
// running request has returned, and a request whose device went first ends
// at its turn with DeviceTicket::kGone as its result, the device untouched.
// So RemoveDevIdMap never waits for a request of a facade's device. A
// request posted for a bare handle that no facade owned (its caller keeps it
// alive) never runs once RemoveDevIdMap forgot its device, and one running
// is waited for.
#pragma once

#include "ztdevicejob.h"

#include <QByteArray>

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

// Lives on the worker thread and runs the requests.
class ztMsgWrap : public QObject
{
    Q_OBJECT
public slots:
    void recvMsg(int vendor, void* device, int tag, QString request, QObject* receiver, quint64 request_id);
    void recvSetMsg(int vendor, void* device, int tag, QString request, QString data, QObject* receiver,
                    quint64 request_id);
    void recvSimpleMsg(int vendor, void* device, int type, int subType, QObject* receiver, quint64 request_id);
    void recvSetSimpleMsg(int vendor, void* device, int type, int subType, void* payload, int length,
                          QObject* receiver, quint64 request_id);
};

class ztDevWrap : public QObject
{
    Q_OBJECT
public:
    // The instance, made with its worker thread on first use and destroyed
    // when the application object goes; null after that.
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
    // True while the worker runs a request of that device.
    bool isExecutingTask(void* device);
    bool isIntab(QObject* receiver);
    bool existDevId(void* device);

signals:
    void postMsg(int vendor, void* device, int tag, QString request, QObject* receiver, quint64 request_id);
    void postSetMsg(int vendor, void* device, int tag, QString request, QString data, QObject* receiver,
                    quint64 request_id);
    void postSimpleMsg(int vendor, void* device, int type, int subType, QObject* receiver, quint64 request_id);
    void postSetSimpleMsg(int vendor, void* device, int type, int subType, void* payload, int length,
                          QObject* receiver, quint64 request_id);
    // A request has finished (emitted on the worker thread, after the device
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
        DeviceTicket ticket;    // null for a handle no facade owned
        std::shared_ptr<QByteArray> payload; // an owned command's
    };

    // Registers the receiver and the request; returns the request's id.
    quint64 enqueue(QObject* receiver, void* device, std::shared_ptr<QByteArray> payload = {});
    // Wipes and frees an owned payload (under m_lock).
    void dropPayload(Pending& p);

    std::thread m_thread;
    std::atomic<bool> m_quit{false};
    // The worker thread's, while its loop runs (under m_lock).
    class QAbstractEventDispatcher* m_dispatcher = nullptr;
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
    quint64 m_nextId = 1;
    quint64 m_nextGeneration = 1;
};
