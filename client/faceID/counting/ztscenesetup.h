// The scene configuration sub-page: the occupancy board's picture settings,
// one row per counting channel and per channel group from Config/Range and
// Config/Get, edited in place or through the row dialogs, and sent back with
// one Config/Set holding exactly the keys the device delivered.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include "deviceiteminfo.h"

class QAbstractItemModel;
class QCheckBox;
class QModelIndex;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class sceneChannelHeaderView;
class sceneGroupHeaderView;
class ztSceneChannelDelegate;
class ztSceneChannelModel;
class ztSceneGroupDelegate;
class ztSceneGroupModel;
class ztSceneImageWidget;
class ztScenePopupWidget;

class ztSceneSetup : public QWidget
{
    Q_OBJECT
public:
    using Table = QMap<QString, QMap<QString, QVariantMap>>;

    explicit ztSceneSetup(QWidget* parent);
    ~ztSceneSetup() override;

    void setCurDevice(DeviceIteminfo* device) { m_curDevice = device; }
    void clearData();
    void setBtnState(bool enabled);
    void analysisRange(const QJsonObject& reply);
    void analysisValue(const QJsonObject& reply);
    void updateInterface();
    // The Config/Set body of the tables now; empty when a group's window is invalid.
    QJsonObject setBody(bool* timesValid = nullptr) const;
    // The picture manager open now, if any.
    ztSceneImageWidget* imageWidget() const { return m_imageWidget; }

    QLabel* m_labImageConfigration = nullptr;
    QLabel* m_labADvertiseMode = nullptr;
    QCheckBox* m_chkADvertiseMode = nullptr;
    QLabel* m_labKeepAspectRatic = nullptr;
    QCheckBox* m_chkKeepAspectRatic = nullptr;
    QLabel* m_labSEQ = nullptr;
    QSpinBox* m_sboxTime = nullptr;
    QPushButton* m_btnImage = nullptr;
    QLabel* m_labDescribe = nullptr;
    QLabel* m_labChannel = nullptr;
    QTableView* m_tableViewChannel = nullptr;
    QLabel* m_labGroup = nullptr;
    QTableView* m_tableViewGroup = nullptr;
    QPushButton* m_btnRefresh = nullptr;
    QPushButton* m_btnApply = nullptr;

    ztSceneGroupModel* m_groupModel = nullptr;
    sceneGroupHeaderView* m_groupHeader = nullptr;
    ztSceneGroupDelegate* m_groupDelegate = nullptr;
    ztSceneChannelModel* m_channelModel = nullptr;
    sceneChannelHeaderView* m_channelHeader = nullptr;
    ztSceneChannelDelegate* m_channelDelegate = nullptr;
    ztScenePopupWidget* m_popupWidget = nullptr;
    QPointer<DeviceIteminfo> m_curDevice;
    bool m_adSwitch = false;
    bool m_adDisplayMode = false;
    int m_adSeqTime = -1;
    int m_deviceSeqTime = 0; // the interval the device sent
    int m_shownSeqTime = 0;  // what the box showed of it
    Table m_rangeData;
    Table m_valueData;

public slots:
    void saveCCSetup();
    void configChangeSlot();
    void setPopupWidgetData(int row);
    void channelCCAlarmSlot(int row);
    void groupAlarmSetupSlot(int row);
    void channelCCSetupSlot(int row);
    void imageBtnClicked();

signals:
    void getParamConfig();
    void imageConfigChange(bool advertisingOn, bool stretched, int seconds);
    void getImageSig(QWidget* asking);
    void addImageSig(QString name, QString data, QWidget* asking);
    void deleteImageSig(QStringList names, QWidget* asking);

private:
    void init();
    void createConnect();
    void paintEditor();
    // The alarm dialog over one cell; only what the operator changed is written back.
    void alarmDialog(QAbstractItemModel* model, const QModelIndex& cell, const QString& title);

    QPointer<ztSceneImageWidget> m_imageWidget;
};
