// The facade's three parameter calls wait for the device, so a window runs
// them here: on a worker thread, one at a time, in the order asked. Each
// result comes back on the main thread to its continuation, unless the
// runner was destroyed or dropped meanwhile. The facade is named by its
// ticket when the call is queued and held for the call (ztdevicejob.h), so a
// logout cannot free it under the call, and a call whose device went first
// never reaches it.
#pragma once

#include "ztdevicejob.h"

#include <QByteArray>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>

class devBase;

class ParamCallRunner : public QObject
{
    Q_OBJECT
public:
    enum Kind { Query, Set, Services };
    // rc: the facade's result (DeviceTicket::kGone when the device was
    // logged out, edited or deleted before the call); answer:
    // the buffer up to its first zero byte.
    using Done = std::function<void(int rc, const QByteArray& answer)>;

    explicit ParamCallRunner(QObject* parent = nullptr);
    ~ParamCallRunner() override;

    // Queues the call; done runs on the main thread after it returned.
    void run(devBase* facade, Kind kind, const QByteArray& request, int size, Done done);
    // Forgets the queued calls and the running one's result (the call itself
    // still ends on its thread).
    void drop();
    bool busy() const { return m_running || !m_queue.empty(); }

signals:
    void busyChanged(bool busy);

private:
    struct Call {
        DeviceTicket facade;
        Kind kind;
        QByteArray request;
        int size;
        Done done;
    };
    struct Shared;

    void startNext();
    void finished(quint64 generation, int rc, const QByteArray& answer);

    std::shared_ptr<Shared> m_shared;
    std::deque<Call> m_queue;
    Done m_current;
    quint64 m_generation = 0;
    bool m_running = false;
};
