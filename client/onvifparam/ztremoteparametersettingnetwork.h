// The ONVIF device's network settings. The window keeps Save disabled on
// this page, so the form shows them and is never written back.
#pragma once

#include "ztremoteparamrecords.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class ztRemoteParameterSettingNetWork : public QWidget
{
    Q_OBJECT
public:
    explicit ztRemoteParameterSettingNetWork(QWidget* parent = nullptr);
    ~ztRemoteParameterSettingNetWork() override;

    // Takes the record over; null is ignored.
    void setNetworkInfo(NetworkInfo* info);
    // The form copied into the kept record (still owned here); null before
    // the first record.
    NetworkInfo* getNetworkInfo();
    void hideSomeInfo(bool disable);

public slots:
    void curTypeChange(int index);

private:
    void CreateWidget();
    void CreateConnect();
    void CreateLayout();
    void translateLanguage();

    NetworkInfo* m_pInfo = nullptr;
    QLabel* m_pLabType = nullptr;
    QComboBox* m_pComType = nullptr;
    QLabel* m_pLabRTSPPort = nullptr;
    QLineEdit* m_pLineRTSPPort = nullptr;
    QLabel* m_pLabHTTPPort = nullptr;
    QLineEdit* m_pLineHTTPPort = nullptr;
    QLabel* m_pLabIPAddress = nullptr;
    QLineEdit* m_pLineIPAddress = nullptr;
    QLabel* m_pLabSubnetMask = nullptr;
    QLineEdit* m_pLineSubnetMask = nullptr;
    QLabel* m_pLabGateway = nullptr;
    QLineEdit* m_pLineGateway = nullptr;
    QLabel* m_pLabDNS1 = nullptr;
    QLineEdit* m_pLineDNS1 = nullptr;
    QLabel* m_pLabInformation = nullptr;
};
