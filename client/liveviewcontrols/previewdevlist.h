// A list of one device's channels. In device-login mode the live page shows
// it instead of the group tree (live-status icons, a stream menu, dragging a
// channel onto the grid); in any mode pickers use it as a check list.
#pragma once

#include <QList>
#include <QListWidget>
#include <QPoint>

class DeviceIteminfo;
class QAction;
class QActionGroup;
class ztChannelData;
class ztPopMenuWidget;

class PreviewDevList : public QListWidget
{
    Q_OBJECT
public:
    explicit PreviewDevList(QWidget* parent = nullptr);
    ~PreviewDevList() override;

    // Appends the device's channels of the tree as checkable rows, named
    // "CH<n>" (1-based) with chNames true, by channel name otherwise.
    void addItemByDev(DeviceIteminfo* device, bool chNames);
    // 0-based, then 1-based, positions of the checked rows (appended).
    void getChNo(QList<int>& out) const;
    void getChNos(QList<int>& out) const;
    void setChNo(QList<int> positions);
    void updataChannelName(QList<ztChannelData*> channels);

    // Prepares the stream menu for row `row` as a right-click does; false
    // when the row gets none.
    bool prepareMenu(int row);

    DeviceIteminfo* device() const { return m_pDevice; }
    ztPopMenuWidget* streamMenu() const { return m_pMenu; }

    QAction* m_pMainStream = nullptr;
    QAction* m_pSubStream = nullptr;
    QAction* m_pMobileStream = nullptr;

public slots:
    void updateItemIcon(int i);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void addCheckRow(ztChannelData* channel, const QString& text);

    QPoint m_pressPos;
    QListWidgetItem* m_pPressedItem = nullptr;
    DeviceIteminfo* m_pDevice = nullptr;
    ztPopMenuWidget* m_pMenu = nullptr;
    QActionGroup* m_pActions = nullptr;
};
