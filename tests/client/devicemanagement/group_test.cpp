// The group tab: the group search, the channels below a clicked group, the
// hidden editing controls; the channel table's sorting, check-all header and
// row button; the channel modify dialog's refusals and store.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "checkboxtableview.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "modeltablepushbuttondelegate.h"
#include "popup_spy.h"
#include "tableviewsortproxy.h"
#include "widget_channel_modify.h"
#include "widget_device_group.h"
#include "widget_group_add.h"
#include "ztchanneldata.h"
#include "ztcheckboxheaderview.h"
#include "ztdevtablemodel.h"
#include "ztdevtreeview.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QAction>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// Three devices of two channels; "Main Gate 2" holds the groups of devices 2 and 3.
struct Groups {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    // Declared after the registry and so destroyed before it: the page never outlives the data it
    // shows.
    std::unique_ptr<ZTEquipmentmanagement> page;
    widget_device_group* group = nullptr;
    ztTreeModel* tree = nullptr;

    Groups()
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 3;
        spec.channelsPerDevice = 2;
        EXPECT_TRUE(registry.write(spec));
        // Groups 3 and 4 are the own groups of devices 2 and 3. They move below the new group 100,
        // itself a child of the root group 1, while device 1's group 2 stays directly below the
        // root. This has to happen between writing and loading, as the tree is built from these
        // rows.
        registry.dbs().sqlcipher(QStringLiteral("INSERT INTO TGroup (ID, Name, parentID) VALUES (100, 'Main Gate 2', 1);"
                                                "UPDATE TGroup SET parentID=100 WHERE ID IN (3, 4);"));
        EXPECT_TRUE(registry.load());
        tree = Model_ServiceLocator::getGroupModel();
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
        group = page->deviceGroup();
    }
    // The shown rows of the tree, depth first, by name.
    QStringList shownGroups() const
    {
        QStringList out;
        // Walks the model the view shows, so rows hidden by the search are missing from the
        // result. Each index is mapped back to the source model, because only the tree model can
        // turn an index into its group.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            QAbstractItemModel* m = group->treeView()->model();
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                out << tree->objectPointFromIndex(group->proxy()->mapToSource(i))->m_name;
                walk(i);
            }
        };
        walk(QModelIndex());
        return out;
    }
    // Goes from the ID to the group, to its index in the tree model, to the index in the proxy. A
    // group that the search filters out has no proxy index, so the result is then invalid.
    QModelIndex viewIndexOf(quint64 groupId) const
    {
        return group->proxy()->mapFromSource(tree->getModelIndex(tree->getGroupByGrpID(groupId)));
    }
    // Column 3 holds the channel name. The names come in the order shown, so tests that are not
    // about sorting sort them before comparing.
    QStringList tableNames() const
    {
        QStringList out;
        QAbstractItemModel* m = group->channelTable()->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, 3).data().toString();
        return out;
    }
    // The current row has to be set first: the click handler is given no index of its own.
    void click(quint64 groupId)
    {
        group->treeView()->setCurrentIndex(viewIndexOf(groupId));
        group->treeView()->clickTreeitem();
    }
};

// The expected names for a set of devices, taken from the tree rather than the table and sorted,
// so that the order in which devices are listed does not matter.
QStringList channelsOf(std::initializer_list<int> devices)
{
    QStringList out;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (int d : devices)
        for (ztChannelData* c : tree->getChannelbyDevID(quint64(d)))
            out << c->m_name;
    out.sort();
    return out;
}

} // namespace

