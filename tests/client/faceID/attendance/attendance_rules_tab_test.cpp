// The attendance rules tab of the face configuration page over the real rules
// store and "base": its sub-page buttons, the basic rules loaded from and
// saved to the table with the save button, the refused inconsistent times
// and the linked times; the overtime levels with their week grid driven by
// pointer events, loaded from and saved to the table; the holidays (which a
// year and a date have, overlaps, the table with its sorts and checks, the
// dialog driven while it runs, the calendar) and the leave groups with their
// types, both saved when the page closes.
#include "face_test_support.h"

#include "attendance_basicsetupwidget.h"
#include "attendance_holidaysetupwidget.h"
#include "attendance_leavesetupwidget.h"
#include "attendance_personnelmanagementwidget.h"
#include "attendance_workovertimesetupwidget.h"
#include "attendance_test_env.h"
#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancescheduleframe.h"
#include "ztattendancewidget.h"
#include "ztcheckboxheaderview.h"
#include "ztdatetimeedit.h"
#include "ztfaceconfig.h"
#include "ztholidayaddwidget.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "ztholidaycalendar.h"
#include "sstoolbutton.h"
#include "ztholidaysetupmodel.h"
#include "ztleavetypemodel.h"
#include "ztfacedevbtn.h"
#include "ztdbsettings.h"
#include "model_msghelper.h"
#include "mainwindow.h"
#include "titlebar.h"
#include "model_test_env.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Sends the press and release straight to the widget at its own centre, without looking for what
// lies on top there. The pointer is not checked, so a caller that mistypes an object name crashes
// here instead of failing an expectation.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Returns null when no QTimeEdit below the page carries that object name. The callers use the
// result at once, so renaming one of these boxes in the page means changing the name here as well.
QTimeEdit* timeEdit(QWidget* page, const char* name)
{
    return page->findChild<QTimeEdit*>(QLatin1String(name));
}

// Lists which sub-page buttons look selected. The order of the names is the order of the pages in
// the stacked widget, basic 0 to personnel 4, so an index returned here can be compared directly
// with a page number. A button that stays highlighted after a switch shows up as a second entry.
QList<int> selectedButtons(ztAttendanceWidget& tab)
{
    QList<int> out;
    const char* names[] = {"m_btnBasic", "m_btnWorkOverTime", "m_btnHoliday", "m_btnLeave", "m_btnPersonnel"};
    for (int i = 0; i < 5; ++i)
        if (tab.findChild<ZTFaceDevBtn*>(QLatin1String(names[i]))->isSelectedEx())
            out << i;
    return out;
}

// The face settings' attendance rules tab, opened as the shell opens it.
ZTFaceConfig* openRulesTab(MainWindow* main)
{
    // Gives null when the shell has no such page or when it is of another type, and the callers
    // assert on that. Tab index 3 is the attendance page; the switch to it comes before the result
    // is returned because the callers go on to use m_pAttendancePage.
    main->openSubWindow(18, true);
    auto* config = qobject_cast<ZTFaceConfig*>(main->isPageExist(QStringLiteral("Face_Config")));
    if (config)
        config->tabWidget()->setCurrentIndex(3);
    return config;
}

// Closes the page's tab as the shell closes it.
void closeShellTab(MainWindow* main, QWidget* page)
{
    // The shell keeps the page's address as the tab's data, so the tab is found by comparing
    // pointers and not by title or position. The loop ends at the first match, since removing a
    // tab shifts the indexes after it. A page without a tab is left alone.
    for (int i = 0; i < main->titleBar()->count(); ++i)
        if (main->titleBar()->getData(i) == QVariant::fromValue(static_cast<void*>(page))) {
            main->removeTab(i);
            return;
        }
}

// The notice of a failed closing save.
QString closingFailure(bool holidays, bool leave)
{
    // Builds the expected text in a fixed order: the holiday line, the leave line, then the
    // closing line that is present in every case. With both halves failed that is three lines in
    // one notice, so a test comparing the whole text also proves that neither half was reported
    // separately.
    QStringList lines;
    if (holidays)
        lines << LoadStringFromID(10355);
    if (leave)
        lines << LoadStringFromID(10356);
    lines << LoadStringFromID(10590);
    return lines.join(QLatin1Char('\n'));
}

// Another program (the sqlcipher tool) holding "base" in an exclusive
// write transaction until it is destroyed.
class BaseLockHolder
{
public:
    // Starts the tool and returns once the lock is reported or the attempt has failed. It does not
    // throw; a caller has to check held() before relying on the lock, and error() then says what
    // the tool or the process reported.
    explicit BaseLockHolder(const QString& path)
    {
        // Error output is merged into normal output so that a refused key or a failed BEGIN ends
        // up in the text kept for error().
        m_tool.setProcessChannelMode(QProcess::MergedChannels);
        m_tool.start(QStringLiteral("sqlcipher"), {path});
        if (!m_tool.waitForStarted(10000)) {
            m_error = m_tool.errorString();
            return;
        }
        // The key goes into a quoted SQL literal, where a single quote is written twice: a'b
        // becomes a''b. Without this a key containing a quote would end the literal early and the
        // database would not open.
        const QString key = ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
        // The SELECT comes after BEGIN EXCLUSIVE, so its output marks that the tool has got past
        // the lock request. It counts sqlite_master because that forces a read of the encrypted
        // file: with a wrong key the statement fails and no marker is printed.
        m_tool.write(QStringLiteral("PRAGMA key='%1';\nBEGIN EXCLUSIVE;\nSELECT 'held', count(*) FROM sqlite_master;\n")
                         .arg(key)
                         .toUtf8());
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // Three things end the wait: the marker, 20 seconds, or the tool exiting. The marker is
        // searched with its column separator, "held|", which is how the result row looks; the
        // statement's own text has a quote and a comma there, so an error message quoting it does
        // not match.
        while (!out.contains("held|") && t.elapsed() < 20000 && m_tool.state() == QProcess::Running) {
            m_tool.waitForReadyRead(200);
            out += m_tool.readAll();
        }
        m_held = out.contains("held|");
        if (!m_held)
            m_error = QString::fromUtf8(out);
    }
    // Ends the transaction and waits for the tool to finish before returning, because the test
    // reads the same database straight after releasing the holder. A tool that has not finished
    // within ten seconds is killed, which drops its lock too.
    ~BaseLockHolder()
    {
        m_tool.write("COMMIT;\n.quit\n");
        m_tool.closeWriteChannel();
        if (!m_tool.waitForFinished(10000))
            m_tool.kill();
    }
    bool held() const { return m_held; }
    QString error() const { return m_error; }

private:
    QProcess m_tool;
    bool m_held = false;
    QString m_error;
};

} // namespace

// The cases run on one tab in sequence, starting from page 0. Personnel comes first so that the
// following Basic row is a real switch back to page 0 and not a click on the page already shown.
TEST(AttendanceRulesTab, SubPageButtonsShowTheirPageAndOnlyItsButtonLooksSelected)
{
    modeltest::Registry r;
    ztAttendanceWidget tab(nullptr);
    tab.resize(939, 558);
    tab.show();
    EXPECT_EQ(tab.stackedWidget()->currentIndex(), 0);
    EXPECT_EQ(selectedButtons(tab), QList<int>{0});
    const struct {
        const char* button;
        int page;
        const char* text;
    } cases[] = {{"m_btnPersonnel", 4, "Personnel"}, {"m_btnBasic", 0, "Basic rules"},
                 {"m_btnWorkOverTime", 1, "Overtime"}, {"m_btnHoliday", 2, "Holidays"},
                 {"m_btnLeave", 3, "Leave types"}};
    for (const auto& c : cases) {
        auto* b = tab.findChild<ZTFaceDevBtn*>(QLatin1String(c.button));
        ASSERT_TRUE(b) << c.button;
        EXPECT_EQ(b->name(), QLatin1String(c.text));
        click(b);
        EXPECT_EQ(tab.stackedWidget()->currentIndex(), c.page) << c.button;
        // The page number doubles as the expected button index, and the list must hold exactly
        // that one entry. This catches both a new button that is not highlighted and an old one
        // that keeps its highlight.
        EXPECT_EQ(selectedButtons(tab), QList<int>{c.page}) << c.button;
    }
    EXPECT_EQ(tab.stackedWidget()->widget(4), tab.personnelPage());
}

// Goes through the whole round: defaults without a stored row, edits made through the widgets, the
// row in the table, and a second tab reading it. The first tab lives in an inner block so that it
// is gone before the second is built, and the values can then have come from nowhere but the
// store.
TEST(AttendanceRulesTab, NeverSavedRulesLeaveTheDefaultTimesAndSavedOnesComeBack)
{
    modeltest::Registry r;
    zt_fake::PopupSpy spy;
    {
        ztAttendanceWidget tab(nullptr);
        Attendance_BasicSetupWidget* page = tab.basicPage();
        // The table's new row: numbers 0 and no valid times.
        EXPECT_EQ(page->getWeekConfig(), 0);
        EXPECT_EQ(page->getLateMinute(), 0);
        EXPECT_EQ(page->getLeaveEarlyMinute(), 0);
        EXPECT_EQ(page->getNoSignInRes(), 0);
        // The stored row has no valid times, and loading it must leave the times the page was
        // built with. The clock-in window 08:00-08:30 ends at on duty and the clock-out window
        // 17:30-18:00 starts at off duty, which is the link the later steps depend on.
        EXPECT_EQ(page->getOnDutyTime(), QTime(8, 30));
        EXPECT_EQ(page->getOffDutyTime(), QTime(17, 30));
        QTime a, b;
        page->getInEffectiveTime(a, b);
        EXPECT_EQ(a, QTime(8, 0));
        EXPECT_EQ(b, QTime(8, 30));
        page->getOutEffectiveTime(a, b);
        EXPECT_EQ(a, QTime(17, 30));
        EXPECT_EQ(b, QTime(18, 0));

        // What a person does: rest days, limits, results, a later start.
        tab.show();
        click(page->findChild<QCheckBox*>(QStringLiteral("m_chkFri")));
        click(page->findChild<QCheckBox*>(QStringLiteral("m_chkSun")));
        auto* late = page->findChild<QSpinBox*>(QStringLiteral("m_spinBoxLate"));
        late->setFocus();
        // The old 0 is selected first so that typing replaces it. The 7 is accepted; the 5 would
        // make 75, above the limit of 60, so that key is rejected and 7 remains. The value is not
        // clamped to 60.
        late->selectAll();
        QTest::keyClicks(late, QStringLiteral("75"));
        EXPECT_EQ(late->value(), 7) << "above 60 is not taken";
        page->findChild<QComboBox*>(QStringLiteral("m_cBoxDisArrive"))->setCurrentIndex(1);
        QTimeEdit* onDuty = timeEdit(page, "m_tEditOnWork");
        onDuty->setFocus();
        // Key up steps the hour section, so 08:30 becomes 09:30. The end of the clock-in window
        // has to follow by itself: the test does not touch that box, yet the table must later hold
        // 08:00-09:30 for the window.
        QTest::keyClick(onDuty, Qt::Key_Up);
        EXPECT_EQ(onDuty->time(), QTime(9, 30));
        EXPECT_EQ(timeEdit(page, "m_tEditArriveR")->time(), QTime(9, 30)) << "the clock-in window ends on duty";
        click(page->findChild<QPushButton*>(QStringLiteral("m_btnSave")));
        // The message is the sign that the save has finished, so the table is read after it and
        // not right after the click.
        ASSERT_TRUE(clienttest::waitFor([&] { return spy.showedText(225); }, 20000));
    }
    // One string per row with the columns joined by a bar. The weekend value is a bit set with one
    // bit per rest day: the two boxes ticked above give 16 + 64 = 80.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Weekend_settings, Late, No_sign_in, On_duty_time, "
                                                           "In_effective_time FROM TAttendanceBasicRules;")),
              QStringList{QStringLiteral("80|7|1|09:30|08:00-09:30")});

    // A later tab shows what was stored.
    ztAttendanceWidget again(nullptr);
    Attendance_BasicSetupWidget* page = again.basicPage();
    EXPECT_EQ(page->getWeekConfig(), 80);
    EXPECT_EQ(page->getLateMinute(), 7);
    EXPECT_EQ(page->getNoSignInRes(), 1);
    EXPECT_EQ(page->getOnDutyTime(), QTime(9, 30));
}

