// Data access of TTreeGroup and TTreeChannel in "base": the nodes of the
// live page's saved-views tree and the channels of its saved views. Every
// call but the deletion waits for its job on the "base" worker.
#pragma once

#include "ztview.h"

#include <QList>
#include <QMap>
#include <QObject>

class QSqlQuery;
class ztTreeItem;

class ZTTreeViewTable : public QObject
{
public:
    explicit ZTTreeViewTable(QObject* parent = nullptr);
    ~ZTTreeViewTable() override;

    // Stores the node (not its channels) and gives it its id; true when the
    // id is positive afterwards.
    bool addTreeGroup(ztTreeItem& node);
    // Queued; true at once (false for an id that is no row). Removes the node
    // with every node below it; their channel rows go with them.
    bool delTreeGroup(qint64 id);
    bool modTreeGroup(ztTreeItem& node);
    // Every node, one new object per row; the caller owns them.
    QList<ztTreeItem*> getTreegroup();
    // One row per placed channel in one statement; true for no channels.
    bool addTreeViewChs(ztTreeItem& node);
    // Empties the map and fills it; of two rows for one window the later wins.
    void getTreeViewChs(QMap<long long, ViewChInfo>& channels, qint64 groupId);
    // Replaces the node's channel rows; false when the old ones stay.
    bool modTreeViewChs(ztTreeItem& node);

    // A working file made from an older template gets the two tables and
    // the top-level group.
    static void repairTreeTables(QSqlQuery* query);
};