TEST(GroupTab, SearchAndChannelsBelowAGroup)
{
    Groups g;
    QTabWidget* tabs = g.page->tabWidget();
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), LoadStringFromID(577));
    // Group editing and channel moving stay off.
    for (QPushButton* b : g.group->findChildren<QPushButton*>())
        EXPECT_TRUE(b->isHidden()) << b->text().toStdString();
    EXPECT_FALSE(g.group->treeView()->dragEnabled());
    EXPECT_FALSE(g.group->treeView()->acceptDrops());
    // Groups only: no channel rows in the tree.
    EXPECT_TRUE(g.shownGroups().contains(QStringLiteral("Device 1")));
    EXPECT_FALSE(g.shownGroups().contains(channelsOf({1}).first()));

    // The search finds parts of a name in any case: "ga" and "GATE 2" both find "Main Gate 2". A
    // "*" is an ordinary character and finds neither group, and an empty text brings both back.
    struct Search {
        const char* text;
        bool mainGate, device1;
    } searches[] = {{"ga", true, false}, {"GATE 2", true, false}, {"device 1", false, true}, {"*", false, false},
                    {"", true, true}};
    auto* edit = g.group->findChild<QLineEdit*>(QStringLiteral("m_SearchOrg"));
    for (const Search& s : searches) {
        SCOPED_TRACE(s.text);
        edit->setText(QLatin1String(s.text));
        // Setting the text alone is not relied on; the search is started by the action inside the
        // line edit.
        edit->actions().first()->trigger();
        const QStringList shown = g.shownGroups();
        EXPECT_EQ(shown.contains(QStringLiteral("Main Gate 2")), s.mainGate);
        EXPECT_EQ(shown.contains(QStringLiteral("Device 1")), s.device1);
    }

    // A click lists the channels of all groups below, not just the direct ones: group 100 gives
    // those of devices 2 and 3, which lie in its child groups, and the root gives those of all
    // three devices.
    struct Click {
        quint64 group;
        QStringList channels;
    } clicks[] = {{2, channelsOf({1})}, {100, channelsOf({2, 3})}, {1, channelsOf({1, 2, 3})}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.group);
        g.click(c.group);
        QStringList shown = g.tableNames();
        shown.sort();
        EXPECT_EQ(shown, c.channels);
    }
    // A refresh from the device table without a current row empties the table.
    g.group->treeView()->setCurrentIndex(QModelIndex());
    emit g.group->updatachnTable(QModelIndex());
    EXPECT_TRUE(g.tableNames().isEmpty());
}

TEST(ChannelTable, SortsByItsValues)
{
    // Left goes to row 0 and right to row 1 of a small model, and less says that left must come
    // first in ascending order. The numbers are chosen to expose a wrong comparison: as text "10"
    // would come before "2", and 1 << 40 cut to 32 bits would be 0 and come before 5.
    struct Case {
        const char* what;
        QVariant left, right;
        bool less;
    } cases[] = {
        {"false before true", false, true, true},
        {"true not before false", true, false, false},
        {"numbers", 2, 10, true},
        {"64-bit", qlonglong(1) << 40, qlonglong(5), false},
        {"double", 1.5, 1.25, false},
        {"text", QStringLiteral("a"), QStringLiteral("b"), true},
        {"text, later", QStringLiteral("b"), QStringLiteral("a"), false},
        {"times", QDateTime::fromSecsSinceEpoch(10), QDateTime::fromSecsSinceEpoch(20), true},
        {"no value", QVariant(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStandardItemModel m(2, 1);
        m.setData(m.index(0, 0), c.left);
        m.setData(m.index(1, 0), c.right);
        TableViewSortProxy p;
        p.setSourceModel(&m);
        p.sort(0, Qt::AscendingOrder);
        // Proxy row 0 is the first one after sorting; mapped back, it tells which of the two
        // source rows got there.
        const bool leftFirst = p.mapToSource(p.index(0, 0)).row() == 0;
        if (c.less) {
            EXPECT_TRUE(leftFirst);
        } else if (c.left.isValid()) {
            // Reached only with a valid left value: for "no value" the order is left open and the
            // sort merely has to get through.
            EXPECT_FALSE(leftFirst);
        }
    }

    // The channel table's online and recording columns sort by their status roles.
    Groups g;
    g.click(1);
    ztDevTableModel* model = ztDevTableModel::getDevTableModel();
    // Three devices of two channels each; the rows 4 and 2 used below depend on this.
    ASSERT_EQ(model->rowCount(), 6);
    // Neither marked channel is in row 0 of the model, and each is the only one with its status.
    // Sorted descending, true comes above false and 1 above 0, so each has to reach the top of its
    // column.
    model->getChnByRow(4)->m_bOnline = true;
    model->getChnByRow(2)->m_nRecordState = 1;
    CheckBoxTableView* view = g.group->channelTable();
    view->sortByColumn(4, Qt::DescendingOrder);
    // Roles 257 and 258 are the first two after Qt::UserRole (256): the online status in column 4
    // and the recording state in column 5.
    EXPECT_TRUE(view->model()->index(0, 4).data(257).toBool());
    view->sortByColumn(5, Qt::DescendingOrder);
    EXPECT_EQ(view->model()->index(0, 5).data(258).toInt(), 1);
    view->sortByColumn(3, Qt::DescendingOrder);
    // The expected order is built from the shown names with a locale-aware comparison. A plain
    // comparison by character code could order the same names differently.
    QStringList names = g.tableNames(), sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a, b) > 0;
    });
    EXPECT_EQ(names, sorted);
}

