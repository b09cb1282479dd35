// The alarm linkage page: per channel and alarm type, what the client does
// when the alarm arrives (snapshots, local recording, pop-up video, sound;
// for intelligent alarms which sub-kinds count). It edits the entries of the
// process-wide linkage map in place, has the changed ones written to the
// "Alarm" database and brings the devices' push subscriptions in line.
#pragma once

#include "ztchannelalarm.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class DeviceIteminfo;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class WaitingDialog;
class ZTSwitchControl;
class ZtTreeView;
class ztChannelData;
class ztItemData;
class ztTreeModelProxy;
class ztFaceAlarmConfigmodel;

class Widget_AlarmConfig : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_AlarmConfig(QWidget* parent);
    ~Widget_AlarmConfig() override;

    // The tabs in order and the alarm type of each one's row.
    static constexpr int kTabs = 6;
    static const int kTabTypes[kTabs];
    // Switch slots of a tab: capture, record, pop-up, sound.
    enum Switch { Capture, Record, Popup, Sound, kSwitches };

    void InitSwitchStatus();
    bool SaveCurConfig();
    void startWaitForDialg(int x, int y);
    void setCopyData();
    // Rebuilds the device's push subscription from the current channel's
    // rows for the channels of the push list, and sends it when it changed.
    // withFaceGroups: the face-group tab's edits go in too (the shown device only).
    void setNorloPush(DeviceIteminfo* device, bool withFaceGroups = false);
    // The face-group tab, after the six alarm tabs.
    static constexpr int kFaceTab = kTabs;
    QTableView* faceTable() const { return m_pFaceTable; }
    ztFaceAlarmConfigmodel* faceModel() const { return m_pFaceModel; }

    ztChannelData* currentChannel() const { return m_pCurChannel; }
    bool isDeviceWide() const { return m_bDeviceWide; }
    ztChannelAlarm* store() { return &m_store; }
    // Null for the slots a tab does not have.
    ZTSwitchControl* switchOf(int tab, Switch which) const { return m_switches[tab][which]; }
    QCheckBox* allBox() const { return m_pAllBox; }
    const QList<QCheckBox*>& subKindBoxes() const { return m_subKinds; }
    QTabWidget* tabs() const { return m_pTabWidget; }
    ZtTreeView* tree() const { return m_pTreeView; }
    ztTreeModelProxy* proxy() const { return m_pProxy; }
    QLineEdit* filterEdit() const { return m_FilterEdit; }
    QPushButton* saveButton() const { return m_pBtnSave; }
    QPushButton* copyButton() const { return m_pBtnCopy; }
    QPushButton* refreshButton() const { return m_pBtnRefresh; }
    QPoint centrePos() const;

public slots:
    // quiet: a refresh the operator did not ask for (the tree changed) pops
    // nothing, so a reconnecting device does not repeat a refusal.
    void clickTreeItemRes(const QModelIndex& index, bool quiet = false);
    void SaveAlarmConfig();
    void stopWaitForDialg();
    void CopyChannelConfig();
    void SelectAll();
    void checkedSingle();
    void SearchFilter();
    void getAllNorloPush();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Init();
    void InitText();
    void CreateConnect();
    void CreateWidget();
    void CreateLayout();
    void setEditable(bool on);
    void enableTab(int tab, bool on);
    void showRow(int tab, const ZTChannelAlarmConfig* row);
    static ztChannelData* firstChannelBelow(ztItemData* node);

    ZtTreeView* m_pTreeView = nullptr;
    QLineEdit* m_FilterEdit = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    QPushButton* m_pBtnRefresh = nullptr;
    QPushButton* m_pBtnCopy = nullptr;
    QPushButton* m_pBtnSave = nullptr;
    ZTSwitchControl* m_switches[kTabs][kSwitches] = {};
    QList<QLabel*> m_switchLabels;
    QCheckBox* m_pAllBox = nullptr;
    QList<QCheckBox*> m_subKinds;
    QList<QLabel*> m_subKindLabels;
    ztTreeModelProxy* m_pProxy = nullptr;
    QPointer<ztChannelData> m_pCurChannel;
    ztChannelAlarm m_store;
    WaitingDialog* m_pWaiting = nullptr;
    QAction* m_pSearchAction = nullptr;
    QList<QPointer<DeviceIteminfo>> m_pushDevices;
    QList<QPointer<ztChannelData>> m_pushChannels;
    QTableView* m_pFaceTable = nullptr;
    ztFaceAlarmConfigmodel* m_pFaceModel = nullptr;
    // The device whose face groups the tab holds (none: the tab is off).
    QPointer<DeviceIteminfo> m_pFaceDevice;
    void showFaceGroups(ztChannelData* channel);
    bool m_bDeviceWide = false;
};
