// Restore, reboot and firmware upgrade of an ONVIF device, each confirmed
// with the device's stored password. The window sends the requests; this
// tab posts the firmware to the address the device gave and, once the
// device took it (or a reboot), counts down and logs the device in again.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceIteminfo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class ZTHttp;

class ztRemoteParameterSettingMaintain : public QWidget
{
    Q_OBJECT
public:
    // Firmware images are held whole in memory and posted in one request.
    static constexpr qint64 kMaxFirmwareSize = (qint64(1) << 31) - 1;
    static constexpr int kCountdownStart = 60;
    // Texts of our own for firmware files that cannot be sent.
    static constexpr int kMsgFileUnreadable = 7100;
    static constexpr int kMsgFileEmpty = 7101;
    static constexpr int kMsgFileTooLarge = 7102;

    explicit ztRemoteParameterSettingMaintain(QWidget* parent = nullptr);

    void setCurDevice(DeviceIteminfo* device);
    void sendHttp(const QString& url);
    void setCountdown();
    // Says why no upgrade started (a text number).
    void prompt(int text);
    void disabled(bool disable);
    // Reads a chosen file; false (with a message) when it cannot be used.
    bool readUpgradeFile(const QString& path);

    ZTHttp* uploader() const { return m_pHttp; }
    const QByteArray& contents() const { return m_contents; }
    QTimer* countdownTimer() const { return m_pCountdownTimer; }
    QTimer* progressTimer() const { return m_pProgressTimer; }
    bool countingDown() const;

signals:
    void restoreSig();
    void rebootSig();
    void upgradeSig();
    void disablebtn(bool disable);

public slots:
    void onRestoreClicked();
    void onRebootClicked();
    void onOpenFileClicked();
    void onUpgradeClicked();
    void httpRespSlot(int result);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    bool confirmed();
    void onProgressTick();
    void onCountdownTick();

    QString m_path;
    qint64 m_size = 0;
    QByteArray m_contents;
    int m_fileError = kMsgFileUnreadable; // why the last chosen file is not held
    QPointer<DeviceIteminfo> m_pDevice;
    ZTHttp* m_pHttp = nullptr;
    QTimer* m_pProgressTimer = nullptr;
    QTimer* m_pCountdownTimer = nullptr;
    int m_progress = 1;
    int m_countdown = kCountdownStart;

    QGroupBox* m_pGroupDevice = nullptr;
    QPushButton* m_pBtnRestore = nullptr;
    QPushButton* m_pBtnReboot = nullptr;
    QGroupBox* m_pGroupUpgrade = nullptr;
    QLabel* m_pLabUpgradeFile = nullptr;
    QLineEdit* m_pLinePath = nullptr;
    QPushButton* m_pBtnOpenFile = nullptr;
    QLabel* m_pLabUpgrade = nullptr;
    QProgressBar* m_pPgBar = nullptr;
    QPushButton* m_pBtnUpgrade = nullptr;
    QGroupBox* m_pGroupRestart = nullptr;
    QLabel* m_pLabRestart = nullptr;
    QLabel* m_pLabCountdown = nullptr;
    QLabel* m_pLabInformation = nullptr;
};
