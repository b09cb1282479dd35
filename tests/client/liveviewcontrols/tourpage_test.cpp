// Tours and saved-view lists over the real base file: the tour collection,
// the tour page with its plan list and editor, the step limit and the lock
// of running tours, the task tile and the flow layout, and the list of
// plain saved views.
#include "controls_env.h"
#include "grid_env.h"

#include "addcruisetaskdialog.h"
#include "cruisesetting.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "fresh_cruise_plans.h"
#include "model_servicelocator.h"
#include "previewviewscreenlist.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztchanneldata.h"
#include "ztcruiseplan.h"
#include "ztcruiseplanlist.h"
#include "ztcruiseplans.h"
#include "ztcruiseplanwidget.h"
#include "ztcruisetaskwidget.h"
#include "ztflowlayout.h"
#include "ztmodifynamedialog.h"
#include "ztpreview.h"
#include "ztview.h"
#include "ztviewscreen.h"
#include "ztviewtable.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using controlstest::ControlsTest;

namespace {

using FreshPlans = zt_fake::FreshCruisePlans;

// Answers name frames with the next text (empty: cancel).
void answerName(QWidget* content, const QString& text)
{
    // The assertion leaves just this helper, not the calling test, so a wrong dialog shows up as a
    // failure while the caller runs on.
    auto* dialog = qobject_cast<ZTModifyNameDialog*>(content);
    ASSERT_TRUE(dialog) << "not a name dialog";
    // An empty text stands for the cancel button, so no caller can use this helper to try an empty
    // name with OK.
    if (text.isEmpty()) {
        dialog->cancelButton()->click();
        return;
    }
    // OK closes the dialog if the name is accepted. A refused name leaves it open, so a caller can
    // answer the same content a second time.
    dialog->nameEdit()->setText(text);
    dialog->okButton()->click();
}

QString sql(zt_fake::ClientDatabases& db, const QString& statements)
{
    // The flush comes before the query, so that writes made through the client are there when the
    // database is read from outside.
    zt_fake::ClientDatabases::flush();
    // Starting at -1 makes the check below fail if the call never sets a result code.
    int rc = -1;
    // Trimming drops the closing newline, so a single value compares directly. Columns are parted
    // by "|" and the rows of several statements by a newline, as in "0\n0".
    const QString out = db.sqlcipher(statements, &rc).trimmed();
    EXPECT_EQ(rc, 0) << statements.toStdString();
    return out;
}

} // namespace

