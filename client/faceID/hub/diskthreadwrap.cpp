/*
 * Owns the process-wide picture cache and passes saves, reads and folder removals to its file
 * worker. The cache is made once under a lock and deleted at exit by a static owner; the worker's
 * finished writes are passed on to the face hub.
 */
#include "diskthreadwrap.h"

#include "faceoperateobj.h"
#include "model_servicelocator.h"

#include <QMutex>

#include <atomic>

namespace {

QMutex s_wrapLock;
std::atomic<DiskThreadWrap*> s_wrap{nullptr};
std::atomic<bool> s_gone{false};

// Destroyed at exit, after which getDkWrap() answers null.
struct WrapOwner {
    ~WrapOwner()
    {
        // Set before the pointer is cleared, so a caller that finds no cache also finds it gone
        // and does not make another.
        s_gone = true;
        delete s_wrap.exchange(nullptr);
    }
};

} // namespace

DiskThreadWrap* DiskThreadWrap::getDkWrap()
{
    if (DiskThreadWrap* w = s_wrap.load())
        return w;
    if (s_gone)
        return nullptr;
    QMutexLocker lock(&s_wrapLock);
    // Another thread may have made the cache while this one waited for the lock.
    if (DiskThreadWrap* w = s_wrap.load())
        return w;
    static WrapOwner owner;
    auto* w = new DiskThreadWrap;
    s_wrap = w;
    return w;
}

DiskThreadWrap* DiskThreadWrap::madeDkWrap()
{
    return s_wrap.load();
}

DiskThreadWrap::DiskThreadWrap()
{
    m_worker = new ZtFileWorker(QStringLiteral("facePicDisk"), this);
    connect(m_worker, &ZtFileWorker::written, this, &DiskThreadWrap::WriteFinishSig);
    connectHub();
}

DiskThreadWrap::~DiskThreadWrap()
{
    stopDiskWork();
}

void DiskThreadWrap::connectHub()
{
    // The registry's hub: a later registry (a restart of the services) has a new one.
    if (FaceOperateObj* hub = Model_ServiceLocator::getFaceOperateObj())
        connect(this, &DiskThreadWrap::WriteFinishSig, hub, &FaceOperateObj::DiskWriteFinish, Qt::UniqueConnection);
}

void DiskThreadWrap::saveData(const QJsonObject& object, const QString& path)
{
    // Repeated on each save to reach a newer hub; the unique connection prevents double delivery.
    connectHub();
    m_worker->writeJson(object, path);
}

void DiskThreadWrap::getData(const QStringList& paths, const facePicCallback& callback)
{
    m_worker->takeJson(paths, callback);
}

void DiskThreadWrap::delDisk(const QString& path)
{
    m_worker->removeFolder(path);
}

bool DiskThreadWrap::isThreadWork() const
{
    return m_worker->isRunning();
}

void DiskThreadWrap::stopDiskWork()
{
    m_worker->stop();
}
