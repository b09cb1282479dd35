// The face-picture disk cache: pushed face and object alarms carry their
// pictures as base64 text inside JSON, so each record waits as one file until
// the live list shows it. The file work runs on the cache's own file worker
// (client/base/ztfileworker.h), in the order requested; the GUI thread only
// queues requests. This is the process-wide cache and its tie to the face
// request hub, which hears of each write.
#pragma once

#include "ztfileworker.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

// Runs on the cache thread with the records read (never with none).
using facePicCallback = ZtJsonRecordsCallback;

class DiskThreadWrap : public QObject
{
    Q_OBJECT
public:
    // The process-wide cache, made on the first call (under a lock); null
    // once it was destroyed at exit.
    static DiskThreadWrap* getDkWrap();
    // The cache when it was made, without making it (the shutdown asks this).
    static DiskThreadWrap* madeDkWrap();
    ~DiskThreadWrap() override;

    void saveData(const QJsonObject& object, const QString& path);
    void getData(const QStringList& paths, const facePicCallback& callback);
    // Removes the files of the folder, then the folder and its emptied
    // parents; the cache thread stops afterwards.
    void delDisk(const QString& path);
    bool isThreadWork() const;

public slots:
    // Ends the cache thread and waits for it; work asked afterwards never runs.
    void stopDiskWork();

signals:
    void WriteFinishSig(QString path, bool ok);

private:
    DiskThreadWrap();
    void connectHub();

    ZtFileWorker* m_worker = nullptr;
};
