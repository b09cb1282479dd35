// The settings window of an ONVIF device: page buttons at the left, the
// pages in a stack, Refresh and Save below. It reads and writes the device
// through the facade's three parameter calls, which run on a worker one at
// a time behind the busy indicator; their answers are applied here on the
// main thread, and dropped when the window closes or the device logs out.
#pragma once

#include "ztremoteparamrecords.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class ParamCallRunner;
class QPushButton;
class QStackedWidget;
class WaitingDialog;
class ZTFaceDevBtn;
class ztRemoteParameterSettingGeneral;
class ztRemoteParameterSettingInfo;
class ztRemoteParameterSettingLive;
class ztRemoteParameterSettingMaintain;
class ztRemoteParameterSettingMotion;
class ztRemoteParameterSettingNetWork;
class ztRemoteParameterSettingUsers;

class ztRemoteParameterSetting : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnswerSize = 1024;
    static constexpr int kServiceSize = 512;

    explicit ztRemoteParameterSetting(QWidget* parent = nullptr);
    ~ztRemoteParameterSetting() override;

    void setCurDevice(DeviceIteminfo* device);
    // Asks which functions the device offers; then, when given, gets the
    // call's result (0: answered and read).
    void getServiceSupport(std::function<void(int)> then = {});
    // Starts one read; false (and then is not called) without a device or
    // facade. then gets true once the answer parsed, whatever its type.
    bool getbaseInfo(const QString& type, int flag, std::function<void(bool)> then = {});
    // Starts one write; false without a device, facade or record. then gets
    // true when the device took it.
    bool savebaseInfo(const QString& type, std::function<void(bool)> then = {});
    void stopAllPreview();

    bool supportsFirmwareUpgrade() const { return m_bFirmwareUpgrade; }
    bool supportsOSD() const { return m_bSupportOSD; }
    bool isBusy() const;
    DeviceIteminfo* device() const { return m_pDevice; }

    ztRemoteParameterSettingLive* livePage() const { return m_pWidLive; }
    ztRemoteParameterSettingNetWork* networkPage() const { return m_pWidNetWork; }
    ztRemoteParameterSettingGeneral* generalPage() const { return m_pWidGeneral; }
    ztRemoteParameterSettingInfo* infoPage() const { return m_pWidInfo; }
    ztRemoteParameterSettingMaintain* maintainPage() const { return m_pWidgetMaintain; }
    // Their object names are the style sheet's class "tablebtn".
    QPushButton* saveButton() const { return m_pBtnSave; }
    QPushButton* refreshButton() const { return m_pBtnRefresh; }

signals:
    void onvifParamClose();
    // Every facade call of the window has ended (tests wait on it).
    void callsDone();

public slots:
    void onSaveClicked();
    void RestoreClickedSlot();
    void RebootClickedSlot();
    void UpgradeClickedSlot();
    void disablebtnSlot(bool disable);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    void choosePage(ZTFaceDevBtn* button);
    void chooseSubPage(ZTFaceDevBtn* button);
    void markPage(ZTFaceDevBtn* button);
    void onRefreshClicked();
    void applyAnswer(const QString& type, const QJsonObject& data);
    void setSaveAllowed(bool allowed);
    void setRefreshAllowed(bool allowed);
    void applyEnabled();
    void onBusyChanged(bool busy);
    void dropCalls();
    // The upgrade once the device's services are known.
    void startUpgrade();

    QPointer<DeviceIteminfo> m_pDevice;
    bool m_bFirmwareUpgrade = false;
    bool m_bSupportOSD = false;
    // The service query's result: 0 answered and read, else what failed
    // (-1 until it has answered). Only an answer says a function is missing.
    int m_servicesRc = -1;
    // The text of the last failed read (the device's silence or refusal).
    int m_lastReadFailure = 0;
    bool m_bSaveAllowed = true;
    bool m_bRefreshAllowed = true;
    bool m_bButtonsDisabled = false; // the Maintain page's countdown
    ParamCallRunner* m_pRunner = nullptr;
    WaitingDialog* m_pWaiting = nullptr;

    QWidget* m_pButtonPanel = nullptr;
    ZTFaceDevBtn* m_pBtnLive = nullptr;
    ZTFaceDevBtn* m_pBtnNetWork = nullptr;
    ZTFaceDevBtn* m_pBtnMotion = nullptr;
    ZTFaceDevBtn* m_pBtnGeneral = nullptr;
    ZTFaceDevBtn* m_pBtnUsers = nullptr;
    ZTFaceDevBtn* m_pBtnReboot = nullptr;
    ZTFaceDevBtn* m_pBtnMaintain = nullptr;
    ZTFaceDevBtn* m_pBtnInfo = nullptr;
    QStackedWidget* m_pStack = nullptr;
    QStackedWidget* m_pSubStack = nullptr;
    QWidget* m_pSystem = nullptr;
    ztRemoteParameterSettingLive* m_pWidLive = nullptr;
    ztRemoteParameterSettingNetWork* m_pWidNetWork = nullptr;
    ztRemoteParameterSettingMotion* m_pWidMotion = nullptr;
    ztRemoteParameterSettingGeneral* m_pWidGeneral = nullptr;
    ztRemoteParameterSettingUsers* m_pWidUsers = nullptr;
    ztRemoteParameterSettingMaintain* m_pWidgetMaintain = nullptr;
    ztRemoteParameterSettingInfo* m_pWidInfo = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnSaveAll = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};
