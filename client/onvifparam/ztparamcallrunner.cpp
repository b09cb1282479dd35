/*
 * Runs blocking device calls one after another on short-lived threads. run queues a call,
 * startNext hands the first one to a detached thread, and that thread posts the result to
 * finished, which calls the continuation and starts the next. Queue, generation and running flag
 * belong to the runner's own thread; only the owner pointer is shared under the lock.
 */
#include "ztparamcallrunner.h"

#include "ztdevbase.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

// What the worker thread shares with the runner: it posts only while the
// runner is alive, under the lock the runner's destructor takes.
struct ParamCallRunner::Shared {
    std::mutex mutex;
    ParamCallRunner* owner = nullptr;
};

ParamCallRunner::ParamCallRunner(QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

ParamCallRunner::~ParamCallRunner()
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    m_shared->owner = nullptr;
}

// If the device is already gone, done may run before this method returns, and then no busyChanged
// is sent for the call.
void ParamCallRunner::run(devBase* facade, Kind kind, const QByteArray& request, int size, Done done)
{
    const bool was = busy();
    m_queue.push_back(Call{DeviceTicket(facade), kind, request, size, std::move(done)});
    if (!m_running)
        startNext();
    if (!was && busy())
        emit busyChanged(true);
}

void ParamCallRunner::drop()
{
    const bool was = busy();
    m_queue.clear();
    m_current = nullptr;
    // A call started as generation 5 comes back as 5 and finds 6 here, so finished discards its
    // result.
    ++m_generation;
    // A call still on its thread keeps the runner busy until it returns, so
    // the next one never runs beside it.
    if (was && !busy())
        emit busyChanged(false);
}

void ParamCallRunner::startNext()
{
    while (!m_queue.empty()) {
        Call call = std::move(m_queue.front());
        m_queue.pop_front();
        auto hold = std::make_shared<DeviceHold>(call.facade.hold());
        if (!*hold) {
            if (call.done)
                call.done(DeviceTicket::kGone, QByteArray());
            continue;
        }
        m_running = true;
        m_current = std::move(call.done);
        const quint64 generation = ++m_generation;
        std::shared_ptr<Shared> shared = m_shared;
        // The thread captures no pointer to the runner itself, since the runner may be destroyed
        // while the device call is still waiting.
        std::thread([shared, generation, call, hold] {
            // At least one byte, so a size of 0 still leaves a zero byte to end the answer.
            QByteArray buffer(call.size > 0 ? call.size : 1, '\0');
            int rc = -1;
            devBase* facade = hold->facade();
            switch (call.kind) {
            case Query:
                rc = facade->queryParamConfig(call.request.constData(), buffer.data(), call.size);
                break;
            case Set:
                rc = facade->setParamConfig(call.request.constData(), buffer.data());
                break;
            case Services:
                rc = facade->getServiceConfig(buffer.data(), call.size);
                break;
            }
            hold->release();
            const QByteArray answer(buffer.constData(), int(qstrnlen(buffer.constData(), uint(buffer.size()))));
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (ParamCallRunner* owner = shared->owner)
                QMetaObject::invokeMethod(
                    owner, [owner, generation, rc, answer] { owner->finished(generation, rc, answer); },
                    Qt::QueuedConnection);
        }).detach();
        return;
    }
}

void ParamCallRunner::finished(quint64 generation, int rc, const QByteArray& answer)
{
    // Cleared before the continuation, so that a run() inside it can start a call at once. With an
    // empty queue that run() emits busyChanged(true) again without a false in between.
    m_running = false;
    Done done = generation == m_generation ? std::move(m_current) : Done();
    m_current = nullptr;
    // The continuation may queue the next call itself.
    if (done)
        done(rc, answer);
    if (!m_running)
        startNext();
    if (!busy())
        emit busyChanged(false);
}
