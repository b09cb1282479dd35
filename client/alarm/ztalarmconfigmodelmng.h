// The alarm configuration strategies in memory: every strategy and every
// row of them, loaded at the first use, with the channel tree marked by the
// strategy each channel is bound to. Main thread only; every table
// operation waits for the "Alarm" worker.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QListWidget;
class ZTAlarmConfig;
class ZTAlarmConfigStrategy;
class ztChannelData;

class ZTAlarmConfigModelMng : public QObject
{
    Q_OBJECT
public:
    static ZTAlarmConfigModelMng* getAlarmConfigModelMng();

    // The names in list order; an empty list first gets one strategy.
    void changeAlarmConfigStrategysToListWidget(QListWidget* list);
    ZTAlarmConfigStrategy* addAlarmConfigStrategy(const QString& name);
    // The four rows (types 0, 1, 2, 8) of a new strategy; false (text 504)
    // when one was not stored, and this attempt's rows leave the list.
    bool addAlarmConfig(ZTAlarmConfigStrategy* strategy);
    // The strategy, its rows and bindings, in the table and in memory.
    bool delAlarmConfigStrategy(int position);
    // Drops the strategy's rows from the row list; true when more than two went.
    bool delAlarmConfig(ZTAlarmConfigStrategy* strategy);
    // The strategy's rows, padded to four with unsaved default rows.
    QList<ZTAlarmConfig*> getAlarmConfig(int position);
    bool SaveAlarmConfig(ZTAlarmConfig* row);
    ZTAlarmConfig* getAlarmCoconfig(ztChannelData* channel, int alarmType) const;
    QList<ZTAlarmConfig*> getAlarmCoconfigs(ztChannelData* channel) const;
    ZTAlarmConfigStrategy* SearchAlarmStrategyById(quint64 id) const;

    const QList<ZTAlarmConfigStrategy*>& strategies() const { return m_strategies; }
    const QList<ZTAlarmConfig*>& rows() const { return m_rows; }

    // Tests: forgets the manager so the next use loads the tables again.
    static void resetForTests();

private:
    ZTAlarmConfigModelMng();
    ~ZTAlarmConfigModelMng() override;

    QList<ZTAlarmConfigStrategy*> m_strategies;
    QList<ZTAlarmConfig*> m_rows;
};
