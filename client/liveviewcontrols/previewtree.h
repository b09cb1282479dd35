// The tree of groups and channels on the left of the live page: the shared
// tree model through the page's filter proxy, dragging a channel or a group
// onto the window grid, and the group and channel context menus, whose
// entries the page connects to its handlers.
#pragma once

#include <QPoint>
#include <QTreeView>

class DeviceIteminfo;
class QAction;
class QActionGroup;
class QSortFilterProxyModel;
class ztChannelData;
class ztGroupData;
class ztItemData;
class ztPopMenuWidget;

class PreviewTree : public QTreeView
{
    Q_OBJECT
public:
    explicit PreviewTree(QWidget* parent = nullptr);
    ~PreviewTree() override;

    void setProxyModel(QSortFilterProxyModel* proxy);
    QSortFilterProxyModel* proxyModel() const { return m_pProxy; }

    // The drag payload of "grouptree-drag": the index's raw 24 bytes (row,
    // column, internal id, model pointer), meaningful in this process only.
    static QByteArray dragPayload(const QModelIndex& index);
    static const char* const kDragFormat;

    // Main, sub and mobile entries enabled by a channel's stream kind k:
    // the entry of the kind it has is disabled (mobile also for any other k).
    static void enableStreamEntries(QAction* main, QAction* sub, QAction* mobile, qint64 k);

    // The tree node a view index stands for (through the proxy); null when none.
    ztItemData* nodeAt(const QModelIndex& viewIndex) const;

    // Prepares the menu for the node as a right-click does; false when the
    // node gets none. The menu is not shown.
    bool prepareChannelMenu(ztChannelData* channel);
    bool prepareGroupMenu(ztGroupData* group);

    // Whether a whole-device talk can be opened from here (tests may switch
    // the entry off).
    static bool s_bDevTalkAvailable;
    // The channel-name refresh of a device, run by the entry itself (null:
    // the entry stays hidden).
    static void (*s_queryChName)(DeviceIteminfo* device);

    ztPopMenuWidget* groupMenu() const { return m_pGroupMenu; }
    ztPopMenuWidget* channelMenu() const { return m_pChannelMenu; }
    bool usbState() const { return m_bUsbState; }

    // Group menu entries.
    QAction* m_pMainStreamAll = nullptr;
    QAction* m_pSubStreamAll = nullptr;
    QAction* m_pOpenAll = nullptr;
    QAction* m_pCloseAll = nullptr;
    QAction* m_pPlayback = nullptr;
    QAction* m_pDevTalk = nullptr;
    QAction* m_pRefreshChName = nullptr;
    QAction* m_pUsbControl = nullptr;
    // Channel menu entries.
    QAction* m_pMainStream = nullptr;
    QAction* m_pSubStream = nullptr;
    QAction* m_pMobileStream = nullptr;

public slots:
    void onUsbState(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void createMenus();
    void startDrag(const QModelIndex& viewIndex);

    QPoint m_pressPos;
    ztPopMenuWidget* m_pGroupMenu = nullptr;
    ztPopMenuWidget* m_pChannelMenu = nullptr;
    QActionGroup* m_pGroupActions = nullptr;
    QActionGroup* m_pChannelActions = nullptr;
    QSortFilterProxyModel* m_pProxy = nullptr;
    bool m_bUsbState = false;
};
