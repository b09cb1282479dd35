// The firmware upgrade dialog content: an offer page (four text lines, the
// upgrade button and the progress of a started upgrade) or an information
// page with one text. Confirming emits postUpgradeToDev with the form it
// was made for; the device coming back online closes it (OnBtnOKClicked).
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QStringList>

class DeviceIteminfo;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class ZTDeviceUpdateWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTDeviceUpdateWidget(bool ftpMode, QWidget* parent);

    void SetLabel(const QString& line1, const QString& line2, const QString& line3, const QString& line4);
    void SetInfo(const QString& text);

    bool ftpMode() const { return m_bFtp; }

public slots:
    // A progress report: "UpgradeProcess" in percent, "UpgradeStatus" 0 while
    // it runs, 1 when the device took the firmware, anything else a failure.
    void upgradeStatusResp(QJsonObject progress);
    void OnBtnOKClicked();

signals:
    void postUpgradeToDev(bool ftpMode);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void onUpgradeClicked();

    bool m_bFtp = false;
    QStackedWidget* m_pPages = nullptr;
    QWidget* m_pOfferPage = nullptr;
    QWidget* m_pInfoPage = nullptr;
    QLabel* m_pLabels[4] = {};
    QLabel* m_pInfo = nullptr;
    QLabel* m_pStatus = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pBtnUpgrade = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnOK = nullptr;
};

// Shows the upgrade dialog a device object asks for, modally, wired to the
// device for as long as it runs: its confirmation starts the upgrade
// (offersUpgrade), its progress comes from the device, and the device's
// next login closes it.
void showDeviceUpgradeDialog(DeviceIteminfo* device, bool ftpMode, const QStringList& labels, const QString& info,
                             bool offersUpgrade);
