// One linkage row of an alarm configuration strategy (a row of
// TAlarmConfig). The two times count seconds.
#pragma once

#include <QObject>
#include <QString>

class ZTAlarmConfig : public QObject
{
    Q_OBJECT
public:
    explicit ZTAlarmConfig(QObject* parent = nullptr) : QObject(parent) {}
    ZTAlarmConfig(quint64 strategyId, QObject* parent) : QObject(parent), StrategyID(strategyId), SoundFilePath(QLatin1String("")) {}

    quint64 ID = 0; // 0 until stored
    quint64 StrategyID = 0;
    int AlarmType = 0;
    bool TriggerCapture = false;
    qint32 CapturePicCount = 0;
    bool TriggerRecord = false;
    qint32 TriggerRecordTime = 1;
    bool TriggerPopup = false;
    qint32 TriggerPopupTime = 1;
    bool TriggerSound = false;
    QString SoundFilePath;
};