TEST(ChannelTable, CheckAllHeaderAndStates)
{
    Groups g;
    g.click(1);
    ztDevTableModel* model = ztDevTableModel::getDevTableModel();
    ZtCheckBoxHeaderView* header = g.group->channelTable()->getHeaderView();
    QList<int> states;
    // As the context object it ends the connection when the test ends. Without it a later signal
    // of the model would write to a list that no longer exists.
    QObject guard; // the model outlives this test
    QObject::connect(model, &ztDevTableModel::dataChangeToheader, &guard, [&](Qt::CheckState s) { states << int(s); });
    QAbstractItemModel* view = g.group->channelTable()->model();
    const int rows = model->rowCount();
    // Values 2 and 1 are Qt::Checked and Qt::PartiallyChecked. Each row checked sends one signal
    // to the header, so six rows give six states: the first is 1, as five rows are still
    // unchecked, and the last is 2.
    for (int r = 0; r < rows; ++r)
        model->setData(view->index(r, 0), 2, Qt::CheckStateRole);
    // One, then some, then all checked.
    ASSERT_EQ(states.size(), rows);
    EXPECT_EQ(states.first(), 1);
    EXPECT_EQ(states.last(), 2);
    // The test has not touched the header so far; it got here through the model's signals.
    EXPECT_EQ(header->checkState(), Qt::Checked);
    EXPECT_EQ(model->getCheckedItems().size(), rows);
    // Only the check state role on a valid index is accepted; other requests are turned down with
    // false.
    EXPECT_FALSE(model->setData(view->index(0, 0), 2, Qt::DisplayRole));
    EXPECT_FALSE(model->setData(QModelIndex(), 2, Qt::CheckStateRole));

    // The header's check area: a press inside toggles, outside keeps the state
    // but still reports it. With 7 columns the check section does not exist.
    header->setCheckState(Qt::Unchecked);
    model->checkStateChange(Qt::Checked);
    EXPECT_EQ(model->getCheckedItems().size(), rows);
    // A partial state coming from the header has no meaning for single rows and clears them all,
    // it does not keep the present selection.
    model->checkStateChange(Qt::PartiallyChecked);
    EXPECT_TRUE(model->getCheckedItems().isEmpty());
    // A header of its own, with the check box in section 1 instead of the table's. The model needs
    // more than one column for that section to exist.
    ZtCheckBoxHeaderView wide(1, Qt::Horizontal);
    QStandardItemModel two(1, 3);
    wide.setModel(&two);
    wide.resize(300, 30);
    wide.show();
    QList<int> wideStates;
    QObject::connect(&wide, &ZtCheckBoxHeaderView::checkStateChange, [&](Qt::CheckState s) { wideStates << int(s); });
    const QRect area = wide.checkBoxRect();
    // The box is 13 by 13 pixels and starts 3 pixels into section 1, whose left edge is the width
    // of section 0.
    EXPECT_EQ(area, QRect(3 + wide.sectionSize(0), 9, 13, 13));
    QTest::mouseClick(wide.viewport(), Qt::LeftButton, {}, area.center());
    // The centre is about 6 pixels from the box's edge, so 30 to the right is well outside it.
    QTest::mouseClick(wide.viewport(), Qt::LeftButton, {}, area.center() + QPoint(30, 0));
    QTest::mouseClick(wide.viewport(), Qt::LeftButton, {}, area.center());
    // Inside: unchecked becomes 2. Outside: 2 is reported again. Inside: back to 0.
    EXPECT_EQ(wideStates, (QList<int>{2, 2, 0}));
}

