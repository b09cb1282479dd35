// The saved-views tree of the live page: groups and saved views with a
// context menu that creates, renames or edits and deletes them; a double
// click on a saved view asks the page to reopen it. Every change reaches
// the node, the model's name list and tree, and the tables at once.
#pragma once

#include <QModelIndex>
#include <QTreeView>

class QAction;
class QActionGroup;
class ZTTreeViewTable;
class ZTView;
class ztPopMenuWidget;
#include "zttreeitem.h"
class ztTreeViewModel;

class previewtreelist : public QTreeView
{
    Q_OBJECT
public:
    explicit previewtreelist(QWidget* parent = nullptr);
    ~previewtreelist() override;

    ztTreeViewModel* treeModel() const { return m_pModel; }
    ztTreeItem* currentItem() const { return m_pCurItem; }
    // A group of views is chosen that a new view can be saved into.
    bool groupChosen() const;
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // Enables the entries for the node at that view index, as a right click
    // there does, and makes it the menu index.
    void prepareMenu(const QModelIndex& index);

    QAction* m_pActNewGroup = nullptr;
    QAction* m_pActNew = nullptr;
    QAction* m_pActAlter = nullptr;
    QAction* m_pActDelete = nullptr;

public slots:
    void OnTriggeredNew();
    void OnTriggeredNewGroup();
    void OnTriggeredAlter();
    void OnTriggeredDelete();
    // 1 a new saved view, 3 a changed one (both from the view editor), 2 the
    // live page's grid to save.
    void addoralter(ztTreeItem* item, int op);
    void onTreeDoubleClicked(const QModelIndex& index);
    void onTreeClicked(const QModelIndex& index);

signals:
    void openview(ztTreeItem* item);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Change(ztTreeItem* item);
    void runViewEditor();
    // Stores a new node, then shows it; false (its name freed, a message
    // shown when storing failed) leaves it to the caller to free.
    bool store(ztTreeItem* node, bool view);
    // The menu index's node, made the current node; null when invalid.
    ztTreeItem* menuItem();
    QStringList namesInUse() const;
    // Where the live page's grid is saved as a view; null when the tree
    // holds no group at all.
    ztTreeItem* gridGroup() const;

    ZTView* m_pView = nullptr;
    QActionGroup* m_pActionGroup = nullptr;
    ztPopMenuWidget* m_pMenu = nullptr;
    ztTreeViewModel* m_pModel = nullptr;
    ztTreeItem* m_pCurItem = nullptr;
    ZTTreeViewTable* m_pTable = nullptr;
    QModelIndex m_menuIndex;
};
