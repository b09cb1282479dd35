// The ONVIF device's identity, read only.
#pragma once

#include "ztremoteparamrecords.h"

#include <QWidget>

class QLabel;
class QLineEdit;

class ztRemoteParameterSettingInfo : public QWidget
{
    Q_OBJECT
public:
    explicit ztRemoteParameterSettingInfo(QWidget* parent = nullptr);
    ~ztRemoteParameterSettingInfo() override;

    // Takes the record over; null is ignored.
    void setDeviceInfo(DeviceInfo* info);
    DeviceInfo* getDeviceInfo() const { return m_pInfo; }

private:
    void CreateWidget();
    void CreateLayout();
    void translateLanguage();

    DeviceInfo* m_pInfo = nullptr;
    QLabel* m_pLabs[7] = {};
    QLineEdit* m_pLines[7] = {};
    QLabel* m_pLabInformation = nullptr;
};
