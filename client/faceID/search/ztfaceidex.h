// The face device tiles page: one tile per device that keeps a face
// library; a double click on an enabled tile slides in that device's face
// search page, whose back button slides the tiles in again. The tiles follow
// the device list: added when a face device comes online, disabled while
// offline, removed when the device is deleted or loses its face library.
#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>

class DeviceIteminfo;
class QLabel;
class QParallelAnimationGroup;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class ZTFaceID;
class ZTFlowlayout;

// One tile: a picture above the device name.
class ZTFaceDevItem : public QFrame
{
    Q_OBJECT
public:
    explicit ZTFaceDevItem(QWidget* parent = nullptr);
    ~ZTFaceDevItem() override;
    void setDevName(const QString& name);

    QLabel* m_pLabPic = nullptr;
    QLabel* m_pLabName = nullptr;
};

// The tile grid: a flow of tiles and the device of each.
class ZTFaceDevWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTFaceDevWidget(QWidget* parent = nullptr);
    ~ZTFaceDevWidget() override;

    void OnAddDevsForFaceID();
    // The same for the devices that keep a remote log (no page offers it).
    void OnAddDevsForLogSearch();
    void delWidgetForDevDel(quint64 id);
    void OnDevConnectStatusChange(quint64 id);

    QList<ZTFaceDevItem*> tiles() const;
    quint64 deviceOf(ZTFaceDevItem* tile) const { return m_tiles.value(tile); }
    ZTFaceDevItem* tileOf(quint64 id) const;

signals:
    void openFaceIDOPReq(quint64 deviceId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addTile(DeviceIteminfo* device);

    ZTFlowlayout* m_pFlow = nullptr;
    QMap<ZTFaceDevItem*, quint64> m_tiles;
};

class ZTFaceIDEx : public QFrame
{
    Q_OBJECT
public:
    explicit ZTFaceIDEx(QWidget* parent = nullptr);
    ~ZTFaceIDEx() override;

    void Init();
    void CreateConnect();
    void OnSwitchPage(QWidget* from, QWidget* to, int direction);

    DeviceIteminfo* currentDevice() const;
    ZTFaceID* facePage() const { return m_pFaceID; }
    QStackedWidget* stack() const { return m_pStackedWidget; }
    ZTFaceDevWidget* grid() const { return m_pFaceDevWidget; }
    QParallelAnimationGroup* slide() const { return m_pGroup; }

    QStackedWidget* m_pStackedWidget = nullptr;
    QWidget* m_pDevPage = nullptr;
    QLabel* m_pLabFaceDevTitle = nullptr;
    QScrollArea* scrollArea = nullptr;
    ZTFaceDevWidget* m_pFaceDevWidget = nullptr;
    // Shown with a face page: back to the tiles.
    QPushButton* m_pBtnBack = nullptr;

public slots:
    void goBackMainRsp();
    void delDevForFaceIDRsp(quint64 id);
    void OnDevConnectStatusChange(quint64 id);

private:
    void openFacePage(quint64 id);
    void dropFacePage();

    QPointer<DeviceIteminfo> m_pCurDev;
    ZTFaceID* m_pFaceID = nullptr;
    QPropertyAnimation* m_pOut = nullptr;
    QPropertyAnimation* m_pIn = nullptr;
    QParallelAnimationGroup* m_pGroup = nullptr;
};
