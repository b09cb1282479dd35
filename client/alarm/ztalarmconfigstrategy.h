// A named alarm configuration strategy (a row of TAlarmConfigStrategy).
#pragma once

#include <QObject>
#include <QString>

class ZTAlarmConfigStrategy : public QObject
{
    Q_OBJECT
public:
    explicit ZTAlarmConfigStrategy(QObject* parent = nullptr) : QObject(parent) {}

    quint64 ID = 0; // 0 until stored
    QString Name;
};
