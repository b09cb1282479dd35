// The network settings of a found device: DHCP or a fixed address with mask
// and gateway, media and web port, and the device account that authorises
// the change. Edits the LAN search page's record in place.
#pragma once

#include "widget_dialogbase.h"

struct DevinceInfo;
typedef DevinceInfo DEV_INFO_S;
class QCheckBox;
class QLineEdit;
class QPushButton;

class widget_device_modify_new : public Widget_DialogBase
{
    Q_OBJECT
public:
    widget_device_modify_new(QWidget* parent, DEV_INFO_S* record);
    void CloseSetDevDlg(ResultType result, QObject* object);
    QString lastInputError() const { return m_lastTip; }
    // Dotted IPv4 as the device access layer takes it: no leading zeros.
    static bool isPlainIPv4(const QString& text);

public slots:
    void ModifyOnlineDevInfo();
    void OnChechBoxStateChanged(int state);

signals:
    void ModifyOnlineDevRequest(DEV_INFO_S* record);

private:
    bool refuse(QWidget* field, int text);

    DEV_INFO_S* m_pRecord = nullptr;
    QCheckBox* m_pDhcp = nullptr;
    QLineEdit* m_pClientPort = nullptr;
    QLineEdit* m_pHttpPort = nullptr;
    QLineEdit* m_pAddress = nullptr;
    QLineEdit* m_pMask = nullptr;
    QLineEdit* m_pGateway = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QPushButton* m_pOk = nullptr;
    QString m_lastTip;
};