// Each row breaks at most one rule while the other times stay consistent, so a refusal can be
// traced to that rule. The comparison must let equal times through: clock-in opening at 08:30 with
// on duty at 08:30 is saved.
TEST(AttendanceRulesTab, InconsistentTimesAreRefusedAndNothingIsStored)
{
    modeltest::Registry r;
    ztAttendanceWidget tab(nullptr);
    Attendance_BasicSetupWidget* page = tab.basicPage();
    const struct {
        QTime onDuty, offDuty, inStart, outEnd;
        bool refused;
    } cases[] = {
        {QTime(9, 0), QTime(8, 0), QTime(8, 0), QTime(18, 0), true},     // on duty after off duty
        {QTime(8, 30), QTime(17, 30), QTime(9, 0), QTime(18, 0), true},  // clock-in opens after on duty
        {QTime(8, 30), QTime(17, 30), QTime(8, 30), QTime(18, 0), false}, // equal times pass
        {QTime(8, 30), QTime(17, 30), QTime(8, 0), QTime(17, 0), true},  // clock-out closes before off duty
    };
    for (const auto& c : cases) {
        // A new popup spy and signal spy for each row keep a refusal from an earlier row from
        // counting for a later one. Both sides are checked: a refused row shows the message and
        // sends no save request, an accepted one sends exactly one and shows no message.
        zt_fake::PopupSpy spy;
        QSignalSpy saved(page, &Attendance_BasicSetupWidget::saveDataReq);
        page->setOnDutyTime(c.onDuty);
        page->setOffDutyTime(c.offDuty);
        // The duty times are passed again as the inner ends of the two windows. Those ends are
        // linked to the duty times, so a different value here would move on duty or off duty and
        // the row would no longer test the times it names.
        page->setInEffectiveTime(c.inStart, c.onDuty);
        page->setOutEffectiveTime(c.offDuty, c.outEnd);
        click(page->findChild<QPushButton*>(QStringLiteral("m_btnSave")));
        EXPECT_EQ(spy.showedText(1862), c.refused) << c.onDuty.toString().toStdString();
        EXPECT_EQ(saved.count(), c.refused ? 0 : 1);
    }
    // Loading goes through the setters: a stored window end wins over on duty.
    page->setOnDutyTime(QTime(8, 30));
    // Setting a window end of 08:45 after on duty 08:30 moves on duty to 08:45. The order of the
    // setters therefore decides the result when stored values disagree: the one called last wins.
    page->setInEffectiveTime(QTime(8, 0), QTime(8, 45));
    EXPECT_EQ(page->getOnDutyTime(), QTime(8, 45));
    // One invalid time changes neither end of a window.
    page->setInEffectiveTime(QTime(), QTime(7, 0));
    QTime a, b;
    page->getInEffectiveTime(a, b);
    EXPECT_EQ(a, QTime(8, 0));
    EXPECT_EQ(b, QTime(8, 45));
    // The week has seven bits, so the value 128 lies outside it and is dropped: 96 | 128 is read
    // back as 96, which is 32 + 64, two rest days.
    page->setWeekConfig(96 | 128);
    EXPECT_EQ(page->getWeekConfig(), 96);
}

// ---- overtime levels and their week grid

namespace {

// Returns one day's four boundaries, counted in half hours from midnight. Days start at 1, so
// Tuesday uses the grid's boundaries 4 to 7. Level n runs from b(n-1) to b(n): {36, 41, 0, 0}
// gives level 1 the span 18:00-20:30. Neighbouring levels share a boundary, which is why moving
// one can stretch or shrink another.
QVector<int> dayBounds(const ztAttendanceScheduleFrame& grid, int day)
{
    QVector<int> out;
    for (int i = 0; i < 4; ++i)
        out << grid.boundary((day - 1) * 4 + i);
    return out;
}

// A pointer event as the window system delivers it to the grid.
void pointer(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    // A move event has no button that caused it; what is held down during a drag is passed
    // separately in buttons. Leaving that at Qt::NoButton makes the move a hover, and the tests
    // use the difference to select a handle first and drag it afterwards.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    // Delivered at once and without moving the real cursor, so the grid's state can be checked on
    // the next line. The event lives on the stack, which is fine for sendEvent but would not be
    // for postEvent.
    QApplication::sendEvent(w, &e);
}

// The handle's grip, a little below the recorded point.
QPoint grip(const ztAttendanceScheduleFrame& grid, int n)
{
    // The position comes from the last paint. After a boundary has moved, the grid has to be
    // painted again before this is called, or the grip is still at the old place.
    return grid.handlePoint(n) + QPoint(0, 3);
}

} // namespace

TEST(AttendanceOvertimeGrid, SpansInHalfHoursAndTheLevelSwitches)
{
    // All rows run on the same grid, so a refused row expects the boundaries left by the row
    // before it. 18.7 hours is 37.4 half hours and becomes 37, which is why {37, 40} stays through
    // the reversed span, the negative start, the end past 24, level 0 and day 8.
    ztAttendanceScheduleFrame grid(nullptr);
    const struct {
        int grade, day;
        double start, end;
        QVector<int> monday;
    } sets[] = {
        {1, 1, 18, 20.5, {36, 41, 0, 0}},
        {1, 1, 18.7, 20, {37, 40, 0, 0}},  // truncated to a half hour
        {1, 1, 20, 18, {37, 40, 0, 0}},    // start after end
        {1, 1, -1, 2, {37, 40, 0, 0}},
        {1, 1, 2, 25, {37, 40, 0, 0}},
        {0, 1, 1, 2, {37, 40, 0, 0}},
        {1, 8, 1, 2, {37, 40, 0, 0}},
    };
    for (const auto& s : sets) {
        grid.setData(s.grade, s.day, s.start, s.end);
        EXPECT_EQ(dayBounds(grid, 1), s.monday) << s.grade << " " << s.day << " " << s.start << "-" << s.end;
    }
    grid.setData(1, 1, 18, 20.5);
    double a = -1, b = -1;
    grid.getData(1, 1, a, b);
    EXPECT_EQ(a, 18);
    EXPECT_EQ(b, 20.5);
    // -7 is a value the grid cannot return, so finding it again proves that nothing was written.
    // Level 4 is just past the last one; a caller has to initialise its outputs itself.
    a = b = -7;
    grid.getData(4, 1, a, b);
    EXPECT_EQ(a, -7) << "out of range leaves the outputs";

    ztAttendanceScheduleFrame fresh(nullptr);
    // Level 3 switched on in an empty week gets 8 half hours, so only b3 moves. Levels 1 and 2 get
    // 4 each when they are switched on.
    fresh.initGradeData(3, true);
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(dayBounds(fresh, day), (QVector<int>{0, 0, 0, 8}));
    // Switching a level on pushes everything after it back. Level 1 adds 4 to b1, b2 and b3,
    // turning {0, 0, 0, 8} into {0, 4, 4, 12}; level 2 then adds 4 to b2 and b3, giving {0, 4, 8,
    // 16}. The levels behind keep their length and start later.
    fresh.initGradeData(1, true);
    EXPECT_EQ(dayBounds(fresh, 7), (QVector<int>{0, 4, 4, 12}));
    fresh.initGradeData(2, true);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{0, 4, 8, 16}));
    // Switching a level off pulls the boundaries before it up to its end and leaves the later
    // levels where they are: level 1 off turns {0, 4, 8, 16} into {4, 4, 8, 16}, and level 2 off
    // then gives {8, 8, 8, 16}. Level 3 still runs from 8 to 16 after both.
    fresh.initGradeData(1, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{4, 4, 8, 16}));
    fresh.initGradeData(2, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{8, 8, 8, 16}));
    fresh.initGradeData(3, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{0, 0, 0, 0})) << "the last level off clears the week";
}

