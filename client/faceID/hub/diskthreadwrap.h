// The face-picture disk cache: pushed face and object alarms carry their
// pictures as base64 text inside JSON, so each record waits as one file until
// the live list shows it. All file work runs on the cache's own thread, in
// the order requested; the GUI thread only queues requests.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QThread;

// Runs on the cache thread with the records read (never with none).
using facePicCallback = std::function<void(QList<QJsonObject>)>;
Q_DECLARE_METATYPE(facePicCallback)

class DiskThreadWork : public QObject
{
    Q_OBJECT
public:
    DiskThreadWork() = default;

public slots:
    void SaveDataSlot(const QJsonObject& object, const QString& path);
    void GetDataSlot(const QStringList& paths, const facePicCallback& callback);
    void delDiskSlot(const QString& path);

signals:
    void WriteFinished(QString path, bool ok);
    void diskWorkFinished();
};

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
    // Ends the cache thread and waits for it; work still queued never runs.
    void stopDiskWork();
    void writeFinishedResp(const QString& path, bool ok);

signals:
    void saveDataSig(QJsonObject object, QString path);
    void getDataSig(QStringList paths, facePicCallback callback);
    void WriteFinishSig(QString path, bool ok);
    void delDiskSig(QString path);

private:
    DiskThreadWrap();
    void connectHub();

    QThread* m_thread = nullptr;
    DiskThreadWork* m_work = nullptr;
};
