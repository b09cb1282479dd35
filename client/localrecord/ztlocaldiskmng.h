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
struct ZTSavePathInfo;
class ZtFileWorker;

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

    static ZtFileWorker* m_pThreadWrap;

signals:
    void diskFullReq(const QString& path);
    void diskPathChange(const QString& path);
    // An enabled save folder is missing and cannot be made; once each time
    // it goes missing.
    void saveFolderMissing(const QString& path);

private:
    ztLocalDiskMng();
    // Makes the enabled save folders that are missing; those that cannot be
    // made are neither full nor used until they can, and are told once.
    void checkSaveFolders();
    bool missing(const ZTSavePathInfo* r) const { return m_missingNow.contains(r); }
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
    // The enabled folders missing at this scan, and the paths told missing.
    QList<const ZTSavePathInfo*> m_missingNow;
    QStringList m_missingTold;
    // The current folder, missing at this scan (it stays current until
    // another folder takes over).
    ZTSavePathInfo* m_missingCurrent = nullptr;
};
