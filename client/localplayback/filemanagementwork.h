// The file management page's slow jobs: searching the stored snapshots and
// records, deleting them, copying them elsewhere (one worker thread, started
// per job) and converting a record into another format while it is saved
// (in the device access layer). While a job runs a modal waiting dialog
// blocks the page; each job call returns once the job has ended.
#pragma once

#include "filesearch.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QThread;
class QTimer;
class WaitingDialog;
class devBase;
class ztGroupData;

// Runs on the worker thread; reached only through queued signals.
class FileCopyWorker : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void workFinished();
    void removeWorkFinished();
    void searchFinished(QStringList paths);
    // The files a copy or delete could not handle; sent before the job's
    // finished signal.
    void filesFailed(QStringList paths);

public slots:
    void doRemove(QStringList files, bool records);
    void doCopy(QString source, QString target);
    void doCopFileToDir(QStringList list, QString folder);
    void doSearchFile(ZTFileSearch search);
};

class FileManagementWork : public QObject
{
    Q_OBJECT
public:
    explicit FileManagementWork(QObject* parent);
    ~FileManagementWork() override;

    void setSearchInType(bool deleted) { searchInDeleted = deleted; }
    void setGroupData(ztGroupData* group) { convertGroup = group; }
    void setWaittingDlgPos(QPoint centre) { waitCentre = centre; }

    // --- jobs; each returns after its waiting dialog has closed
    void searchFileWorker(ZTFileSearch search);
    void removeFileWorker(QStringList files, bool records);
    // One record or picture: source and target file; several: the sources
    // followed by the target folder.
    void copyFileWorker(QStringList list, bool records);

    void startWaitting();
    void stopWaitting();
    static bool needConver(const QString& source, const QString& target);
    void startConverVideo(const QString& source, const QString& target);
    void stopConverVideo(bool succeeded);
    static unsigned getChannelIDByName(const QString& path);

    // A conversion with no progress report for this long (shortened by
    // ZT_TIME_SCALE) has failed.
    static constexpr int kConvertSilenceMs = 30000;

    WaitingDialog* waitingDialog() const { return waitDialog; }
    bool converting() const { return convertHandle != nullptr; }
    QThread* thread() const { return workThread; }

signals:
    void removeFileFinished();
    void removeFile(QStringList files, bool records);
    void searchRequest(ZTFileSearch search);
    void searchFinishedRequest(QStringList paths);
    void addCopyFile(QString source, QString target);
    void addCopyFileToDir(QStringList list, QString folder);

public slots:
    void doCopyFinished();
    void doRemoveFinished();
    void doSearchFinished(QStringList paths);

protected:
    void customEvent(QEvent* event) override;

private:
    void endJob();
    void takeFailed(const QStringList& paths) { m_failed = paths; }
    // The message naming the files a job left, text number given.
    void showFailed(int text);
    static void convertCallback(const char* text, void* user);

    QThread* workThread = nullptr;
    WaitingDialog* waitDialog = nullptr;
    FileCopyWorker* copyWorker = nullptr;
    bool videoCopy = false;
    bool searchInDeleted = false;
    QPoint waitCentre;
    QString resultPath;
    devBase* convertDevice = nullptr;
    void* convertHandle = nullptr;
    ztGroupData* convertGroup = nullptr;

    QStringList m_failed;
    QString m_convertTarget; // the target when the conversion made it, else empty
    QTimer* m_silence = nullptr;
};
