// The alarm table: every alarm since start-up (at most 500 kept), shown as
// rows of an item model, newest at the top. It pairs the begin and end of
// each alarm per channel and type, drops repeats, ends alarms whose end
// never comes, filters the rows by type and tells the e-map. Items are
// shared: a row, an active alarm or a running job keeps its item alive, and
// the 500-item rule removes the oldest item together with its own row.
#pragma once

#include "alarm_modelitem.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QVector>

class DeviceIteminfo;
class QStandardItemModel;
class QTimer;
class ztChannelData;
class ztDiskWorkThreadWrap;

class alarm_tablemodel : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 500;

    // The one table, made on first use; null once the process began to exit.
    static alarm_tablemodel* getATModel();

    void Init();
    void refresh();
    void RefreshTable();
    // The panel's filter: the given types plus those always shown (3, 13, 14, 15).
    void setShowAlarmType(const QList<int>& types);
    QList<int> showAlarmTypes() const { return m_showTypes; }

    // Clears every alarm row and item; active alarms stay.
    void clearList();
    // A device changed (stop false) or deleted (true): its active alarms go
    // and its items forget their channel nodes.
    void processDelRealDev(DeviceIteminfo* device, bool deleted);
    // Stops the alarm-picture work (none queued while no snapshot linkage runs).
    void StopAlarmPic() {}
    // The alarm-picture worker that the close screen polls; null while none exists.
    static ztDiskWorkThreadWrap* alarmPicWorker() { return nullptr; }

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

signals:
    void sendAlarmInfoForEmap(alarm_modelitem* item, quint64 channelId);
    void clearAllAlarmForEmap();
    void SetTableColumnWidth();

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

    void addItem(DeviceIteminfo* device, const AlarmCache& report, ztBatchedSql* log, bool sweepEnd);
    void appendItem(const AlarmItemPtr& item);
    void enforceLimit();
    void insertRow(const alarm_modelitem* item);
    void setHeaders();
    quint64 channelKey(ztChannelData* node) const;
    bool shown(const alarm_modelitem* item) const;

    QStandardItemModel* m_pModel = nullptr;
    QList<AlarmItemPtr> m_items;
    QList<int> m_showTypes;
    QMap<ActiveKey, ActiveAlarm> m_active;
    QTimer* m_pSweep = nullptr;
};