// Each part uses a page of its own, so its boundaries start from zero. The pattern is the same
// throughout: switch levels on, paint, hover to select a handle, press, move in small steps with a
// paint before each, and release.
TEST(AttendanceOvertimeGrid, DraggingAHandleStopsAtItsNeighboursAndCarriesEmptyLevels)
{
    Attendance_WorkOvertimeSetupWidget page(nullptr);
    page.resize(760, 650);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    ztAttendanceScheduleFrame* grid = page.scheduleFrame();
    auto* level2 = page.findChild<QCheckBox*>(QStringLiteral("m_chkGrade2"));
    click(level2);
    ASSERT_EQ(dayBounds(*grid, 1), (QVector<int>{0, 0, 4, 4}));
    grid->grab(); // a paint records where the handles are
    // Rounded up so that a step of col + 1 pixels is wider than one column and cannot be lost to
    // rounding. The later pages are given the same size, so the value is used for them too.
    const int col = int(std::ceil(grid->columnUnit()));

    // Level 2 alone: its start cannot go below 0:00, it stops at its end.
    pointer(grid, QEvent::MouseMove, grip(*grid, 1), Qt::NoButton);
    // Handle numbers are the boundary numbers, so handle 1 is Monday's b1: the end of level 1 and
    // the start of level 2. A hover alone has to select it, since the press that follows relies on
    // it.
    ASSERT_EQ(grid->activeHandle(), 1);
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::SizeHorCursor);
    pointer(grid, QEvent::MouseButtonPress, grip(*grid, 1), Qt::LeftButton);
    pointer(grid, QEvent::MouseMove, grip(*grid, 1) - QPoint(col + 1, 0), Qt::LeftButton);
    EXPECT_EQ(dayBounds(*grid, 1), (QVector<int>{0, 0, 4, 4})) << "below 0:00 is refused";
    // Four steps take b1 from 0 to 4; the others push on against b2, which must not give way. The
    // paint in each round is needed because the grip is computed from where the handle was last
    // drawn. b0 is carried because level 1 is not in use and has to stay empty.
    for (int step = 0; step < 8; ++step) {
        grid->grab();
        pointer(grid, QEvent::MouseMove, grip(*grid, 1) + QPoint(col + 1, 0), Qt::LeftButton);
    }
    EXPECT_EQ(dayBounds(*grid, 1), (QVector<int>{4, 4, 4, 4})) << "stops at the level's end, carrying b0";
    // Released away from the handle: no highlight, no resize cursor.
    pointer(grid, QEvent::MouseButtonRelease, QPoint(2, 2), Qt::NoButton);
    EXPECT_EQ(grid->activeHandle(), -1);
    EXPECT_FALSE(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::SizeHorCursor);

    // Levels 1 and 3 in use: b1 carries the empty level 2 along, up to b3.
    Attendance_WorkOvertimeSetupWidget other(nullptr);
    other.resize(760, 650);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    ztAttendanceScheduleFrame* g = other.scheduleFrame();
    click(other.findChild<QCheckBox*>(QStringLiteral("m_chkGrade1")));
    click(other.findChild<QCheckBox*>(QStringLiteral("m_chkGrade3")));
    // Level 1 takes 0 to 4 and level 3 takes 8 half hours behind it, 4 to 12. The empty level 2
    // lies between them with b1 and b2 both at 4, which is what stacks two handles on one spot.
    ASSERT_EQ(dayBounds(*g, 2), (QVector<int>{0, 4, 4, 12}));
    g->grab();
    // Handles 5 and 6 (Tuesday b1, b2) lie on one spot; the higher wins.
    pointer(g, QEvent::MouseMove, grip(*g, 5), Qt::NoButton);
    ASSERT_EQ(g->activeHandle(), 6);
    pointer(g, QEvent::MouseButtonPress, grip(*g, 6), Qt::LeftButton);
    // From 4 to 12 needs eight steps; the remaining four check the stop at b3. b1 moves along so
    // that level 2 stays empty, which makes level 1 grow to 0-12 and leaves level 3 without
    // length.
    for (int step = 0; step < 12; ++step) {
        g->grab();
        pointer(g, QEvent::MouseMove, grip(*g, 6) + QPoint(col + 1, 0), Qt::LeftButton);
    }
    EXPECT_EQ(dayBounds(*g, 2), (QVector<int>{0, 12, 12, 12})) << "b2 moved b1 along and stopped at b3";
    pointer(g, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);

    // A drag begun on the page beside the grid still moves the active
    // boundary: level 1 alone, its end carries the empty levels along.
    Attendance_WorkOvertimeSetupWidget beside(nullptr);
    beside.resize(760, 650);
    beside.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&beside));
    ztAttendanceScheduleFrame* bg = beside.scheduleFrame();
    click(beside.findChild<QCheckBox*>(QStringLiteral("m_chkGrade1")));
    ASSERT_EQ(dayBounds(*bg, 1), (QVector<int>{0, 4, 4, 4}));
    bg->grab();
    pointer(bg, QEvent::MouseMove, grip(*bg, 1), Qt::NoButton);
    ASSERT_EQ(bg->activeHandle(), 3) << "of stacked handles the highest";
    // The grid's geometry is in the coordinates of its parent, so the handle's x is shifted by the
    // grid's left edge. The point lies 8 pixels under the grid, and the events below go to the
    // page itself.
    const QPoint below(bg->geometry().left() + grip(*bg, 3).x(), bg->geometry().bottom() + 8);
    pointer(&beside, QEvent::MouseButtonPress, below, Qt::LeftButton);
    pointer(&beside, QEvent::MouseMove, below + QPoint(col + 1, 0), Qt::LeftButton);
    // One step moves the end of level 1 from 4 to 5 half hours, and b2 and b3 go with it because
    // levels 2 and 3 are empty. The start b0 stays.
    EXPECT_EQ(dayBounds(*bg, 1), (QVector<int>{0, 5, 5, 5}));
    pointer(&beside, QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_EQ(bg->activeHandle(), -1);

    // Three handles stacked at 24:00: hovering there takes the lowest.
    Attendance_WorkOvertimeSetupWidget full(nullptr);
    full.resize(760, 650);
    full.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));
    ztAttendanceScheduleFrame* f = full.scheduleFrame();
    full.setGradeState(3, true);
    f->setData(1, 1, 0, 24);
    f->setData(2, 1, 24, 24);
    f->setData(3, 1, 24, 24);
    f->grab();
    pointer(f, QEvent::MouseMove, grip(*f, 3), Qt::NoButton);
    // At the right edge the rule for stacked handles is reversed. b1 ends the only level that has
    // a length on that day, so it is the one with room to the left; choosing b3 here would offer a
    // handle held in place by the empty levels before it.
    EXPECT_EQ(f->activeHandle(), 1);
    pointer(f, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    // The cursor set while hovering is an application-wide override, so every one that is set has
    // to be restored. A single one left over would show the resize cursor in the whole program;
    // null means that the stack is empty.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The picture: level 1's colour inside Monday's span, the empty bar white.
    const QImage shot = f->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/overtime_grid.png"));
    // The point lies six column units right of Monday's first handle and one row unit down, well
    // inside a bar that runs from 0:00 to 24:00, so a small layout change does not move it off the
    // colour.
    const QPoint mid = f->handlePoint(0) + QPoint(int(6 * f->columnUnit()), int(f->rowUnit()));
    EXPECT_EQ(QColor(shot.pixel(mid)), QColor(255, 211, 76));
    // A resize redraws with the new unit and keeps the boundaries.
    const float before = f->columnUnit();
    f->setFixedWidth(f->width() - 120);
    // The resize has to be processed before the next paint, as the new column unit and handle
    // positions are worked out from the new width. The boundaries are stored in half hours and not
    // in pixels, so 24:00 stays at 48.
    QApplication::processEvents();
    f->grab();
    EXPECT_LT(f->columnUnit(), before);
    EXPECT_EQ(dayBounds(*f, 1), (QVector<int>{0, 48, 48, 48}));
}

TEST(AttendanceOvertimePage, TextsRatiosAndTheMethod)
{
    Attendance_WorkOvertimeSetupWidget page(nullptr);
    for (int grade = 1; grade <= 3; ++grade) {
        EXPECT_FALSE(page.getGradeState(grade));
        EXPECT_EQ(page.getGradeMagnification(grade), 1.0);
        for (int day = 1; day <= 7; ++day)
            EXPECT_EQ(page.getScheduleData(grade, day), QStringLiteral("0-0"));
    }
    EXPECT_EQ(page.getCalculationMethod(), 0);
    EXPECT_TRUE(page.findChild<QRadioButton*>(QStringLiteral("m_rBtnNormal"))->isChecked());
    // The rows build on each other: text that cannot be used keeps the span from before. A single
    // number, three parts and a reversed span all leave 18-20.5, and the last row shows that a
    // valid text is still taken afterwards.
    const struct {
        const char* text;
        const char* back;
    } texts[] = {{"18-20.5", "18-20.5"}, {"18", "18-20.5"}, {"1-2-3", "18-20.5"}, {"20-18", "18-20.5"},
                 {"20.5-24", "20.5-24"}};
    for (const auto& t : texts) {
        page.setScheduleData(1, 1, QLatin1String(t.text));
        EXPECT_EQ(page.getScheduleData(1, 1), QLatin1String(t.back)) << t.text;
    }
    // Set from the store: the box and the grid, no boundary moves.
    page.setGradeState(2, true);
    // Loading ticks the box without the growth a click brings, because the stored spans are set
    // separately. If the setter also moved boundaries, loaded times would be shifted by each level
    // that is in use.
    EXPECT_TRUE(page.getGradeState(2));
    EXPECT_TRUE(page.scheduleFrame()->gradeInUse(2));
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("0-0"));
    // By hand: level 2 grows by two hours on every day.
    page.show();
    // The level is already on, so the first click switches it off and the second switches it on by
    // hand. That second click adds the 4 half hours, read back as 0-2.
    auto* box = page.findChild<QCheckBox*>(QStringLiteral("m_chkGrade2"));
    click(box);
    click(box);
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("0-2"));
    // 5 is outside the known methods, so the 2 set just before must remain.
    page.setCalculationMethod(2);
    page.setCalculationMethod(5);
    EXPECT_EQ(page.getCalculationMethod(), 2);
}

// Covers both directions of the mapping between the page's one calculation method and the flag
// that the table holds per level. The rows are inserted before the tab is created, because the
// page takes its values from the store while it is being built.
TEST(AttendanceRulesTab, OvertimeLevelsComeFromTheTableAndGoBackWithOneWeekendFlag)
{
    modeltest::Registry r;
    // Grade 2 alone flagged for weekend work, as a saved table holds it.
    auto level = [](bool on, const QString& weekday, double ratio, int weekendLevel) {
        auto* s = new schedule;
        s->Level_state = on;
        s->Mon = s->Tue = s->Wed = s->Thu = s->Fri = weekday;
        s->Sat = s->Sun = QStringLiteral("0-0");
        s->Hour_ratio = ratio;
        s->Weekend_overtime = weekendLevel;
        return s;
    };
    // Neighbouring levels have to meet, as they share a boundary in the grid: 17.5-19, 19-21 and
    // 21-21 become 35, 38, 42, 42 in half hours. The unused level 3 is an empty span at the end of
    // level 2, so loading it does not stretch anything.
    ASSERT_TRUE(Model_ServiceLocator::getAttentanceConfigData()->insertWorkOvertimeData(
        {{1, level(true, QStringLiteral("17.5-19"), 1.5, 2)}, {2, level(true, QStringLiteral("19-21"), 2, 2)},
         {3, level(false, QStringLiteral("21-21"), 3, 2)}}));
    zt_fake::PopupSpy spy;
    ztAttendanceWidget tab(nullptr);
    Attendance_WorkOvertimeSetupWidget* page = tab.overtimePage();
    EXPECT_TRUE(page->getGradeState(1));
    EXPECT_TRUE(page->getGradeState(2));
    EXPECT_FALSE(page->getGradeState(3));
    EXPECT_EQ(page->getScheduleData(1, 1), QStringLiteral("17.5-19"));
    EXPECT_EQ(page->getScheduleData(2, 5), QStringLiteral("19-21"));
    EXPECT_EQ(page->getGradeMagnification(1), 1.5);
    EXPECT_EQ(page->getCalculationMethod(), 2);

    tab.show();
    click(tab.findChild<ZTFaceDevBtn*>(QStringLiteral("m_btnWorkOverTime")));
    click(page->findChild<QRadioButton*>(QStringLiteral("m_rBtnGrade3")));
    click(page->findChild<QPushButton*>(QStringLiteral("m_btnSave")));
    EXPECT_TRUE(spy.showedText(225));
    // Choosing the third method sets the flag to 1 in the row of level 3 and clears the others,
    // which held 2 before. The unchanged times and ratios must come back exactly as they were
    // inserted, including the empty span of the unused level.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Overtime_level, Level_state, Mon, Hour_ratio, "
                                                           "Weekend_overtime FROM TAttendanceOvertimeSetting "
                                                           "ORDER BY Overtime_level;")),
              (QStringList{QStringLiteral("1|1|17.5-19|1.5|0"), QStringLiteral("2|1|19-21|2.0|0"),
                           QStringLiteral("3|0|21-21|3.0|1")}));
    // A later tab reads the one flag back as the method.
    ztAttendanceWidget again(nullptr);
    EXPECT_EQ(again.overtimePage()->getCalculationMethod(), 3);
}

// ---- holidays: their rules, table, dialog and calendar

namespace {

// Days counts the first day, so 3 days from 30 December end on 1 January. Type 1 is a regular
// holiday given by its date, type 2 an irregular one given as a weekday of a month; grade 0 is the
// default.
Holiday_data_ holiday(const QString& name, const QDate& first, int days, bool yearly, int grade = 0, int type = 1)
{
    Holiday_data_ h;
    h.Holiday = name;
    h.Date = first;
    h.Days = days;
    h.Annual_cycle = yearly;
    h.Grade = grade;
    h.Holiday_type = type;
    return h;
}

QStringList names(const QList<Holiday_data_>& list)
{
    QStringList out;
    for (const Holiday_data_& h : list)
        out << h.Holiday;
    return out;
}

// Reads the display text in the model's present row order, so the result also shows how the table
// is sorted.
QStringList column(const QAbstractItemModel* m, int c)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data().toString();
    return out;
}

// Runs fill on the holiday dialog once it is open (it runs modally).
void whenEditorOpens(const std::function<void(ztHolidayAddWidget*)>& fill)
{
    // Has to be called before the click that opens the dialog, since that click does not return
    // until the dialog is closed. The timer keeps running inside the dialog's own event loop and
    // looks for it every 20 ms. The given function must close the dialog, or the test hangs in the
    // click.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, fill] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = w->findChild<ztHolidayAddWidget*>())
                if (w->isVisible()) {
                    // Stopped before fill runs, because fill may itself process events and a
                    // further tick would fill the dialog a second time. The timer is deleted later
                    // and not directly, as this code runs inside its own signal.
                    timer->stop();
                    timer->deleteLater();
                    fill(e);
                    return;
                }
    });
    timer->start(20);
}

