// Puts the real first and last frame times into index rows whose recording
// did not end in order (killed program, failed stop). At start-up it repairs
// the rows without times of every day table and writes them in one
// transaction; a local playback window asks it to repair the rows of a time
// span in memory only. Files are read on a worker thread of its own, which
// ends when no repair job waits.
#pragma once

#include "ztlocalrecordfileinfo.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVector>

class ZtFileWorker;

class repairRecFile : public QObject
{
    Q_OBJECT
public:
    explicit repairRecFile(QObject* parent = nullptr);
    ~repairRecFile() override;

    void repairLocalRecFiles();
    void repairLocalRecFileInfo();
    // The list and the times must stay alive and untouched until
    // sendRepairFishToUI.
    void repairFile(QList<ZTLocalRecordFileInfo*>& rows, QDateTime& from, QDateTime& to);
    void stopRepairFile();

    // The first and last frame times of a file through the player; false when
    // it cannot be read.
    static bool readFileTimes(const QString& path, QDateTime& begin, QDateTime& end);

signals:
    void repairFishSig();
    void sendRepairFishToUI();
    void repairNullFsFishSig();
    void repairNullFsCount(int count);
    void repairCurNullFsNumber(int number);

public slots:
    void repairFishSlot();
    void repairNullFsFishSlot();

protected:
    void customEvent(QEvent* event) override;

private:
    void postJob(std::function<void()> job);
    // A job has ended: the thread ends when none waits.
    void jobDone();

    QList<ZTLocalRecordFileInfo*> m_repairRows;
    QStringList m_repairTables;
    // The files' last write times, the completion time of their rows.
    QVector<QDateTime> m_saveTimes;
    ZtFileWorker* m_pWork = nullptr;
    int m_pendingJobs = 0;
};
