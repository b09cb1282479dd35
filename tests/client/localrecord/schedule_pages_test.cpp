// The week editor (clicks and drags as a table, one type's bit, edges, the
// painted picture) and the strategy tab of the local record page on a real
// "Local" database: numbering and the limit, showing, clearing, saving (rows
// read back with sqlite3, the busy indicator), deleting, double-clicks on the
// tree, the wildcard filter, and switching all recording from the page.
#include "local_record_fixture.h"

#include "cxmllanguage.h"
#include "current_user.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "localrecoperatmodel.h"
#include "localrecshowmodel.h"
#include "localrecordschedulemodelmng.h"
#include "localrecordschedulewidget.h"
#include "popup_spy.h"
#include "waitingdialog.h"
#include "widget_confirmbox.h"
#include "ztaccounttablemodel.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecordoperator.h"
#include "ztlocalrecmanger.h"
#include "ztlocalrecordschedule.h"
#include "ztlocalrecordstrategy.h"
#include "ztscheduleframe.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <cstring>

namespace {

// A board of 481 x 71 pixels: cells 10 pixels wide and high.
struct Board {
    // The order of the two members counts: board is asked from frame, which has to be constructed
    // first.
    ztScheduleFrame frame;
    ztScheduleBoard* board = frame.board();
    Board()
    {
        // 48 * 10 + 1 = 481 and 7 * 10 + 1 = 71; the 30 more each way are what the frame keeps for
        // itself around the board. The pixel positions in the tests hold for this size only.
        frame.resize(481 + 30, 71 + 30);
        frame.show();
    }
    // Follows Qt's rule for mouse events: a press names its button and counts it as held, a move
    // names none but lists the held one, a release names it with none held any more. sendEvent()
    // delivers at once, so the result can be read without an event loop.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, type == QEvent::MouseMove ? Qt::NoButton : button,
                      type == QEvent::MouseMove ? Qt::MouseButtons(button) : held, Qt::NoModifier);
        QApplication::sendEvent(board, &e);
    }
    void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, from, button);
        send(QEvent::MouseMove, to, button);
        send(QEvent::MouseButtonRelease, to, button);
    }
    // Rows of 48 half hours, Sunday first: Monday 08:00 is day 1, cell 16, index 64.
    quint8 cell(int day, int c) const { return board->getDataPointer()[day * 48 + c]; }
};

// Tells whether a busy indicator was shown over the watched page.
struct BusySeen : QObject {
    bool seen = false;
    // Watches for ChildPolished and not ChildAdded: a child is added from its base constructor,
    // when qobject_cast does not yet know it as a WaitingDialog. The flag stays set, because the
    // indicator is gone again when the save returns. Returning false lets the page have the event.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildPolished)
            seen = seen || qobject_cast<WaitingDialog*>(static_cast<QChildEvent*>(e)->child()) != nullptr;
        return false;
    }
};

} // namespace