QPoint headerSectionCentre(QHeaderView* h, int section)
{
    // In the coordinates of the header's viewport, which is where the clicks have to be sent; the
    // section's position already takes scrolling into account.
    return QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2);
}

} // namespace

TEST(AttendanceHolidays, WhichHolidaysAYearAndADateHaveAndWhichOverlap)
{
    using P = Attendance_HolidaySetupWidget;
    // Four kinds of holiday: a single one crossing the new year, a yearly one on 29 February, a
    // plain yearly one, and a yearly one crossing the new year. Turn covers 30 December to 1
    // January, Winter 30 December to 3 January.
    const QList<Holiday_data_> list{
        holiday("Turn", QDate(2024, 12, 30), 3, false), holiday("Leap", QDate(2024, 2, 29), 1, true),
        holiday("May", QDate(2020, 5, 1), 1, true), holiday("Winter", QDate(2023, 12, 30), 5, true)};
    // A holiday belongs to the year in which it begins. Turn is therefore listed for 2024 and not
    // for 2025, although it covers 1 January 2025. Yearly ones do not count before their first
    // year, and Leap is left out of years without a 29 February instead of moving to another day.
    const struct {
        int year;
        QStringList effective;
    } years[] = {{2019, {}},
                 {2020, {"May"}},
                 {2023, {"May", "Winter"}},
                 {2024, {"Turn", "Leap", "May", "Winter"}},
                 {2025, {"May", "Winter"}},
                 {2028, {"Leap", "May", "Winter"}}};
    for (const auto& y : years)
        EXPECT_EQ(names(P::getEffectiveHoliday(list, y.year)), y.effective) << y.year;
    // By date the year border does not matter: 1 January 2025 is the third day of both Turn and
    // Winter, while 2 January is covered by Winter alone. 28 February 2025 stays free, as Leap
    // does not move there.
    const struct {
        QDate date;
        QStringList covering;
    } dates[] = {{QDate(2024, 12, 30), {"Turn", "Winter"}}, {QDate(2025, 1, 1), {"Turn", "Winter"}},
                 {QDate(2025, 1, 2), {"Winter"}}, // the yearly span begun the year before
                 {QDate(2025, 1, 4), {}},          {QDate(2025, 2, 28), {}},
                 {QDate(2028, 2, 29), {"Leap"}},   {QDate(2019, 5, 1), {}}};
    for (const auto& d : dates)
        EXPECT_EQ(names(P::getHolidayLists(list, d.date)), d.covering) << d.date.toString().toStdString();

    // Yearly holidays are compared by month and day: 1-3 May and 2-4 May overlap although they
    // start in 2020 and 2024, while 1-3 May and 4-6 May merely touch. Against a single holiday the
    // yearly one counts from its first year on, so 3 May 2026 overlaps and 3 May 2019 does not.
    const struct {
        Holiday_data_ a, b;
        bool overlap;
    } pairs[] = {
        {holiday("A", QDate(2020, 5, 1), 3, true), holiday("B", QDate(2024, 5, 2), 3, true), true},
        {holiday("A", QDate(2020, 5, 1), 3, true), holiday("B", QDate(2024, 5, 4), 3, true), false},
        {holiday("A", QDate(2024, 5, 1), 3, false), holiday("B", QDate(2024, 5, 3), 1, false), true},
        {holiday("A", QDate(2020, 5, 1), 3, true), holiday("B", QDate(2026, 5, 3), 1, false), true},
        {holiday("A", QDate(2020, 5, 1), 3, true), holiday("B", QDate(2019, 5, 3), 1, false), false},
    };
    // The list handed over contains the holiday itself, and the rows expecting no overlap show
    // that it is not compared with itself. The page can thus check a holiday against its full list
    // without taking it out first.
    for (const auto& p : pairs)
        EXPECT_EQ(P::isHolidayOverlap(p.a, {p.a, p.b}), p.overlap) << p.a.Date.toString().toStdString() << " "
                                                                    << p.b.Date.toString().toStdString();
}

TEST(AttendanceHolidays, TheTableOfAYearWithItsSortsChecksAndDeletion)
{
    modeltest::Registry r;
    Attendance_HolidaySetupWidget page(nullptr);
    page.resize(1200, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.findChild<QSpinBox*>(QStringLiteral("m_spinBoxYear"))->value(), QDate::currentDate().year());
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("m_labDetails1"))->text(), LoadStringFromID(1723));
    page.setHolidayData({});
    EXPECT_EQ(page.model()->rowCount(), 0) << "an empty list changes nothing";

    page.setHolidayData({holiday("Turn", QDate(2024, 12, 30), 3, false, 1), holiday("Spring", QDate(2024, 4, 1), 2, true),
                         holiday("Leap", QDate(2024, 2, 29), 1, true, 0, 2), holiday("Old", QDate(2023, 6, 1), 9, false)});
    auto* year = page.findChild<QSpinBox*>(QStringLiteral("m_spinBoxYear"));
    // The calendar, handed the list, reports its own date: its year wins.
    EXPECT_EQ(year->value(), QDate::currentDate().year());
    // Set by hand because the list is for 2024 and the page stays on the current year after
    // loading. Old begins in 2023 and is not yearly, so three of the four holidays remain.
    year->setValue(2024);
    ZTHolidaySetupModel* m = page.model();
    EXPECT_EQ(column(m, 1), (QStringList{"Leap", "Spring", "Turn"})) << "ascending by first day";
    // Both ends are shown without a year, so a span across the new year reads 12/30-01/01. Sorting
    // has to use the real dates: going by the end date's text would put Turn first.
    EXPECT_EQ(column(m, 4), (QStringList{"02/29-02/29", "04/01-04/02", "12/30-01/01"}));
    EXPECT_EQ(column(m, 3), (QStringList{"Irregular", "Regular", "Regular"}));
    EXPECT_EQ(column(m, 5), (QStringList{"Yes", "Yes", "No"}));
    EXPECT_EQ(page.calendar()->getCurDate(), QDate(2024, 2, 29)) << "row 0 chosen";

    QHeaderView* header = page.tableView()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, headerSectionCentre(header, 2));
    // The first click on a column sorts descending, the next one ascending. The numbers are the
    // day counts of Turn, Spring and Leap.
    EXPECT_EQ(column(m, 2), (QStringList{"3", "2", "1"})) << "first click: days descending";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, headerSectionCentre(header, 2));
    EXPECT_EQ(column(m, 2), (QStringList{"1", "2", "3"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, headerSectionCentre(header, 4));
    EXPECT_EQ(column(m, 1), (QStringList{"Turn", "Spring", "Leap"})) << "first click on the date: latest first";

    // Row boxes through the delegate, then the header's box.
    auto* del = page.findChild<QToolButton*>(QStringLiteral("m_btnDelete"));
    QTableView* view = page.tableView();
    // Asks the view's style where the check box of a cell is drawn, so the click hits it whatever
    // the style or row height. Without the check indicator feature the style would reserve no room
    // for a box. The point is in viewport coordinates.
    auto boxOf = [&](int row) {
        QStyleOptionViewItem opt;
        opt.initFrom(view);
        opt.rect = view->visualRect(m->index(row, 0));
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center();
    };
    // The table is still sorted by date descending, so row 0 is Turn. One of three rows checked
    // gives the header its partial state and enables the delete button.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxOf(0));
    EXPECT_TRUE(m->index(0, 0).data(ZTHolidaySetupModel::kCheckRole).toBool());
    EXPECT_EQ(page.header()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(del->isEnabled());
    // Beside the box while partly checked: every row unchecked.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(14, 3));
    EXPECT_TRUE(m->getDeleteHoliday().isEmpty());
    EXPECT_FALSE(del->isEnabled());
    // From unchecked, a press on the header's box checks the three rows shown. Old is not in this
    // year's table, so it is not among the names to delete.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, page.header()->checkBoxRect().center());
    EXPECT_EQ(m->getDeleteHoliday(), (QStringList{"Leap", "Spring", "Turn"}));
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, page.header()->checkBoxRect().center());
    EXPECT_TRUE(m->getDeleteHoliday().isEmpty());
    // Row 1 is Spring under the present sort. Deletion takes it out of the full list, where the
    // others keep their order and Old, hidden in this year, stays. The table is then filled anew
    // and is back to ascending by first day.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, boxOf(1));
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(names(page.getHolidayData()), (QStringList{"Turn", "Leap", "Old"}));
    EXPECT_EQ(column(m, 1), (QStringList{"Leap", "Turn"}));
    EXPECT_FALSE(del->isEnabled());

    // Another year: the table, and the calendar follows the spin box.
    year->setValue(2025);
    // Turn began in 2024 and is not yearly, so it is missing too, and the table is empty. The
    // calendar has to change its year even though there is no row to choose.
    EXPECT_TRUE(column(m, 1).isEmpty()) << "no 29 February in 2025";
    EXPECT_EQ(page.calendar()->getCurDate().year(), 2025);
    year->setValue(2023);
    EXPECT_EQ(column(m, 1), QStringList{"Old"});
    const QImage shot = page.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/holiday_page.png"));
}

TEST(AttendanceHolidays, TheDetailsOfADateListThreeThenDots)
{
    modeltest::Registry r;
    Attendance_HolidaySetupWidget page(nullptr);
    QList<Holiday_data_> five;
    // Five holidays on one day with levels 0 to 4, so that each text shows which holiday it
    // belongs to. The panel has four places: three for holidays, and the fourth turns into dots
    // once there are more than it can show.
    for (int i = 0; i < 5; ++i)
        five << holiday(QStringLiteral("H%1").arg(i), QDate(2024, 10, 1), 1, false, i);
    page.setHolidayData(five);
    page.findChild<QSpinBox*>(QStringLiteral("m_spinBoxYear"))->setValue(2024);
    page.show();
    auto text = [&](const char* name) { return page.findChild<QLabel*>(QLatin1String(name))->text(); };
    auto visible = [&](const char* name) { return page.findChild<QWidget*>(QLatin1String(name))->isVisible(); };
    EXPECT_EQ(text("m_labTime"), QStringLiteral("2024/10/01"));
    EXPECT_EQ(text("m_labHoliday1"), QStringLiteral("H0"));
    EXPECT_EQ(text("m_labDetails2"), QStringLiteral("H1 counts as Level 1"));
    EXPECT_EQ(text("m_labDetails3"), QStringLiteral("H2 counts as Level 2"));
    EXPECT_EQ(text("m_labHoliday4"), QStringLiteral("..."));
    EXPECT_TRUE(visible("m_labDetails4"));
    EXPECT_TRUE(visible("HolidayToolBtn"));
    // Hiding the right column.
    QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("showorhide")), Qt::LeftButton);
    EXPECT_FALSE(page.calendar()->isVisible());
    QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("showorhide")), Qt::LeftButton);
    EXPECT_TRUE(page.calendar()->isVisible());
}

