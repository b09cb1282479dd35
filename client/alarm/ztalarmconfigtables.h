// The strategy tables of the "Alarm" database: strategies, their rows and
// the channels bound to them. Each operation is one blocking job on the
// "Alarm" worker; values are bound, never pasted.
#pragma once

#include <QList>
#include <QObject>

class ZTAlarmConfig;
class ZTAlarmConfigStrategy;
class ZTChannelAlarmStrategy;

class ZTAlarmConfigStrategyTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<ZTAlarmConfigStrategy*> getAllStrategy();
    // The strategy's ID becomes the new row's id (0 when it failed).
    bool addAlarmConfigStrateg(ZTAlarmConfigStrategy* strategy);
    // The strategy row with its rows and bindings, in one transaction: all
    // of them go, or none.
    bool delAlarmConfigStrateg(ZTAlarmConfigStrategy* strategy);
};

class ZTAlarmConfigTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<ZTAlarmConfig*> getAllStrategys();
    bool addAlarmStrategy(ZTAlarmConfig* row);
    bool delAlarmStrategy(quint64 strategyId);
    bool modifyAlarmStrategy(ZTAlarmConfig* row);
};

class ZTChannelAlarmStrategyTable : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<ZTChannelAlarmStrategy*> getChannelAlarmStrategys(quint64 strategyId);
    QList<ZTChannelAlarmStrategy*> getAllChannelAlarmStrategys();
    bool delAllChannelAlarmStrategys();
    bool saveChannelAlarmStrategy(quint64 channelId, quint64 strategyId);
};