TEST(ScheduleBoard, ClicksAndDragsFlipOneTypesBitOfTheCellsUnderThem)
{
    struct Set {
        int day, cell;
        quint8 value;
    };
    // Positions are pixels and a cell is position / 10: (165, 15) is cell 16 of day 1. Type n
    // works on bit n, so a drag with type 1 over the values 1 and 3 gives 1 ^ 2 = 3 and 3 ^ 2 = 1,
    // and type 2 turns 0 into 4. The cells of a block flip one by one; they are not all set to the
    // value of the first.
    struct Case {
        const char* what;
        int type;
        QList<Set> before;
        QPoint from, to;
        QList<Set> after;  // cells that differ from zero afterwards
    } cases[] = {
        {"click on Monday 08:00", 0, {}, {165, 15}, {165, 15}, {{1, 16, 1}}},
        {"click on a set cell clears it", 0, {{1, 16, 1}}, {165, 15}, {165, 15}, {}},
        {"drag over a mixed block inverts it", 0, {{0, 1, 1}, {1, 2, 1}}, {12, 3}, {28, 18},
         {{0, 2, 1}, {1, 1, 1}}},
        {"alarm type: bit 1 only, bit 0 kept", 1, {{0, 1, 1}, {0, 2, 3}}, {12, 3}, {22, 8}, {{0, 1, 3}, {0, 2, 1}}},
        {"right and down past the edge stop at 47 and 6", 0, {}, {475, 65}, {600, 200}, {{6, 47, 1}}},
        {"left and up past the edge stop at 0", 0, {}, {5, 5}, {-40, -40}, {{0, 0, 1}}},
        {"press and release at (0,0) change nothing", 0, {{3, 3, 1}}, {0, 0}, {0, 0}, {{3, 3, 1}}},
        {"type 2 edits its own bit", 2, {}, {165, 15}, {165, 15}, {{1, 16, 4}}},
    };
    for (const Case& c : cases) {
        Board b;
        quint8 plan[336] = {};
        for (const Set& s : c.before)
            plan[s.day * 48 + s.cell] = s.value;
        b.frame.setData(plan);
        b.frame.SetRecordType(c.type);
        ASSERT_EQ(b.board->size(), QSize(481, 71));
        // plan is set aside to prove that setData() copied it: if the board kept the pointer, the
        // drag would write into the caller's array.
        quint8 copy[336];
        std::memcpy(copy, plan, sizeof copy);
        int changes = 0;
        quint8* told = nullptr;
        QObject::connect(&b.frame, &ztScheduleFrame::ChangeScheduleReq, [&](quint8* cells) {
            ++changes;
            told = cells;
        });
        b.drag(c.from, c.to);
        quint8 want[336] = {};
        for (const Set& s : c.after)
            want[s.day * 48 + s.cell] = s.value;
        for (int i = 0; i < 336; ++i)
            EXPECT_EQ(int(b.board->getDataPointer()[i]), int(want[i])) << c.what << ": day " << i / 48 << " cell "
                                                                      << i % 48;
        EXPECT_EQ(changes, 1) << c.what << ": every release tells";
        // The signal carries the address of the live grid, not of a copy, so a slot that writes
        // through it edits the board.
        EXPECT_EQ(told, b.frame.getData()) << c.what;
        EXPECT_EQ(std::memcmp(copy, plan, sizeof copy), 0) << c.what << ": the caller's buffer is not the board's";
    }

    // Other buttons leave the grid alone.
    Board b;
    int changes = 0;
    QObject::connect(&b.frame, &ztScheduleFrame::ChangeScheduleReq, [&](quint8*) { ++changes; });
    b.drag({165, 15}, {200, 40}, Qt::RightButton);
    EXPECT_EQ(b.cell(1, 16), 0);
    EXPECT_EQ(changes, 0);
}

TEST(ScheduleBoard, PaintsOnlyTheShownTypeAndNothingBeforeItsFirstResize)
{
    // Never shown or resized, so there is no size to draw for: setData() has to store the cells
    // without making a picture.
    ztScheduleBoard fresh;
    EXPECT_TRUE(fresh.picture().isNull());
    quint8 plan[336] = {};
    plan[1 * 48 + 16] = 1; // Monday 08:00 normal
    plan[2 * 48 + 20] = 2; // Tuesday 10:00 alarm
    fresh.setData(plan);
    EXPECT_TRUE(fresh.picture().isNull());

    Board b;
    // No type is chosen before the first picture, so this also shows that the board starts with
    // type 0.
    b.frame.setData(plan);
    const QImage normal = b.board->picture().toImage();
    ASSERT_FALSE(normal.isNull());
    // (165, 15) lies in day 1, cell 16 and (205, 25) in day 2, cell 20. An alpha of 0 means that
    // nothing was painted there: cells without the shown type's bit leave the picture transparent.
    EXPECT_EQ(normal.pixelColor(165, 15), QColor(0, 150, 30));
    EXPECT_EQ(normal.pixelColor(205, 25).alpha(), 0) << "the alarm cell is not drawn with type 0";
    b.frame.SetRecordType(1);
    const QImage alarm = b.board->picture().toImage();
    EXPECT_EQ(alarm.pixelColor(205, 25), QColor(200, 0, 0));
    EXPECT_EQ(alarm.pixelColor(165, 15).alpha(), 0);
    EXPECT_EQ(b.board->getDataPointer()[1 * 48 + 16], 1) << "showing another type changes no cell";
}