// The channel table's status and record icons lie on the row's own
// background: the cell's corners around the icon are as light as the row
// (a push button with a transparent background drew them on black squares).
TEST(ChannelTable, TheStatusAndRecordIconsLieOnTheRowsBackground)
{
    Groups g;
    g.click(1);
    CheckBoxTableView* view = g.group->channelTable();
    view->resize(900, 300);
    // Without rows the loops below would check nothing and still pass.
    ASSERT_GT(view->model()->rowCount(), 0);
    // Lets pending layout and paint events run, so that the picture and the cell positions below
    // belong together.
    QCoreApplication::processEvents();
    const QImage shot = view->viewport()->grab().toImage();
    shot.save(clienttest::outputDir() + "/channel_table_icons.png");
    for (int row = 0; row < view->model()->rowCount(); ++row)
        for (int column : {4, 5}) {
            // The cell's position is relative to the viewport, which is also what the picture
            // shows, so its points can be looked up there directly.
            const QRect cell = view->visualRect(view->model()->index(row, column));
            ASSERT_TRUE(cell.isValid());
            // The icon's square (20 by 20, centred), a pixel inside its edge.
            const QRect icon(cell.center() - QPoint(9, 9), QSize(19, 19));
            for (const QPoint& c : {icon.topLeft(), icon.topRight(), icon.bottomLeft(), icon.bottomRight()})
                EXPECT_GT(shot.pixelColor(c).lightness(), 200)
                    << "row " << row << " column " << column << " at " << c.x() << "," << c.y();
            // Light corners alone would also be found in an empty cell; the dark centre shows that
            // an icon was drawn at all.
            if (column == 4) {
                EXPECT_LT(shot.pixelColor(cell.center()).lightness(), 200) << "the status dot is drawn, row " << row;
            }
        }
}

TEST(ChannelTable, RowButtonOpensTheModifyDialog)
{
    Groups g;
    g.click(1);
    CheckBoxTableView* view = g.group->channelTable();
    // Once sorted, a shown row and a model row can have different numbers. Comparing the dialog's
    // name with the shown one proves that the button opens the channel the operator sees.
    view->sortByColumn(3, Qt::DescendingOrder);
    view->resize(900, 300);
    const QString shown = view->model()->index(0, 3).data().toString();
    QString opened;
    {
        // Has to exist before the press: the dialog is modal, and the release below does not
        // return until something closes it. The block ends this answerer before the next one is
        // set up.
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            opened = content->findChild<QLineEdit*>(QStringLiteral("m_plinedit"))->text();
            frame->reject();
        });
        // A press and release on the edit button of the first shown row.
        const QRect cell = view->visualRect(view->model()->index(0, 6));
        // The delegate paints the button and is no widget, so its place has to be asked for and
        // pressed on the viewport.
        const QPoint at = view->rowDelegate()->buttonRect(cell).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(1173)});
    }
    EXPECT_EQ(opened, shown);

    // A row whose device is gone: its message, no dialog.
    zt_fake::PopupSpy popups;
    ztChannelData orphan;
    orphan.m_name = QStringLiteral("orphan");
    // No device in the fixture has this ID.
    orphan.m_deviceId = 999;
    ztDevTableModel::getDevTableModel()->updataChannelInfo({&orphan});
    // Expected to see nothing. Should a dialog open after all, it is closed and counted, so the
    // test fails instead of hanging.
    clienttest::ModalAnswerer none([](Dialog_Base* frame, QWidget*) { frame->reject(); });
    view->modifyChannel(0);
    EXPECT_EQ(none.seen(), 0);
    EXPECT_TRUE(popups.showedText(61));
    // The shared table model outlives this test and must not keep the address of the local
    // channel.
    ztDevTableModel::getDevTableModel()->updataChannelInfo({});

    // Deleting a device takes its rows out of the table at once.
    g.click(1);
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    // No click or refresh follows before the table is read, so the rows have to leave through the
    // deletion itself.
    devices->deleteDeviceInfo(devices->m_listParam.indexOf(devices->getDevItemByID(1)), nullptr, nullptr);
    QStringList left = g.tableNames();
    left.sort();
    EXPECT_EQ(left, channelsOf({2, 3}));
}

