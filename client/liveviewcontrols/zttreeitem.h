// A node of the live page's saved-views tree: a group or a saved view (one
// TTreeGroup row) with, for a saved view, the channels placed in its
// windows (TTreeChannel rows). A node owns its children.
#pragma once

#include "ztview.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QObject>
#include <QString>

class ztTreeItem : public QObject
{
public:
    // Never a QObject child: the tree's own links own the nodes.
    explicit ztTreeItem(ztTreeItem* parent = nullptr);
    ~ztTreeItem() override;

    void appendChild(ztTreeItem* child);
    ztTreeItem* child(int row) const;
    int childCount() const { return m_children.size(); }
    // 0 without a parent; -1 when the parent does not hold this node.
    int row() const;
    // Takes every child with the node's ID out of the children (not freed).
    void killChild(ztTreeItem* node);
    // Takes that child alone out of the children (not freed).
    void removeChild(ztTreeItem* node) { m_children.removeAll(node); }
    ztTreeItem* parentItem() const { return m_pParent; }
    const QList<ztTreeItem*>& children() const { return m_children; }
    QString itemName() const { return Name; }
    int getitemtype() const { return type; }
    void setModelIndex(const QModelIndex& index) { m_index = index; }
    QModelIndex getModelIndex() const { return m_index; }

    qint64 ID = 0; // 0 until stored
    qint64 ParentID = 0; // 0 for a top-level group
    // Window index -> channel id and stream type (saved views only).
    QMap<long long, ViewChInfo> Channels;
    qint32 ScreenIndex = 0;
    QString Name;
    QString Path; // kept as stored
    qint32 type = 0; // 1 group, 0 saved view

private:
    QList<ztTreeItem*> m_children;
    ztTreeItem* m_pParent = nullptr;
    QModelIndex m_index;
};
