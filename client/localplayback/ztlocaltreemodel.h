// A tree of its own of the groups that hold a channel with a local record
// strategy, each with copies of all its channels, and its own list of
// checked channels up to the number of playback windows. The registry holds
// it; the local playback page fills it once. GUI thread only.
#pragma once

#include <QAbstractItemModel>
#include <QList>

class ztGroupData;
class ztItemData;

class ztLocalTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit ztLocalTreeModel(QObject* parent = nullptr);
    ~ztLocalTreeModel() override;

    // Copies the shared tree's groups once; later calls change nothing.
    void setupModelData();
    void addChildItem(ztGroupData* source);
    void delGroupData(quint64 groupId);
    // The checked nodes in the order they were checked.
    QList<ztItemData*> getChkItemLs() const { return m_checked; }
    ztItemData* root() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void localPbMonthSearchReq(ztItemData* node, bool checked);

private:
    ztItemData* node(const QModelIndex& index) const;

    ztGroupData* m_pRoot = nullptr;
    QList<ztItemData*> m_checked;
};