// Drives the real modal dialog from inside its own event loop: each whenEditorOpens prepares the
// next opening, and the click after it returns when the dialog has closed. The refused texts are
// collected in one list, in order, and checked after the click.
TEST(AttendanceHolidays, TheDialogAddsChangesAndRefusesAndTheTabSavesTheList)
{
    modeltest::Registry r;
    zt_fake::PopupSpy spy;
    ZTFaceConfig config(nullptr);
    config.tabWidget()->setCurrentIndex(3);
    ztAttendanceWidget* tab = config.m_pAttendancePage;
    ASSERT_TRUE(tab);
    config.show();
    click(tab->findChild<ZTFaceDevBtn*>(QStringLiteral("m_btnHoliday")));
    Attendance_HolidaySetupWidget* page = tab->holidayPage();
    ASSERT_TRUE(page->isVisible());
    auto* add = page->findChild<QToolButton*>(QStringLiteral("m_btnAdd"));

    // An empty name, then a regular holiday of 2027.
    QStringList refused;
    whenEditorOpens([&](ztHolidayAddWidget* e) {
        // The refusal leaves the dialog open, and the same run then fills it in properly. The
        // message is read immediately, since a later one would replace it as the last text.
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        refused << spy.lastText();
        auto* name = e->findChild<QLineEdit*>(QStringLiteral("m_lineName"));
        QTest::keyClicks(name, QStringLiteral("Founders"));
        e->findChild<ZtDateTimeEdit*>(QStringLiteral("m_editStartTime"))->setDate(QDate(2027, 2, 2));
        auto* days = e->findChild<QSpinBox*>(QStringLiteral("m_sBoxDays"));
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("2"));
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxLevel"))->setCurrentIndex(2);
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
    });
    // Blocks until the function above has pressed OK with valid data, so the list can be checked
    // on the lines that follow. The locals captured by reference are still alive while it runs.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(refused, QStringList{LoadStringFromID(1738)});
    ASSERT_EQ(names(page->getHolidayData()), QStringList{"Founders"});
    // After adding, the page goes to the new holiday: the year changes to its year, which is not
    // the current choice, its row becomes the current one, and the calendar follows that row.
    EXPECT_EQ(page->findChild<QSpinBox*>(QStringLiteral("m_spinBoxYear"))->value(), 2027);
    EXPECT_EQ(page->tableView()->currentIndex().row(), 0);
    EXPECT_EQ(page->calendar()->getCurDate(), QDate(2027, 2, 2));

    // A second one: the same name is refused; an irregular one overlapping.
    whenEditorOpens([&](ztHolidayAddWidget* e) {
        QTest::keyClicks(e->findChild<QLineEdit*>(QStringLiteral("m_lineName")), QStringLiteral("Founders"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
        refused << spy.lastText();
        e->findChild<QLineEdit*>(QStringLiteral("m_lineName"))->clear();
        QTest::keyClicks(e->findChild<QLineEdit*>(QStringLiteral("m_lineName")), QStringLiteral("Fair"));
        QTest::mouseClick(e->findChild<QRadioButton*>(QStringLiteral("m_rBtnIrregular")), Qt::LeftButton);
        EXPECT_FALSE(e->findChild<QWidget*>(QStringLiteral("m_editStartTime"))->isVisible());
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxYear"))->setCurrentText(QStringLiteral("2027"));
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxMon"))->setCurrentIndex(1);
        // The index counts from 0, so 4 is the fifth week and 0 below is Monday. February 2027
        // begins on a Monday and has 28 days, giving Mondays on the 1st, 8th, 15th and 22nd. The
        // date cannot be formed, and the dialog has to refuse and stay open.
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxWeekNum"))->setCurrentIndex(4);
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxWeek"))->setCurrentIndex(0);
        QTest::mouseClick(e->okButton(), Qt::LeftButton); // no fifth Monday in February 2027
        refused << spy.lastText();
        e->findChild<QComboBox*>(QStringLiteral("m_comBoxWeekNum"))->setCurrentIndex(0);
        QTest::mouseClick(e->okButton(), Qt::LeftButton); // the first Monday, 1 February 2027
    });
    QTest::mouseClick(add, Qt::LeftButton);
    // The list still holds the refusal from the first dialog. The texts differ for an empty name,
    // a name already used and a date that does not exist, so the order proves which check stopped
    // each attempt.
    EXPECT_EQ(refused, (QStringList{LoadStringFromID(1738), LoadStringFromID(1740), LoadStringFromID(1739)}));
    EXPECT_EQ(names(page->getHolidayData()), (QStringList{"Founders", "Fair"}));
    EXPECT_EQ(page->getHolidayData().at(1).Date, QDate(2027, 2, 1));
    EXPECT_EQ(page->getHolidayData().at(1).Holiday_type, 2);
    EXPECT_FALSE(spy.showedText(1741)) << "one day before Founders";

    // Changing Fair by its edit button: two days now overlap Founders.
    QTableView* view = page->tableView();
    // Looked up by name, because the table is sorted by date while the list keeps the order of
    // entry: Fair is second in the list but begins a day before Founders.
    const int fairRow = column(page->model(), 1).indexOf(QStringLiteral("Fair"));
    // The edit button is painted by the delegate and is not a widget, so its place is computed
    // with the delegate's own function from the cell in column 6. The click is then sent as mouse
    // events to the viewport.
    const QPoint edit = ZTHolidaySetupDelegate::buttonRect(view->visualRect(page->model()->index(fairRow, 6))).center();
    whenEditorOpens([&](ztHolidayAddWidget* e) {
        EXPECT_TRUE(e->findChild<QRadioButton*>(QStringLiteral("m_rBtnIrregular"))->isChecked());
        EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("m_comBoxWeekNum"))->currentIndex(), 0);
        EXPECT_EQ(e->findChild<QComboBox*>(QStringLiteral("m_comBoxMon"))->currentIndex(), 1);
        auto* days = e->findChild<QSpinBox*>(QStringLiteral("m_sBoxDays"));
        days->selectAll();
        QTest::keyClicks(days, QStringLiteral("2"));
        QTest::mouseClick(e->okButton(), Qt::LeftButton);
    });
    QTest::mouseMove(view->viewport(), edit);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    // Fair now covers 1 and 2 February and Founders 2 and 3 February. An overlap is a notice and
    // not a refusal: the dialog closes and the change is stored in the list.
    EXPECT_TRUE(spy.showedText(1741));
    EXPECT_EQ(page->getHolidayData().at(1).Days, 2) << "kept as entered";

    // A cancelled change and a double click in column 0 change nothing.
    bool cancelled = false;
    whenEditorOpens([&](ztHolidayAddWidget* e) {
        cancelled = true;
        QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
    });
    // A double click as the mouse makes it: a click, then the second press.
    const QPoint cell = view->visualRect(page->model()->index(0, 2)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    EXPECT_TRUE(cancelled) << "a double click in column 2 opens the editor";
    // Column 0 holds the check boxes and must not open the editor. No function is waiting to close
    // a dialog here, so one that did open would keep this line from returning.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(page->model()->index(0, 0)).center());
    EXPECT_EQ(page->getHolidayData().size(), 2);

    // Closing the page saves the holidays, without a message.
    spy.clear();
    // Called directly, so that the page outlives its save and its effect can be checked.
    config.savedata();
    ASSERT_TRUE(clienttest::waitFor([&] {
        return attendancetest::rows(r.dbs(), QStringLiteral("SELECT count(*) FROM TAttendanceHolidaySetting;"))
               == QStringList{QStringLiteral("2")};
    }));
    // Dates are stored as year-month-day text, so ordering by the column gives calendar order. The
    // row for Fair has type 2 with its computed date: the table keeps the resulting day, not the
    // week and weekday that were chosen.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Holiday, Days, Holiday_type, Date, Grade, Annual_cycle "
                                                           "FROM TAttendanceHolidaySetting ORDER BY Date;")),
              (QStringList{QStringLiteral("Fair|2|2|2027-02-01|0|0"), QStringLiteral("Founders|2|1|2027-02-02|2|0")}));
    EXPECT_EQ(spy.count(), 0);
    // A later tab starts from the saved list.
    ztAttendanceWidget again(nullptr);
    EXPECT_EQ(names(again.holidayPage()->getHolidayData()).size(), 2);
}

// The irregular holiday's years are the date box's, so a holiday of any
// year the box takes keeps its year.
TEST(AttendanceHolidays, TheYearListCoversTheDateBoxsYears)
{
    modeltest::Registry r;
    ztHolidayAddWidget editor(QStringList{});
    auto* years = editor.findChild<QComboBox*>(QStringLiteral("m_comBoxYear"));
    auto* date = editor.findChild<ZtDateTimeEdit*>(QStringLiteral("m_editStartTime"));
    ASSERT_TRUE(years && date);
    // First entry, last entry and number of entries are checked together: with max - min + 1
    // entries between the two ends, a gap would show in the count. A list that starts later than
    // the date box would lose the year of an older irregular holiday when it is loaded.
    EXPECT_EQ(years->itemText(0), QString::number(date->minimumDate().year()));
    EXPECT_EQ(years->itemText(years->count() - 1), QString::number(date->maximumDate().year()));
    EXPECT_EQ(years->count(), date->maximumDate().year() - date->minimumDate().year() + 1);
    EXPECT_GE(years->findText(QStringLiteral("2005")), 0);
}

// What the operator sees in a frame's title bar under the program's style
// sheet: the controls the frame shows and no other, none of them under the
// floating title, the title whole, and the icon's pixels as the icon draws
// them. The holiday dialog is narrow: its title once covered all but the
// icon's bottom edge, a stray "_" on the left.
struct TitleBarSeen {
    // The defaults describe a title bar on which nothing was seen. When a frame never appears,
    // this value is returned unchanged, and the test fails on the empty title instead of passing
    // by accident.
    QStringList controls;
    QStringList covered;
    QString title;
    bool titleWhole = false;
    bool iconDrawn = false;
};

// The frame has to be on screen already, because visibility and geometry are read as they stand.
// The controls are collected in a fixed order, icon to close, and the expected lists use the same
// order.
TitleBarSeen seenTitleBar(Dialog_Base* frame)
{
    TitleBarSeen seen;
    Dialog_TitleBar* bar = frame->getDialogTitle();
    QLabel* title = bar->titleLabel();
    seen.title = title->text();
    // Three conditions: the label is shown, it is at least as wide as its text in its own font,
    // and it lies inside the bar. The width check catches text that is cut off, the last one a
    // label that runs over the bar's edge.
    seen.titleWhole = title->isVisible()
                      && title->width() >= title->fontMetrics().horizontalAdvance(title->text())
                      && QRect(QPoint(), bar->size()).contains(title->geometry());
    const std::pair<const char*, QWidget*> controls[] = {{"icon", bar->iconLabel()},
                                                         {"size menu", bar->sizeMenuButton()},
                                                         {"maximise", bar->maxButton()},
                                                         {"close", bar->closeButton()}};
    for (const auto& c : controls) {
        if (!c.second->isVisible())
            continue;
        seen.controls << QLatin1String(c.first);
        // A hidden control is skipped above, so the title may lie over its unused place. For the
        // visible ones a single shared pixel counts as covered.
        if (title->geometry().intersects(c.second->geometry()))
            seen.covered << QLatin1String(c.first);
    }
    QLabel* icon = bar->iconLabel();
    // The icon is drawn once alone and once as part of the frame, and the two pictures must be
    // equal; anything painted over it makes them differ. Both are converted to a format without
    // alpha so that the transparency of the lone picture does not count. The null check matters
    // because two empty images would compare equal.
    const QImage own = icon->grab().toImage();
    const QImage shown = frame->grab(QRect(icon->mapTo(frame, QPoint()), icon->size())).toImage();
    seen.iconDrawn = !own.isNull() && own.convertToFormat(QImage::Format_RGB32) == shown.convertToFormat(QImage::Format_RGB32);
    return seen;
}

