// The AI statistics page: report periods, slots and chart scales as tables;
// the page's tab switches with their icons and the face-statistics
// selection; its one waiting dialog with the scaled watchdog; the reply
// steps every statistics tab shares; and the spreadsheet writer's number
// cells and file-name rule read back by openpyxl.
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "resfun.h"
#include "waitingdialog.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "ztattendancedataanalysis.h"
#include "ztattendancerecordorcalculation.h"
#include "ztdataanalysis.h"
#include "ztdataanalysiscross.h"
#include "ztdataanalysisface.h"
#include "ztdataanalysisheatmap.h"
#include "ztdataanalysishumanvehicle.h"
#include "ztstatisticsperiod.h"
#include "attendance_test_env.h"
#include "ztxlsxdocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Builds a wall-clock time in the zone the test process runs in. The default of noon suits rows
// where just the date matters: local(2025, 1, 2) is 12:00:00 on that Thursday, well away from both
// ends of the day.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// Reads the calendar fields as UTC, so the digits survive in any zone the suite runs under:
// utcStamp(2026, 3, 14, 23, 59, 59) is that second of a UTC day even where the local clock already
// shows the 15th. The hour has no default because the slot tests depend on it.
qint64 utcStamp(int y, int m, int d, int h, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

// A row hands getTime a kind and a chosen moment and compares the period it fills in: both bounds,
// the number of labels, and the labels at either end. Kinds 0 to 4 act as day, Monday-based week,
// month, quarter and year; the row with kind 9 fixes the fallback to a day. The end is inclusive,
// the last second before midnight.
TEST(StatisticsPeriods, BeginEndAndLabelsPerKind)
{
    // The labels are checked by a prefix, the count and the last one, so a long period needs no
    // full list: the leap February names "1", "2" and "29", and the count of 29 leaves no room for
    // a missing or extra day between them.
    const struct {
        const char* name;
        int kind;
        QDateTime chosen;
        QDateTime begin, end;
        int count;
        QStringList firstLabels; // the leading labels
        QString lastLabel;
    } cases[] = {
        {"daily", 0, local(2026, 3, 14, 17, 5), local(2026, 3, 14, 0, 0, 0), local(2026, 3, 14, 23, 59, 59), 24, {"0", "1"}, "23"},
        {"unknown kind is daily", 9, local(2026, 3, 14), local(2026, 3, 14, 0, 0, 0), local(2026, 3, 14, 23, 59, 59), 24, {"0"}, "23"},
        {"week over the year end", 1, local(2025, 1, 2), local(2024, 12, 30, 0, 0, 0), local(2025, 1, 5, 23, 59, 59), 7,
         {"12.30", "12.31", "1.1", "1.2", "1.3", "1.4"}, "1.5"},
        {"week over a month end, chosen on its Sunday", 1, local(2026, 5, 3), local(2026, 4, 27, 0, 0, 0), local(2026, 5, 3, 23, 59, 59), 7,
         {"4.27", "4.28", "4.29", "4.30", "5.1"}, "5.3"},
        {"week chosen on its Monday", 1, local(2026, 6, 1), local(2026, 6, 1, 0, 0, 0), local(2026, 6, 7, 23, 59, 59), 7, {"6.1"}, "6.7"},
        {"leap February", 2, local(2024, 2, 10), local(2024, 2, 1, 0, 0, 0), local(2024, 2, 29, 23, 59, 59), 29, {"1", "2"}, "29"},
        {"common February", 2, local(2026, 2, 28), local(2026, 2, 1, 0, 0, 0), local(2026, 2, 28, 23, 59, 59), 28, {"1"}, "28"},
        {"December", 2, local(2026, 12, 31), local(2026, 12, 1, 0, 0, 0), local(2026, 12, 31, 23, 59, 59), 31, {"1"}, "31"},
        {"second quarter", 3, local(2026, 5, 20), local(2026, 4, 1, 0, 0, 0), local(2026, 6, 30, 23, 59, 59), 3, {"4", "5"}, "6"},
        {"fourth quarter", 3, local(2026, 11, 2), local(2026, 10, 1, 0, 0, 0), local(2026, 12, 31, 23, 59, 59), 3, {"10", "11"}, "12"},
        {"annual", 4, local(2026, 7, 7), local(2026, 1, 1, 0, 0, 0), local(2026, 12, 31, 23, 59, 59), 12, {"1", "2"}, "12"},
    };
    for (const auto& c : cases) {
        QDateTime begin, end;
        QStringList labels;
        getTime(c.kind, c.chosen, begin, end, labels);
        EXPECT_EQ(begin, c.begin) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        // This has to stop the test on a mismatch, because labels.last() further down may not be
        // called on an empty list.
        ASSERT_EQ(labels.size(), c.count) << c.name;
        EXPECT_EQ(labels.mid(0, c.firstLabels.size()), c.firstLabels) << c.name;
        EXPECT_EQ(labels.last(), c.lastLabel) << c.name;
        // QDateTime equality compares instants, so a UTC value for the same moment would pass the
        // two comparisons above. The time spec is therefore checked by itself.
        EXPECT_EQ(begin.timeSpec(), Qt::LocalTime) << c.name;
    }
}

// statisticsSlotOf gets a kind and a stamp but no period, so the slot is the zero-based position
// inside the stamp's own day, week, month, quarter or year. 31 March under kind 2 is 31 - 1 = 30;
// 30 June under kind 3 is the third month of its quarter, slot 2.
TEST(StatisticsPeriods, StampsFallInTheirUtcSlotWhateverTheZone)
{
    // Devices send their own wall time as seconds: a stamp a second before
    // midnight is hour 23 in every zone the suite runs under.
    const struct {
        int kind;
        qint64 stamp;
        int slot;
    } cases[] = {
        {0, utcStamp(2026, 3, 14, 23, 59, 59), 23},
        {0, utcStamp(2026, 3, 15, 0, 0, 0), 0},
        {1, utcStamp(2026, 3, 16, 0, 0, 1), 0},  // a Monday
        {1, utcStamp(2026, 3, 15, 23, 59, 59), 6}, // a Sunday
        {2, utcStamp(2026, 3, 31, 23, 0, 0), 30},
        {3, utcStamp(2026, 6, 30, 23, 59, 59), 2},
        {3, utcStamp(2026, 10, 1, 0, 0, 0), 0},
        {4, utcStamp(2026, 12, 31, 23, 59, 59), 11},
        {7, utcStamp(2026, 1, 1, 0, 0, 0), 24},
    };
    // The kind 7 row expects 24, one past the hourly slots 0 to 23. A stamp with an unknown kind
    // thus falls outside the 24 labels that getTime gives an ordinary day for an unknown kind.
    for (const auto& c : cases)
        EXPECT_EQ(statisticsSlotOf(c.kind, c.stamp), c.slot) << c.kind << " " << c.stamp;

    // Day 31 of a 30-day month lands past the month's labels.
    QDateTime begin, end;
    QStringList labels;
    // April gives 30 labels, indexes 0 to 29, while the May stamp below is day 31 and so slot 30.
    // The slot function knows nothing of the labels' length, so code that indexes by the slot has
    // to compare it with labels.size() first.
    getTime(2, local(2026, 4, 10), begin, end, labels);
    EXPECT_GE(statisticsSlotOf(2, utcStamp(2026, 5, 31, 10)), labels.size());
}

// The way back from a slot to its first and last second, both inclusive. The begin passed in must
// be the period's own begin, since slots are counted from it: with the week of 30 December 2024,
// slot 2 is 1 January 2025. Quarter and year slots are whole months of their own length, so slot 1
// of 2024 ends on 29 February.
TEST(StatisticsPeriods, SlotBoundsFromThePeriodBegin)
{
    const QDateTime day = local(2026, 3, 14, 0, 0, 0);
    const struct {
        int kind;
        QDateTime begin;
        int slot;
        QDateTime first, last;
    } cases[] = {
        {0, day, 0, day, local(2026, 3, 14, 0, 59, 59)},
        {0, day, 23, local(2026, 3, 14, 23, 0, 0), local(2026, 3, 14, 23, 59, 59)},
        {1, local(2024, 12, 30, 0, 0, 0), 2, local(2025, 1, 1, 0, 0, 0), local(2025, 1, 1, 23, 59, 59)},
        {2, local(2024, 2, 1, 0, 0, 0), 28, local(2024, 2, 29, 0, 0, 0), local(2024, 2, 29, 23, 59, 59)},
        {3, local(2026, 10, 1, 0, 0, 0), 2, local(2026, 12, 1, 0, 0, 0), local(2026, 12, 31, 23, 59, 59)},
        {4, local(2024, 1, 1, 0, 0, 0), 1, local(2024, 2, 1, 0, 0, 0), local(2024, 2, 29, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        const auto b = statisticsSlotBounds(c.kind, c.begin, c.slot);
        EXPECT_EQ(b.first, c.first) << c.kind << " slot " << c.slot;
        EXPECT_EQ(b.second, c.last) << c.kind << " slot " << c.slot;
    }
}

TEST(StatisticsPeriods, DaysWhenTheClocksChangeHaveTheirOwnHours)
{
    // A zone with daylight saving, for this case only: the day's own hours.
    attendancetest::Zone berlin("Europe/Berlin");
    // The zone object must exist before this table, because local() in the rows is evaluated at
    // once in the zone then in force. In spring hour 2 has no label, so 23:30 lies in slot 22 of
    // 23; in autumn hour 2 has two labels, so 03:10 lies in slot 4 of 25.
    const struct {
        const char* name;
        QDate day;
        int hours;
        QStringList firstLabels;
        QDateTime end;
        qint64 stamp; // a device wall time of that day
        int slot;
    } cases[] = {
        {"spring: 02:00 does not exist", QDate(2024, 3, 31), 23, {"0", "1", "3", "4"}, local(2024, 3, 31, 23, 59, 59),
         utcStamp(2024, 3, 31, 23, 30), 22},
        {"autumn: 02:00 twice", QDate(2024, 10, 27), 25, {"0", "1", "2 CEST", "2 CET", "3"},
         local(2024, 10, 27, 23, 59, 59), utcStamp(2024, 10, 27, 3, 10), 4},
        {"an ordinary day", QDate(2024, 7, 1), 24, {"0", "1", "2", "3"}, local(2024, 7, 1, 23, 59, 59),
         utcStamp(2024, 7, 1, 23, 30), 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDateTime begin, end;
        QStringList labels;
        getTime(0, QDateTime(c.day, QTime(0, 0)), begin, end, labels);
        ASSERT_EQ(labels.size(), c.hours);
        EXPECT_EQ(labels.mid(0, c.firstLabels.size()), c.firstLabels);
        EXPECT_EQ(labels.last(), QStringLiteral("23"));
        // Turning the list into a set drops equal labels, so the sizes agree just when no two are
        // the same. That is why the doubled autumn hour carries its zone's abbreviation.
        EXPECT_EQ(labels.toSet().size(), labels.size()); // chart categories must differ
        EXPECT_EQ(begin, local(c.day.year(), c.day.month(), c.day.day(), 0, 0, 0));
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(statisticsSlotOf(0, c.stamp), c.slot);
        // The slots' bounds follow one another to the day's last second.
        for (int i = 0; i < c.hours; ++i) {
            const auto b = statisticsSlotBounds(0, begin, i);
            // From the first to the last second of an inclusive hour are 3599 seconds. secsTo
            // counts elapsed seconds, so this also holds for the slots on either side of the clock
            // change.
            EXPECT_EQ(b.first.secsTo(b.second), 3599) << i;
            // With every slot an hour long, the last one ending at the period's end ties the
            // number of slots to the real length of the day, 23, 24 or 25 hours.
            if (i == c.hours - 1)
                EXPECT_EQ(b.second, end);
        }
    }
}

TEST(StatisticsPeriods, WeekdayNamesAndChartScale)
{
    // The day number wraps by seven: 8 gives the text of 1, and 14 that of 7. The ids in the rows
    // fit 1325 + day % 7, so day 6 is 1331 and day 7 goes back to 1325. Zero and negative days
    // give an empty text.
    const struct {
        int day;
        int text; // 0: empty
    } days[] = {{1, 1326}, {6, 1331}, {7, 1325}, {8, 1326}, {14, 1325}, {0, 0}, {-3, 0}};
    for (const auto& d : days)
        EXPECT_EQ(getWeekString(d.day), d.text ? LoadStringFromID(d.text) : QString()) << d.day;
    // Without this the table above could pass with empty texts on both sides, should the language
    // strings not be loaded.
    EXPECT_FALSE(getWeekString(1).isEmpty());

    // The end of the axis lies above the largest value and the ticks include zero: 7 gives 10 with
    // 6 ticks, a step of 2, and 101 gives 140 with 8 ticks, a step of 20. A maximum of 0 still
    // yields an axis of 1. 4294967301 is 2^32 + 5 and would shrink to 5 if it passed through 32
    // bits.
    const struct {
        qint64 max, axisMax;
        int ticks;
    } scales[] = {{0, 1, 1},      {1, 4, 3},       {7, 10, 6},       {20, 24, 13},     {21, 30, 7},      {51, 70, 8},
                  {100, 120, 13}, {101, 140, 8},   {1009, 1200, 13}, {1010, 1400, 8},  {5000, 6000, 13}, {12345, 16000, 9},
                  // Past what an int holds: the axis still lies above the bars.
                  {2200000000LL, 3000000000LL, 7}, {4294967301LL, 5000000000LL, 11}};
    for (const auto& s : scales) {
        // Both outputs start at a value no row expects, so a call that left them unwritten would
        // show up.
        qint64 axisMax = 0;
        int ticks = 0;
        computeOrdinate(s.max, axisMax, ticks);
        EXPECT_EQ(axisMax, s.axisMax) << s.max;
        EXPECT_EQ(ticks, s.ticks) << s.max;
    }
}

namespace {

// Owns what a page test needs: a registry with two devices of two channels, the tree loaded from
// it, and a shown page. A constructor cannot use the fatal ASSERT macros, so failures gather in
// ok, which a test must check before it uses tree or page.
struct StatisticsPage {
    modeltest::Registry r;
    ztTreeModel* tree = nullptr;
    // Declared after the registry, so it is destroyed first and the page still finds the
    // registry's data while it goes down.
    std::unique_ptr<ztDataAnalysis> page;
    bool ok = false;
    StatisticsPage()
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 2;
        spec.channelsPerDevice = 2;
        modeltest::mainWindow();
        // Each step runs only if the one before it succeeded, in this order: the devices have to
        // be written before they can be loaded. The tree is fetched after that.
        ok = r.ok() && r.write(spec) && r.load();
        tree = Model_ServiceLocator::getGroupModel();
        ok = ok && tree;
        // Online device groups: offline ones ignore the device selections.
        if (ok)
            for (ztGroupData* g : tree->groups())
                g->m_nOffline = 0;
        // Built once the groups are marked online. The page is created even when ok is false, so
        // the pointer itself is not null in either case.
        page.reset(new ztDataAnalysis(nullptr));
        page->resize(900, 600);
        page->show();
    }
    // Finds a button by its object name. A misspelt name gives a null pointer, which the callers
    // dereference without a check.
    QPushButton* button(const char* name) { return page->findChild<QPushButton*>(QLatin1String(name)); }
    // The first channel of the device with that id, or null when the tree holds none; value(0,
    // nullptr) avoids reading past an empty list.
    ztChannelData* channel(int device)
    {
        QList<ztChannelData*> out;
        tree->getChsForDev(quint64(device), out, 0);
        return out.value(0, nullptr);
    }
};

// A resource that is missing or cannot be decoded gives a null image, which is what the icon check
// below looks for.
QImage picture(const QString& name)
{
    return QImage(ResFun::GetPngResUrlByName(name, true));
}

} // namespace

TEST(StatisticsPage, TabSwitchesIconsAndTheSharedSelection)
{
    StatisticsPage p;
    ASSERT_TRUE(p.ok);
    QStackedWidget* stack = p.page->stackedWidget();
    EXPECT_EQ(stack->objectName(), QStringLiteral("stackedWidget"));
    EXPECT_EQ(stack->currentWidget(), p.page->faceTab());
    EXPECT_TRUE(p.button("m_pBtnFaceInfoPage")->property("selected").toBool());
    EXPECT_FALSE(p.button("m_pBtnCrossPage")->property("selected").isValid()) << "the others get theirs at the first switch";

    // Every tab's pictures are drawn (the selected heat map's name is in
    // lower case).
    for (const char* name : {"faceRec_on", "faceRec_off", "humanVehicle_on", "humanVehicle_off", "Cross_on", "Cross_off",
                             "heatmap_on", "heatMap_off", "attendanceRec_on", "attendanceRec_off"})
        EXPECT_FALSE(picture(QStringLiteral("faceID/") + QLatin1String(name)).isNull()) << name;

    // The rows run in this order and build on one another, ending back on the face tab. The stack
    // index does not follow the order of the buttons: the cross tab is page 3 and the heat map
    // page 2. Switching to the human and vehicle tab or the face tab drops the channel selection;
    // the other three keep it.
    const struct {
        const char* button;
        QWidget* page;
        int stackIndex;
        bool clearsSelection;
    } cases[] = {
        {"m_pBtnCrossPage", p.page->crossTab(), 3, false},
        {"m_pBtnHeatMapPage", p.page->heatMapTab(), 2, false},
        {"m_pBtnAttendancePage", p.page->attendanceTab(), 4, false},
        {"m_pBtnCarInfoPage", p.page->humanVehicleTab(), 1, true},
        {"m_pBtnFaceInfoPage", p.page->faceTab(), 0, true},
    };
    const char* all[] = {"m_pBtnFaceInfoPage", "m_pBtnCarInfoPage", "m_pBtnCrossPage", "m_pBtnHeatMapPage", "m_pBtnAttendancePage"};
    for (const auto& c : cases) {
        ztChannelData* ch = p.channel(1);
        ASSERT_TRUE(ch);
        // Puts a check on the channel for the face statistics. The list is asserted to hold one
        // entry before the click, so that an empty list afterwards really is the work of the
        // switch.
        ASSERT_TRUE(p.tree->setData(p.tree->getModelIndex(ch), 2, 376));
        ASSERT_EQ(p.tree->faceStatisticsCheckLs().size(), 1);
        QTest::mouseClick(p.button(c.button), Qt::LeftButton);
        EXPECT_EQ(stack->currentWidget(), c.page) << c.button;
        EXPECT_EQ(stack->currentIndex(), c.stackIndex) << c.button;
        // The whole set of buttons is read after a click, so a button that stayed marked from the
        // last tab would fail as well as one that was not marked.
        for (const char* b : all)
            EXPECT_EQ(p.button(b)->property("selected").toBool(), qstrcmp(b, c.button) == 0) << c.button << " " << b;
        EXPECT_EQ(p.tree->faceStatisticsCheckLs().isEmpty(), c.clearsSelection) << c.button;
        // The selection lives in two places, the tree's list and the channel's own flag, and a
        // switch has to clear or keep both together.
        EXPECT_EQ(ch->m_nFaceStatisticsCheck == 0, c.clearsSelection) << c.button;
        // Tabs that keep the selection leave the channel checked. It is cleared here so that the
        // next row starts from nothing and again finds exactly one entry.
        p.tree->clearChkForFaceStatistics();
    }
    // The selected button shows its "on" picture, the others their "off".
    QTest::mouseClick(p.button("m_pBtnHeatMapPage"), Qt::LeftButton);
    // Both pictures go through QIcon at one size before they are compared, so the same scaling
    // applies to each side and the images can be equal pixel by pixel.
    const QImage shown = p.button("m_pBtnHeatMapPage")->icon().pixmap(48, 48).toImage();
    const QImage on = QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/heatmap_on"), true)).pixmap(48, 48).toImage();
    EXPECT_EQ(shown, on);
    EXPECT_NE(p.button("m_pBtnFaceInfoPage")->icon().pixmap(48, 48).toImage(),
              QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/faceRec_on"), true)).pixmap(48, 48).toImage());

    // The quick entry: the attendance tab, then the device handed to it.
    p.page->onAttendanceBtnClicked();
    DeviceIteminfo device(false, nullptr);
    device.m_Name = QStringLiteral("Quick recorder");
    // The flag is static and outlives this test, so it is set just around the call and put back
    // for the tests that follow.
    Model_ServiceLocator::s_IsGetPersonnelManagement = true;
    p.page->quickSetCurDevice(&device);
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    EXPECT_EQ(stack->currentWidget(), p.page->attendanceTab());
    EXPECT_EQ(p.page->attendanceTab()->recordPage()->currentDevice(), &device);
}

// Starting to wait blocks: the emit returns when the dialog closes. Whatever has to be seen or
// done while it is open is therefore queued beforehand with a zero timer, which fires inside the
// dialog's own event loop.
TEST(StatisticsPage, OneWaitingDialogWithAScaledSilentWatchdog)
{
    StatisticsPage p;
    ASSERT_TRUE(p.ok);
    zt_fake::PopupSpy spy;
    // A stop with none open does nothing.
    p.page->stopWaitForDialg();
    EXPECT_EQ(p.page->waitingDialog(), nullptr);

    // Two starts open one dialog; one stop closes it. The calls run inside
    // the dialog's own event loop, as the tabs' replies do.
    WaitingDialog* first = nullptr;
    bool secondReturnedAtOnce = false;
    QTimer::singleShot(0, [&] {
        first = p.page->waitingDialog();
        QElapsedTimer t;
        t.start();
        // A nested start must find the dialog already there and return at once. The pointer
        // comparison shows no second dialog was made, the clock that the call did not block.
        emit p.page->faceTab()->startWaitsig(nullptr);
        secondReturnedAtOnce = p.page->waitingDialog() == first && t.elapsed() < 2000;
        // The stop comes from another tab than the start. The page has one dialog for all its tabs
        // and counts no starts, so this one call ends both.
        emit p.page->crossTab()->stopWaitsig();
    });
    emit p.page->faceTab()->startWaitsig(nullptr);
    EXPECT_TRUE(first);
    EXPECT_TRUE(secondReturnedAtOnce);
    EXPECT_EQ(p.page->waitingDialog(), nullptr);
    // A watchdog left running after a normal stop would later close a dialog that belongs to the
    // next waiting.
    EXPECT_FALSE(p.page->watchdog()->isActive());

    // Unanswered, the watchdog ends the waiting after 90 s scaled, silently.
    QElapsedTimer t;
    t.start();
    int interval = 0;
    // The interval is read while the dialog is open, in the same way as above; the emit below does
    // not return before the waiting is over.
    QTimer::singleShot(0, [&] { interval = p.page->watchdog()->interval(); });
    QTimer guard;
    guard.setSingleShot(true);
    bool guardFired = false;
    // A way out for the test itself: if the watchdog failed to fire, this would close the dialog
    // 30 s after its due time, and guardFired would turn the hang into a failure.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        p.page->stopWaitForDialg();
    });
    guard.start(int(ZtTimeScale::ms(90000)) + 30000);
    emit p.page->heatMapTab()->startWaitsig(nullptr);
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(interval, int(ZtTimeScale::ms(90000)));
    // Qt's default timers may fire up to 5 % early, so a tenth is allowed before the due time.
    EXPECT_GE(t.elapsed(), ZtTimeScale::ms(90000) * 9 / 10) << "not before its time";
    EXPECT_EQ(p.page->waitingDialog(), nullptr);
    EXPECT_EQ(spy.count(), 0);
}

// A reply reaches a tab only as the answer to a request it made (its
// number): one that no request of the tab asked for, of its own index or
// another tab's, in any status, ends no waiting and says nothing. The
// replies to its own requests, each status by its text, are the answer-form
// tables' (statistics_rig.h) and statistics_replies_test.cpp's.
TEST(StatisticsPage, EachTabTakesOnlyTheRepliesToItsOwnRequests)
{
    StatisticsPage p;
    ASSERT_TRUE(p.ok);
    zt_fake::FakeDevices devices;
    zt_fake::DeviceSpec spec;
    spec.id = 77;
    spec.isHttps = 0;
    DeviceIteminfo* device = devices.addDevice(spec);
    ASSERT_TRUE(device);
    // Two tabs on one device.
    p.page->faceTab()->setRequestDevice(device);
    p.page->crossTab()->setRequestDevice(device);

    const QJsonObject parsed{{QStringLiteral("Result"), 0}};
    // This reply carries a request number in a form a tab could read, yet the tab has sent no
    // request. The number alone must not make the reply acceptable.
    const QJsonObject numbered{{QStringLiteral("Result"), 0}, {QStringLiteral("statisticsRequest"), 1}};
    const struct {
        const char* name;
        int index;
        QJsonObject reply;
        int status;
    } cases[] = {
        {"time-out answer (empty object)", 5, QJsonObject(), 2},
        {"not JSON", 6, QJsonObject(), 1},
        {"empty parsed reply", 4, QJsonObject(), 0},
        {"parsed reply", 3, parsed, 0},
        {"a number no request of the tab has", 3, numbered, 0},
        {"another tab's index", 7, QJsonObject(), 2},
    };
    for (const auto& c : cases) {
        zt_fake::PopupSpy spy;
        bool closedByReply = false;
        // Runs inside the waiting dialog: it sends the reply, notes whether the dialog went away,
        // and then closes it by hand. Without that last step a reply that is correctly ignored
        // would leave the test waiting for the watchdog.
        QTimer::singleShot(0, [&] {
            emit device->sendHttpObjSigConfig(c.index, c.reply, c.status);
            closedByReply = p.page->waitingDialog() == nullptr;
            p.page->stopWaitForDialg();
        });
        emit p.page->faceTab()->startWaitsig(nullptr);
        EXPECT_FALSE(closedByReply) << c.name;
        EXPECT_EQ(spy.count(), 0) << c.name << ": " << spy.lastText().toStdString();
    }
}

TEST(StatisticsExport, NumberCellsAndTheFileNameRule)
{
    // Just the last part of the path is looked at, and it is cut at its first dot: "report.x.y"
    // becomes "report.xlsx", while the dot in the directory "a.b" stays. A name that begins with a
    // dot has nothing in front of it, which leaves ".xlsx".
    const struct {
        const char* chosen;
        const char* path;
    } names[] = {
        {"/tmp/a.b/report.x.y", "/tmp/a.b/report.xlsx"},
        {"/tmp/a.b/report", "/tmp/a.b/report.xlsx"},
        {"/tmp/a.b/report.xlsx", "/tmp/a.b/report.xlsx"},
        {"relative/.hidden", "relative/.xlsx"},
    };
    for (const auto& n : names)
        EXPECT_EQ(ZtXlsxDocument::exportPath(QLatin1String(n.chosen)), QLatin1String(n.path)) << n.chosen;

    // execute gives a non-zero result both when Python cannot be started and when the import
    // fails. Either one fails the test instead of letting the read-back go unchecked.
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    // The directory's own name has dots in it, so the real save below also goes through the rule
    // that dots in directories are left alone. The directory and the file are removed with this
    // object.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/stats.dir.XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    ZtXlsxDocument doc;
    doc.write(1, 1, QStringLiteral("Time"));
    doc.write(1, 2, QStringLiteral("Count"));
    // A figure written as text has to stay text: this "1" is read back as str, while the 12 from
    // writeNumber comes back as int.
    doc.write(2, 1, QStringLiteral("1"));
    doc.writeNumber(2, 2, 12);
    doc.write(3, 1, QStringLiteral("=2"));
    doc.writeNumber(3, 2, 0);
    // "cross.2026.03" is saved as "cross.xlsx", since the cut comes at the first dot of the file
    // name.
    const QString path = ZtXlsxDocument::exportPath(dir.path() + QStringLiteral("/cross.2026.03"));
    ASSERT_TRUE(doc.saveAs(path));
    QProcess py;
    // The script prints the sheet one row to a line, each cell as its Python type and value. The
    // path is sys.argv[1] because, after -c, argv[0] is taken by "-c" itself.
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"), QStringLiteral("import openpyxl,sys\n"
                                                   "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                                   "for r in ws.iter_rows():\n"
                                                   "  print('|'.join(type(c.value).__name__+':'+str(c.value) for c in r))\n"),
              path});
    ASSERT_TRUE(py.waitForFinished(30000));
    // The last cell proves that a count of 0 is written as a number; a cell left blank would be
    // printed as NoneType.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("str:Time|str:Count\nstr:1|int:12\nstr:=2|int:0"));
}
