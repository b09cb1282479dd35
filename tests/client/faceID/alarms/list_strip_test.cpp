// The live face-alarm list and its strip: which alarms are listed, the row
// limit, the view holding its place, the cards of deleted devices, the
// current entry; the strip's hide request and pin; the live grid docking and
// floating it.
#include "face_test_support.h"

#include "faceoperateobj.h"
#include "fake_devices.h"
#include "grid_env.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "previewfacelist.h"
#include "previewfacelistitem.h"
#include "previewvideoframe.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztequipmentmodel.h"
#include "ztfacealarmreport.h"
#include "ztvideoscreen.h"
#include "ztpopmenuwidget.h"

#include <QTimer>

#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>

#include <QTest>

#include <gtest/gtest.h>

using facetest::faceRecord;
using facetest::objectRecord;

namespace {

// Sets up a face-alarm list with two fake devices and no network, and feeds it by emitting the
// hub's own signal. A test builds an alarm with alarm(), hands it over with deliver(), then reads
// the list back by row: alarmAt() gives a row's data, while entryAt() may be null because rows out
// of view hold no card. Checks on geometry, scrolling or painting need settle() first, so that
// pending layout and paint events have run. The registry is the first member, so it is built
// before the devices and the strip and destroyed after them.
struct ListWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* a = nullptr;
    DeviceIteminfo* b = nullptr;
    FaceOperateObj* hub = nullptr;
    ZTFaceAlarmReport strip;
    PreViewFaceList* list = nullptr;
    int serial = 0;
    explicit ListWorld(int loginType = 0) : r(loginType)
    {
        zt_fake::DeviceSpec s;
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        s.id = 71;
        s.name = QStringLiteral("Lobby NVR");
        // Without a devices model nothing is added and a and b stay null, so a test that uses them
        // needs a login type that has the model.
        if (Model_ServiceLocator::getDevicesModel()) {
            a = devices.addDevice(s);
            s.id = 9;
            s.name = QStringLiteral("Gate NVR");
            b = devices.addDevice(s);
        }
        hub = Model_ServiceLocator::getFaceOperateObj();
        // Stops the hub's timed delivery, so the rows come from deliver() alone. A test that
        // checks isFaceTimerActive() has to restart it first.
        hub->PauseFaceTimer();
        list = strip.faceList();
        strip.resize(266, 700);
        strip.show();
        // Visibility, row rectangles and screen grabs mean something only once the window is
        // exposed. A constructor cannot use ASSERT, which returns, so a failure here is recorded
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }
    // An alarm as the hub delivers it, numbered by its "Name"/"Type".
    QJsonObject alarm(quint64 device, QJsonObject record, const char* type = "FaceInfo")
    {
        // Gives "71-0-{1}" for the first alarm of device 71 on channel 0. The serial goes up with
        // each call, so two alarms made from the same record still differ. The record is a copy,
        // and the caller's stays as it was.
        record.insert("UniquelyId", QStringLiteral("%1-%2-{%3}").arg(device).arg(record.value("Chn").toInt()).arg(++serial));
        record.insert("alarmType", QLatin1String(type));
        record.remove("Image3");
        record.remove("Feature");
        return record;
    }
    // Skips the hub's parsing and queueing. Several tests read count() straight after this without
    // an event loop turn, so they rely on the list handling the signal within the emit.
    void deliver(const QJsonObject& o) { emit hub->previewFaceAlarm(o); }
    QString nameAt(int row) const
    {
        // Rows out of view have no card: their alarm is the row's.
        return row < list->count() ? list->alarmAt(row).value("Name").toString() : QStringLiteral("<none>");
    }
    void settle() { QTest::qWait(20); }
};

} // namespace

