// Stand-ins of the local playback windows and of the tree at the local
// record index: a receiver of the index's completion events (1047 rows
// ready, 1048 a month's day bits) in arrival order, and a receiver of the
// schedule rows the registry hands over at start-up (the tree's strategy
// hand-over is not built yet).
#pragma once

#include <QList>
#include <QObject>
#include <QVector>

class Model_ServiceLocator;

namespace zt_fake {

class IndexEventReceiver : public QObject
{
public:
    struct Event {
        int type;
        quint64 first;
        quint64 second;
        bool selfAsUser;
    };
    QVector<Event> events;
    int count(int type) const;

protected:
    void customEvent(QEvent* event) override;
};

// Keeps the channel ids of the rows handed over, as the tree would read them.
class ScheduleHandOver : public QObject
{
public:
    explicit ScheduleHandOver(Model_ServiceLocator* registry);
    int handOvers = 0;
    QList<quint64> scheduleChannels;
    QList<quint64> alarmManualChannels;
};

} // namespace zt_fake
