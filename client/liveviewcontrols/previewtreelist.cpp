/*
 * Drives the saved-views tree from its context menu and from the live page's request to save its
 * grid. prepareMenu() keeps the clicked index, the triggered slot turns it into a node through
 * menuItem(), which also makes it m_pCurItem, and addoralter() later works on that current node. A
 * node's type is 0 for a view and non-zero for a group. Views are edited in a dialog fed from the
 * shared m_pView, while group names come from askName(). New nodes of both kinds pass through
 * store(), and when it fails the method that made the node deletes it.
 */
#include "previewtreelist.h"

#include "addcruisetaskdialog.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "ztchangegroupname.h"
#include "ztpopmenuwidget.h"
#include "zttreeitem.h"
#include "zttreeviewmodel.h"
#include "zttreeviewtable.h"
#include "ztview.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QHeaderView>

namespace {

// Our own: a node whose row could not be stored.
constexpr int kGroupNotSaved = 9930;
constexpr int kViewNotSaved = 9931;

struct NameAnswer {
    bool accepted = false;
    QString name;
    QList<TreeNameInfo> names; // the dialog's list, with the new name
};

// Runs the name dialog in its frame. Only an accepted name counts: the
// frame's other endings (0 from the keyboard included) are a cancel.
NameAnswer askName(const QString& initial, const QList<TreeNameInfo>& names, qint64 parentId, int title)
{
    auto* content = new ZTChangeGroupName(initial, nullptr);
    content->m_nameList = names;
    content->setparentid(parentId);
    Dialog_Base dialog(content, LoadStringFromID(title), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    NameAnswer answer;
    // An empty name is a cancel too, even after ResultType_Done. Name and list are copied out
    // while the dialog still exists.
    answer.accepted = dialog.exec() == ResultType_Done && !content->getname().isEmpty();
    answer.name = content->getname();
    answer.names = content->m_nameList;
    return answer;
}

// A node of the tree's own with the editor's or the page's values.
ztTreeItem* copyOf(const ztTreeItem& item)
{
    // ID, ParentID and type are not taken over: addoralter() sets the last two, and the ID belongs
    // to the new row.
    auto* node = new ztTreeItem;
    node->Name = item.Name;
    node->ScreenIndex = item.ScreenIndex;
    node->Channels = item.Channels;
    return node;
}

} // namespace

previewtreelist::previewtreelist(QWidget* parent)
    : QTreeView(parent)
{
    m_pModel = new ztTreeViewModel(nullptr);
    setModel(m_pModel);
    header()->hide();
    m_pTable = new ZTTreeViewTable(this);
    m_pView = new ZTView(nullptr);
    m_pActionGroup = new QActionGroup(this);
    m_pMenu = new ztPopMenuWidget(this);
    m_pMenu->setObjectName(QStringLiteral("viewTreeMenu"));
    m_pActNewGroup = new QAction(LoadStringFromID(1370), m_pActionGroup);
    m_pActNew = new QAction(LoadStringFromID(1369), m_pActionGroup);
    m_pActAlter = new QAction(LoadStringFromID(1371), m_pActionGroup);
    m_pActDelete = new QAction(LoadStringFromID(54), m_pActionGroup);
    m_pMenu->addAction(m_pActNew);
    m_pMenu->addAction(m_pActNewGroup);
    m_pMenu->addAction(m_pActAlter);
    m_pMenu->addAction(m_pActDelete);
    expandAll();
    connect(m_pActNewGroup, &QAction::triggered, this, &previewtreelist::OnTriggeredNewGroup);
    connect(m_pActNew, &QAction::triggered, this, &previewtreelist::OnTriggeredNew);
    connect(m_pActAlter, &QAction::triggered, this, &previewtreelist::OnTriggeredAlter);
    connect(m_pActDelete, &QAction::triggered, this, &previewtreelist::OnTriggeredDelete);
    connect(this, &QTreeView::doubleClicked, this, &previewtreelist::onTreeDoubleClicked);
    connect(this, &QTreeView::clicked, this, &previewtreelist::onTreeClicked);
}

previewtreelist::~previewtreelist()
{
    // The model was created without a parent, so it is deleted here, after the view has let go of
    // it.
    setModel(nullptr);
    delete m_pModel;
    delete m_pView;
}

// Empty space and a group with ParentID 0 enable just the new-group entry, so a top-level group
// cannot be renamed or deleted from the menu. A group further down enables all four entries, a
// view just alter and delete.
void previewtreelist::prepareMenu(const QModelIndex& index)
{
    m_menuIndex = index;
    ztTreeItem* node = m_pModel->itemFromIndex(index);
    const bool group = node && node->type != 0;
    const bool inner = group && node->ParentID != 0;
    m_pActNew->setEnabled(inner);
    m_pActNewGroup->setEnabled(!node || group);
    m_pActAlter->setEnabled(inner || (node && !group));
    m_pActDelete->setEnabled(inner || (node && !group));
}

void previewtreelist::contextMenuEvent(QContextMenuEvent* event)
{
    prepareMenu(indexAt(event->pos()));
    m_pMenu->popup(event->globalPos());
}

ztTreeItem* previewtreelist::menuItem()
{
    ztTreeItem* node = m_pModel->itemFromIndex(m_menuIndex);
    if (node)
        m_pCurItem = node;
    return node;
}

QStringList previewtreelist::namesInUse() const
{
    QStringList names;
    for (const TreeNameInfo& e : m_pModel->m_nameList)
        names << e.name;
    return names;
}

// m_pView must be filled first, by OnTriggeredNew() or Change(). The editor's result arrives in
// addoralter() by signal, not as a return value.
void previewtreelist::runViewEditor()
{
    auto* editor = new AddCruiseTaskDialog(m_pView, nullptr);
    editor->setisCruiset();
    connect(editor, &AddCruiseTaskDialog::sigInform, this, &previewtreelist::addoralter);
    Dialog_Base dialog(editor, LoadStringFromID(553), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    dialog.exec();
}

void previewtreelist::OnTriggeredNew()
{
    if (!menuItem())
        return;
    // Clears what the last edited view left in the shared object; ID 0 goes with a view that has
    // no row yet.
    m_pView->Name.clear();
    m_pView->ID = 0;
    m_pView->Channels.clear();
    m_pView->NamesInUse = namesInUse();
    runViewEditor();
}

void previewtreelist::OnTriggeredNewGroup()
{
    auto* node = new ztTreeItem;
    ztTreeItem* under = menuItem();
    // With no node under the menu the group goes below ID 1, the same node gridGroup() falls back
    // to.
    node->ParentID = under ? under->ID : 1;
    node->type = 1;
    node->ScreenIndex = 0;
    const NameAnswer answer = askName(QString(), m_pModel->m_nameList, node->ParentID, 1370);
    if (!answer.accepted) {
        delete node;
        return;
    }
    node->Name = answer.name;
    // The list with the new name is taken over before store(), which removes that name again when
    // it fails.
    m_pModel->m_nameList = answer.names;
    if (!store(node, false)) {
        delete node;
        return;
    }
    expandAll();
}

bool previewtreelist::store(ztTreeItem* node, bool view)
{
    // Only under a group on screen, and on screen only once stored: a node
    // without its row (id 0) would be deleted as "every row below 0".
    if (!m_pModel->shownWithId(node->ParentID)) {
        m_pModel->delname(node->ParentID, node->Name);
        return false;
    }
    // The node's row comes first, then a view's channel rows. If the second step fails, the first
    // is undone by ID, so no view stays stored without its channels.
    const bool stored = m_pTable->addTreeGroup(*node);
    if (!stored || (view && !m_pTable->addTreeViewChs(*node))) {
        if (stored)
            m_pTable->delTreeGroup(node->ID);
        node->ID = 0;
        m_pModel->delname(node->ParentID, node->Name);
        Msg().error(LoadStringFromID(view ? kViewNotSaved : kGroupNotSaved));
        return false;
    }
    // From here the tree holds the node, so a caller must not delete it after true. Here
    // updateTree() takes 0 to add, 1 to refresh and 2 to remove.
    m_pModel->updateTree(node, 0);
    return true;
}

void previewtreelist::OnTriggeredAlter()
{
    ztTreeItem* node = menuItem();
    if (!node)
        return;
    // A view goes to the editor and its changes come back as op 3; a group is just renamed here.
    if (node->type == 0) {
        Change(node);
        runViewEditor();
        return;
    }
    const NameAnswer answer = askName(node->Name, m_pModel->m_nameList, node->ParentID, 144);
    if (!answer.accepted)
        return;
    const QString name = answer.name;
    // The old entry goes out before the new one comes in. With an unchanged name, the reverse
    // order would list two equal entries and delname() could remove the new one.
    m_pModel->delname(node->ParentID, node->Name);
    m_pModel->m_nameList.append(TreeNameInfo{name, node->ParentID});
    node->Name = name;
    m_pModel->updateTree(node, 1);
    m_pTable->modTreeGroup(*node);
    expandAll();
}

void previewtreelist::Change(ztTreeItem* item)
{
    m_pView->Name = item->Name;
    m_pView->ID = item->ID;
    m_pView->ScreenIndex = item->ScreenIndex;
    m_pView->Channels = item->Channels;
    m_pView->NamesInUse = namesInUse();
}

void previewtreelist::OnTriggeredDelete()
{
    ztTreeItem* node = menuItem();
    if (!node)
        return;
    // Every name of the subtree is freed, as its rows all go.
    QList<ztTreeItem*> walk{node};
    // Must run while children() still lists the subtree, before updateTree() removes it. A group A
    // with view B and group C, which holds view D, is freed in the order A, C, D, B.
    while (!walk.isEmpty()) {
        ztTreeItem* n = walk.takeLast();
        m_pModel->delname(n->ParentID, n->Name);
        walk << n->children();
    }
    m_pModel->updateTree(node, 2);
    if (node->ID > 0)
        m_pTable->delTreeGroup(node->ID);
    // A deleted group is no place to save a view into.
    if (m_pCurItem && !m_pModel->isShown(m_pCurItem))
        m_pCurItem = nullptr;
    // A plain QModelIndex does not follow model changes, so the index of the removed row is
    // dropped.
    m_menuIndex = QModelIndex();
    expandAll();
}

bool previewtreelist::groupChosen() const
{
    // isShown() is asked before a field is read, since m_pCurItem may point at a node that has
    // left the tree.
    return m_pCurItem && m_pModel->isShown(m_pCurItem) && m_pCurItem->ID != 0 && m_pCurItem->type != 0;
}

ztTreeItem* previewtreelist::gridGroup() const
{
    // The chosen group, or the group of the chosen view; with neither, the
    // top-level group, where "New group" puts a group too.
    if (groupChosen())
        return m_pCurItem;
    // A chosen view 7 inside group 3 yields group 3. The model's root() is refused as a place to
    // save into.
    if (m_pCurItem && m_pModel->isShown(m_pCurItem) && m_pCurItem->ID != 0) {
        ztTreeItem* up = m_pCurItem->parentItem();
        if (up && up != m_pModel->root() && up->type != 0 && up->ID > 0)
            return up;
    }
    return m_pModel->shownWithId(1);
}

void previewtreelist::addoralter(ztTreeItem* source, int op)
{
    // The caller keeps its node; a new saved view is a node of the tree's own.
    if (!source)
        return;
    if (m_pCurItem && !m_pModel->isShown(m_pCurItem))
        m_pCurItem = nullptr;
    if (op == 1 || op == 2) {
        // For op 1 menuItem() has already made the clicked group current; op 2 does not come from
        // the menu, so its group is worked out from the present choice.
        ztTreeItem* group = op == 2 ? gridGroup() : m_pCurItem;
        if (op == 2 && !group) {
            // Not even a top-level group is left to hold it.
            Msg().warning(LoadStringFromID(196));
            return;
        }
        if (!group)
            return;
        QString name = source->Name;
        if (op == 2) {
            // A view saved from the grid: its dialog says so (not "New group").
            const NameAnswer answer = askName(QString(), m_pModel->m_nameList, group->ID, 1369);
            if (!answer.accepted)
                return;
            name = answer.name;
        }
        ztTreeItem* item = copyOf(*source);
        item->Name = name;
        item->type = 0;
        item->ParentID = group->ID;
        // Listed before store(), which takes the entry out again on failure and leaves just the
        // node to delete.
        m_pModel->m_nameList.append(TreeNameInfo{item->Name, item->ParentID});
        if (!store(item, true)) {
            delete item;
            return;
        }
        expandAll();
        return;
    }
    if (op == 3 && m_pCurItem) {
        const ztTreeItem* item = source;
        // Must precede the new name being written to the node, as the entry is found by the old
        // name and parent ID.
        m_pModel->delname(m_pCurItem->ParentID, m_pCurItem->Name);
        m_pModel->m_nameList.append(TreeNameInfo{item->Name, m_pCurItem->ParentID});
        m_pCurItem->Name = item->Name;
        m_pCurItem->ScreenIndex = item->ScreenIndex;
        m_pCurItem->Channels = item->Channels;
        m_pModel->updateTree(m_pCurItem, 1);
        if (m_pTable->modTreeGroup(*m_pCurItem))
            m_pTable->modTreeViewChs(*m_pCurItem);
        expandAll();
    }
}

void previewtreelist::onTreeClicked(const QModelIndex& index)
{
    // A click that yields no node keeps the earlier choice.
    if (ztTreeItem* node = m_pModel->itemFromIndex(index))
        m_pCurItem = node;
}

void previewtreelist::onTreeDoubleClicked(const QModelIndex& index)
{
    ztTreeItem* node = m_pModel->itemFromIndex(index);
    if (!node)
        return;
    m_pCurItem = node;
    // A group only becomes current here; opening is requested for views.
    if (node->type != 1)
        emit openview(node);
}
