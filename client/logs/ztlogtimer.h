// The keeping-time timer of the logs: armed for the next midnight by
// ZTLog::delLogsAndSetLogTimer, which each tick runs again (deleting the old
// logs and arming it for the following midnight).
#pragma once

#include <QObject>

class QTimer;

class ZTLogTimer : public QObject
{
    Q_OBJECT
public:
    explicit ZTLogTimer(QObject* parent = nullptr);

    QTimer* timer() const { return m_timer; }

public slots:
    void autoDelLogs();

private:
    QTimer* m_timer = nullptr;
};