TEST(FaceList, WhichAlarmsAreListed)
{
    ListWorld w;
    QJsonObject noIds = faceRecord(0, 1, 2);
    noIds.remove("GrpId");
    noIds.remove("Id");
    QJsonObject onlyGroup = faceRecord(0, 1, 2);
    onlyGroup.remove("Id");
    QJsonObject bareObject{{"Chn", 0}, {"Type", 1}};
    struct Row {
        const char* what;
        QJsonObject alarm;
        bool listed;
    } rows[] = {
        {"a face without group and id", w.alarm(71, noIds), false},
        {"a face with only its group", w.alarm(71, onlyGroup), true},
        {"an object without either", w.alarm(71, bareObject, "SnapedObjInfo"), true},
        {"a device that is not configured", w.alarm(555, faceRecord(0, 1, 2)), false},
        {"an id that is no number", w.alarm(71, faceRecord(0, 1, 2)), false},
    };
    // Replaces the id that alarm() made with one whose device part, "x71", does not parse as a
    // number. The index is that of the last row, so it must follow if rows are added or reordered.
    rows[4].alarm.insert("UniquelyId", "x71-0-{1}");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The list is not emptied between rows, so the count is compared with the one just before:
        // it runs 0, 0, 1, 2, 2 and ends at 2.
        const int before = w.list->count();
        w.deliver(r.alarm);
        EXPECT_EQ(w.list->count(), before + (r.listed ? 1 : 0));
        if (r.listed) {
            // Compares the whole object, serial included, so an older card left at the top would
            // not match.
            EXPECT_EQ(w.list->entryAt(0)->getObj(), r.alarm) << "new cards at the top";
        }
    }
}

TEST(FaceList, NothingIsListedInDeviceLoginMode)
{
    ListWorld w(1);
    w.deliver(w.alarm(71, faceRecord(0, 1, 2)));
    // One alarm of each type is tried, since faces and objects have different rules about group
    // and id.
    w.deliver(w.alarm(0, objectRecord(0, 1), "SnapedObjInfo"));
    EXPECT_EQ(w.list->count(), 0);
}

TEST(FaceList, TheRowLimitEvictsTheOldest)
{
    ListWorld w;
    for (int i = 0; i < PreViewFaceList::kMaxRows + 3; ++i) {
        QJsonObject r = faceRecord(0, 1, 2);
        r.insert("Name", QStringLiteral("n%1").arg(i));
        // Odd numbers go to device 71 and even ones to device 9, so the limit is shown to hold for
        // the list as a whole and not per device.
        w.deliver(w.alarm(i % 2 ? 71 : 9, r));
    }
    ASSERT_EQ(w.list->count(), PreViewFaceList::kMaxRows);
    // The names stand for a limit of 200: 203 alarms are n0 to n202, the newest is on top, and n0,
    // n1 and n2 have been dropped. Another kMaxRows needs other names here.
    EXPECT_EQ(w.nameAt(0), QStringLiteral("n202"));
    EXPECT_EQ(w.nameAt(PreViewFaceList::kMaxRows - 1), QStringLiteral("n3"));
    // Each row is as tall as its card.
    EXPECT_EQ(w.list->item(0)->sizeHint(), QSize(240, 350));
}