TEST_F(ControlsTest, TheTourCollectionMakesItsDefaultAndStoresEveryChange)
{
    // Loading from an empty table must leave one plan, flagged as default and already written to
    // the database.
    FreshPlans plans;
    ASSERT_EQ(plans->m_CruisePlans.size(), 1);
    ZTCruisePlan* first = plans->m_CruisePlans.first();
    EXPECT_TRUE(first->bDefault);
    EXPECT_EQ(first->Name, LoadStringFromID(274) + "0");
    EXPECT_EQ(sql(db, "SELECT ID, Name, bDefault FROM TCruisePlan;"), QStringLiteral("%1|%2|1").arg(first->ID).arg(first->Name));

    // Each signal is kept as id, name and operation number: 0 for an added plan, 1 for a renamed
    // one, 2 for a deleted one.
    QList<QStringList> seen;
    QObject::connect(plans.get(), &ZTCruisePlans::planOPReq,
                     [&](qint64 id, QString name, int op) { seen << QStringList{QString::number(id), name, QString::number(op)}; });
    auto* night = new ZTCruisePlan;
    night->Name = "Night";
    // The new plan's ID is used from here on as the key of its steps, so the insert has to succeed
    // before they are made.
    ASSERT_TRUE(plans->addPlan(night));
    // A rename is made in two moves: the caller changes Name on the object, then modPlan writes it
    // and sends the signal.
    night->Name = "Late";
    EXPECT_TRUE(plans->modPlan(night));
    // Steps of the plan, stored as the plan editor stores them.
    ZTViewTable views;
    // The two steps differ in each value that is read back: S0 has 5 seconds and channel 100 in
    // window 0, S1 has 6 seconds and channel 101 in window 1.
    for (int i = 0; i < 2; ++i) {
        ZTView step;
        step.Name = QStringLiteral("S%1").arg(i);
        step.Time = 5 + i;
        step.ScreenIndex = i;
        step.CruisePlanID = night->ID;
        // The map key is the window number. The value holds the channel id and then the stream.
        step.Channels[i] = ViewChInfo{quint64(100 + i), 1};
        // The view row is written first and its channel rows after it. They are two separate
        // calls, and one alone would leave the step incomplete.
        ASSERT_TRUE(views.addView(step));
        ASSERT_TRUE(views.addViewChs(step));
    }
    // A failing rename is announced all the same; a failing insert is not.
    sql(db, "CREATE TRIGGER refuse_mod BEFORE UPDATE ON TCruisePlan BEGIN SELECT RAISE(ABORT, 'no'); END;"
            "CREATE TRIGGER refuse_add BEFORE INSERT ON TCruisePlan BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The object now says "Later" while the trigger keeps the row at "Late". The signal carries
    // the name from the object, and the reload further down gets the one from the row.
    night->Name = "Later";
    EXPECT_FALSE(plans->modPlan(night));
    // This plan can live on the stack because its insert is refused: the size check shows that the
    // collection did not keep a pointer to it.
    ZTCruisePlan refused;
    refused.Name = "Never";
    EXPECT_FALSE(plans->addPlan(&refused));
    EXPECT_EQ(plans->m_CruisePlans.size(), 2);
    const QString id = QString::number(night->ID);
    // Three signals for four calls: the add, the good rename and the refused rename. "Never" must
    // not turn up.
    EXPECT_EQ(seen, (QList<QStringList>{{id, "Night", "0"}, {id, "Late", "1"}, {id, "Later", "1"}}));
    // Both triggers have to go before the collection is used again, or later inserts and updates
    // of plans would abort as well.
    sql(db, "DROP TRIGGER refuse_mod; DROP TRIGGER refuse_add;");

    // A new start loads the plans in id order, each with its steps.
    const qint64 nightId = night->ID;
    // The second collection has nothing but the database to go by, so what it holds proves what
    // was really stored.
    FreshPlans again;
    ASSERT_EQ(again->m_CruisePlans.size(), 2);
    // The default plan was inserted first and has the lower id, which puts the night plan at index
    // 1.
    ZTCruisePlan* loaded = again->m_CruisePlans.at(1);
    EXPECT_EQ(loaded->Name, "Late");
    ASSERT_EQ(loaded->Views.size(), 2);
    EXPECT_EQ(loaded->Views.at(1)->Name, "S1");
    // For the step with i = 1 the loop above stored 5 + 1 = 6 as the time and 100 + 1 = 101 as the
    // channel, under window key 1.
    EXPECT_EQ(loaded->Views.at(1)->Time, 6);
    EXPECT_EQ(loaded->Views.at(1)->Channels.value(1).ChID, 101u);

    // Emptied so that the comparison below sees the signals of the second collection alone.
    seen.clear();
    QObject::connect(again.get(), &ZTCruisePlans::planOPReq,
                     [&](qint64 i, QString name, int op) { seen << QStringList{QString::number(i), name, QString::number(op)}; });
    again->delPlan(nightId);
    // A deletion is announced with the id and an empty name, so a receiver has to find its entry
    // by id.
    EXPECT_EQ(seen, (QList<QStringList>{{id, "", "2"}}));
    EXPECT_EQ(again->m_CruisePlans.size(), 1);
    EXPECT_EQ(sql(db, QStringLiteral("SELECT count(*) FROM TCruisePlan WHERE ID = %1;").arg(nightId)), "0");
    // The whole tables can be counted, as the two steps of the deleted plan were the only views
    // this test stored.
    EXPECT_EQ(sql(db, "SELECT count(*) FROM TView; SELECT count(*) FROM TViewChannel;"), "0\n0")
        << "the steps and their channels go with the plan";
}

namespace {

// Fixture with a shown tour page over a fresh plan collection. The collection is a plain member
// and so exists before SetUp builds the page, which works on the same plans: what the page adds is
// found in `plans`, and a plan changed through `plans` shows in the page.
class TourPageTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // One group of four channels, enough for the step dialog to have something to place.
        channels = std::make_unique<gridtest::Channels>(1, 4);
        page = std::make_unique<CruiseSetting>();
        page->resize(1020, 722);
        page->show();
        // The page has to be on screen, because the tests below check visibility, positions and a
        // grabbed picture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page goes before the channels, so that no widget is left holding a channel node that
        // is gone. The base class cleans up last.
        page.reset();
        channels.reset();
        ControlsTest::TearDown();
    }
    ZTCruisePlanList* list() const { return page->planList(); }
    ZTCruisePlanWidget* editor() const { return page->planEditor(); }
    // Sends one mouse event straight to the widget. No release follows, and a double click comes
    // without the press before it. The call returns when the handler is done, which includes any
    // modal dialog it opened, so results can be checked on the next line.
    void press(QWidget* w, QEvent::Type type = QEvent::MouseButtonPress)
    {
        QMouseEvent e(type, w->rect().center(), w->mapToGlobal(w->rect().center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // Adds a plan through the page's add button.
    ZTCruisePlan* addPlan(const QString& name)
    {
        // The answerer must exist before the click, as the click does not return until the dialog
        // is closed.
        clienttest::ModalAnswerer answer([name](Dialog_Base*, QWidget* c) { answerName(c, name); });
        page->addButton()->click();
        // Relies on new plans being appended. The name has to be unused: a refused one adds no
        // plan, and the last entry would be an older tour.
        return plans->m_CruisePlans.last();
    }
    // A stored step appended to the plan, without the dialog.
    void addStoredStep(ZTCruisePlan* plan, const QString& name)
    {
        // The step goes into the table and into the plan's list, but the editor is not told.
        // Callers follow up with OnSelPlanChanged to get a tile for it. The plan's list keeps the
        // pointer, hence the allocation on the heap.
        auto* v = new ZTView;
        v->Name = name;
        v->Time = 5;
        v->ScreenIndex = 1;
        v->CruisePlanID = plan->ID;
        ZTViewTable().addView(*v);
        plan->Views << v;
    }

    FreshPlans plans;
    std::unique_ptr<gridtest::Channels> channels;
    std::unique_ptr<CruiseSetting> page;
};

} // namespace

TEST_F(TourPageTest, ThePlanListCreatesRenamesChecksAndDeletesTours)
{
    ASSERT_EQ(list()->count(), 1);
    // Row 0 is the default tour, the one plan present in a fresh collection. Created tours follow
    // from row 1.
    ZTCruisePlanListItem* def = list()->rowWidget(0);
    EXPECT_FALSE(def->checkBox()->isVisibleTo(def)) << "the default tour has no check box";
    EXPECT_TRUE(def->findChild<QLabel*>("label")->isVisibleTo(def));
    EXPECT_EQ(page->nameLabel()->text(), plans->m_CruisePlans.first()->Name) << "row 0 is shown";

    // Cancelled, refused (in use, then cancelled), created.
    {
        clienttest::ModalAnswerer cancel([](Dialog_Base*, QWidget* c) { answerName(c, QString()); });
        page->addButton()->click();
    }
    EXPECT_EQ(list()->count(), 1);
    ZTCruisePlan* day = addPlan("Day");
    ZTCruisePlan* gate = addPlan("Gate");
    {
        // "Day" is refused and the dialog stays open, so the second answer in the same callback
        // has to cancel it. Without that the click below would never return.
        clienttest::ModalAnswerer taken([](Dialog_Base*, QWidget* c) {
            answerName(c, "Day");
            answerName(c, QString());
        });
        page->addButton()->click();
    }
    EXPECT_TRUE(popups.showedText(286));
    // The default tour, Day and Gate. Neither the cancelled nor the refused attempt left a row.
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(day->Name, "Day");
    EXPECT_TRUE(list()->rowWidget(1)->checkBox()->isVisibleTo(list()->rowWidget(1)));

    // Rename on a double click; the same name writes nothing.
    QList<int> ops;
    // Connected after the tours were added, so the list starts empty and holds just what the
    // renames send.
    QObject::connect(plans.get(), &ZTCruisePlans::planOPReq, [&](qint64, QString, int op) { ops << op; });
    {
        // OK with the unchanged name closes the dialog and is not refused as taken, though the
        // tour itself bears that name.
        clienttest::ModalAnswerer same([](Dialog_Base*, QWidget* c) { answerName(c, "Day"); });
        press(list()->rowWidget(1), QEvent::MouseButtonDblClick);
    }
    EXPECT_TRUE(ops.isEmpty());
    {
        clienttest::ModalAnswerer rename([](Dialog_Base*, QWidget* c) { answerName(c, "Dawn"); });
        press(list()->rowWidget(1), QEvent::MouseButtonDblClick);
    }
    // One entry with operation 1, which comes from the change to "Dawn".
    EXPECT_EQ(ops, QList<int>{1});
    EXPECT_EQ(sql(db, QStringLiteral("SELECT Name FROM TCruisePlan WHERE ID = %1;").arg(day->ID)), "Dawn");
    // A left press makes the row current and shows its tour.
    press(list()->rowWidget(2));
    // The press is followed through all three places: the list's current row, the plan in the
    // editor and the name above it.
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(editor()->currentPlan(), gate);
    EXPECT_EQ(page->nameLabel()->text(), "Gate");

    // Select all: every row but the default one.
    page->selectAll()->click();
    // The box counts as fully checked with two of three rows ticked, since the default tour cannot
    // be chosen and is left out of the count.
    EXPECT_EQ(page->selectAll()->checkState(), Qt::Checked);
    EXPECT_FALSE(def->getCheckBoxState());
    // The rows drive the box as well: one of two ticked gives the partial state, none of two
    // clears it.
    list()->rowWidget(1)->setCheckBoxState(false);
    EXPECT_EQ(page->selectAll()->checkState(), Qt::PartiallyChecked);
    list()->rowWidget(2)->setCheckBoxState(false);
    EXPECT_EQ(page->selectAll()->checkState(), Qt::Unchecked);

    // A running tour among the checked refuses the delete of all of them.
    list()->rowWidget(1)->setCheckBoxState(true);
    list()->rowWidget(2)->setCheckBoxState(true);
    // The static map tells by plan id whether a tour is running. Setting the entry by hand takes
    // the place of a live page that runs the tour.
    ZTPreview::m_allCruiseStrategy[gate->ID] = true;
    page->deleteButton()->click();
    EXPECT_TRUE(popups.showedText(1305));
    // Row 1 is ticked and not running, yet it stays too: the check covers the whole selection
    // before anything is deleted.
    EXPECT_EQ(list()->count(), 3);
    {
        // Text 1305 has just been shown for the refused delete. Without clearing, the check below
        // would pass on that old message.
        popups.clear();
        // Should a dialog open after all, this cancels it, so the test fails on the count and does
        // not hang.
        clienttest::ModalAnswerer never([](Dialog_Base*, QWidget* c) { answerName(c, QString()); });
        press(list()->rowWidget(2), QEvent::MouseButtonDblClick);
        EXPECT_EQ(never.seen(), 0) << "a running tour is not renamed";
        EXPECT_TRUE(popups.showedText(1305));
    }
    // The map is static and outlives the page, so the flag is taken back. It also clears the way
    // for the delete that follows.
    ZTPreview::m_allCruiseStrategy[gate->ID] = false;
    page->deleteButton()->click();
    EXPECT_EQ(list()->count(), 1);
    // With the default tour alone there is nothing left to tick, and that must read as unchecked,
    // not as "all checked".
    EXPECT_EQ(page->selectAll()->checkState(), Qt::Unchecked);
    EXPECT_EQ(sql(db, "SELECT count(*) FROM TCruisePlan;"), "1") << "only the default tour is left";
}

TEST_F(TourPageTest, TheEditorAddsStepsUpToTheLimitAndLocksRunningTours)
{
    ZTCruisePlan* plan = addPlan("Yard");
    // Row 1 is the new tour, after the default one. The press makes it the editor's plan, which
    // the steps below are added to.
    press(list()->rowWidget(1));
    ASSERT_EQ(editor()->currentPlan(), plan);
    EXPECT_EQ(editor()->flowLayout()->itemAt(0)->widget(), editor()->addTile()) << "the add tile comes first";

    // A step made in the dialog: stored with its channel, shown last.
    {
        clienttest::ModalAnswerer make([this](Dialog_Base* frame, QWidget* c) {
            // The title tells the two uses of the dialog apart: text 555 when a step is added, 556
            // when one is edited.
            EXPECT_EQ(frame->windowTitle(), LoadStringFromID(555));
            auto* d = qobject_cast<AddCruiseTaskDialog*>(c);
            ASSERT_TRUE(d);
            // With no frame selected, the channel takes the first free window of the new step.
            d->screen()->openChannel(channels->all.at(2));
            d->nameEdit()->setText("Gate");
            d->saveButton()->click();
        });
        // The press returns after the dialog has been saved and closed, so the count and the plan
        // can be read right away.
        press(editor()->addTile());
        EXPECT_EQ(make.seen(), 1);
    }
    ASSERT_EQ(plan->Views.size(), 1);
    ZTView* gate = plan->Views.first();
    // The id is copied because the step object goes with the deletion below, while the last query
    // still needs its id.
    const qint64 gateId = gate->ID;
    // Both statements use %1, and one arg() call fills each place it stands in. The time 10 and
    // the layout 1 were not entered in the dialog; they are what a new step starts with.
    EXPECT_EQ(sql(db, QStringLiteral("SELECT Name, Time, ScreenIndex, CruisePlanID FROM TView WHERE ID = %1;"
                                     "SELECT ChID FROM TViewChannel WHERE ViewID = %1;")
                          .arg(gate->ID)),
              QStringLiteral("Gate|10|1|%1\n%2").arg(plan->ID).arg(channels->all.at(2)->m_id));
    ASSERT_EQ(editor()->stepTiles().size(), 1);
    ZTCruiseTaskWidget* tile = editor()->stepTiles().first();
    EXPECT_EQ(tile->nameLabel()->text(), "Gate");
    EXPECT_EQ(tile->toolTip(), "Gate");
    // Index 0 of the layout belongs to the add tile, so the tile of step n sits at index n + 1.
    EXPECT_EQ(editor()->flowLayout()->itemAt(1)->widget(), tile);

    // A double click edits it; another step's name is refused there.
    addStoredStep(plan, "Door");
    // Shows the plan again with its second step. The tiles may be new widgets afterwards, so the
    // pointer is fetched anew.
    editor()->OnSelPlanChanged(plan);
    tile = editor()->stepTiles().first();
    {
        clienttest::ModalAnswerer edit([this](Dialog_Base* frame, QWidget* c) {
            EXPECT_EQ(frame->windowTitle(), LoadStringFromID(556));
            auto* d = qobject_cast<AddCruiseTaskDialog*>(c);
            // "Door" is the other step's name and gets message 286. The dialog stays open, and the
            // same callback then saves "Front".
            d->nameEdit()->setText("Door");
            d->saveButton()->click();
            EXPECT_TRUE(popups.showedText(286));
            d->nameEdit()->setText("Front");
            d->saveButton()->click();
        });
        press(tile, QEvent::MouseButtonDblClick);
    }
    // The edit updates the tile that is already there; the pointer from before the dialog is still
    // the right one.
    EXPECT_EQ(tile->nameLabel()->text(), "Front");
    EXPECT_EQ(sql(db, QStringLiteral("SELECT Name FROM TView WHERE ID = %1;").arg(gate->ID)), "Front");

    // Where a person looks: the name bar over the tiles, the add tile first.
    const QImage shot = page->grab().toImage();
    shot.save(clienttest::outputDir() + "/tour_page.png");
    // A point 4 pixels from the label's right edge and top, away from the text at its left, so the
    // colour read there is the bar's background. mapTo turns it into page coordinates, which the
    // picture uses.
    const QPoint bar = page->nameLabel()->mapTo(page.get(), QPoint(page->nameLabel()->width() - 4, 4));
    EXPECT_EQ(shot.pixelColor(bar), QColor(0x7a, 0x99, 0x87));
    EXPECT_LT(editor()->addTile()->x(), tile->x());

    // While the live page runs the tour nothing opens.
    ZTPreview::m_allCruiseStrategy[plan->ID] = true;
    {
        popups.clear();
        clienttest::ModalAnswerer none([](Dialog_Base* frame, QWidget*) { frame->reject(); });
        // Four ways into the plan are tried: adding, a double click, the modify button and the
        // delete button. Each must give one message and no dialog, hence 4 popups and 0 dialogs.
        press(editor()->addTile());
        press(tile, QEvent::MouseButtonDblClick);
        tile->modifyButton()->click();
        tile->deleteButton()->click();
        EXPECT_EQ(none.seen(), 0);
        EXPECT_EQ(popups.count(), 4);
        EXPECT_TRUE(popups.showedText(1305));
    }
    ZTPreview::m_allCruiseStrategy[plan->ID] = false;

    // Delete: a cancelled confirmation keeps the step; a confirmed one
    // takes the tile at once and frees it after the click.
    {
        clienttest::ModalAnswerer no([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, false); });
        tile->deleteButton()->click();
    }
    EXPECT_EQ(plan->Views.size(), 2);
    // A QPointer turns null when its object is destroyed, so the freeing can be watched. The plain
    // pointer must not be used after the confirmed delete.
    QPointer<ZTCruiseTaskWidget> doomed = tile;
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, true); });
        tile->deleteButton()->click();
    }
    EXPECT_EQ(plan->Views.size(), 1);
    // Checked before any waiting: the tile is out of the editor's list when the click returns,
    // though the widget itself may still exist.
    EXPECT_EQ(editor()->stepTiles().size(), 1);
    // The delete button is part of the tile, so the tile has to outlive the click handler. It goes
    // a little later, and the wait gives it time to.
    ASSERT_TRUE(clienttest::waitFor([&] { return doomed.isNull(); }));
    EXPECT_EQ(sql(db, QStringLiteral("SELECT count(*) FROM TView WHERE ID = %1;").arg(gateId)), "0");

    // The step limit: 15 steps still open the dialog, 16 refuse.
    while (plan->Views.size() < 15)
        addStoredStep(plan, QStringLiteral("S%1").arg(plan->Views.size()));
    // One step, Door, was left. The loop added S1 to S14, which makes 15, and the editor now takes
    // them over.
    editor()->OnSelPlanChanged(plan);
    {
        clienttest::ModalAnswerer cancel([](Dialog_Base* frame, QWidget*) { frame->reject(); });
        press(editor()->addTile());
        // 15 is below the limit of 16, so there is room for one more and the dialog opens.
        EXPECT_EQ(cancel.seen(), 1);
    }
    EXPECT_EQ(plan->Views.size(), 15) << "a cancelled dialog adds nothing";
    addStoredStep(plan, "S15");
    editor()->OnSelPlanChanged(plan);
    // Clears old messages, so that text 554 can only come from the press below.
    popups.clear();
    {
        clienttest::ModalAnswerer none([](Dialog_Base* frame, QWidget*) { frame->reject(); });
        press(editor()->addTile());
        // With 16 steps the count is checked before the dialog is made, so the user is not asked
        // for a step that could not be added.
        EXPECT_EQ(none.seen(), 0);
    }
    EXPECT_TRUE(popups.showedText(554));
    EXPECT_EQ(ZTCruisePlanWidget::stepLimit(), 16);
}

