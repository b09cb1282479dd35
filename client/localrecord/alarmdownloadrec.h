// The downloads of alarm recordings: for an alarm, the recording the device
// holds for the alarm's window goes into a local alarm record file, one at a
// time, oldest request first. Each file is kept in the alarm record index
// and its outcome shown on the alarm's row. A download silent for a minute
// fails; a request that cannot start goes behind the others and fails after
// a few tries; a logout stops the running download and keeps its file.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class DeviceIteminfo;
class QTimer;
class alarm_modelitem;
class ztChannelData;

class alarmDownloadRec : public QObject
{
    Q_OBJECT
public:
    struct downInfo {
        int id = 0;
        QPointer<ztChannelData> channel;
        QString path;
        QDateTime begin;
        QDateTime end;
        QPointer<alarm_modelitem> row;
        int tries = 0;
    };
    // Tries of a request that cannot start before it fails.
    static constexpr int kMaxTries = 3;

    static alarmDownloadRec* getAlarmDownLoad();
    ~alarmDownloadRec() override;

    // Queues the device's recording of the channel from begin to end for the
    // alarm row; starts it at once when nothing else waits (the start's
    // result), else true.
    bool startDownload(ztChannelData* channel, QDateTime begin, QDateTime end, alarm_modelitem& row);
    void StopAlarmRecordForDelDev(DeviceIteminfo* device);
    void StopAlarmRecordForDelChannel(ztChannelData* channel);
    void StopAlarmRecordForLogout(DeviceIteminfo* device);
    // Drops every request and stops the running one.
    void stopDownload();

    int queued() const { return m_queue.size(); }
    bool isRunning() const { return m_handle != nullptr; }
    const downInfo* runningInfo() const { return m_running; }

    // A download that reports nothing for this long has stalled.
    static int s_silentMs;

    QList<qint64> m_stoppedFor; // devices whose logout asked for a stop

protected:
    void customEvent(QEvent* event) override;

private:
    alarmDownloadRec();
    bool start(downInfo* info);
    void stop();
    void onTimeOut();
    void finish(downInfo* info, bool ok);
    void dropWhere(const std::function<bool(const downInfo*)>& match);
    void clearRunning();

    QList<downInfo*> m_queue;
    int m_nextId = 0;
    void* m_handle = nullptr;
    downInfo* m_running = nullptr;
    QPointer<DeviceIteminfo> m_device;
    QPointer<ztChannelData> m_channel;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvent;
    QTimer* m_pTimer = nullptr;
};