TEST(FaceList, TheViewHoldsItsPlace)
{
    ListWorld w;
    for (int i = 0; i < 30; ++i) {
        QJsonObject r = faceRecord(0, 1, 2);
        r.insert("Name", QStringLiteral("n%1").arg(i));
        w.deliver(w.alarm(71, r));
    }
    w.settle();
    QScrollBar* bar = w.list->verticalScrollBar();
    // Without a scroll range the middle and bottom cases below would prove nothing. Thirty rows of
    // 350 pixels far exceed the 700 pixel strip.
    ASSERT_GT(bar->maximum(), 10);
    // Names the alarm under a fixed point near the viewport's top, which tells whether the content
    // moved even though row numbers shift with each insertion. It is empty when no row lies there.
    auto topName = [&] {
        const QModelIndex i = w.list->indexAt(QPoint(20, 10));
        return i.isValid() ? w.nameAt(i.row()) : QString();
    };
    // Every row in view shows its own alarm's card over the row; no other
    // card is shown, and only a few exist (rows out of view have none).
    auto cardsShown = [&](const char* when) {
        SCOPED_TRACE(when);
        const QRect view = w.list->viewport()->rect();
        int inView = 0;
        for (int r = 0; r < w.list->count(); ++r) {
            const QRect row = w.list->visualItemRect(w.list->item(r));
            PreViewFaceListItem* card = w.list->entryAt(r);
            // A row only partly in view counts as well, so it needs a visible card too.
            if (row.intersects(view)) {
                ++inView;
                // ASSERT in a lambda leaves only the lambda: the failure is recorded, but the test
                // itself carries on.
                ASSERT_NE(card, nullptr) << "row " << r;
                EXPECT_TRUE(card->isVisible()) << "row " << r;
                EXPECT_TRUE(row.contains(card->geometry())) << "row " << r;
                EXPECT_EQ(card->getObj(), w.list->alarmAt(r)) << "row " << r;
            } else if (card) {
                EXPECT_FALSE(card->isVisible()) << "row " << r;
            }
        }
        int shown = 0;
        // Searches the viewport's children and not the rows, so a card that no longer belongs to
        // any row is still found. The total includes hidden cards, and up to eight beyond those in
        // view are accepted.
        const QList<PreViewFaceListItem*> cards = w.list->viewport()->findChildren<PreViewFaceListItem*>();
        for (PreViewFaceListItem* c : cards)
            shown += c->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, inView);
        EXPECT_LE(cards.size(), inView + 8) << "cards are made for the rows in view only";
    };
    int n = 30;
    auto add = [&] {
        QJsonObject r = faceRecord(0, 1, 2);
        r.insert("Name", QStringLiteral("n%1").arg(n++));
        w.deliver(w.alarm(71, r));
        w.settle();
    };
    // At the top: the new card shows.
    bar->setValue(0);
    w.settle();
    cardsShown("at the top");
    add();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(topName(), QStringLiteral("n30"));
    cardsShown("a card added at the top");
    // In the middle and at the bottom: the same cards stay in view.
    for (const char* where : {"middle", "bottom"}) {
        SCOPED_TRACE(where);
        // At either place a new row on top pushes the content down by a row, so the list has to
        // move its scroll position along to keep the same alarm under the point. The text is
        // compared as std::string because == on two char pointers compares addresses.
        bar->setValue(std::string(where) == "middle" ? bar->maximum() / 2 : bar->maximum());
        w.settle();
        const QString before = topName();
        ASSERT_FALSE(before.isEmpty());
        cardsShown("scrolled");
        add();
        EXPECT_EQ(topName(), before);
        cardsShown("a card added");
    }
}

