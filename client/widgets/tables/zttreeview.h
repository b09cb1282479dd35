// The view of the group and channel tree. So far: the three levels of nodes
// (group, device, channel) and the drags of devices and channels onto video
// windows. A drag carries "DragedIndex": the node kind (1 group, 2 device,
// 3 channel) and the node's address, meaningful only inside this process;
// drop targets accept it only from a ZtTreeView.
#pragma once

#include <QPoint>
#include <QTreeView>

class QSortFilterProxyModel;

class ZtTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZtTreeView(QWidget* parent = nullptr);

    void setGroupDragEnabled(bool on) { m_groupDrag = on; }
    void setDeviceDragEnabled(bool on) { m_deviceDrag = on; }
    void setChannelDragEnabled(bool on) { m_channelDrag = on; }
    void setProxyModel(QSortFilterProxyModel* proxy) { m_proxy = proxy; }

    static bool isGroup(const QModelIndex& index);
    static bool isDevice(const QModelIndex& index);
    static bool isChannel(const QModelIndex& index);

    static QByteArray dragPayload(qint32 kind, qint64 node);

signals:
    void StartWaitForDialg();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void startNodeDrag(const QModelIndex& index, int kind);

    QPoint m_pressPos;
    bool m_groupDrag = false;
    bool m_deviceDrag = false;
    bool m_channelDrag = false;
    QSortFilterProxyModel* m_proxy = nullptr;
};
