// One row of the channel-to-alarm-strategy table: which alarm configuration
// strategy a channel belongs to.
#pragma once

#include <QObject>

class ZTChannelAlarmStrategy : public QObject
{
    Q_OBJECT
public:
    explicit ZTChannelAlarmStrategy(QObject* parent = nullptr) : QObject(parent) {}

    quint64 ChannelID = 0;
    quint64 StrategyID = 0;
};
