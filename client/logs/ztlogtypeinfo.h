// The sub types the log page offers per log kind, each with its text; the
// first entry of each list stands for every sub type. Built once, on first
// use, with the texts of the language loaded then. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class ZTLogTypeInfo : public QObject
{
public:
    using Entry = QPair<qint32, QString>; // sub type number, display text

    static ZTLogTypeInfo* getInstance();

    const QList<Entry>& alarmList() const { return m_alarm; }
    const QList<Entry>& operationList() const { return m_operation; }
    const QList<Entry>& systemList() const { return m_system; }

private:
    ZTLogTypeInfo();

    QList<Entry> m_alarm;
    QList<Entry> m_operation;
    QList<Entry> m_system;
};
