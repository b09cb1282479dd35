// Keeps local recording going while save folders fill up: every 3 s on a
// worker of its own it measures each save folder against its reserve, moves
// recording to the next folder with space, overwrites the oldest closed
// recordings or deletes outdated ones by the "localRecord/overwriteIndex"
// rule, and warns when one of the other folders of the settings runs low.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class ZTLocalRecordFileInfo;
class ztDiskWorkThreadWrap;

class ztLocalDiskMng : public QObject
{
    Q_OBJECT
public:
    static ztLocalDiskMng* getInstance();

    void initDiskMng();
    void scanDisk();
    // The current save folder, empty when none; the caller holds
    // ztLocalRecDiskModel::s_localSaveMutex.
    QString getRecrodDir() const;

    bool isEveryDirFull(QStringList& fullKeys);
    bool isNeedDelOldFile(QStringList& fullKeys);
    bool isCurSelDirFull();
    bool getNextDir(QString& next);
    QString currentWithSpace() const;
    bool isNeedDelOutDateFile();
    bool delOldVideoFile(QList<ZTLocalRecordFileInfo*>& candidates, QList<quint64>& ids, QString& table);
    bool delRecFile(ZTLocalRecordFileInfo* file);
    void modifyVideoSavePathFlag(const QString& filePath);
    void delEmptyDir(QString filePath);
    void delEmptyDir();
    bool isExistFile(ZTLocalRecordFileInfo* file) const;

    // Test access: the scans' candidate lists.
    int overwriteCandidates() const { return m_overwrite.size(); }
    bool everyDirFull() const { return m_bEveryDirFull; }
    // Forgets the candidates and the scan counter (a new run of the tests).
    void resetState();

    static ztDiskWorkThreadWrap* m_pThreadWrap;

signals:
    void diskFullReq(const QString& path);
    void diskPathChange(const QString& path);

private:
    ztLocalDiskMng() = default;
    // The folder that holds the day folder of a recording.
    static QString saveFolderOf(const QString& filePath);

    QList<ZTLocalRecordFileInfo*> m_overwrite;
    QList<quint64> m_overwriteIds;
    QString m_overwriteTable;
    QList<ZTLocalRecordFileInfo*> m_outdated;
    QList<quint64> m_outdatedIds;
    QString m_outdatedTable;
    int m_scanCounter = 0;
    // Every save folder was full at the last scan (and nothing could be
    // freed): recording was told once and waits for room.
    bool m_bEveryDirFull = false;
};
