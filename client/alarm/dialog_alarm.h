// The alarm pop-up list of account-login mode, just above the alarm dock at
// the main window's right edge (least form until alarm handling is built:
// its title and the entries the device objects append).
#pragma once

#include <QFrame>

class QLabel;
class QListWidget;

// One entry of the pop-up list: time, device name, alarm kind, detail.
struct EagerAlarm {
    QString time, device, kind, detail;
};

class Dialog_Alarm : public QFrame
{
    Q_OBJECT
public:
    Dialog_Alarm(const QString& title, QWidget* parent);

    QString title() const;
    // Appends the entry after removing those with the same time and device.
    void inSertAlarmList(EagerAlarm alarm);
    QList<EagerAlarm> entries() const { return m_entries; }

private:
    QLabel* m_pTitle = nullptr;
    QListWidget* m_pList = nullptr;
    QList<EagerAlarm> m_entries;
};