// The style sheet must be loaded first, as it changes fonts and sizes in the bar. The frame with
// four controls proves that the probe does see a size menu and a maximise button, so their absence
// in the other two rows means something.
TEST(AttendanceHolidays, TheDialogsTitleBarShowsItsControlsWholeBesideAFrameWithMore)
{
    modeltest::Registry r;
    facetest::AppSheet sheet;
    ASSERT_TRUE(sheet.ok);
    struct Row {
        const char* frame;
        std::function<TitleBarSeen()> open;
        QString title;
        QStringList controls;
    };
    const Row rows[] = {
        {"a frame as narrow as the holiday Add dialog, with its size menu and maximise",
         [] {
             auto* content = new Widget_DialogBase;
             content->setFixedSize(238, 160);
             Dialog_Base frame(content, LoadStringFromID(767), nullptr, false, 0);
             frame.setMaxOrMinEnable(true);
             frame.getDialogTitle()->setMoreBtnVisble(true);
             frame.show();
             TitleBarSeen seen;
             if (QTest::qWaitForWindowExposed(&frame))
                 seen = seenTitleBar(&frame);
             return seen;
         },
         LoadStringFromID(767), {"icon", "size menu", "maximise", "close"}},
        {"the holiday Add dialog, opened by the holiday page's Add button",
         [] {
             ZTFaceConfig config(nullptr);
             config.tabWidget()->setCurrentIndex(3);
             ztAttendanceWidget* tab = config.m_pAttendancePage;
             config.show();
             click(tab->findChild<ZTFaceDevBtn*>(QStringLiteral("m_btnHoliday")));
             TitleBarSeen seen;
             // Runs while the Add button's click below is still blocked, which is why it can write
             // into a local of the enclosing function. The frame is the window around the editor
             // and not the editor itself.
             whenEditorOpens([&seen](ztHolidayAddWidget* e) {
                 if (auto* frame = qobject_cast<Dialog_Base*>(e->window()))
                     if (QTest::qWaitForWindowExposed(frame))
                         seen = seenTitleBar(frame);
                 // Outside both conditions, so the dialog is closed even when the window is no
                 // Dialog_Base or does not appear; otherwise the click below would not return.
                 QTest::mouseClick(e->cancelButton(), Qt::LeftButton);
             });
             QTest::mouseClick(tab->holidayPage()->findChild<QToolButton*>(QStringLiteral("m_btnAdd")), Qt::LeftButton);
             return seen;
         },
         LoadStringFromID(767), {"icon", "close"}},
        {"a wide frame with only its close button",
         [] {
             auto* content = new Widget_DialogBase;
             content->setFixedSize(640, 400);
             Dialog_Base frame(content, LoadStringFromID(767), nullptr, false, 0);
             frame.show();
             TitleBarSeen seen;
             if (QTest::qWaitForWindowExposed(&frame))
                 seen = seenTitleBar(&frame);
             return seen;
         },
         LoadStringFromID(767), {"icon", "close"}},
    };
    for (const Row& row : rows) {
        const TitleBarSeen seen = row.open();
        EXPECT_EQ(seen.title, row.title) << row.frame;
        EXPECT_TRUE(seen.titleWhole) << row.frame;
        EXPECT_EQ(seen.controls, row.controls) << row.frame;
        EXPECT_EQ(seen.covered, QStringList{}) << row.frame;
        EXPECT_TRUE(seen.iconDrawn) << row.frame;
    }
}

// Holidays and leave types are saved when the tab closes: a write the
// store refuses is said, the stored rows stay. The tab is closed as the
// shell closes it (the page is deleted right after its save).
TEST(AttendanceRulesTab, AFailedSaveOnClosingIsSaid)
{
    modeltest::Registry r;
    zt_fake::PopupSpy spy;
    MainWindow* main = modeltest::mainWindow();
    // A QPointer becomes null when the page is deleted. The test uses that to know that the shell
    // has really removed the page, and the pointer is not used afterwards until it is set again.
    QPointer<ZTFaceConfig> config = openRulesTab(main);
    ASSERT_TRUE(config && config->m_pAttendancePage);
    Holiday_data_ h;
    h.Holiday = QStringLiteral("Kept");
    h.Date = QDate(2027, 3, 1);
    h.Days = 1;
    h.Holiday_type = 1;
    config->m_pAttendancePage->holidayPage()->setHolidayData({h});
    // Renaming the tables makes both writes fail while the database itself stays usable. It is
    // done after the page was opened, so loading was not affected and only the closing save meets
    // the missing tables.
    r.dbs().sqlcipher(QStringLiteral("ALTER TABLE TAttendanceHolidaySetting RENAME TO HolidaysAway;"
                                     "ALTER TABLE TAttendanceLeaveSetting RENAME TO LeaveAway;"));
    closeShellTab(main, config);
    // Two waits in this order: first the page goes, then the notice comes. The save must therefore
    // not depend on the page once the tab is closed.
    ASSERT_TRUE(clienttest::waitFor([&] { return config.isNull(); }));
    ASSERT_TRUE(clienttest::waitFor([&] { return spy.count() > 0; }));
    EXPECT_EQ(spy.lastText(), closingFailure(true, true)) << "both halves in the one notice";
    EXPECT_TRUE(Model_ServiceLocator::getAttentanceConfigData()->getholiday().isEmpty())
        << "what the table holds, not what was lost";
    // The tables come back with their old rows, so the same entries can now be saved. What failed
    // to be written was kept aside and is what the reopened tab starts from.
    r.dbs().sqlcipher(QStringLiteral("ALTER TABLE HolidaysAway RENAME TO TAttendanceHolidaySetting;"
                                     "ALTER TABLE LeaveAway RENAME TO TAttendanceLeaveSetting;"));
    // A save that works says nothing, and the holidays are there.
    spy.clear();
    config = openRulesTab(main);
    ASSERT_TRUE(config && config->m_pAttendancePage);
    EXPECT_EQ(names(config->m_pAttendancePage->holidayPage()->getHolidayData()), QStringList{"Kept"})
        << "the tab starts from what was entered";
    config->m_pAttendancePage->holidayPage()->setHolidayData({h});
    closeShellTab(main, config);
    ASSERT_TRUE(clienttest::waitFor([&] { return config.isNull(); }));
    // Closing has removed the page by now, and the row must be in the table. The popup spy was
    // cleared before, so a count of 0 covers the reopening as well as the save.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Holiday FROM TAttendanceHolidaySetting;")),
              QStringList{QStringLiteral("Kept")});
    EXPECT_EQ(spy.count(), 0) << spy.lastText().toStdString();
}

// The same close while another program holds "base" in a write
// transaction: the tab goes at once and the window keeps answering while
// the write waits out the lock; then one notice says it, the stored
// holidays stay stored and in the store, and the next tab shows what was
// entered. Beside it: a close with the database free, silent and saved; a
// lock released before the next close, which then saves what was entered.
TEST(AttendanceRulesTab, AClosingSaveUnderAnotherProgramsLockKeepsStoredAndEntered)
{
    // Both cases share the same steps and the same final check; the lock adds a failed close and a
    // second one in between. The case without a lock shows that the setup itself is silent and
    // saves, so a failure in the other is due to the lock.
    enum class Lock { None, HeldThenReleased };
    const struct {
        const char* name;
        Lock lock;
    } cases[] = {
        {"the database free", Lock::None},
        {"a lock held by another program, released before the next close", Lock::HeldThenReleased},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modeltest::Registry r;
        zt_fake::PopupSpy spy;
        MainWindow* main = modeltest::mainWindow();
        // Hides the helper of the same name inside this loop. The holidays made here are yearly,
        // last one day and are regular.
        auto holiday = [](const char* name, const QDate& date) {
            Holiday_data_ h;
            h.Holiday = QString::fromLatin1(name);
            h.Date = date;
            h.Days = 1;
            h.Holiday_type = 1;
            h.Annual_cycle = true;
            return h;
        };
        const QString storedRows = QStringLiteral("SELECT Holiday FROM TAttendanceHolidaySetting ORDER BY Date;");
        // New Year and Company day stored by a close that works.
        QPointer<ZTFaceConfig> config = openRulesTab(main);
        ASSERT_TRUE(config && config->m_pAttendancePage);
        config->m_pAttendancePage->holidayPage()->setHolidayData(
            {holiday("New Year", QDate(2027, 1, 1)), holiday("Company day", QDate(2027, 6, 1))});
        closeShellTab(main, config);
        ASSERT_TRUE(clienttest::waitFor([&] { return config.isNull(); }));
        // The page can be gone before its rows are written, so the table is polled until they
        // appear. The next step starts from this state, and a write still running would mix with
        // it.
        ASSERT_TRUE(clienttest::waitFor([&] {
            return attendancetest::rows(r.dbs(), storedRows) == QStringList({"New Year", "Company day"});
        }));
        ASSERT_EQ(spy.count(), 0) << spy.lastText().toStdString();

        // The operator adds a holiday and closes the tab.
        config = openRulesTab(main);
        ASSERT_TRUE(config && config->m_pAttendancePage);
        Attendance_HolidaySetupWidget* page = config->m_pAttendancePage->holidayPage();
        ASSERT_EQ(names(page->getHolidayData()), QStringList({"New Year", "Company day"}));
        QList<Holiday_data_> entered = page->getHolidayData();
        entered << holiday("Founders", QDate(2027, 3, 1));
        page->setHolidayData(entered);
        // Held by pointer so that it can be released in the middle of the case and is still
        // released when an assertion leaves the test early. It is taken after the page has been
        // opened and edited, so only the closing save runs into it.
        std::unique_ptr<BaseLockHolder> lock;
        if (c.lock != Lock::None) {
            lock = std::make_unique<BaseLockHolder>(r.dbs().basePath());
            ASSERT_TRUE(lock->held()) << lock->error().toStdString();
        }
        bool answered = false;
        // Queued before the close and run when the event loop gets its turn. If the write blocked
        // the window's thread, this would fire late and the notice would already be there; the two
        // checks below compare exactly that.
        QTimer::singleShot(0, main, [&answered] { answered = true; });
        closeShellTab(main, config);
        EXPECT_TRUE(config.isNull()) << "the tab goes at once";
        if (c.lock != Lock::None) {
            // The window answers while the write still waits on the lock.
            ASSERT_TRUE(clienttest::waitFor([&] { return answered; }));
            EXPECT_EQ(spy.count(), 0) << "said before the write ran: " << spy.lastText().toStdString();
            // The limit is long because the notice comes after the write has given up waiting for
            // the lock.
            ASSERT_TRUE(clienttest::waitFor([&] { return spy.count() > 0; }, 60000));
            EXPECT_EQ(spy.lastText(), closingFailure(true, true));
            QWidget* notice = Msg().popupWidget();
            EXPECT_TRUE(notice && notice->isVisible()) << "the notice is on screen";
            // Gives a second message time to appear, and the notice time to close by itself,
            // before both are ruled out.
            QTest::qWait(1500);
            EXPECT_EQ(spy.count(), 1) << "no later message replaced it";
            EXPECT_TRUE(notice && notice->isVisible()) << "it stays until it is closed";
            EXPECT_EQ(names(Model_ServiceLocator::getAttentanceConfigData()->getholiday()),
                      QStringList({"New Year", "Company day"}))
                << "the store keeps what is stored";
            // Returns after the tool has ended, so the table can be read on the next line without
            // waiting for the lock. The rows must be the two from before: the refused write may
            // not have removed any of them.
            lock.reset();
            EXPECT_EQ(attendancetest::rows(r.dbs(), storedRows), QStringList({"New Year", "Company day"}));
            // Released: the next tab shows what was entered and saves it.
            spy.clear();
            config = openRulesTab(main);
            ASSERT_TRUE(config && config->m_pAttendancePage);
            EXPECT_EQ(names(config->m_pAttendancePage->holidayPage()->getHolidayData()),
                      QStringList({"New Year", "Company day", "Founders"}));
            closeShellTab(main, config);
        }
        // Reached by both cases: by the close without a lock, and by the second close after the
        // release. Ordered by date, Founders on 1 March comes between the other two although it
        // was entered last.
        ASSERT_TRUE(clienttest::waitFor([&] {
            return attendancetest::rows(r.dbs(), storedRows) == QStringList({"New Year", "Founders", "Company day"});
        }));
        EXPECT_EQ(spy.count(), 0) << spy.lastText().toStdString();
        EXPECT_EQ(Model_ServiceLocator::getAttentanceConfigData()->getholiday().size(), 3);
        // The entries kept for the next tab must be dropped once they are stored; otherwise a
        // later tab would show them in place of what the table holds.
        EXPECT_FALSE(Model_ServiceLocator::getAttentanceConfigData()->unsavedEdits().hasHolidays);
    }
}

