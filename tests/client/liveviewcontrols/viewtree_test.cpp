// The live page's saved-views tree: the name dialogs, the store and model
// over the real base file, the panel's menu, its groups and views, the
// save-view refusals and a group delete that leaves nothing behind.
#include "controls_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "previewtreelist.h"
#include "ztchangegroupname.h"
#include "ztmodifynamedialog.h"
#include "ztpopmenuwidget.h"
#include "zttreeitem.h"
#include "zttreeviewmodel.h"
#include "zttreeviewtable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using controlstest::ControlsTest;

namespace {

QStringList names(const QList<TreeNameInfo>& list)
{
    QStringList out;
    for (const TreeNameInfo& e : list)
        out << QStringLiteral("%1@%2").arg(e.name).arg(e.parentId);
    return out;
}

// "name(child child ...)" of the tree under the node, as the model links it.
QString shape(const ztTreeItem* node)
{
    QStringList kids;
    for (const ztTreeItem* c : node->children())
        kids << shape(c);
    return node->Name + (kids.isEmpty() ? QString() : QLatin1Char('(') + kids.join(' ') + QLatin1Char(')'));
}

// Answers every name frame that opens: types each text in turn and clicks
// OK after each; an empty list cancels.
struct NameAnswers {
    QStringList typed;
    QStringList titles;
    clienttest::ModalAnswerer answerer{[this](Dialog_Base* frame, QWidget* content) {
        titles << frame->windowTitle();
        auto* dialog = qobject_cast<ZTChangeGroupName*>(content);
        ASSERT_TRUE(dialog);
        if (typed.isEmpty()) {
            dialog->cancelButton()->click();
            return;
        }
        while (!typed.isEmpty() && frame->isVisible()) {
            dialog->lineEdit()->setText(typed.takeFirst());
            dialog->okButton()->click();
        }
        if (frame->isVisible())
            dialog->cancelButton()->click();
    }};
};

} // namespace