// At the top, what is in view moves down by its pixels and only the new
// row is painted: the window must still show what a full paint would.
TEST(FaceList, CardsAddedAtTheTopShowAsAFullPaintWould)
{
    ListWorld w;
    // Collects the regions the viewport is asked to paint. Returning false lets the event go on to
    // the viewport, which paints as usual.
    struct PaintSpy : QObject {
        QRegion painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } spy;
    w.list->viewport()->installEventFilter(&spy);
    auto onScreen = [&] {
        // Reads the pixels now on the screen, whereas grab() below renders the widgets anew. Both
        // become RGB32 so that the image comparison is not upset by differing formats.
        return QGuiApplication::primaryScreen()->grabWindow(w.strip.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto fullPaint = [&] { return w.strip.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QList<QJsonObject> records{faceRecord(0, 11, 2), faceRecord(1, -1, -1), objectRecord(2, 1),
                                     faceRecord(3, 12, 3), objectRecord(0, 5), faceRecord(1, 13, 5)};
    auto regionText = [](const QRegion& region) {
        QString t;
        for (const QRect& r : region)
            t += QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        return t.toStdString();
    };
    int scrolled = 0;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        // Only object records carry "Type", so its presence picks the alarm type to deliver.
        const bool object = records.at(i % records.size()).contains("Type");
        QJsonObject r = records.at(i % records.size());
        r.insert("Name", QStringLiteral("n%1").arg(i));
        // Lets paints still pending from the round before run out before the spy is emptied,
        // otherwise they would be counted against this delivery.
        w.settle();
        spy.painted = QRegion();
        w.deliver(w.alarm(i % 2 ? 71 : 9, r, object ? "SnapedObjInfo" : "FaceInfo"));
        w.settle();
        ASSERT_EQ(w.list->verticalScrollBar()->value(), 0);
        // The rows below the first two were moved, not painted again.
        if (w.list->count() > 3) {
            // Row 0 is the new card and row 1 the former top one; from row 2 on, the part inside
            // the viewport should have been moved as pixels. If nothing of those rows is in view
            // there is nothing to compare.
            QRegion below;
            for (int row = 2; row < w.list->count(); ++row)
                below += w.list->visualItemRect(w.list->item(row)) & w.list->viewport()->rect();
            if (!below.isEmpty() && !(spy.painted & below).isEmpty())
                ADD_FAILURE() << "painted again below the second row:" << regionText(spy.painted);
            ++scrolled;
        }
        // (A full paint paints everything: looked at last.)
        const QImage shown = onScreen();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown, fullPaint());
    }
    // Guards against the loop passing without its main check being reached. If all 24 records are
    // listed, the rounds with more than three rows are i = 3 to 23, which makes 21.
    EXPECT_GT(scrolled, 10);
}

TEST(FaceList, DeletedDevicesTakeTheirCards)
{
    ListWorld w;
    // The names join device and position, from "71-0" to "71-7". With device 9 at positions 2, 5
    // and 6, its removal leaves 7, 4, 3, 1, 0 from the top.
    QList<quint64> order{71, 71, 9, 71, 71, 9, 9, 71};
    int i = 0;
    for (quint64 dev : order) {
        QJsonObject r = faceRecord(0, 1, 2);
        r.insert("Name", QStringLiteral("%1-%2").arg(dev).arg(i++));
        w.deliver(w.alarm(dev, r));
    }
    // A right press makes a card current; its menu closed without a choice
    // lets the delivery run again.
    w.hub->RestartFaceTimer();
    PreViewFaceListItem* card71 = w.list->entryAt(0);
    ASSERT_NE(card71, nullptr);
    const QPoint at = w.list->visualItemRect(w.list->item(0)).center();
    QTest::mouseClick(w.list->viewport(), Qt::RightButton, {}, at);
    // sendEvent() returns only when the handler is done, so a menu waiting for a choice would hold
    // the test there. The timer is started beforehand and hides the menu from within the menu's
    // own event loop.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (w.list->menu()->isVisible())
            w.list->menu()->hide();
    });
    closer.start(20);
    // QTest's right click delivers only the mouse events, so the context menu event has to be sent
    // by hand, at the same point.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w.list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(w.list->viewport(), &menu);
    closer.stop();
    EXPECT_EQ(w.list->currentEntry(), card71);
    EXPECT_EQ(w.list->currentAlarm(), card71->getObj());
    EXPECT_TRUE(w.hub->isFaceTimerActive());
    // A left press on another card makes it current, the alarm stays.
    QTest::mouseClick(w.list->viewport(), Qt::LeftButton, {}, w.list->visualItemRect(w.list->item(1)).center());
    EXPECT_EQ(w.list->currentEntry(), w.list->entryAt(1));
    EXPECT_EQ(w.list->currentAlarm(), card71->getObj());

    // Device 9 deleted while offline: the device list says so and its cards go.
    emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(9);
    QStringList names;
    for (int r = 0; r < w.list->count(); ++r)
        names << w.nameAt(r);
    EXPECT_EQ(names, (QStringList{"71-7", "71-4", "71-3", "71-1", "71-0"}));
    // Device 71 deleted while online, with the face flag: the tree says so.
    emit Model_ServiceLocator::getGroupModel()->removeFaceList(w.a);
    EXPECT_EQ(w.list->count(), 0);
    EXPECT_EQ(w.list->currentEntry(), nullptr) << "its row went";
    EXPECT_TRUE(w.hub->isFaceTimerActive()) << "the delivery runs again after a removal";
    // qWait() also runs deferred deletions, so cards released with deleteLater() are gone before
    // the world is torn down.
    w.settle();
}