TEST(FlowLayout, WrapsAtTheRightEdgeAndMeasuresItsHeight)
{
    // Each case gives a row width, the expected corner of each tile and the height the layout
    // should report for that width.
    struct Case {
        int width;
        QList<QPoint> at; // of four 165 x 127 tiles, margin 22, gaps 18
        int height;
    };
    // Width 600: the tiles start at 22, 22 + 165 + 18 = 205 and 388. A fourth at 571 would end at
    // 736, past the right margin at 578, so it wraps to y = 22 + 127 + 18 = 167. The height is 167
    // + 127 + 22 = 316. At 420 the third tile wraps already. At 150 each tile has its own row, and
    // the last at 457 gives 457 + 127 + 22 = 606.
    const Case cases[] = {
        {600, {{22, 22}, {205, 22}, {388, 22}, {22, 167}}, 316},
        {420, {{22, 22}, {205, 22}, {22, 167}, {205, 167}}, 316},
        {150, {{22, 22}, {22, 167}, {22, 312}, {22, 457}}, 606}, // wider than the row: never wrapped first
    };
    for (const Case& c : cases) {
        // A new host for each width. It owns the layout and the tiles and frees them at the end of
        // the round.
        QWidget host;
        auto* flow = new ZTFlowlayout(&host, 22, 18, 18);
        QList<QWidget*> tiles;
        for (int i = 0; i < 4; ++i) {
            auto* w = new QWidget(&host);
            w->setFixedSize(165, 127);
            flow->addWidget(w);
            tiles << w;
        }
        // Laying out by a direct call needs neither a shown window nor the event loop. The 800 is
        // just room to spare; wrapping depends on the width.
        flow->setGeometry(QRect(0, 0, c.width, 800));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(tiles.at(i)->pos(), c.at.at(i)) << c.width << " tile " << i;
        EXPECT_EQ(flow->heightForWidth(c.width), c.height) << c.width;
        EXPECT_TRUE(flow->hasHeightForWidth());
        // One past the last tile and a negative index both give null. Qt walks a layout by
        // counting up until itemAt returns null, so this end mark is needed.
        EXPECT_EQ(flow->itemAt(4), nullptr);
        EXPECT_EQ(flow->takeAt(-1), nullptr);
    }
    QWidget host;
    ZTFlowlayout empty(nullptr, 22, 18, 18);
    // Without tiles the margins alone count: 22 + 22 = 44 is the height for any width. The minimum
    // size comes out one lower, at 43.
    EXPECT_EQ(empty.minimumSize(), QSize(43, 43));
    EXPECT_EQ(empty.heightForWidth(300), 44);
    // A spacing of -1 means "ask the style", and the style is reached through the parent. Without
    // a parent the -1 is handed back.
    ZTFlowlayout loose(nullptr, -1, -1, -1);
    EXPECT_EQ(loose.horizontalSpacing(), -1) << "no parent gives no style";
    // With a parent the same -1 gives the style's own layout spacing. The host owns this layout,
    // while the two above live on the stack without one.
    auto* styled = new ZTFlowlayout(&host, -1, -1, -1);
    EXPECT_EQ(styled->horizontalSpacing(), host.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &host));
}

