// One alarm icon of a map object: the icon of its alarm type, flashing every
// 500 ms (icon, nothing, icon...) while its timer runs.
#pragma once

#include <QLabel>
#include <QTimer>

class ZTLabelForAlarm : public QLabel
{
    Q_OBJECT
public:
    explicit ZTLabelForAlarm(QWidget* parent = nullptr);

    void timerStart(bool on);
    bool isFlashing() const { return m_timer.isActive(); }
    // Resource path of the type's icon; empty for types a map does not show.
    QString getPngPathByType() const;

    int m_alarmType = 0;

private:
    void flash();

    QTimer m_timer;
};
