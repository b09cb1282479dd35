// The alarm table: every alarm since start-up (at most 500 kept), shown as
// rows of an item model, newest at the top. It pairs the begin and end of
// each alarm per channel and type, drops repeats, ends alarms whose end
// never comes, filters the rows by type and tells the e-map. Each accepted
// alarm runs the linkage configured for its channel and type: a local alarm
// recording, a device snapshot on the capture worker, pop-up video in the
// alarm video window. Items are shared: a row, an active alarm or a running
// job keeps its item alive, and the 500-item rule removes the oldest item
// together with its own row. Main thread only, but for the snapshot tasks,
// which the capture worker shares under their mutex.
#pragma once

#include "ztdevicejob.h"
#include "alarm_modelitem.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>

class DeviceIteminfo;
class QStandardItemModel;
class QTimer;
class AlarmVideoScreen;
class QWidget;
class ZTChannelAlarmConfig;
class devBase;
class ztChannelData;
class ZtFileWorker;

class alarm_tablemodel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 500;

    // The one table, made on first use; null once the process began to exit.
    static alarm_tablemodel* getATModel();
    // The table if it was made already; never makes it.
    static alarm_tablemodel* existingATModel();

    void Init();
    void refresh();
    void RefreshTable();
    // One item's cells changed (its snapshot or recording arrived): its row
    // is rewritten where it stands, the rest and the sort left as they are.
    void updateItemRow(const alarm_modelitem* item);
    // The sort the view's header shows (column -1: the model's own order,
    // newest first); rebuilt and new rows keep it.
    void setSortOrder(int column, Qt::SortOrder order);
    int sortColumn() const { return m_nSortColumn; }
    Qt::SortOrder sortOrder() const { return m_eSortOrder; }
    // The panel's filter: the given types plus those always shown (3, 13, 14, 15).
    void setShowAlarmType(const QList<int>& types);
    QList<int> showAlarmTypes() const { return m_showTypes; }

    // Clears every alarm row and item; active alarms, recordings and the
    // sound queue stay. Queued snapshots are dropped; a running one keeps
    // its item until it ends.
    void clearList();
    // A device is deleted (keepVideo false) or changed and logged out
    // (true): its linkage stops and its active alarms go. A running snapshot
    // holds the device and ends on its own.
    void processDelRealDev(DeviceIteminfo* device, bool keepVideo);
    // A channel leaves the tree: its linkage stops, as for a device; its
    // queued snapshot is dropped and a running one is forgotten (it ends on
    // its own, with its item). Returns at once.
    void processDelGroupChannel(ztChannelData* channel);
    // Stops the alarm-picture worker (the main window closes).
    void StopAlarmPic();
    // The alarm-picture worker that the close screen polls; null while none exists.
    static ZtFileWorker* alarmPicWorker();

    // The linkage entry that applies to an alarm of this type on the
    // channel id, null when none is enabled.
    static ZTChannelAlarmConfig* linkageFor(quint64 channelId, int type);
    // Drop the queued snapshots of a device (or of all channels) and tell
    // whether one of them still runs.
    bool waiteCapture(DeviceIteminfo* device, bool all);
    // Forgets the channel's snapshot, queued or running; true when it ran.
    bool waiteforChnCapture(ztChannelData* channel);
    // The lengths of an alarm recording and of a pop-up, after the test
    // time scale.
    static int recordLengthMs();

    // State of the linkage, for the panel and tests.
    bool isRecording(ztChannelData* channel) const;
    QString recordFile(ztChannelData* channel) const;
    bool hasProcess(ztChannelData* channel) const { return m_process.contains(channel); }
    int snapshotTasks() const;
    // The alarm video window's content and frame, null until the first
    // pop-up made them.
    AlarmVideoScreen* popupScreen() const;
    QWidget* popupFrame() const { return m_pPopup; }
    static int popupLengthMs();

    // The alarm sound queue: a begun alarm queues its type's sound, its end
    // withdraws it; one sound plays at a time, the next once it finished.
    void emitAlarmSound(const AlarmItemPtr& item, bool begin);
    void setnextSound();
    // The file of the sound now playing (empty: none) and how many wait.
    QString currentSoundFile() const { return m_curSound.item ? m_curSound.file : QString(); }
    int queuedSounds() const { return m_soundQueue.size(); }
    // The sound file setting of an alarm type.
    static QString soundFileOfType(int type);
    // Under the device-recording edition: whether the device records the
    // channel itself (its recording is then downloaded at the alarm's end).
    static bool deviceRecords(ztChannelData* channel);

    QStandardItemModel* model() const { return m_pModel; }
    int columnCount() const;
    const QList<AlarmItemPtr>& items() const { return m_items; }
    int activeCount() const { return m_active.size(); }
    // The item of a row's first cell; null for a row without one.
    static alarm_modelitem* itemOfRow(QStandardItemModel* model, int row);
    // The ages (computer clock) after which the sweep ends an alarm, and
    // the sweep period, both after the test time scale.
    static int staleAfterMs();
    static int sweepPeriodMs();

