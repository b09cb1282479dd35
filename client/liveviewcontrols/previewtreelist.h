// The saved-views list of the live page (least form until the saved views
// are built: the page's double-click signal, and the nodes handed to it for
// storing, kept in the order they came).
#pragma once

#include <QList>
#include <QPair>
#include <QTreeView>

#include "zttreeitem.h"

class previewtreelist : public QTreeView
{
    Q_OBJECT
public:
    explicit previewtreelist(QWidget* parent = nullptr);
    ~previewtreelist() override;

    // Nodes and operation codes received by addoralter; owned here.
    QList<QPair<ztTreeItem*, int>> m_received;

public slots:
    // Stores (op 1, 2 add; 3 change) and shows a filled node.
    void addoralter(ztTreeItem* item, int op);

signals:
    void openview(ztTreeItem* item);
};
