/*
 * Runs file searches, deletions and copies on a worker thread while a modal wait dialog holds the
 * user. Each job starts the thread, emits a request and enters the dialog; the worker's finish
 * signal is delivered inside the dialog's event loop, where endJob closes it and stops the thread
 * before the result is shown. Conversions skip the thread: a device object does them and reports
 * through a callback, turned into events, with a timer ending one that falls silent. Both kinds
 * share the dialog, resultPath and endJob.
 */
#include "filemanagementwork.h"

#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "waitingdialog.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztgroupdata.h"
#include "zttimescale.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QTimer>

namespace {

// Copies without replacing: an existing target is a failure.
bool copyOne(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

// --------------------------------------------------------------------------- worker thread

void FileCopyWorker::doRemove(QStringList files, bool records)
{
    QStringList failed;
    for (const QString& path : files) {
        if (!QFile::remove(path))
            failed << path;
        if (!records)
            continue;
        // A record takes its snapshot with it. A missing snapshot is no failure, and a name equal
        // to the record's own is not removed a second time.
        const QString snap = FileSearch::getRecordSnapName(path, false);
        if (snap != path && QFileInfo(path).suffix().size() && QFileInfo::exists(snap) && !QFile::remove(snap))
            failed << snap;
    }
    // The failures go out before the finish signal, because the finish handler decides by them
    // between success and an error.
    emit filesFailed(failed);
    emit removeWorkFinished();
}

void FileCopyWorker::doCopy(QString source, QString target)
{
    QStringList failed;
    if (!copyOne(source, target))
        failed << source;
    emit filesFailed(failed);
    emit workFinished();
}

void FileCopyWorker::doCopFileToDir(QStringList list, QString folder)
{
    QStringList failed;
    const QDir dir(folder);
    // The last entry is the folder itself, so it is not copied: from [a, b, folder] only a and b
    // are.
    for (int i = 0; i + 1 < list.size(); ++i) {
        const QString& source = list.at(i);
        if (!copyOne(source, dir.absoluteFilePath(QFileInfo(source).fileName())))
            failed << source;
    }
    emit filesFailed(failed);
    emit workFinished();
}

void FileCopyWorker::doSearchFile(ZTFileSearch search)
{
    emit searchFinished(FileSearch::fileManagementSearchRespone(search));
}

// --------------------------------------------------------------------------- main thread

FileManagementWork::FileManagementWork(QObject* parent) : QObject(parent)
{
    // Needed for the search type to travel in a queued signal between threads.
    qRegisterMetaType<ZTFileSearch>("ZTFileSearch");
    workThread = new QThread(this);
    // Has no parent because Qt does not move an object with a parent to another thread; the
    // destructor deletes it.
    copyWorker = new FileCopyWorker();
    m_silence = new QTimer(this);
    m_silence->setSingleShot(true);
    m_silence->setInterval(int(ZtTimeScale::ms(kConvertSilenceMs)));
    connect(m_silence, &QTimer::timeout, this, [this] { stopConverVideo(false); });

    connect(copyWorker, &FileCopyWorker::workFinished, this, &FileManagementWork::doCopyFinished);
    connect(copyWorker, &FileCopyWorker::removeWorkFinished, this, &FileManagementWork::doRemoveFinished);
    connect(copyWorker, &FileCopyWorker::searchFinished, this, &FileManagementWork::doSearchFinished);
    connect(copyWorker, &FileCopyWorker::filesFailed, this, &FileManagementWork::takeFailed);
    connect(this, &FileManagementWork::removeFile, copyWorker, &FileCopyWorker::doRemove);
    connect(this, &FileManagementWork::addCopyFile, copyWorker, &FileCopyWorker::doCopy);
    connect(this, &FileManagementWork::searchRequest, copyWorker, &FileCopyWorker::doSearchFile);
    connect(this, &FileManagementWork::addCopyFileToDir, copyWorker, &FileCopyWorker::doCopFileToDir);
    // From here the worker's slots run on workThread. The connections above choose direct or
    // queued delivery at each emit, so they become queued in both directions.
    copyWorker->moveToThread(workThread);
}

FileManagementWork::~FileManagementWork()
{
    // The thread has to be finished before the worker is deleted, or a slot could still be running
    // in it.
    if (workThread->isRunning()) {
        workThread->quit();
        workThread->wait();
    }
    delete copyWorker;
    // The device holds this object as callback argument, so a running conversion is stopped before
    // the object goes away.
    if (convertDevice && convertHandle)
        convertDevice->stopConvertFile(convertHandle);
    convertDevice = nullptr;
    convertHandle = nullptr;
    if (waitDialog) {
        // Possibly inside the dialog's modal run: end it, delete it later.
        waitDialog->done(0);
        waitDialog->deleteLater();
    }
}

void FileManagementWork::startWaitting()
{
    if (waitDialog)
        return;
    waitDialog = new WaitingDialog(nullptr, 1);
    // Centres the dialog on waitCentre: 200 by 100 around (500, 400) puts the corner at (400,
    // 350).
    const QPoint corner = waitCentre - QPoint(waitDialog->width() / 2, waitDialog->height() / 2);
    waitDialog->Start();
    waitDialog->move(corner);
    // Blocks until endJob ends the dialog. Queued results wait for this event loop, so they cannot
    // arrive before the dialog exists; callers put nothing after it that the result handlers rely
    // on.
    waitDialog->exec();
}

void FileManagementWork::endJob()
{
    if (waitDialog) {
        WaitingDialog* dialog = waitDialog;
        // Cleared first, so another endJob arriving while the dialog closes skips this part.
        waitDialog = nullptr;
        dialog->Stop();
        // Leave the modal run first; the dialog's own event loop may be the
        // one delivering this call.
        dialog->done(0);
        dialog->deleteLater();
    }
    if (workThread->isRunning()) {
        workThread->quit();
        // Blocks the caller until a slot still running has returned.
        workThread->wait();
    }
}

void FileManagementWork::stopWaitting()
{
    endJob();
}

void FileManagementWork::showFailed(int text)
{
    QStringList names;
    for (const QString& path : m_failed)
        names << QFileInfo(path).fileName();
    // With five failures the message gets the count 5, the first three names and a trailing
    // ellipsis.
    const int shown = 3;
    QString list = names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        list += QStringLiteral(", …");
    Msg().error(LoadStringFromID(text).arg(names.size()).arg(list));
    m_failed.clear();
}

// --- search

void FileManagementWork::searchFileWorker(ZTFileSearch search)
{
    // The request is queued and waits until the new thread's event loop runs. endJob stops the
    // thread after each job, so every job starts it again.
    workThread->start(QThread::InheritPriority);
    emit searchRequest(search);
    startWaitting();
}

void FileManagementWork::doSearchFinished(QStringList paths)
{
    endJob();
    emit searchFinishedRequest(paths);
}

// --- delete

void FileManagementWork::removeFileWorker(QStringList files, bool records)
{
    m_failed.clear();
    workThread->start(QThread::InheritPriority);
    emit removeFile(files, records);
    startWaitting();
}

void FileManagementWork::doRemoveFinished()
{
    endJob();
    // Sent even when some files could not be removed, and before the message.
    emit removeFileFinished();
    if (m_failed.isEmpty())
        Msg().success(LoadStringFromID(636));
    else
        showFailed(8601);
}

// --- copy and conversion

void FileManagementWork::copyFileWorker(QStringList list, bool records)
{
    videoCopy = records;
    m_failed.clear();
    if (list.size() < 2)
        return;
    // The sources come first and the target last. With two entries the target is a file path, with
    // more it is a folder.
    const QString source = list.first();
    const QString target = list.last();
    // Only a single record whose extension changes is converted; everything else is copied byte
    // for byte.
    if (records && list.size() <= 2 && needConver(source, target)) {
        if (searchInDeleted) {
            Msg().error(LoadStringFromID(635));
            return;
        }
        resultPath = target;
        startConverVideo(source, target);
        // A null handle is the only sign that the conversion did not start.
        if (convertHandle)
            startWaitting();
        else
            Msg().error(LoadStringFromID(634));
        return;
    }
    workThread->start(QThread::InheritPriority);
    if (list.size() == 2) {
        resultPath = target;
        emit addCopyFile(source, target);
    } else {
        // For several files the message points to the first one inside the folder.
        resultPath = QDir(target).absoluteFilePath(QFileInfo(source).fileName());
        emit addCopyFileToDir(list, target);
    }
    startWaitting();
}

void FileManagementWork::doCopyFinished()
{
    endJob();
    // Only files that really arrived are announced as saved.
    if (m_failed.isEmpty())
        Msg().Popup(resultPath, videoCopy ? 2 : 1, true, false, 3000, true);
    else
        showFailed(8600);
}

bool FileManagementWork::needConver(const QString& source, const QString& target)
{
    const auto suffix = [](const QString& path) {
        // The comparison includes the dot and the letter case, so ".avi" and ".AVI" differ.
        const int dot = path.lastIndexOf(QLatin1Char('.'));
        return dot < 0 ? path : path.mid(dot);
    };
    return suffix(source) != suffix(target);
}

unsigned FileManagementWork::getChannelIDByName(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    // The number before the first underscore is the id: "12_front.avi" gives 12. A missing file or
    // a name without such a number gives 0.
    const QString base = info.fileName().section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const unsigned id = base.section(QLatin1Char('_'), 0, 0).toUInt(&ok);
    return ok ? id : 0;
}

void FileManagementWork::convertCallback(const char* text, void* user)
{
    // Only posts an event, which Qt allows from any thread, so all members are handled in this
    // object's own thread.
    if (user)
        QCoreApplication::postEvent(static_cast<QObject*>(user),
                                    new QDevDataEvent(DevEvent_ConvertFile, text, user));
}

void FileManagementWork::startConverVideo(const QString& source, const QString& target)
{
    // Both are reset first, so every early return below reads as a failure to the caller.
    convertHandle = nullptr;
    convertDevice = nullptr;
    const unsigned id = getChannelIDByName(source);
    if (!convertGroup)
        return;
    auto* channel = qobject_cast<ztChannelData*>(convertGroup->getChilByID(id));
    if (!channel || channel->getTreeItemType() != 3)
        return;
    DeviceIteminfo* device = channel->getDevice();
    devBase* facade = device ? device->facade() : nullptr;
    if (!facade)
        return;
    QJsonObject request;
    request.insert(QStringLiteral("source file"), source);
    request.insert(QStringLiteral("target file"), target);
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Indented);
    // Remembered only when the file did not exist before, so a failed conversion never deletes an
    // older file.
    m_convertTarget = QFileInfo::exists(target) ? QString() : target;
    convertHandle = facade->startConvertFile(json.constData(), &FileManagementWork::convertCallback, this);
    if (convertHandle) {
        convertDevice = facade;
        m_silence->start();
    }
}

void FileManagementWork::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_ConvertFile)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    // An event may still be queued after its conversion ended; without a handle it is dropped.
    if (!convertHandle)
        return;
    const char* data = e->GetData();
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(data ? data : "")).object();
    // Text that is not a JSON object ends the conversion as failed.
    if (o.isEmpty()) {
        stopConverVideo(false);
        return;
    }
    // A missing value becomes -1 and so counts as a failure. 100 is success, and 0 to 99 restart
    // the silence timer.
    const int progress = o.value(QStringLiteral("progress")).toInt(-1);
    if (progress == 100)
        stopConverVideo(true);
    else if (progress < 0 || progress > 100)
        // The player reports a target it could not write as -1 and then
        // falls silent.
        stopConverVideo(false);
    else
        m_silence->start();
}

void FileManagementWork::stopConverVideo(bool succeeded)
{
    m_silence->stop();
    endJob();
    // With no conversion left, a repeated call ends here and shows no second message.
    if (!convertDevice || !convertHandle)
        return;
    convertDevice->stopConvertFile(convertHandle);
    convertDevice = nullptr;
    convertHandle = nullptr;
    if (succeeded) {
        Msg().Popup(resultPath, 2, true, false, 3000, true);
    } else {
        // A half-written target the conversion made itself is no record.
        if (!m_convertTarget.isEmpty())
            QFile::remove(m_convertTarget);
        Msg().error(LoadStringFromID(634));
    }
}
