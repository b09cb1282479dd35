// The item model of the live page's saved-views tree: every TTreeGroup node
// with its channels, linked under an invisible root, and the list of names
// in use (no two nodes share a name). Loaded once; every change resets the
// model.
#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QString>

class ZTTreeViewTable;
class ztTreeItem;

struct TreeNameInfo {
    QString name;
    qint64 parentId = 0;
};

class ztTreeViewModel : public QAbstractItemModel
{
public:
    explicit ztTreeViewModel(QObject* parent = nullptr);
    ~ztTreeViewModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // 0 attaches the node under the shown node of its ParentID, 1 refreshes,
    // any other mode detaches it: it leaves the list with its whole subtree
    // and is freed with the model (a page may still hold it).
    void updateTree(ztTreeItem* node, int mode);
    // Whether the node hangs under the root, as the tree shows it.
    bool isShown(const ztTreeItem* node) const;
    // The shown node of that id, or null.
    ztTreeItem* shownWithId(qint64 id) const;
    // Drops the names recorded with that parent id.
    void delgrouplist(qint64 groupId);
    void delname(qint64 parentId, const QString& name);
    // Whether any entry holds exactly that name.
    bool nameInUse(const QString& name) const;

    ztTreeItem* root() const { return m_pRoot; }
    ztTreeItem* itemFromIndex(const QModelIndex& index) const;
    QModelIndex indexOfItem(ztTreeItem* node) const;
    const QList<ztTreeItem*>& allItems() const { return m_allItems; }

    QList<TreeNameInfo> m_nameList;

private:
    void setChannel();
    void setNameList();
    void setupmodeldata();
    ztTreeItem* firstWithId(qint64 id) const;

    QList<ztTreeItem*> m_allItems;
    // Detached subtrees, each by its top node.
    QList<ztTreeItem*> m_detached;
    ZTTreeViewTable* m_pTable = nullptr;
    ztTreeItem* m_pRoot = nullptr;
};