TEST(AttendanceHolidays, TheCalendarMonthItsMovesAndItsMarks)
{
    modeltest::Registry r;
    ZtHolidayCalendar cal(QDate(2021, 2, 10));
    cal.show();
    // A reference to the calendar's own list. The same 42 buttons are given new dates when the
    // month changes, so the checks below go on using b after each move.
    const QList<ZtHolidayCalendarButton*>& b = cal.dayButtons();
    ASSERT_EQ(b.size(), 42);
    // Six weeks of seven days, beginning on Sunday. 1 February 2021 is a Monday, so one day of
    // January comes first and cell n shows the n-th of February; the rest is filled up to 13
    // March.
    EXPECT_EQ(b.at(0)->getDate(), QDate(2021, 1, 31));
    EXPECT_EQ(b.at(0)->status(), ButtonStatus_OtherMonth);
    EXPECT_EQ(b.at(1)->getDate(), QDate(2021, 2, 1));
    EXPECT_EQ(b.at(28)->getDate(), QDate(2021, 2, 28));
    EXPECT_EQ(b.at(29)->getDate(), QDate(2021, 3, 1));
    EXPECT_EQ(b.at(41)->getDate(), QDate(2021, 3, 13));
    EXPECT_EQ(b.at(10)->status(), ButtonStatus_Selected);
    EXPECT_EQ(b.at(6)->status(), ButtonStatus_Weekend);
    cal.setCurDate(QDate(2023, 1, 10)); // begins on a Sunday
    // When the month itself begins on a Sunday, a full week of the month before is shown first, so
    // the first day is in cell 7 and not in cell 0.
    EXPECT_EQ(b.at(6)->getDate(), QDate(2022, 12, 31));
    EXPECT_EQ(b.at(7)->getDate(), QDate(2023, 1, 1));

    // Leap and Three both cover 29 February 2024, First and Second share the 10th, and None has 0
    // days. When holidays meet on a day, the one earlier in the list gives the cell its name, and
    // a holiday without days marks nothing.
    cal.setHoliday({holiday("Leap", QDate(2024, 2, 29), 1, true), holiday("Three", QDate(2024, 2, 28), 3, true),
                    holiday("First", QDate(2024, 2, 10), 1, false), holiday("Second", QDate(2024, 2, 10), 1, false),
                    holiday("None", QDate(2024, 2, 12), 0, false),
                    holiday("A very long holiday name", QDate(2024, 2, 14), 1, false)});
    cal.setCurDate(QDate(2024, 2, 1));
    // Finds the cell that shows a date and gives null when the date is outside the six weeks. It
    // looks through the buttons on each call, so it stays right after the month has changed.
    auto cellOf = [&](const QDate& d) {
        for (ZtHolidayCalendarButton* c : b)
            if (c->getDate() == d)
                return c;
        return static_cast<ZtHolidayCalendarButton*>(nullptr);
    };
    EXPECT_EQ(cellOf(QDate(2024, 2, 29))->holiday(), QStringLiteral("Leap"));
    EXPECT_EQ(cellOf(QDate(2024, 2, 28))->holiday(), QStringLiteral("Three"));
    EXPECT_EQ(cellOf(QDate(2024, 2, 10))->holiday(), QStringLiteral("First")) << "the earlier in the list";
    EXPECT_TRUE(cellOf(QDate(2024, 2, 12))->holiday().isEmpty());
    EXPECT_TRUE(cellOf(QDate(2024, 3, 1))->holiday().isEmpty()) << "next month's cells carry no name";
    cal.setCurDate(QDate(2025, 2, 1));
    EXPECT_TRUE(cellOf(QDate(2025, 2, 28))->holiday().isEmpty()) << "Three's second day has no 2025 counterpart";

    // A marked day, not selected, is tinted; the selected cell takes the theme colour.
    cal.setCurDate(QDate(2024, 2, 1));
    const QImage shot = cal.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/holiday_calendar.png"));
    ZtHolidayCalendarButton* marked = cellOf(QDate(2024, 2, 29));
    // Near the right edge and below the middle of the cell, away from the day number and the name,
    // so that the background is measured. The point is mapped to the calendar because the picture
    // shows the whole of it.
    const QPoint inMarked = marked->mapTo(&cal, QPoint(marked->width() - 6, marked->height() / 2 + 14));
    EXPECT_EQ(QColor(shot.pixel(inMarked)), QColor(231, 239, 244));
    ZtHolidayCalendarButton* selected = cellOf(QDate(2024, 2, 1));
    EXPECT_EQ(QColor(shot.pixel(selected->mapTo(&cal, QPoint(selected->width() - 6, selected->height() - 6)))),
              QColor(51, 110, 211));

    // Moves and their stops; a grey day of the next month.
    QSignalSpy changed(&cal, &ZtHolidayCalendar::dateChanged);
    cal.setCurDate(QDate(2000, 1, 31));
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_monL")), Qt::LeftButton);
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_yearL")), Qt::LeftButton);
    // January 2000 is the first month the calendar goes to, so neither button may change anything,
    // not even the day.
    EXPECT_EQ(cal.getCurDate(), QDate(2000, 1, 31));
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_monR")), Qt::LeftButton);
    EXPECT_EQ(cal.getCurDate(), QDate(2000, 2, 29)) << "cut to the month's end";
    // The grid for February 2000 runs into March, so the 4th is there as a grey cell. A click on
    // it takes the calendar to March and not just to another mark in February, and the month label
    // must follow.
    QTest::mouseClick(cellOf(QDate(2000, 3, 4)), Qt::LeftButton);
    EXPECT_EQ(cal.getCurDate(), QDate(2000, 3, 4));
    EXPECT_EQ(changed.last().at(0).toDate(), QDate(2000, 3, 4));
    EXPECT_EQ(cal.findChild<QLabel*>(QStringLiteral("label_mon"))->text(), QStringLiteral("March"));
    cal.setCurDate(2050, 12, 5);
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_monR")), Qt::LeftButton);
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_yearR")), Qt::LeftButton);
    // December 2050 is the stop at the other end.
    EXPECT_EQ(cal.getCurDate(), QDate(2050, 12, 5));
    // The wheel over a day moves a month; over the title it does not.
    QWheelEvent up(QPointF(cellOf(QDate(2050, 12, 5))->mapTo(&cal, QPoint(5, 5))), cal.mapToGlobal(QPoint(5, 5)),
                   QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of 120 is one notch of the wheel, here upwards, which goes back one month and keeps
    // the day: 5 December to 5 November.
    QApplication::sendEvent(&cal, &up);
    EXPECT_EQ(cal.getCurDate(), QDate(2050, 11, 5));
    QWheelEvent overTitle(QPointF(100, 20), cal.mapToGlobal(QPoint(100, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&cal, &overTitle);
    EXPECT_EQ(cal.getCurDate(), QDate(2050, 11, 5));
    // An impossible day: nothing shown, nothing sent, moves do nothing.
    const int before = changed.count();
    // 30 February cannot be formed, so the current date is invalid afterwards. The move button
    // then has nothing to start from and must not send a date; the count covers both the call and
    // the click.
    cal.setCurDate(2021, 2, 30);
    QTest::mouseClick(cal.findChild<QToolButton*>(QStringLiteral("toolButton_monR")), Qt::LeftButton);
    EXPECT_EQ(changed.count(), before);
}

// Covers both directions: from the chosen parts to a date, and from a stored date back to the
// parts. The table counts month and weekday from 1 and the combo boxes from 0, hence the - 1; the
// occurrence already counts from 0.
TEST(AttendanceHolidays, TheEditorTurnsAWeekdayOfAMonthIntoADate)
{
    const struct {
        int year, month, occurrence, weekday;
        // February 2024 has its first Monday on the 5th and its last on the 26th, so a fifth one
        // does not exist and the date has to be invalid, not one in March. The second row is the
        // fourth Thursday of November 2024.
        QDate date;
    } cases[] = {{2024, 2, 0, 1, QDate(2024, 2, 5)},
                 {2024, 11, 3, 4, QDate(2024, 11, 28)},
                 {2024, 2, 4, 1, QDate()}};
    for (const auto& c : cases) {
        ztHolidayAddWidget e({});
        QTest::mouseClick(e.findChild<QRadioButton*>(QStringLiteral("m_rBtnIrregular")), Qt::LeftButton);
        e.findChild<QComboBox*>(QStringLiteral("m_comBoxYear"))->setCurrentText(QString::number(c.year));
        e.findChild<QComboBox*>(QStringLiteral("m_comBoxMon"))->setCurrentIndex(c.month - 1);
        e.findChild<QComboBox*>(QStringLiteral("m_comBoxWeekNum"))->setCurrentIndex(c.occurrence);
        e.findChild<QComboBox*>(QStringLiteral("m_comBoxWeek"))->setCurrentIndex(c.weekday - 1);
        EXPECT_EQ(e.getHolidayConfig().Date, c.date) << c.year << "-" << c.month;
        EXPECT_EQ(e.getHolidayConfig().Holiday_type, 2);
    }
    // Loading one back shows its parts; a blank name is a name.
    ztHolidayAddWidget e({QStringLiteral("Other")});
    // The list given to the constructor holds the names already taken. A name of one space is
    // neither empty nor taken, so OK must accept it without trimming. 5 February 2024 is shown as
    // the first Monday, weekday index 0.
    e.setHolidayConfig(holiday(" ", QDate(2024, 2, 5), 3, true, 1, 2));
    EXPECT_EQ(e.findChild<QComboBox*>(QStringLiteral("m_comBoxYear"))->currentText(), QStringLiteral("2024"));
    EXPECT_EQ(e.findChild<QComboBox*>(QStringLiteral("m_comBoxWeek"))->currentIndex(), 0);
    EXPECT_TRUE(e.findChild<QCheckBox*>(QStringLiteral("m_chkLoop"))->isChecked());
    QSignalSpy done(&e, &Widget_DialogBase::doneRequest);
    QTest::mouseClick(e.okButton(), Qt::LeftButton);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
    // Loading and confirming without an edit must not change the holiday; the date is worked out
    // again from the chosen parts and has to come to the same day.
    const Holiday_data_ back = e.getHolidayConfig();
    EXPECT_EQ(back.Date, QDate(2024, 2, 5));
    EXPECT_EQ(back.Days, 3);
    EXPECT_EQ(back.Grade, 1);
    EXPECT_TRUE(e.findChild<QSpinBox*>(QStringLiteral("m_sBoxDays"))->maximum() == 365);
}

// ---- leave groups and their leave types

namespace {

QStringList listNames(const ztLeaveTypeListWidgetModel* m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->getData(r);
    return out;
}

QPoint rowCentre(QListView* view, int row)
{
    return view->visualRect(view->model()->index(row, 0)).center();
}

void pressRow(QListView* view, int row)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, row));
}

// Press on the row, then release on its edit button: the name editor opens.
void openNameEditor(QListView* view, int row)
{
    // The rename button is drawn by the delegate, so its place comes from the delegate's own
    // function applied to the row's rectangle. Press and release have to be on the same spot, as
    // the editor opens on the release.
    const QRect cell = view->visualRect(view->model()->index(row, 0));
    const QPoint edit = ztLeaveTypeListWidgetDelegate::editHitRect(cell).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
}

QLineEdit* openEditor(QAbstractItemView* view, const QModelIndex& index)
{
    // Null when the cell has no open editor, and the tests use that to check that one has closed.
    // The editor belongs to the view, so the pointer must not be used once the name has been
    // taken.
    return qobject_cast<QLineEdit*>(view->indexWidget(index));
}

QPoint typeBox(QTableView* view, int row)
{
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = view->visualRect(view->model()->index(row, 0));
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center();
}

} // namespace

