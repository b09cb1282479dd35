#include "diskthreadwrap.h"
#include "ztdebuglog.h"

#include "faceoperateobj.h"
#include "model_servicelocator.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutex>
#include <QThread>

#include <atomic>

namespace {

QMutex s_wrapLock;
std::atomic<DiskThreadWrap*> s_wrap{nullptr};
std::atomic<bool> s_gone{false};

// Destroyed at exit, after which getDkWrap() answers null.
struct WrapOwner {
    ~WrapOwner()
    {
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
    qRegisterMetaType<facePicCallback>("facePicCallback");
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("facePicDisk"));
    m_work = new DiskThreadWork;
    connect(this, &DiskThreadWrap::saveDataSig, m_work, &DiskThreadWork::SaveDataSlot);
    connect(this, &DiskThreadWrap::getDataSig, m_work, &DiskThreadWork::GetDataSlot);
    connect(m_work, &DiskThreadWork::WriteFinished, this, &DiskThreadWrap::writeFinishedResp);
    connectHub();
    connect(this, &DiskThreadWrap::delDiskSig, m_work, &DiskThreadWork::delDiskSlot);
    connect(m_work, &DiskThreadWork::diskWorkFinished, this, &DiskThreadWrap::stopDiskWork);
    m_work->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

DiskThreadWrap::~DiskThreadWrap()
{
    stopDiskWork();
    // The thread ended before its worker's deferred delete could run.
    delete m_work;
    m_work = nullptr;
}

void DiskThreadWrap::connectHub()
{
    // The registry's hub: a later registry (a restart of the services) has a new one.
    if (FaceOperateObj* hub = Model_ServiceLocator::getFaceOperateObj())
        connect(this, &DiskThreadWrap::WriteFinishSig, hub, &FaceOperateObj::DiskWriteFinish, Qt::UniqueConnection);
}

void DiskThreadWrap::saveData(const QJsonObject& object, const QString& path)
{
    connectHub();
    emit saveDataSig(object, path);
}

void DiskThreadWrap::getData(const QStringList& paths, const facePicCallback& callback)
{
    emit getDataSig(paths, callback);
}

void DiskThreadWrap::delDisk(const QString& path)
{
    emit delDiskSig(path);
}

bool DiskThreadWrap::isThreadWork() const
{
    return m_thread && m_thread->isRunning();
}

void DiskThreadWrap::stopDiskWork()
{
    if (!m_thread)
        return;
    QElapsedTimer waited;
    waited.start();
    m_thread->exit(0);
    m_thread->wait();
    qCDebug(ztDebugLog) << "wait time:" << waited.elapsed();
}

void DiskThreadWrap::writeFinishedResp(const QString& path, bool ok)
{
    emit WriteFinishSig(path, ok);
}

void DiskThreadWork::SaveDataSlot(const QJsonObject& object, const QString& path)
{
    const QByteArray text = QJsonDocument(object).toJson();
    QFile file(path);
    bool ok = false;
    // Truncated: a shorter record over an older file must not keep its tail.
    if (file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        ok = file.write(text) == text.size();
        file.close();
        if (!ok)
            qCDebug(ztDebugLog) << "write json file failed";
    } else {
        qCDebug(ztDebugLog) << "write json file failed";
    }
    emit WriteFinished(path, ok);
}

void DiskThreadWork::GetDataSlot(const QStringList& paths, const facePicCallback& callback)
{
    QList<QJsonObject> records;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite)) {
            qCDebug(ztDebugLog) << "read json file failed:" << file.errorString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (!bytes.isEmpty())
            records.append(QJsonDocument::fromJson(bytes).object());
        file.close();
        file.remove();
    }
    if (callback && !records.isEmpty())
        callback(records);
}

void DiskThreadWork::delDiskSlot(const QString& path)
{
    QFileInfo info(path);
    if (!path.isEmpty() && info.isDir()) {
        QDir dir(path);
        for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
            if (e.isFile())
                QFile::remove(e.absoluteFilePath());
        QDir().rmpath(info.absoluteFilePath());
    }
    emit diskWorkFinished();
}