class SchedulePages : public LocalRecordTest
{
protected:
    void SetUp() override
    {
        LocalRecordTest::SetUp();
        mng()->init(nullptr);
        // As the main window connects them.
        ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
        // Recorder and table outlive the test, so the connections are kept to be cut in
        // TearDown(); otherwise the next SetUp() would add a second pair and each signal would
        // arrive twice.
        m_show = QObject::connect(recorder, &ZTLocalRecordOperator::InsertChannelInfo,
                                  LocalRecShowModel::getRecShowModel(), &LocalRecShowModel::InsertRecChnInfo);
        // Queued, so a status reaches the table only when the event loop runs. That is why the
        // tests wait for rows with waitFor() instead of reading them straight after a save.
        m_status = QObject::connect(recorder, &ZTLocalRecordOperator::localRecordStatusChanegeReq,
                                    LocalRecOperatModel::getLocalReModel(),
                                    &LocalRecOperatModel::localRecordStatusChanegeRes, Qt::QueuedConnection);
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        ASSERT_TRUE(tree);
        // One top group, one group below it and three channels, with the tree item types 1, 2 and
        // 3. The channels get the ids 501 to 503, which the SQL checks below rely on.
        ztGroupData* top = fakes.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        fakes.attach(tree->getRoot(), top);
        ztGroupData* g = fakes.addGroup(101, QStringLiteral("NVR"));
        g->setTreeItemType(2);
        fakes.attach(top, g);
        int n = 0;
        for (const char* name : {"Gate east", "Gate west", "Yard"}) {
            ztChannelData* ch = fakes.addChannel(quint64(501 + n), nullptr, n, 101, QString::fromUtf8(name));
            ch->setTreeItemType(3);
            fakes.attach(g, ch);
            channels << ch;
            ++n;
        }
    }
    void TearDown() override
    {
        // Cut first, so that stopping the recordings below sends no more status into the shared
        // table. Then each channel leaves recorder and table, which would otherwise still know
        // channels of a finished test.
        QObject::disconnect(m_status);
        QObject::disconnect(m_show);
        LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
        for (ztChannelData* c : channels) {
            ZTLocalRecordOperator::getLocalRecOperator()->stopRecordForDelChannel(c);
            t->removeitem(c);
        }
    }
    static localrecordscheduleModelMng* mng() { return Model_ServiceLocator::getLocalRecSchMng(); }
    static ztTreeModel* tree() { return Model_ServiceLocator::getGroupModel(); }
    QStringList names(QListWidget* list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // 365 is the role under which the tree takes and gives back a check state: 0 is unticked, 2
    // ticked.
    void tick(ztChannelData* c, int state) { tree()->setData(tree()->getModelIndex(c), state, 365); }
    QString strategyRows() const { return sql(QStringLiteral("select count(*) from TLocalRecordStrategy;")); }

    // Declared first and so destroyed last: the registry behind the static getters exists while
    // the members below are made and while they are destroyed.
    RegistryServices services;
    zt_fake::CurrentUser user{true};
    zt_fake::FakeDevices fakes;
    QList<ztChannelData*> channels;
    QMetaObject::Connection m_status, m_show;
};

TEST_F(SchedulePages, AddingNumbersAfterTheLargestAndStopsAtTen)
{
    localrecordscheduleWidget page;
    QListWidget* list = page.strategyList();
    ASSERT_EQ(names(list), QStringList{LoadStringFromID(502).arg(QStringLiteral("-1"))})
        << "the first strategy is made when there is none";
    page.addStrategy();
    page.addStrategy();
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(page.currentStrategy(), mng()->getLocalRecordStrategy(2));
    // The next number comes from the texts in the list: 1, none and 5 give 6, not the 4 that
    // counting the items would.
    list->item(2)->setText(QStringLiteral("Schedule-5"));
    list->item(1)->setText(QStringLiteral("Night"));  // no number: counts 0
    page.addStrategy();
    EXPECT_EQ(list->item(3)->text(), LoadStringFromID(502).arg(QStringLiteral("-6")));
    EXPECT_EQ(mng()->getLocalRecordStrategy(3)->Name, list->item(3)->text());
    while (list->count() < 10)
        page.addStrategy();
    EXPECT_EQ(strategyRows(), QStringLiteral("10"));
    zt_fake::PopupSpy popups;
    page.addStrategy();
    EXPECT_TRUE(popups.showedText(554));
    EXPECT_EQ(list->count(), 10);
    EXPECT_EQ(strategyRows(), QStringLiteral("10"));
}

TEST_F(SchedulePages, ShowingKeepsUnsavedCellsOfTheShownStrategyOnlyAndSavingWritesTheRows)
{
    localrecordscheduleWidget page;
    page.resize(1000, 628);
    page.show();
    QListWidget* list = page.strategyList();
    page.addStrategy();
    ZTLocalRecordStrategy* first = mng()->getLocalRecordStrategy(0);
    ZTLocalRecordStrategy* second = mng()->getLocalRecordStrategy(1);
    // Changed in the manager's object only and not saved; showing a strategy reads this object,
    // not the database.
    second->plan[5] = 1;
    second->switchFileTime = 45;
    second->LocalRecordStreamType = 0;
    page.itemClickRes(list->item(0));
    EXPECT_EQ(page.currentStrategy(), first);

    // The grid's unsaved edit stays when the shown strategy is clicked again.
    page.scheduleFrame()->getData()[100] = 1;
    // A click on the strategy that is shown already must not load it again, or the user's painting
    // would be lost.
    page.itemClickRes(list->item(0));
    EXPECT_EQ(page.scheduleFrame()->getData()[100], 1);
    // Cleared, then another strategy and back: the stored plan comes back.
    page.ClearSchedule();
    page.itemClickRes(list->item(1));
    EXPECT_EQ(page.scheduleFrame()->getData()[5], 1);
    EXPECT_EQ(page.findChild<QSpinBox*>(QStringLiteral("m_pSwitchVideoTime"))->value(), 45);
    page.itemClickRes(list->item(0));
    // 5 belongs to the second strategy and 100 was never saved, so both are 0 again: leaving a
    // strategy throws its unsaved cells away and does not write them into its plan.
    EXPECT_EQ(page.scheduleFrame()->getData()[5], 0);
    EXPECT_EQ(page.scheduleFrame()->getData()[100], 0);
    page.itemClickRes(nullptr);  // nothing
    EXPECT_EQ(page.currentStrategy(), first);

    // Save the first with two channels ticked: the week painted Monday
    // 08:00-10:00, 10-minute files, the main stream.
    for (int c = 16; c < 20; ++c)
        page.scheduleFrame()->getData()[48 + c] = 1;
    // The cells above were written straight into the grid's buffer; giving the buffer back draws
    // them for the screenshot. Source and target are the same memory here, so setData() has to
    // cope with that.
    page.scheduleFrame()->setData(page.scheduleFrame()->getData());
    page.findChild<QSpinBox*>(QStringLiteral("m_pSwitchVideoTime"))->setValue(10);
    page.findChild<QComboBox*>(QStringLiteral("m_ComStream"))->setCurrentIndex(0);
    tick(channels.at(0), 2);
    tick(channels.at(1), 2);
    page.grab().save(clienttest::outputDir() + QStringLiteral("/local_record_schedule.png"));
    zt_fake::PopupSpy popups;
    BusySeen busy;
    page.installEventFilter(&busy);
    page.SaveConcreteStrategy();  // returns when the rows are written
    EXPECT_TRUE(busy.seen);
    EXPECT_EQ(page.findChild<WaitingDialog*>(), nullptr) << "the busy indicator went";
    EXPECT_TRUE(popups.showedText(1073));
    const QString id = QString::number(first->ID);
    EXPECT_EQ(sql(QStringLiteral("select ChannelID, StrategyID from TLocalRecordSchedule order by ChannelID;")),
              QStringLiteral("501|%1\n502|%1").arg(id));
    // A day is 48 values, each with its comma: 16 zeros up to 08:00, 4 ones up to 10:00 and 28
    // zeros for the rest.
    EXPECT_EQ(sql(QStringLiteral("select LocalRecordStreamType, RecordType, switchFileTime, MondayPlan from "
                                 "TLocalRecordStrategy where ID = %1;")
                      .arg(id)),
              QStringLiteral("0|0|10|") + QStringLiteral("0,").repeated(16) + QStringLiteral("1,").repeated(4) +
                  QStringLiteral("0,").repeated(28));
    EXPECT_EQ(channels.at(0)->m_nRecordStrategyId, int(first->ID));
    EXPECT_TRUE(clienttest::waitFor([&] { return LocalRecOperatModel::getLocalReModel()->rowCount() == 2; }, 10000));
    EXPECT_EQ(LocalRecOperatModel::getLocalReModel()->status(channels.at(0)), 10);

    // Then one channel unticked: its row goes, its recording stops.
    tick(channels.at(1), 0);
    page.SaveConcreteStrategy();
    // Saving replaces the strategy's channels by the ones ticked now; it does not just add to
    // them.
    EXPECT_EQ(sql(QStringLiteral("select ChannelID from TLocalRecordSchedule;")), QStringLiteral("501"));
    EXPECT_EQ(channels.at(1)->m_nRecordStrategyId, -1);
    EXPECT_TRUE(clienttest::waitFor([&] { return LocalRecOperatModel::getLocalReModel()->rowCount() == 1; }, 10000));

    // The second strategy ticks its own channels only.
    page.itemClickRes(list->item(1));
    // Showing a strategy sets the ticks anew: channel 501 belongs to the first, so it loses its
    // tick under the second and has it again on the way back.
    EXPECT_EQ(tree()->getModelIndex(channels.at(0)).data(365).toInt(), 0);
    page.itemClickRes(list->item(0));
    EXPECT_EQ(tree()->getModelIndex(channels.at(0)).data(365).toInt(), 2);
}

TEST_F(SchedulePages, DoubleClicksSelectTheChannelsStrategyAndDeletionAsksFirst)
{
    localrecordscheduleWidget page;
    QListWidget* list = page.strategyList();
    page.addStrategy();
    page.addStrategy();
    ZTLocalRecordStrategy* second = mng()->getLocalRecordStrategy(1);
    const quint64 secondId = second->ID;
    list->setCurrentRow(0);
    page.itemClickRes(list->item(0));
    // Written straight into the channels, without a save: a double-click goes by this field. -1
    // means no strategy, and 1000 is an id that no strategy here has.
    channels.at(0)->m_nRecordStrategyId = int(second->ID);
    channels.at(1)->m_nRecordStrategyId = -1;
    channels.at(2)->m_nRecordStrategyId = 1000;  // alarm and manual recordings only
    auto proxyIndex = [&](ztChannelData* c) { return page.proxy()->mapFromSource(tree()->getModelIndex(c)); };
    // The rows run on one page and build on each other: the first two leave row 0 as it was, the
    // third moves to row 1 and the fourth stays there.
    struct Case {
        const char* what;
        int channel;
        int row;
    } cases[] = {
        {"an unassigned channel", 1, 0},
        {"a channel naming no strategy", 2, 0},
        {"a channel of the second strategy", 0, 1},
        {"the same again: already shown", 0, 1},
    };
    for (const Case& c : cases) {
        page.clickTreeItemRes(proxyIndex(channels.at(c.channel)));
        EXPECT_EQ(list->currentRow(), c.row) << c.what;
        EXPECT_EQ(page.currentStrategy(), mng()->getLocalRecordStrategy(c.row)) << c.what;
    }
    page.clickTreeItemRes(QModelIndex());
    page.clickTreeItemRes(page.proxy()->index(0, 0));  // a group
    EXPECT_EQ(list->currentRow(), 1);
    // A renamed item: the last one is shown.
    list->setCurrentRow(0);
    page.itemClickRes(list->item(0));
    list->item(1)->setText(QStringLiteral("renamed"));
    page.clickTreeItemRes(proxyIndex(channels.at(0)));
    EXPECT_EQ(list->currentRow(), 2);

    // Deleting the second: cancelled keeps it; confirmed detaches its channel.
    list->setCurrentRow(1);
    page.itemClickRes(list->item(1));
    {
        // Has to exist before delStraTegy(), which does not return until its modal box is
        // answered. The block ends its life before the next one with another answer is made.
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->cancelButton()->click();
        });
        page.delStraTegy();
        EXPECT_EQ(no.seen(), 1);
    }
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(strategyRows(), QStringLiteral("3"));
    // Confirmed but refused by the database: said so, and nothing changes.
    sql(QStringLiteral("create trigger keep_plans before delete on TLocalRecordStrategy begin "
                       "select raise(abort, 'kept'); end;"));
    {
        zt_fake::PopupSpy popups;
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->yesButton()->click();
        });
        page.delStraTegy();
        EXPECT_EQ(yes.seen(), 1);
        EXPECT_TRUE(popups.showedText(10000));
    }
    // List, channel and manager are checked for having changed nothing: they may follow only after
    // the database has taken the deletion, or page and table would disagree.
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(strategyRows(), QStringLiteral("3"));
    EXPECT_EQ(channels.at(0)->m_nRecordStrategyId, int(secondId)) << "its channel keeps it";
    EXPECT_EQ(mng()->SearchLocalRecordStrategyById(secondId), second);
    sql(QStringLiteral("drop trigger keep_plans;"));
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
            qobject_cast<Widget_ConfirmBox*>(content)->yesButton()->click();
        });
        page.delStraTegy();
        EXPECT_EQ(yes.titles(), QStringList{LoadStringFromID(45)});
    }
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(channels.at(0)->m_nRecordStrategyId, -1);
    EXPECT_EQ(mng()->SearchLocalRecordStrategyById(secondId), nullptr);
    EXPECT_TRUE(clienttest::waitFor([&] { return strategyRows() == QStringLiteral("2"); }, 10000));
    // Whatever row the list moves to after the deletion, the editor has to show the strategy of
    // that same row.
    EXPECT_EQ(page.currentStrategy(), mng()->getLocalRecordStrategy(list->currentRow()));
}