// The page keeps the types of all groups in a map by group name, while the table on the right
// shows those of one group. Most steps here check that the map stays right when the shown group is
// changed, renamed or deleted.
TEST(AttendanceLeaveTypes, GroupsAreAddedFoundRenamedAndDeletedWithTheirTypes)
{
    modeltest::Registry r;
    Attendance_LeaveSetupWidget page(nullptr);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The input is uneven on purpose: EAST and Sick are groups without an entry for types, and
    // Gone has types but no group. The first kind gets an empty list, the second is dropped when
    // the data is collected for saving.
    page.setLeaveTypeData({"Annual leave", "EAST", "Sick"}, {{"Annual leave", {"Paid", "Unpaid"}}, {"Gone", {"x"}}});
    EXPECT_EQ(page.childTypes().value("EAST"), QStringList()) << "a group without types gets an empty list";
    QListView* groups = page.groupView();
    auto* typeAdd = page.findChild<QToolButton*>(QStringLiteral("m_BtnChirdAdd"));
    // Types belong to a group, so adding one is not possible until a group is shown.
    EXPECT_FALSE(typeAdd->isEnabled());

    // New names count up past those taken.
    auto* groupAdd = page.findChild<QToolButton*>(QStringLiteral("m_BtnGroupAdd"));
    QTest::mouseClick(groupAdd, Qt::LeftButton);
    QTest::mouseClick(groupAdd, Qt::LeftButton);
    EXPECT_EQ(listNames(page.listModel()).mid(3), (QStringList{"New leave group", "New leave group(1)"}));

    // Search: a case-sensitive part of a name, by the magnifier only.
    auto* search = page.findChild<QLineEdit*>(QStringLiteral("m_LinEditSearch"));
    QTest::keyClicks(search, QStringLiteral("ea"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(page.shownRow(), -1) << "Enter starts no search";
    page.searchAction()->trigger();
    // The search goes from the top and stops at the first hit. "ea" is found in Annual leave, in
    // row 0; the new groups further down contain it as well. The hit is shown as if it had been
    // pressed, with its types in the table.
    EXPECT_EQ(page.shownRow(), 0);
    EXPECT_EQ(page.listDelegate()->highlightedRow(), 0);
    EXPECT_EQ(page.tableModel()->getTypeinfoList(), (QStringList{"Paid", "Unpaid"}));
    EXPECT_TRUE(typeAdd->isEnabled());
    search->clear();
    QTest::keyClicks(search, QStringLiteral("zz"));
    page.searchAction()->trigger();
    // A search without a hit ends the display of the group found before: no shown row, no
    // highlight and an empty table. Emptying the table must not be taken for deleting the types,
    // which the last check of this step covers.
    EXPECT_EQ(page.shownRow(), -1);
    EXPECT_EQ(page.listDelegate()->highlightedRow(), -1);
    EXPECT_FALSE(groups->currentIndex().isValid());
    EXPECT_EQ(page.tableModel()->rowCount(), 0);
    EXPECT_EQ(page.childTypes().value("Annual leave"), (QStringList{"Paid", "Unpaid"})) << "kept";

    // Types added to the shown group stay with it when a group is added.
    pressRow(groups, 2);
    // Goes to Sick, the group in row 2. Adding another group right afterwards must not lose this
    // type or move it to the new group.
    QTest::mouseClick(typeAdd, Qt::LeftButton);
    EXPECT_EQ(page.tableModel()->getTypeinfoList(), QStringList{"New leave type"});
    QTest::mouseClick(groupAdd, Qt::LeftButton);

    // Renaming Annual leave in place, then showing another group.
    pressRow(groups, 0);
    openNameEditor(groups, 0);
    QLineEdit* editor = openEditor(groups, page.listModel()->index(0));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Annual leave"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Holiday leave"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate takes the text on its way out of the key event.
    EXPECT_TRUE(clienttest::waitFor([&] { return page.listModel()->getData(0) == QLatin1String("Holiday leave"); }));
    EXPECT_EQ(openEditor(groups, page.listModel()->index(0)), nullptr) << "closed once taken";
    // Showing another group puts the table's types back into the map. They have to go under the
    // new name, and the old key has to disappear, or the types would be lost with it when saving.
    pressRow(groups, 1);
    EXPECT_EQ(page.childTypes().value("Holiday leave"), (QStringList{"Paid", "Unpaid"}));
    EXPECT_FALSE(page.childTypes().contains("Annual leave"));

    // A release on the edit button 2 pixels from the edge opens nothing.
    const QRect cell = groups->visualRect(page.listModel()->index(1, 0));
    QTest::mousePress(groups->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 2, cell.center().y()));
    QTest::mouseRelease(groups->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.right() - 2, cell.center().y()));
    EXPECT_EQ(openEditor(groups, page.listModel()->index(1)), nullptr);

    // Deleting the shown group; the others keep their types.
    auto* groupDel = page.findChild<QToolButton*>(QStringLiteral("m_BtnGroupDel"));
    // The shown group is EAST in row 1. Afterwards no group is shown, so the types still in the
    // table cannot be written to the group that moves up into row 1, which is now Sick.
    QTest::mouseClick(groupDel, Qt::LeftButton);
    EXPECT_EQ(listNames(page.listModel()), (QStringList{"Holiday leave", "Sick", "New leave group", "New leave group(1)",
                                                        "New leave group(2)"}));
    EXPECT_EQ(page.shownRow(), -1);
    pressRow(groups, 1);
    EXPECT_EQ(page.tableModel()->getTypeinfoList(), QStringList{"New leave type"});

    const QStringList saved = page.saveGroupData();
    const QMap<QString, QStringList> types = page.saveChirdData();
    EXPECT_EQ(saved.size(), 5);
    EXPECT_FALSE(types.contains("Gone")) << "a key that is no group is dropped";
    EXPECT_EQ(types.value("Sick"), QStringList{"New leave type"});
    EXPECT_EQ(types.value("Holiday leave"), (QStringList{"Paid", "Unpaid"}));
    // Rows before the first and after the last give an empty text, so a caller may pass the -1
    // that stands for no shown row.
    EXPECT_TRUE(page.listModel()->getData(-1).isEmpty());
    EXPECT_TRUE(page.listModel()->getData(9).isEmpty());
}

TEST(AttendanceLeaveTypes, ChildTypesAreCheckedDeletedAndRenamedInTheirTable)
{
    modeltest::Registry r;
    Attendance_LeaveSetupWidget page(nullptr);
    page.resize(900, 600);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Two types share the name A, which makes it visible further down whether rows are told apart
    // by position or by name.
    page.setLeaveTypeData({"G"}, {{"G", {"A", "B", "A"}}});
    pressRow(page.groupView(), 0);
    QTableView* view = page.typeView();
    ztLeaveTypeModel* m = page.tableModel();
    auto* del = page.findChild<QToolButton*>(QStringLiteral("m_BtnChirdDel"));
    QHeaderView* header = view->horizontalHeader();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 1));
    EXPECT_EQ(page.header()->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(del->isEnabled());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 2));
    EXPECT_EQ(page.header()->checkState(), Qt::Checked);
    // A second click on each box takes its mark away. The header goes back to unchecked and the
    // delete button is disabled with the last one.
    for (int row : {0, 1, 2})
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, row));
    EXPECT_EQ(page.header()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(del->isEnabled());
    // The header: partly checked, a press on the box checks all; beside it
    // the box's own state is applied again.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 0));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, page.header()->checkBoxRect().center());
    for (int row : {0, 1, 2})
        EXPECT_TRUE(m->index(row, 0).data(ztLeaveTypeModel::kCheckRole).toBool());
    // The rows are all checked now, so the same press takes every mark away.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, page.header()->checkBoxRect().center());
    EXPECT_FALSE(m->index(0, 0).data(ztLeaveTypeModel::kCheckRole).toBool());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 1));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 4));
    EXPECT_FALSE(m->index(1, 0).data(ztLeaveTypeModel::kCheckRole).toBool()) << "beside the box: all unchecked";
    EXPECT_EQ(page.header()->checkState(), Qt::PartiallyChecked) << "the box itself keeps its look";

    // Names [A, B, A] with the third checked: the first A goes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, typeBox(view, 2));
    // Deletion goes by name: the checked row supplies "A", and the first entry with that name is
    // removed. [A, B, A] becomes [B, A], the remaining A being the one that was checked. The marks
    // are gone afterwards, so the button is disabled.
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(m->getTypeinfoList(), (QStringList{"B", "A"}));
    EXPECT_FALSE(del->isEnabled());

    // Renaming by the edit button: the editor closes at the next left click.
    QSignalSpy closes(page.tableDelegate(), &ztLeaveTypeDelegate::closeTypeEditor);
    // The button is in column 2, while the editor it opens is in column 1, where the name is.
    const QPoint edit = ztLeaveTypeDelegate::buttonRect(view->visualRect(m->index(1, 2))).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    QLineEdit* editor = openEditor(view, m->index(1, 1));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("A"));
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Marriage"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate takes the text after the key event has been handled, so the model is polled.
    // Return stores the name but leaves the editor open, unlike in the group list; the click on
    // another row is what closes it.
    EXPECT_TRUE(clienttest::waitFor([&] { return m->getTypeinfoList() == QStringList{"B", "Marriage"}; }));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(m->index(0, 1)).center());
    EXPECT_GE(closes.count(), 1);
    // The signal carries the row whose editor is closed, not the row that was clicked.
    EXPECT_EQ(closes.last().at(0).toInt(), 1);
    EXPECT_EQ(openEditor(view, m->index(1, 1)), nullptr);
    const QImage shot = page.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/leave_types.png"));
}

TEST(AttendanceLeaveTypes, ClosingThePageStoresTheGroupsAndTheirTypes)
{
    modeltest::Registry r;
    ZTFaceConfig config(nullptr);
    config.tabWidget()->setCurrentIndex(3);
    ztAttendanceWidget* tab = config.m_pAttendancePage;
    ASSERT_TRUE(tab);
    config.show();
    click(tab->findChild<ZTFaceDevBtn*>(QStringLiteral("m_btnLeave")));
    Attendance_LeaveSetupWidget* page = tab->leavePage();
    ASSERT_TRUE(page->isVisible());
    // The store may already hold groups, so the test counts from what is there. A new group goes
    // to the end, which makes this number the row of the added group.
    const int before = page->listModel()->rowCount();
    auto* groupAdd = page->findChild<QToolButton*>(QStringLiteral("m_BtnGroupAdd"));
    QTest::mouseClick(groupAdd, Qt::LeftButton);
    pressRow(page->groupView(), before);
    // The group pressed just before receives both types. Unlike group names, type names are not
    // counted up: two clicks give the same name twice, and both must reach the table as rows of
    // their own.
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("m_BtnChirdAdd")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("m_BtnChirdAdd")), Qt::LeftButton);
    config.savedata();
    const QStringList groups = attendancetest::rows(r.dbs(), QStringLiteral("SELECT Leave_Type FROM TAttendanceLeaveSetting;"));
    EXPECT_EQ(groups.size(), before + 1);
    EXPECT_TRUE(groups.contains(QStringLiteral("New leave group")));
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Type FROM TAttendanceType WHERE L_Type = 'New leave group';")),
              (QStringList{"New leave type", "New leave type"}));
    // Saving again replaces rather than adds.
    config.savedata();
    // The number of rows must not grow, which shows that the old rows are removed before the list
    // is written again. A later tab then loads the same number of groups.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT count(*) FROM TAttendanceLeaveSetting;")),
              QStringList{QString::number(before + 1)});
    ztAttendanceWidget again(nullptr);
    EXPECT_EQ(again.leavePage()->listModel()->rowCount(), before + 1);
}