TEST(TaskTile, ShowsItsPictureAndBarAndSizesThePicture)
{
    const QString picture = Model_ServiceLocator::getViewPicPathEx(1);
    // False makes a tile without the bottom bar, true one with name and buttons.
    ZTCruiseTaskWidget add(picture, false);
    // isVisible is false for any child of a hidden widget. The tile has to be shown, or the check
    // for the hidden bar would prove nothing.
    add.show();
    EXPECT_FALSE(add.bottomBar()->isVisible());
    EXPECT_FALSE(add.picture()->pixmap(Qt::ReturnByValue).isNull());
    ZTCruiseTaskWidget step(picture, true);
    step.setNameText("Gate");
    step.show();
    EXPECT_TRUE(step.bottomBar()->isVisible());
    EXPECT_EQ(step.toolTip(), "Gate");
    // Both buttons send the same signal, and its first argument tells them apart: true to modify,
    // false to delete.
    QSignalSpy req(&step, &ZTCruiseTaskWidget::ModifyOrDelReq);
    step.modifyButton()->click();
    step.deleteButton()->click();
    ASSERT_EQ(req.size(), 2);
    EXPECT_TRUE(req.at(0).at(0).toBool());
    EXPECT_FALSE(req.at(1).at(0).toBool());
    // Fixing the bar at 35 makes the result below predictable: a tile of 235 x 210 leaves 210 - 35
    // = 175 for the picture's height.
    step.bottomBar()->setFixedHeight(35);
    step.setWidgetSize(QSize(235, 210), true);
    EXPECT_EQ(step.picture()->pixmap(Qt::ReturnByValue).size(), QSize(235, 175));
    // A file path that is an image still shows; nothing readable shows nothing.
    const QString file = clienttest::outputDir() + "/tile.png";
    QImage(40, 30, QImage::Format_RGB32).save(file);
    ZTCruiseTaskWidget fromFile(file, false);
    // The picture keeps its own 40 x 30 as long as no tile size has been set.
    EXPECT_EQ(fromFile.picture()->pixmap(Qt::ReturnByValue).size(), QSize(40, 30));
    ZTCruiseTaskWidget none("/no/such/picture.png", false);
    EXPECT_TRUE(none.picture()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(ControlsTest, TheSavedViewsListStoresRenamesAndDeletesOnlyWhenDone)
{
    // A tour step is no plain view.
    ZTViewTable table;
    ZTView step;
    step.Name = "Step";
    // A plan id makes this a tour step. Plain views carry -1 there, which the last query of this
    // test relies on.
    step.CruisePlanID = 3;
    ASSERT_TRUE(table.addView(step));
    PreviewViewScreenList list;
    list.resize(300, 300);
    list.show();
    // The step is in the same table, yet the list must load without it.
    EXPECT_EQ(list.count(), 0);

    auto* view = new ZTView;
    view->ScreenIndex = 1;
    // Key 2 is the window the channel sits in. It comes back below as VideoIndex, next to the
    // channel id 1001.
    view->Channels[2] = ViewChInfo{1001, 1};
    {
        clienttest::ModalAnswerer name([](Dialog_Base*, QWidget* c) {
            answerName(c, "Step"); // a tour step's name is free here
        });
        // The call asks for the name itself and returns true once the view is stored and has a
        // row, so the answerer is set up first.
        EXPECT_TRUE(list.addScreenViewItem(view));
    }
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.rowWidget(0)->viewName(), "Step");
    EXPECT_EQ(sql(db, QStringLiteral("SELECT ChID, VideoIndex FROM TViewChannel WHERE ViewID = %1;").arg(view->ID)),
              "1001|2");
    EXPECT_EQ(list.sizeHintForRow(0), 40);

    // Renamed.
    {
        clienttest::ModalAnswerer name([](Dialog_Base*, QWidget* c) { answerName(c, "Front"); });
        list.rowWidget(0)->ShowOrHideOpBtn(true);
        // The row, the view object and the stored name belong together: the new name must reach
        // the row's text and the table.
        list.rowWidget(0)->editButton()->click();
    }
    EXPECT_EQ(list.rowWidget(0)->viewName(), "Front");
    EXPECT_EQ(sql(db, QStringLiteral("SELECT Name FROM TView WHERE ID = %1;").arg(view->ID)), "Front");

    // A double click with the left button reports the view; the right one not.
    QList<ZTView*> switched;
    QObject::connect(&list, &PreviewViewScreenList::switchScreenView, [&](ZTView* v) { switched << v; });
    QWidget* row = list.rowWidget(0);
    // The right button comes first, so a single entry in the list can be told to stem from the
    // left double click.
    QTest::mouseDClick(row, Qt::RightButton);
    QTest::mouseDClick(row, Qt::LeftButton);
    EXPECT_EQ(switched, QList<ZTView*>{view});

    // A deletion that fails keeps the row and says so.
    sql(db, "CREATE TRIGGER keep BEFORE DELETE ON TView BEGIN SELECT RAISE(ABORT, 'no'); END;");
    {
        // The user says yes, but the trigger aborts the delete. The row may go only after the
        // database has let go of the view, otherwise the list would hide a view that returns at
        // the next start.
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, true); });
        list.rowWidget(0)->deleteButton()->click();
    }
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(popups.showedText(7300));
    sql(db, "DROP TRIGGER keep;");
    {
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* c) { clienttest::answerConfirm(c, true); });
        // The same click succeeds now, which shows that the failed attempt left the row in working
        // order.
        list.rowWidget(0)->deleteButton()->click();
    }
    EXPECT_EQ(list.count(), 0);
    // The first count is limited to plain views because the tour step is still stored. The step
    // had no channels, so the channel table must be empty altogether.
    EXPECT_EQ(sql(db, "SELECT count(*) FROM TView WHERE CruisePlanID = -1; SELECT count(*) FROM TViewChannel;"), "0\n0");
}
