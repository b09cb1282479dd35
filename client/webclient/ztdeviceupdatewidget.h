// The firmware upgrade dialog content: an offer (device type, the two
// versions and a note, with Yes and No), an information text, or, after
// Yes, the state of the running upgrade. The dialog never talks to the
// device itself, except in the device-login mode: there Yes starts the
// upgrade of that mode's device and a countdown gives up after 120 s.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QStringList>

class DeviceIteminfo;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTimer;

class ZTDeviceUpdateWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    // ftp: the upgrade offered is an FTP firmware file (else the device's own).
    ZTDeviceUpdateWidget(bool ftp, QWidget* parent);
    ~ZTDeviceUpdateWidget() override;

    // The offer page's four lines; the page shown does not change.
    void SetLabel(const QString& deviceType, const QString& oldVersion, const QString& newVersion,
                  const QString& note);
    // Shows the information page with text.
    void SetInfo(const QString& text);

    bool ftpMode() const { return m_bFtp; }
    int countdown() const { return m_nCountdown; }

public slots:
    void OnBtnYesClicked();
    void OnBtnNoClicked();
    void OnBtnOKClicked();
    // {"UpgradeProcess": percent, "UpgradeStatus": status}: the status only.
    void upgradeStatusResp(QJsonObject status);

signals:
    void postUpgradeToDev(bool ftp);

private:
    void Init();
    void CreateConnection();
    void countdownStep();
    QString countdownText(int seconds) const;

    bool m_bFtp = false;
    int m_nCountdown = 120;
    QTimer* m_pCountdown = nullptr;
    QStackedWidget* m_pPages = nullptr;
    QLabel* m_LabDevType = nullptr;
    QLabel* m_LabOldVer = nullptr;
    QLabel* m_LabNewVer = nullptr;
    QLabel* m_LabNote = nullptr;
    QLabel* m_LabLatest = nullptr;
    QLabel* m_LabTip = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_BtnYes = nullptr;
    QPushButton* m_BtnNo = nullptr;
    QPushButton* m_BtnLatestOK = nullptr;
    QPushButton* m_BtnOK = nullptr;
};

// Shows the upgrade dialog a device object asks for, modally, wired to the
// device for as long as it runs: its confirmation starts the upgrade
// (offersUpgrade), the device's reports show the upgrade's state, and the
// device's next login closes it.
void showDeviceUpgradeDialog(DeviceIteminfo* device, bool ftpMode, const QStringList& labels, const QString& info,
                             bool offersUpgrade);