TEST(ChannelModify, RefusesStoresAndKeepsARefusedStore)
{
    Groups g;
    QList<ztChannelData*> one = g.tree->getChannelbyDevID(1);
    QList<ztChannelData*> two = g.tree->getChannelbyDevID(2);
    ASSERT_FALSE(one.isEmpty());
    ASSERT_FALSE(two.isEmpty());
    // All cases edit this one channel and build on each other. The new name has to come last,
    // because the cases before it expect the first name in the database.
    ztChannelData* c = one.first();
    const QString before = c->m_name;
    struct Case {
        const char* what;
        QString name;
        bool dome;
        bool failStore;
        int tip;        // 0: the dialog closes
        QString stored; // name in TGroupChannel afterwards
    } cases[] = {
        {"empty", QString(), false, false, 578, before},
        {"another channel's name", two.first()->m_name, false, false, 579, before},
        {"own name kept", before, true, false, 0, before},
        {"refused store", QStringLiteral("Refused"), false, true, 0, before},
        {"new name", QStringLiteral("Gate \"North\" 'A'"), true, false, 0, QStringLiteral("Gate \"North\" 'A'")},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        zt_fake::PopupSpy popups;
        // The trigger makes the database turn down every update of the channel table, so the input
        // is valid but the store fails.
        if (t.failStore)
            g.registry.dbs().sqlcipher(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON TGroupChannel BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        const QString nameBefore = c->m_name;
        const int shapeBefore = c->m_nShape;
        widget_channel_modify dialog(c, nullptr);
        int closed = 0;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType, QObject*) { ++closed; });
        dialog.findChild<QLineEdit*>(QStringLiteral("m_plinedit"))->setText(t.name);
        dialog.findChild<QRadioButton*>(t.dome ? QStringLiteral("m_radioball") : QStringLiteral("m_radiogun"))->setChecked(true);
        devmgmt::buttonWithText(&dialog, 224)->click();
        // A refused store closes the dialog as well; only bad input keeps it open, with its tip.
        EXPECT_EQ(closed, t.tip == 0 ? 1 : 0);
        EXPECT_EQ(dialog.lastInputError(), t.tip ? LoadStringFromID(t.tip) : QString());
        zt_fake::ClientDatabases::flush();
        // Read straight from the table, since the channel in memory could show a name that was
        // never stored. The new name has both kinds of quotes, which must come through unchanged.
        EXPECT_EQ(g.registry.dbs().sqlcipher(QStringLiteral("SELECT Name FROM TGroupChannel WHERE ID=%1;").arg(c->m_id)).trimmed(),
                  t.stored);
        if (t.failStore) {
            EXPECT_TRUE(popups.showedText(7908));
            // After a failed store the channel in memory still has its old name and shape, in step
            // with its row.
            EXPECT_EQ(c->m_name, nameBefore);
            EXPECT_EQ(c->m_nShape, shapeBefore);
            // Left in place, the trigger would refuse the next case's store too.
            g.registry.dbs().sqlcipher(QStringLiteral("DROP TRIGGER refuse;"));
        } else if (t.tip == 0) {
            EXPECT_EQ(c->m_name, t.name);
            EXPECT_EQ(c->m_nShape, t.dome ? 1 : 0);
            EXPECT_TRUE(popups.showedText(225));
        }
    }
}

// The group name dialog refuses an empty name and one any group has
// (exactly, so its own unchanged name too); a case change passes.
TEST(GroupNameDialog, Refusals)
{
    Groups g;
    // Names are compared exactly and not trimmed: "main gate 2" is free beside "Main Gate 2", and
    // three blanks are not an empty name.
    struct Case {
        const char* what;
        QString name;
        int tip; // 0: done
    } cases[] = {
        {"empty", QString(), 621},
        {"taken", QStringLiteral("Main Gate 2"), 622},
        {"own group's name", QStringLiteral("Device 1"), 622},
        {"other case", QStringLiteral("main gate 2"), 0},
        {"blanks", QStringLiteral("   "), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Widget_Group_Add dialog(nullptr);
        dialog.setGroupName(c.name, LoadStringFromID(140));
        QList<int> results;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject*) { results << int(r); });
        devmgmt::buttonWithText(&dialog, 140)->click();
        EXPECT_EQ(dialog.lastInputError(), c.tip ? LoadStringFromID(c.tip) : QString());
        // A refusal sends no result, so the dialog stays open; 1 reports that it is done.
        EXPECT_EQ(results, c.tip ? QList<int>{} : QList<int>{1});
        EXPECT_EQ(dialog.getGroupName(), c.name);
        // The same dialog is then cancelled, which reports -1 after a refusal as well as after a
        // success.
        devmgmt::buttonWithText(&dialog, 755)->click();
        EXPECT_EQ(results.last(), -1);
    }
}
