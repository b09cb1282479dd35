// The channel-add dialog's group tree: the target of an add, and groups and
// channels moved inside it by drag and drop (only drags of this very view).
#pragma once

#include <QList>
#include <QTreeView>

class QSortFilterProxyModel;
class ztChannelData;
class ztItemData;
class ztTreeModel;

class ztaddChannelTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ztaddChannelTreeView(QWidget* parent = nullptr);

    void setProxyModel(QSortFilterProxyModel* proxy) { m_proxy = proxy; }
    bool dropAllowed() const { return m_dropAllowed; }
    // The nodes of the last add, until their rows are stored.
    QList<ztChannelData*>& newChannels() { return m_newChannels; }
    // The drop rules for two tree-model indexes; sets the drop-line mark
    // when the drop is allowed.
    bool judgeDrop(const QModelIndex& dragged, const QModelIndex& target);

public slots:
    // Puts the checked source channels the current group does not hold yet
    // into it; their rows and rights are stored on the "base" worker, whose
    // answer (event 1032) goes to receiver.
    void addChildChannels(QObject* receiver);

signals:
    void dragInModReq(const QModelIndex& dragged, const QModelIndex& target);
    void StartWaitForDialg();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ztTreeModel* tree() const;
    QModelIndex toTree(const QModelIndex& viewIndex) const;
    void clearDropMark();

    bool m_dropAllowed = false;
    QSortFilterProxyModel* m_proxy = nullptr;
    QList<ztChannelData*> m_newChannels;
};