TEST_F(ControlsTest, TheNameDialogsRefuseEmptyAndTakenNames)
{
    struct Case {
        const char* what;
        QString initial;
        QString typed;
        bool accepted;
        int groupMessage;  // ZTChangeGroupName
        int modifyMessage; // ZTModifyNameDialog
    };
    // Names in use: Cam1 (the entry's own in the rename cases) and Gate.
    const Case cases[] = {
        {"empty", "", "", false, 1372, 287},
        {"taken by another", "", "Gate", false, 1373, 286},
        {"letter case differs", "", "gate", true, 0, 0},
        {"own name kept", "Cam1", "Cam1", true, 0, 0},
        {"new name", "Cam1", "Yard2", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        ZTChangeGroupName group(c.initial);
        group.m_nameList = {TreeNameInfo{"Cam1", 1}, TreeNameInfo{"Gate", 1}};
        group.setparentid(7);
        QSignalSpy groupDone(&group, &Widget_DialogBase::doneRequest);
        group.lineEdit()->setText(c.typed);
        group.okButton()->click();
        EXPECT_EQ(groupDone.size(), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(group.getname(), c.typed);
            EXPECT_EQ(names(group.m_nameList).last(), c.typed + "@7") << "the name joins the dialog's list";
        } else {
            EXPECT_TRUE(popups.showedText(c.groupMessage));
            EXPECT_TRUE(group.getname().isEmpty());
        }

        popups.clear();
        ZTModifyNameDialog modify;
        // A rename passes the other names and the own one as current text.
        QList<QString> inUse{"Gate"};
        if (c.initial.isEmpty())
            inUse << "Cam1";
        modify.setNameList(inUse, c.initial);
        QSignalSpy modifyDone(&modify, &Widget_DialogBase::doneRequest);
        modify.nameEdit()->setText(c.typed);
        modify.okButton()->click();
        EXPECT_EQ(modifyDone.size(), c.accepted ? 1 : 0);
        if (!c.accepted)
            EXPECT_TRUE(popups.showedText(c.modifyMessage));
        else
            EXPECT_EQ(modify.getName(), c.typed);
    }
    // Names keep their spaces and punctuation, in any script; only control
    // characters are kept out, and the name is trimmed.
    ZTChangeGroupName typed{QString()};
    QTest::keyClicks(typed.lineEdit(), QStringLiteral("North gate-1.!"));
    EXPECT_EQ(typed.lineEdit()->text(), "North gate-1.!");
    typed.lineEdit()->clear();
    {
        // Typed as an input method hands it over (QTest types ASCII only).
        QKeyEvent typedText(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xe5\x8c\x97\xe9\x97\xa8 2"));
        QApplication::sendEvent(typed.lineEdit(), &typedText);
    }
    EXPECT_EQ(typed.lineEdit()->text(), QString::fromUtf8("\xe5\x8c\x97\xe9\x97\xa8 2"));
    ZTModifyNameDialog typed2;
    QTest::keyClicks(typed2.nameEdit(), QStringLiteral(" C 9? "));
    EXPECT_EQ(typed2.getName(), "C 9?");
    // Text set by the caller stands, and passes unless taken.
    typed2.setNameList({}, QStringLiteral("Old name"));
    QSignalSpy done(&typed2, &Widget_DialogBase::doneRequest);
    typed2.okButton()->click();
    EXPECT_EQ(done.size(), 1);
}

TEST_F(ControlsTest, TheViewTreeLinksRowsByParentAndFreesWhatItDidNotShow)
{
    // A child stored before its parent, an orphan with a child of its own,
    // a group with several children; ParentID beyond 32 bits.
    int rc = -1;
    db.sqlcipher("INSERT INTO TTreeGroup (ID, Name, ParentID, ScreenIndex, type) VALUES "
                 "(5, 'Kid', 7, 4, 0), (7, 'Yard', 1, 0, 1), (8, 'Lost', 99, 0, 1), (9, 'LostKid', 8, 1, 0), "
                 "(10, 'Gate', 1, 0, 1), (11, 'Gate1', 10, 1, 0), (12, 'Gate2', 10, 1, 0), "
                 "(4294967301, 'Far', 0, 0, 1), (13, 'FarKid', 4294967301, 0, 0);"
                 "INSERT INTO TTreeChannel (GroupID, ChID, VideoIndex, ChStream) VALUES "
                 "(5, 1001, 2, 1), (5, 1002, 0, 0), (5, 1003, 2, 2);",
                 &rc);
    ASSERT_EQ(rc, 0);
    ztTreeViewModel model;
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(shape(model.root()), "(Views(Yard(Kid) Gate(Gate1 Gate2)) Far(FarKid))");
    EXPECT_EQ(model.rowCount(), 2);
    const QModelIndex views = model.index(0, 0);
    EXPECT_EQ(model.data(views).toString(), "Views");
    EXPECT_EQ(model.rowCount(views), 2);
    const QModelIndex gate2 = model.index(1, 0, model.index(1, 0, views));
    EXPECT_EQ(model.data(gate2).toString(), "Gate2");
    EXPECT_EQ(model.parent(gate2), model.index(1, 0, views));
    EXPECT_FALSE(model.parent(views).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.data(views, Qt::DecorationRole).value<QPixmap>().isNull());

    ztTreeItem* kid = model.itemFromIndex(model.index(0, 0, model.index(0, 0, views)));
    ASSERT_TRUE(kid);
    EXPECT_EQ(kid->ScreenIndex, 4);
    EXPECT_EQ(kid->Channels.keys(), (QList<long long>{0, 2}));
    EXPECT_EQ(kid->Channels.value(2).ChID, 1003u) << "the later row of a window wins";
    EXPECT_EQ(kid->Channels.value(2).ViewChStream, 2u);
    EXPECT_EQ(model.allItems().size(), 10) << "the orphans stay listed (and are freed with the model)";
    EXPECT_TRUE(model.nameInUse("LostKid"));
    // An empty store gives an empty tree after the top group goes.
    db.sqlcipher("DELETE FROM TTreeGroup;", &rc);
    ztTreeViewModel empty;
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_EQ(empty.columnCount(), 1);
}

namespace {

class ViewTreeTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        list = std::make_unique<previewtreelist>();
        list->resize(300, 400);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    void TearDown() override
    {
        list.reset();
        ControlsTest::TearDown();
    }
    ztTreeViewModel* model() const { return list->treeModel(); }
    ztTreeItem* top() const { return model()->root()->child(0); }
    QModelIndex indexOf(ztTreeItem* node) const { return model()->indexOfItem(node); }
    ztTreeItem* byName(const QString& name) const
    {
        for (ztTreeItem* n : model()->allItems())
            if (n->Name == name)
                return n;
        return nullptr;
    }
    // Opens the menu's entry over the node (none: empty space).
    void trigger(ztTreeItem* node, QAction* action)
    {
        list->prepareMenu(node ? indexOf(node) : QModelIndex());
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    }
    QString menuState(ztTreeItem* node)
    {
        list->prepareMenu(node ? indexOf(node) : QModelIndex());
        QStringList out;
        for (QAction* a : {list->m_pActNew, list->m_pActNewGroup, list->m_pActAlter, list->m_pActDelete})
            out << (a->isEnabled() ? "on" : "off");
        return out.join(' ');
    }
    // Saves a grid of the layout with those channels as the live page does.
    void saveGrid(int layout, QMap<long long, ViewChInfo> channels)
    {
        ztTreeItem grid;
        grid.ScreenIndex = layout;
        grid.Channels = channels;
        list->addoralter(&grid, 2);
    }
    QString rows(const QString& select)
    {
        zt_fake::ClientDatabases::flush();
        int rc = -1;
        const QString out = db.sqlcipher(select, &rc).trimmed();
        EXPECT_EQ(rc, 0);
        return out;
    }
    std::unique_ptr<previewtreelist> list;
};

} // namespace

TEST_F(ViewTreeTest, TheMenuFollowsTheNodeKind)
{
    NameAnswers answers;
    answers.typed = QStringList{"Yard"};
    trigger(nullptr, list->m_pActNewGroup);
    ztTreeItem* yard = byName("Yard");
    ASSERT_TRUE(yard);
    EXPECT_EQ(yard->ParentID, 1) << "no node under the cursor: under the top-level group";
    list->onTreeClicked(indexOf(yard));
    answers.typed = QStringList{"Front"};
    saveGrid(1, {{0, ViewChInfo{1001, 1}}});
    ztTreeItem* front = byName("Front");
    ASSERT_TRUE(front);

    struct Row {
        const char* what;
        ztTreeItem* node;
        const char* menu; // new view, new group, alter, delete
    };
    const Row table[] = {
        {"empty space", nullptr, "off on off off"},
        {"top-level group", top(), "off on off off"},
        {"inner group", yard, "on on on on"},
        {"saved view", front, "off off on on"},
    };
    for (const Row& r : table)
        EXPECT_EQ(menuState(r.node), r.menu) << r.what;
    // The popup itself comes with a right click.
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(indexOf(yard)).center());
    QContextMenuEvent menu(QContextMenuEvent::Mouse, list->visualRect(indexOf(front)).center());
    QCoreApplication::sendEvent(list->viewport(), &menu);
    EXPECT_TRUE(list->menu()->isVisible());
    EXPECT_FALSE(list->m_pActNewGroup->isEnabled());
    list->menu()->close();
}