public slots:
    // One drained report; log receives the alarm log statement once the
    // report passed the pairing.
    void addAlarm(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql& log);
    void addCurDevJsonAlarm(DeviceIteminfo* device, const AlarmCache& report);
    // Ends the alarms that got no end within the stale age.
    void sweepStaleAlarms();
    // Said by the distributor around a drain that outlasts one slice.
    void holdViews(bool held) { emit viewsHeld(held); }
    // A record timer fired: its recording ends.
    void stopRecord();
    // A pop-up timer fired: its channel leaves the alarm video window.
    void onTimeoutPopup();
    // No tile shows a channel any more: the window hides.
    void OnAllPopupPreviewStop();
    // The window's close button: every tile stops.
    void OnClosePopupDialog();

signals:
    // The rows were built again (the view puts its sort mark back).
    void rowsRebuilt();
    void sendAlarmInfoForEmap(alarm_modelitem* item, quint64 channelId);
    void clearAllAlarmForEmap();
    void SetTableColumnWidth();
    // A drain of many reports runs in slices with event-loop turns between;
    // while it runs (held true) the panels hold their painting, so a storm
    // repaints them once per drain rather than after every slice.
    void viewsHeld(bool held);

private:
    alarm_tablemodel();
    ~alarm_tablemodel() override;
    friend struct AlarmTableHolder;

    struct ActiveAlarm {
        int status = 0;
        qint64 madeMs = 0; // computer clock
        QDateTime beginTime;
        AlarmItemPtr item;
        DeviceIteminfo* device = nullptr;
        quint64 channelNo = 0;
    };
    using ActiveKey = QPair<quint64, int>; // channel key, type

    // The linkage's state of one channel.
    struct _AlarmProcess_s {
        QString recordPath;
        QTimer* recordTimer = nullptr;
        void* recordStream = nullptr;
        QTimer* popupTimer = nullptr;
        DeviceIteminfo* device = nullptr;
    };
    struct CaptureTask {
        int state = 1; // 1 queued, 2 running
        quint64 serial = 0; // a task of a channel freed and one of a new channel at its address differ
        int begun = 0;
        qint64 queuedMs = 0;
        AlarmItemPtr item;
        DeviceTicket dev;
        DeviceIteminfo* device = nullptr; // compared only
        int channelNo = 0;
        QString file;
    };

    void addItem(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql* log, bool sweepEnd);
    // The linkage of one accepted alarm; false when the item must get no row.
    bool runLinkage(ztChannelData* channel, const AlarmItemPtr& item, const QDateTime& beginTime);
    _AlarmProcess_s* processOf(ztChannelData* channel);
    void processAlarmRecord(ztChannelData* channel, _AlarmProcess_s* process, alarm_modelitem* item);
    void processAlarmCapture(ztChannelData* channel, const AlarmItemPtr& item);
    void processAlarmPopup(ztChannelData* channel, _AlarmProcess_s* process, alarm_modelitem* item);
    AlarmVideoScreen* makePopup(QWidget* mainWindow);
    void runCaptures();
    void* getStream(ztChannelData* channel);
    QString record(ztChannelData* channel, void* stream);
    // The channel's recording of `file` ended: its row gets the computer's
    // time as its end and is written.
    void finishRecordRow(ztChannelData* channel, const QString& file);
    static ztChannelData* channelById(quint64 id);
    void stopAlarmProcess(ztChannelData* channel, _AlarmProcess_s* process, bool keepVideo);
    // The pop-up lets the channel go (alarm_tablemodel_windows.cpp).
    void popupChannelGone(ztChannelData* channel, bool keepVideo);
    // Whether the start's splash screen has gone.
    static bool startShown();
    void endLinkageThreads();
    void appendItem(const AlarmItemPtr& item);
    void enforceLimit();
    void insertRow(const alarm_modelitem* item);
    void applySort();
    void setHeaders();
    quint64 channelKey(ztChannelData* node) const;
    bool shown(const alarm_modelitem* item) const;

    QStandardItemModel* m_pModel = nullptr;
    QList<AlarmItemPtr> m_items;
    QList<int> m_showTypes;
    int m_nSortColumn = -1;
    bool m_bRebuilding = false;
    Qt::SortOrder m_eSortOrder = Qt::DescendingOrder;
    QMap<ActiveKey, ActiveAlarm> m_active;
    QTimer* m_pSweep = nullptr;
    struct SoundEntry {
        QString file;
        AlarmItemPtr item;
        QPointer<QObject> sound; // null: not played (counts as finished)
    };
    QList<SoundEntry> m_soundQueue;
    SoundEntry m_curSound;
    QList<QPointer<QObject>> m_leftSounds; // withdrawn while playing: they play on
    QTimer* m_pSoundTimer = nullptr;
    void soundTick();

    QHash<ztChannelData*, _AlarmProcess_s*> m_process;
    mutable QMutex m_captureMutex;
    quint64 m_captureSerial = 0; // under m_captureMutex
    QMap<ztChannelData*, CaptureTask> m_captures;
    ZtFileWorker* m_pCaptureWorker = nullptr;
    static ZtFileWorker* s_captureWorker;
    // Devices and channels whose removal waits for a snapshot: no new
    // linkage starts for them meanwhile.
    QSet<DeviceIteminfo*> m_leavingDevices;
    bool m_bStarted = false; // the start-up latch
    bool m_bCaptureStopped = false;
    QPointer<QWidget> m_pPopup;
    QPointer<QWidget> m_pScreen;
};
