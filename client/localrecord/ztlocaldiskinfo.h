// Space of the volume that holds a folder. Every query measures the folder
// itself (statvfs follows it to the file system it lives on), so a disk
// mounted below another folder is measured on its own; a folder not made
// yet is measured where it would be made (its nearest existing parent).
// Free space is what an unprivileged writer may still use. A folder that
// cannot be measured (unreadable) has 0 MB.
#pragma once

#include <QObject>
#include <QPair>
#include <QString>

class ZTLocalDiskInfo : public QObject
{
    Q_OBJECT
public:
    static ZTLocalDiskInfo* instance();

    // MB (2^20 bytes) free for unprivileged writers, 0 on failure.
    static quint64 getDiskFreeSpace(const QString& path);
    static bool getDiskSizeInfo(const QString& path, quint64& total, quint64& free);
    // (available MB, total MB), both 0 on failure.
    static QPair<quint64, quint64> getDiskInfo(const QString& path);
    // The part before the first "/" from the second character on ("C:" of
    // "C:/rec"); on POSIX only used to see whether a drive is still there.
    static QString volumePrefix(const QString& path);
    // The folder (or its nearest existing parent) lies on the file system
    // of the root folder.
    static bool isSystemDisk(const QString& path);
    // Makes a missing folder (with its missing parents); whether it is a
    // folder now.
    static bool makeFolder(const QString& path);

    // The periodic check of the record folder of the settings (20 s); no
    // page starts it, the disk manager's scan does the checks of local
    // recording.
    bool checkLoaclDiskFreespace(const QString& path);

signals:
    void showMessageRequest(const QString& prefix);
    void stopRecordRequest(const QString& prefix);
    void updateDiskSizeReq();

public slots:
    void doWork();
    void wmQuit();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ZTLocalDiskInfo() = default;
    int m_timerId = 0;
};