TEST(FaceStrip, HidesAfterTheMouseLeftAndPins)
{
    ListWorld w;
    QSignalSpy hide(&w.strip, &ZTFaceAlarmReport::HideFaceReport);
    QSignalSpy pinned(&w.strip, &ZTFaceAlarmReport::Adjustlayout);
    // The scaled time, so the waits below keep their proportion to the strip's timer under any
    // test time scale.
    const int wait = int(ZtTimeScale::ms(ZTFaceAlarmReport::kHideMs));
    auto event = [&](QEvent::Type t) {
        QEvent e(t);
        QCoreApplication::sendEvent(&w.strip, &e);
    };
    // A leave, a return within the time: nothing.
    event(QEvent::Leave);
    QTest::qWait(wait / 2);
    event(QEvent::Enter);
    // By now one and a half times the hide time has passed since the leave, so a timer that the
    // enter had not stopped would have fired.
    QTest::qWait(wait);
    EXPECT_EQ(hide.count(), 0);
    // Leave, enter, leave: counted from the last leave, not before.
    QElapsedTimer since;
    event(QEvent::Leave);
    QTest::qWait(wait / 2);
    event(QEvent::Enter);
    event(QEvent::Leave);
    since.start();
    ASSERT_TRUE(clienttest::waitFor([&] { return hide.count() == 1; }, wait * 4 + 2000));
    // Counted from the first leave, the request would come after about half the time and fail
    // this. The 20 ms allow for a timer firing slightly early.
    EXPECT_GE(since.elapsed(), wait - 20);

    // Every pin emits; the button toggles.
    w.strip.setSolideWidget();
    w.strip.setSolideWidget();
    w.strip.SetSolidOrDynamic();
    w.strip.SetSolidOrDynamic();
    QList<int> got;
    for (const auto& args : pinned)
        got << args.at(0).toInt();
    // Two pins give 1 and 1, the second although already pinned; the toggles then give 0 and 1,
    // which leaves the strip pinned.
    EXPECT_EQ(got, (QList<int>{1, 1, 0, 1}));
    EXPECT_TRUE(w.strip.isSolid());
    EXPECT_EQ(w.strip.findChild<QWidget*>("listWidget"), w.list);
}

TEST(FaceStrip, TheGridDocksAndFloatsIt)
{
    ListWorld w;
    gridtest::Grid grid(4, QSize(900, 600));
    ZTVideoScreen* screen = grid.grid();
    // This strip belongs to the grid and is not the one in ListWorld, which is here for the
    // registry and devices.
    ZTFaceAlarmReport* strip = screen->faceReport();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isHidden()) << "made hidden";
    // The rightmost pixel column covered by a visible tile. Below the strip's left edge it means
    // docked, above it that the strip overlaps the tiles.
    auto tilesRight = [&] {
        int right = 0;
        for (PreviewVideoFrame* t : screen->videoList())
            if (t->isVisible())
                right = std::max(right, t->geometry().right());
        return right;
    };
    screen->ShowOrHideFaceWidget(true);
    QTest::qWait(50);
    ASSERT_TRUE(strip->isVisible());
    EXPECT_TRUE(strip->isSolid());
    EXPECT_LT(tilesRight(), strip->geometry().left()) << "docked beside the tiles";
    // Unpinned it floats over the grid's right edge.
    strip->SetSolidOrDynamic();
    QTest::qWait(50);
    // Floating, it is 256 wide, flush with the right edge and one pixel in from top and bottom: a
    // screen of 900 by 600 would give x 644, y 1 and height 598.
    EXPECT_EQ(strip->geometry(), QRect(screen->width() - 256, 1, 256, screen->height() - 2));
    EXPECT_GT(tilesRight(), strip->geometry().left());
    // The picture is for looking at only. The result of save() is not checked, so a folder that
    // does not exist does not fail the test.
    grid.stack()->grab().save(QDir::current().filePath("faceID-screens/strip-floating.png"));
    screen->ShowOrHideFaceWidget(false);
    EXPECT_TRUE(strip->isHidden());
}
