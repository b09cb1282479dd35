// The ONVIF device's date and time settings with its clock running on a
// one-second timer. Nothing here is written back to the device.
#pragma once

#include "ztremoteparamrecords.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimeEdit;
class QTimer;
class ZtDateTimeEdit;

class ztRemoteParameterSettingGeneral : public QWidget
{
    Q_OBJECT
public:
    explicit ztRemoteParameterSettingGeneral(QWidget* parent = nullptr);
    ~ztRemoteParameterSettingGeneral() override;

    // Takes the record over; null is ignored.
    void setCurSystemInfo(SysTemDateAndTime* info);
    void disableType(bool ntp);
    void buildTime();

    static const QStringList& timeZones();
    SysTemDateAndTime* record() const { return m_pInfo; }
    QDateTime deviceClock() const { return m_clock; }
    QTimer* clockTimer() const { return m_pTimer; }

public slots:
    void onClockTick();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void applyNtp(bool ntp);

    SysTemDateAndTime* m_pInfo = nullptr;
    QDateTime m_clock;
    QTimer* m_pTimer = nullptr;
    QLabel* m_pLabTimeZone = nullptr;
    QComboBox* m_pComTimeZone = nullptr;
    QCheckBox* m_pChkDayLight = nullptr;
    QRadioButton* m_pRdBtnNTP = nullptr;
    QLabel* m_pLabServerAddress = nullptr;
    QLineEdit* m_pLineServer = nullptr;
    QRadioButton* m_pRdBtnManual = nullptr;
    QLabel* m_pLabDeviceDate = nullptr;
    ZtDateTimeEdit* m_pDTedDate = nullptr;
    QLabel* m_pLabDeviceTime = nullptr;
    QTimeEdit* m_pTedTime = nullptr;
    QCheckBox* m_pChkUsePCTime = nullptr;
    QLabel* m_pLabInformation = nullptr;
};
