#include "dialog_alarm.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

Dialog_Alarm::Dialog_Alarm(const QString& title, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Dialog_Alarm"));
    setFixedSize(360, 220);
    m_pTitle = new QLabel(title, this);
    m_pTitle->setObjectName(QStringLiteral("DialogAlarmTitle"));
    m_pList = new QListWidget(this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(m_pTitle);
    box->addWidget(m_pList, 1);
}

QString Dialog_Alarm::title() const
{
    return m_pTitle->text();
}

void Dialog_Alarm::inSertAlarmList(EagerAlarm alarm)
{
    for (int i = m_entries.size() - 1; i >= 0; --i) {
        if (m_entries.at(i).time == alarm.time && m_entries.at(i).device == alarm.device) {
            m_entries.removeAt(i);
            delete m_pList->takeItem(i);
        }
    }
    m_entries.append(alarm);
    m_pList->addItem(QStringLiteral("%1  %2  %3  %4").arg(alarm.time, alarm.device, alarm.kind, alarm.detail));
}
