// The local disk manager (least form until local recording is built: the
// record folder is the default one of the settings, no disk check runs, so
// it has no worker and never reports a full disk by itself).
#pragma once

#include <QObject>
#include <QString>

class ztDiskWorkThreadWrap;

class ztLocalDiskMng : public QObject
{
    Q_OBJECT
public:
    static ztLocalDiskMng* getInstance();

    // The current record folder, empty when none is set. Read under
    // ztLocalRecDiskModel::s_localSaveMutex.
    QString getRecrodDir() const { return m_recordDir; }
    void setRecrodDir(const QString& dir) { m_recordDir = dir; }
    // Starts the disk check (none runs in this form).
    void initDiskMng() { m_bStarted = true; }
    bool started() const { return m_bStarted; }

    static ztDiskWorkThreadWrap* m_pThreadWrap;

signals:
    // The disk of that path is full.
    void diskFullReq(const QString& path);

private:
    ztLocalDiskMng();

    QString m_recordDir;
    bool m_bStarted = false;
};