TEST_F(ViewTreeTest, GroupsAndViewsAreNamedStoredRenamedAndReopened)
{
    NameAnswers answers;
    answers.typed = QStringList{"", "Views", "Yard"}; // refused twice, then taken
    trigger(top(), list->m_pActNewGroup);
    EXPECT_TRUE(popups.showedText(1372));
    EXPECT_TRUE(popups.showedText(1373)) << "the top-level group's name is taken";
    ztTreeItem* yard = byName("Yard");
    ASSERT_TRUE(yard);
    EXPECT_GT(yard->ID, 1);
    EXPECT_EQ(answers.titles, QStringList{LoadStringFromID(1370)});

    // A cancelled name adds nothing.
    answers.typed.clear();
    const int before = model()->allItems().size();
    trigger(yard, list->m_pActNewGroup);
    EXPECT_EQ(model()->allItems().size(), before);

    // The live page's grid saved into the current group.
    list->onTreeClicked(indexOf(yard));
    answers.typed = QStringList{"Front"};
    saveGrid(4, {{0, ViewChInfo{1001, 1}}, {3, ViewChInfo{1002, 0}}});
    ztTreeItem* front = byName("Front");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->type, 0);
    EXPECT_EQ(front->ParentID, yard->ID);
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, ParentID, ScreenIndex, type FROM TTreeGroup WHERE ID = %1;")
                       .arg(front->ID)),
              QStringLiteral("Front|%1|4|0").arg(yard->ID));
    EXPECT_EQ(rows(QStringLiteral("SELECT VideoIndex, ChID, ChStream FROM TTreeChannel WHERE GroupID = %1 ORDER BY VideoIndex;")
                       .arg(front->ID)),
              "0|1001|1\n3|1002|0");
    // Renaming a group frees its old name.
    answers.typed = QStringList{"Garden"};
    trigger(yard, list->m_pActAlter);
    EXPECT_EQ(yard->Name, "Garden");
    EXPECT_FALSE(model()->nameInUse("Yard"));
    EXPECT_TRUE(model()->nameInUse("Garden"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM TTreeGroup WHERE ID = %1;").arg(yard->ID)), "Garden");
    answers.typed = QStringList{"Yard"};
    trigger(top(), list->m_pActNewGroup);
    EXPECT_TRUE(byName("Yard")) << "the old name is free again";

    // A double click on a view asks the page to open it; on a group it does not.
    QList<ztTreeItem*> opened;
    QObject::connect(list.get(), &previewtreelist::openview, [&](ztTreeItem* n) { opened << n; });
    list->onTreeDoubleClicked(indexOf(yard));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(list->currentItem(), yard);
    list->onTreeDoubleClicked(indexOf(front));
    EXPECT_EQ(opened, QList<ztTreeItem*>{front});

    // Where a person looks: the rows with their pictures and names.
    list->expandAll();
    const QImage shot = list->grab().toImage();
    shot.save(clienttest::outputDir() + "/saved_views_tree.png");
    const QRect frontRow = list->visualRect(indexOf(front));
    ASSERT_FALSE(frontRow.isEmpty());
    int coloured = 0;
    for (int x = frontRow.left(); x < frontRow.left() + 24; ++x) {
        const QColor c = shot.pixelColor(list->viewport()->mapTo(list.get(), QPoint(x, frontRow.center().y())));
        coloured += c.saturation() > 80;
    }
    EXPECT_GT(coloured, 0) << "the saved view shows its picture";

    // What was stored comes back in a new tree.
    const qint64 frontId = front->ID;
    list.reset();
    ztTreeViewModel again;
    ztTreeItem* back = nullptr;
    for (ztTreeItem* n : again.allItems())
        if (n->ID == frontId)
            back = n;
    ASSERT_TRUE(back);
    EXPECT_EQ(shape(again.root()), "(Views(Garden(Front) Yard))");
    EXPECT_EQ(back->ScreenIndex, 4);
    EXPECT_EQ(back->Channels.value(3).ChID, 1002u);
}

TEST_F(ViewTreeTest, AGroupDeleteTakesItsWholeSubtreeAndFreesEveryName)
{
    NameAnswers answers;
    answers.typed = QStringList{"Site"};
    trigger(top(), list->m_pActNewGroup);
    ztTreeItem* site = byName("Site");
    answers.typed = QStringList{"Hall"};
    trigger(site, list->m_pActNewGroup);
    ztTreeItem* hall = byName("Hall");
    ASSERT_TRUE(site && hall);
    list->onTreeClicked(indexOf(hall));
    answers.typed = QStringList{"Door"};
    saveGrid(1, {{0, ViewChInfo{1001, 0}}});
    list->onTreeClicked(indexOf(site));
    answers.typed = QStringList{"Lobby"};
    saveGrid(1, {{0, ViewChInfo{1002, 0}}});
    ASSERT_EQ(rows("SELECT count(*) FROM TTreeChannel;"), "2");

    trigger(site, list->m_pActDelete);
    EXPECT_EQ(shape(model()->root()), "(Views)");
    for (const char* n : {"Site", "Hall", "Door", "Lobby"})
        EXPECT_FALSE(model()->nameInUse(n)) << n;
    EXPECT_EQ(rows("SELECT ID, Name FROM TTreeGroup;"), "1|Views") << "no orphan rows";
    EXPECT_EQ(rows("SELECT count(*) FROM TTreeChannel;"), "0");
    // The deeper names can be taken again.
    answers.typed = QStringList{"Door"};
    trigger(top(), list->m_pActNewGroup);
    EXPECT_TRUE(byName("Door"));
    EXPECT_FALSE(popups.showedText(1373));
}

// A node whose row cannot be stored never shows (a node of id 0 on screen
// would, once deleted, take every row with it): the refusal is said, the
// name is free, and the base file holds what it held. A delete of id 0 is
// refused by the store itself. A view saved right after its group was
// deleted goes into the top-level group, never under the deleted one.
TEST_F(ViewTreeTest, ANodeThatCannotBeStoredNeverShowsAndADeletedGroupTakesNoView)
{
    NameAnswers answers;
    answers.typed = QStringList{"Yard"};
    trigger(top(), list->m_pActNewGroup);
    ztTreeItem* yard = byName("Yard");
    ASSERT_TRUE(yard);
    const QString before = rows("SELECT ID, Name, ParentID FROM TTreeGroup ORDER BY ID;");
    // The file refuses these rows.
    int rc = -1;
    db.sqlcipher("CREATE TRIGGER refuseGroup BEFORE INSERT ON TTreeGroup WHEN NEW.Name LIKE 'Broken%' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                 "CREATE TRIGGER refuseChannel BEFORE INSERT ON TTreeChannel WHEN NEW.ChID = 666 "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                 &rc);
    ASSERT_EQ(rc, 0);
    const struct {
        const char* what;
        const char* name;
        bool view;
        quint64 channel;
        int text;
    } cases[] = {
        {"a group", "BrokenGroup", false, 0, 9930},
        {"a view", "BrokenView", true, 1001, 9931},
        {"a view whose channels are refused", "Door", true, 666, 9931},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        answers.typed = QStringList{c.name};
        if (c.view) {
            list->onTreeClicked(indexOf(yard));
            saveGrid(1, {{0, ViewChInfo{c.channel, 0}}});
        } else {
            trigger(yard, list->m_pActNewGroup);
        }
        EXPECT_TRUE(popups.showedText(c.text));
        EXPECT_FALSE(byName(c.name));
        EXPECT_FALSE(model()->nameInUse(c.name));
        EXPECT_EQ(shape(model()->root()), "(Views(Yard))");
        for (ztTreeItem* n : model()->allItems())
            EXPECT_GT(n->ID, 0) << n->Name.toStdString();
        EXPECT_EQ(rows("SELECT ID, Name, ParentID FROM TTreeGroup ORDER BY ID;"), before);
        EXPECT_EQ(rows("SELECT count(*) FROM TTreeChannel;"), "0");
    }
    EXPECT_FALSE(ZTTreeViewTable().delTreeGroup(0));
    EXPECT_EQ(rows("SELECT ID, Name, ParentID FROM TTreeGroup ORDER BY ID;"), before);

    // The current group deleted, then the grid saved: it goes into the
    // top-level group, never under the deleted one.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(indexOf(yard)).center());
    ASSERT_EQ(list->currentItem(), yard);
    trigger(yard, list->m_pActDelete);
    EXPECT_EQ(shape(model()->root()), "(Views)");
    popups.clear();
    answers.titles.clear();
    answers.typed = QStringList{"Front"};
    saveGrid(1, {{0, ViewChInfo{1001, 1}}});
    EXPECT_FALSE(popups.showedText(196));
    EXPECT_EQ(answers.titles, QStringList{LoadStringFromID(1369)});
    EXPECT_EQ(shape(model()->root()), "(Views(Front))");
    EXPECT_EQ(rows("SELECT Name, ParentID, type FROM TTreeGroup ORDER BY ID;"), "Views|0|1\nFront|1|0");
    EXPECT_FALSE(byName("Yard")) << "a deleted node stays listed";
    // And it comes back as it is in the file.
    list.reset();
    ztTreeViewModel again;
    EXPECT_EQ(shape(again.root()), "(Views(Front))");
}

// The live page's grid saved as a view goes where the operator's last click
// in the tree points: into that group, beside that view, or, with nothing
// chosen, into the top-level group. Only a tree without any group refuses.
TEST_F(ViewTreeTest, TheGridIsSavedIntoTheChosenGroupOrTheTopLevelOne)
{
    NameAnswers answers;
    answers.typed = QStringList{"Yard"};
    trigger(top(), list->m_pActNewGroup);
    ztTreeItem* yard = byName("Yard");
    ASSERT_TRUE(yard);
    list->expandAll();
    const struct {
        const char* what;
        const char* click; // the row clicked first, none: no click yet
        const char* name;
        const char* group; // where the view lands
    } cases[] = {
        {"nothing chosen", nullptr, "First", "Views"},
        {"a group", "Yard", "Second", "Yard"},
        {"a view in that group", "Second", "Third", "Yard"},
        {"a view in the top-level group", "First", "Fourth", "Views"},
        {"the top-level group", "Views", "Fifth", "Views"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        if (c.click) {
            ztTreeItem* row = byName(c.click);
            ASSERT_TRUE(row);
            const QRect rect = list->visualRect(indexOf(row));
            ASSERT_FALSE(rect.isEmpty());
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            ASSERT_EQ(list->currentItem(), row);
        }
        answers.typed = QStringList{c.name};
        saveGrid(4, {{1, ViewChInfo{1001, 1}}});
        EXPECT_FALSE(popups.showedText(196));
        ztTreeItem* view = byName(c.name);
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->parentItem());
        EXPECT_EQ(view->parentItem()->Name, c.group);
        EXPECT_EQ(rows(QStringLiteral("SELECT p.Name, v.type, v.ScreenIndex, c.VideoIndex, c.ChID FROM TTreeGroup v "
                                      "JOIN TTreeGroup p ON p.ID = v.ParentID JOIN TTreeChannel c ON c.GroupID = v.ID "
                                      "WHERE v.Name = '%1';")
                           .arg(c.name)),
                  QStringLiteral("%1|0|4|1|1001").arg(c.group));
        list->expandAll();
    }
    // Stored views read back in a new tree where they were saved.
    list.reset();
    EXPECT_EQ(shape(ztTreeViewModel().root()), "(Views(Yard(Second Third) First Fourth Fifth))");

    // Without any group the grid has nowhere to go: the operator is told,
    // no name is asked, nothing is stored.
    int rc = -1;
    db.sqlcipher("DELETE FROM TTreeChannel; DELETE FROM TTreeGroup;", &rc);
    ASSERT_EQ(rc, 0);
    list = std::make_unique<previewtreelist>();
    popups.clear();
    answers.titles.clear();
    answers.typed = QStringList{"Lost"};
    saveGrid(1, {{0, ViewChInfo{1001, 1}}});
    EXPECT_TRUE(popups.showedText(196));
    EXPECT_TRUE(answers.titles.isEmpty());
    EXPECT_EQ(rows("SELECT count(*) FROM TTreeGroup;"), "0");
}