TEST_F(SchedulePages, TheFilterTakesWildcardsWithoutCase)
{
    localrecordscheduleWidget page;
    ztTreeModelProxy* proxy = page.proxy();
    ASSERT_TRUE(proxy);
    auto shown = [&] {
        QStringList out;
        for (ztChannelData* c : channels)
            if (proxy->mapFromSource(tree()->getModelIndex(c)).isValid())
                out << c->m_name;
        return out;
    };
    auto* edit = page.findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"));
    struct Case {
        const char* pattern;
        QStringList expect;
    } cases[] = {
        {"gate*", {"Gate east", "Gate west"}},
        {"*WEST", {"Gate west"}},
        {"?ard", {"Yard"}},
        {"", {"Gate east", "Gate west", "Yard"}},
    };
    // * stands for a run of characters and ? for exactly one. The filter is applied by the search
    // action, which is triggered for each pattern. The empty pattern comes last and has to bring
    // back what the ones before it hid.
    for (const Case& c : cases) {
        edit->setText(QString::fromUtf8(c.pattern));
        page.findChild<QAction*>(QStringLiteral("searchAction"))->trigger();
        EXPECT_EQ(shown(), c.expect) << c.pattern;
    }
}

TEST_F(SchedulePages, ThePageSwitchesAllRecordingOnThenOff)
{
    ztLocalRecordSchedule page(nullptr);
    auto* tabs = page.findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_TRUE(tabs);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), LoadStringFromID(1150));
    EXPECT_EQ(tabs->widget(1), page.scheduleEditor());
    zt_fake::PopupSpy popups;
    // The record table is still empty, so there is nothing to switch on: the page says so and
    // stays off.
    page.OpenOrCloseRecordSchedule();
    EXPECT_TRUE(popups.showedText(1486));
    EXPECT_FALSE(page.isSwitchedOn());

    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
    t->insertNewRow(channels.at(0), 10);
    page.OpenOrCloseRecordSchedule();
    EXPECT_TRUE(page.isSwitchedOn());
    EXPECT_EQ(channels.at(0)->m_nPlanChecked, 2) << "every channel of the table is ticked";
    page.OpenOrCloseRecordSchedule();
    EXPECT_FALSE(page.isSwitchedOn());
    // The stop runs on the recorder's worker: the page waits for it.
    QList<QPushButton*> buttons = page.manager()->findChildren<QPushButton*>(QStringLiteral("tablebtn"));
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(clienttest::waitFor([&] { return buttons.at(2)->isEnabled(); }, 10000));
}

TEST_F(SchedulePages, AUserChangeReappliesTheRightsToTheRecordTable)
{
    localrecordscheduleWidget page;
    ZTLocalRecordStrategy* s = mng()->getLocalRecordStrategy(0);
    ASSERT_TRUE(s);
    // Set on the channel alone: no save and no recorder signal has put it into the table, so the
    // row expected below can come only from the user change.
    channels.at(2)->m_nRecordStrategyId = int(s->ID);
    LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
    EXPECT_FALSE(t->status(channels.at(2)) == 10);
    emit Model_ServiceLocator::getUsers()->curUserChangeSingal();
    EXPECT_TRUE(clienttest::waitFor([&] { return t->status(channels.at(2)) == 10; }, 10000))
        << "a channel with a plan the user may schedule joins the table";
    EXPECT_EQ(t->rowCount(), 1) << "channels without a plan stay out";
}
