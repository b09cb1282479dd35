#include "ztfileworker.h"
#include "ztdebuglog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThread>

namespace {

bool writeRecord(const QJsonObject& record, const QString& path)
{
    const QByteArray text = QJsonDocument(record).toJson();
    QFile file(path);
    bool ok = false;
    // Truncated: a shorter record over an older file must not keep its tail.
    if (file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        ok = file.write(text) == text.size();
        file.close();
    }
    if (!ok)
        qCDebug(ztDebugLog) << "write json file failed";
    return ok;
}

QList<QJsonObject> takeRecords(const QStringList& paths)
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
    return records;
}

void removeFolderAndEmptiedParents(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isDir())
        return;
    QDir dir(path);
    for (const QFileInfo& e : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (e.isFile())
            QFile::remove(e.absoluteFilePath());
    QDir().rmpath(info.absoluteFilePath());
}

} // namespace

ZtFileWorker::ZtFileWorker(const QString& threadName, QObject* parent) : QObject(parent)
{
    qRegisterMetaType<ZtJsonRecordsCallback>("ZtJsonRecordsCallback");
    m_thread = new QThread(this);
    m_thread->setObjectName(threadName);
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    m_thread->start(QThread::InheritPriority);
}

ZtFileWorker::~ZtFileWorker()
{
    stop();
    // The thread ended before a deferred delete of the receiver could run.
    delete m_context;
    m_context = nullptr;
}

void ZtFileWorker::writeJson(const QJsonObject& record, const QString& path)
{
    QMetaObject::invokeMethod(m_context, [this, record, path] {
        const bool ok = writeRecord(record, path);
        QMetaObject::invokeMethod(this, [this, path, ok] { emit written(path, ok); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void ZtFileWorker::takeJson(const QStringList& paths, const ZtJsonRecordsCallback& callback)
{
    QMetaObject::invokeMethod(m_context, [paths, callback] {
        const QList<QJsonObject> records = takeRecords(paths);
        if (callback && !records.isEmpty())
            callback(records);
    }, Qt::QueuedConnection);
}

void ZtFileWorker::removeFolder(const QString& path)
{
    QMetaObject::invokeMethod(m_context, [this, path] {
        removeFolderAndEmptiedParents(path);
        // Stopped from the thread that owns the worker: a thread cannot wait for itself.
        QMetaObject::invokeMethod(this, [this] { stop(); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

bool ZtFileWorker::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void ZtFileWorker::stop()
{
    if (!m_thread)
        return;
    QElapsedTimer waited;
    waited.start();
    m_thread->exit(0);
    m_thread->wait();
    qCDebug(ztDebugLog) << "wait time:" << waited.elapsed();
}
