// The attendance rules tab of the face configuration page over the real rules
// store and "base": its sub-page buttons, the basic rules loaded from and
// saved to the table with the save button, the refused inconsistent times
// and the linked times; the overtime levels with their week grid driven by
// pointer events, loaded from and saved to the table.
#include "face_test_support.h"

#include "attendance_basicsetupwidget.h"
#include "attendance_personnelmanagementwidget.h"
#include "attendance_workovertimesetupwidget.h"
#include "attendance_test_env.h"
#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancescheduleframe.h"
#include "ztattendancewidget.h"
#include "ztfacedevbtn.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The press lands at the centre of the widget's own rectangle and goes to that widget directly, so
// it does not depend on where the window sits on the screen.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Gives null when the page has no such child. The callers dereference the result at once, so an
// object name changed in the form ends the run with a crash instead of a failed check.
QTimeEdit* timeEdit(QWidget* page, const char* name)
{
    return page->findChild<QTimeEdit*>(QLatin1String(name));
}

QList<int> selectedButtons(ztAttendanceWidget& tab)
{
    // A list instead of one index, so that two highlighted buttons or none at all also show up as
    // a mismatch.
    QList<int> out;
    // In the order of the stacked pages: the index of a name is also the index of its page, which
    // lets the callers compare the result with the current page number.
    const char* names[] = {"m_btnBasic", "m_btnWorkOverTime", "m_btnHoliday", "m_btnLeave", "m_btnPersonnel"};
    for (int i = 0; i < 5; ++i)
        if (tab.findChild<ZTFaceDevBtn*>(QLatin1String(names[i]))->isSelectedEx())
            out << i;
    return out;
}

} // namespace

TEST(AttendanceRulesTab, SubPageButtonsShowTheirPageAndOnlyItsButtonLooksSelected)
{
    modeltest::Registry r;
    ztAttendanceWidget tab(nullptr);
    tab.resize(939, 558);
    tab.show();
    EXPECT_EQ(tab.stackedWidget()->currentIndex(), 0);
    EXPECT_EQ(selectedButtons(tab), QList<int>{0});
    // Personnel comes first because the tab opens on page 0: a first click on the basic button
    // would change nothing and so prove nothing. As listed, each click leads to a page other than
    // the one on show.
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
        EXPECT_EQ(selectedButtons(tab), QList<int>{c.page}) << c.button;
    }
    EXPECT_EQ(tab.stackedWidget()->widget(4), tab.personnelPage());
}

// Saves through one tab and reads through another. The inner block destroys the first tab before
// the table is queried, so the second cannot take its values from the first one's widgets.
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
        EXPECT_EQ(page->getOnDutyTime(), QTime(8, 30));
        EXPECT_EQ(page->getOffDutyTime(), QTime(17, 30));
        // Both variables are reused for the two windows. The clock-in window ends at the on-duty
        // time 8:30 and the clock-out window starts at the off-duty time 17:30.
        QTime a, b;
        page->getInEffectiveTime(a, b);
        EXPECT_EQ(a, QTime(8, 0));
        EXPECT_EQ(b, QTime(8, 30));
        page->getOutEffectiveTime(a, b);
        EXPECT_EQ(a, QTime(17, 30));
        EXPECT_EQ(b, QTime(18, 0));

        // What a person does: rest days, limits, results, a later start.
        tab.show();
        // The rest days are bits of one number: Friday and Sunday together give 16 + 64 = 80, the
        // value expected in the table below.
        click(page->findChild<QCheckBox*>(QStringLiteral("m_chkFri")));
        click(page->findChild<QCheckBox*>(QStringLiteral("m_chkSun")));
        auto* late = page->findChild<QSpinBox*>(QStringLiteral("m_spinBoxLate"));
        late->setFocus();
        // With the old 0 selected, the first key replaces it. The 7 is taken, then the 5 would
        // make 75, which is above the limit, so that key is dropped and 7 stays.
        late->selectAll();
        QTest::keyClicks(late, QStringLiteral("75"));
        EXPECT_EQ(late->value(), 7) << "above 60 is not taken";
        page->findChild<QComboBox*>(QStringLiteral("m_cBoxDisArrive"))->setCurrentIndex(1);
        QTimeEdit* onDuty = timeEdit(page, "m_tEditOnWork");
        onDuty->setFocus();
        // The key steps the section the cursor is in, here the hours, so 8:30 becomes 9:30. The
        // edit that ends the clock-in window must follow without being touched itself.
        QTest::keyClick(onDuty, Qt::Key_Up);
        EXPECT_EQ(onDuty->time(), QTime(9, 30));
        EXPECT_EQ(timeEdit(page, "m_tEditArriveR")->time(), QTime(9, 30)) << "the clock-in window ends on duty";
        click(page->findChild<QPushButton*>(QStringLiteral("m_btnSave")));
        // The confirmation may come some time after the click, so this waits for its text for up
        // to 20 seconds. Without the wait the query below could run before the row is written.
        ASSERT_TRUE(clienttest::waitFor([&] { return spy.showedText(225); }, 20000));
    }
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

// The setters accept inconsistent times; the check comes with the save button. A refused set must
// show the message and emit no save request, an accepted one must emit exactly one request and no
// message.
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
        // Both spies are created anew for each case, so a popup or request from an earlier row
        // cannot count for a later one.
        zt_fake::PopupSpy spy;
        QSignalSpy saved(page, &Attendance_BasicSetupWidget::saveDataReq);
        page->setOnDutyTime(c.onDuty);
        page->setOffDutyTime(c.offDuty);
        // Each window shares one end with a duty time, and setting the window also sets that duty
        // time. Passing the case's own duty times here keeps the values set just above.
        page->setInEffectiveTime(c.inStart, c.onDuty);
        page->setOutEffectiveTime(c.offDuty, c.outEnd);
        click(page->findChild<QPushButton*>(QStringLiteral("m_btnSave")));
        EXPECT_EQ(spy.showedText(1862), c.refused) << c.onDuty.toString().toStdString();
        EXPECT_EQ(saved.count(), c.refused ? 0 : 1);
    }
    // Loading goes through the setters: a stored window end wins over on duty.
    page->setOnDutyTime(QTime(8, 30));
    // On duty was 8:30. The window end 8:45 is set later and moves it, so the order of the setters
    // decides which value remains.
    page->setInEffectiveTime(QTime(8, 0), QTime(8, 45));
    EXPECT_EQ(page->getOnDutyTime(), QTime(8, 45));
    // One invalid time changes neither end of a window.
    page->setInEffectiveTime(QTime(), QTime(7, 0));
    QTime a, b;
    page->getInEffectiveTime(a, b);
    EXPECT_EQ(a, QTime(8, 0));
    EXPECT_EQ(b, QTime(8, 45));
    // The seven day bits add up to 127, so 128 stands for no day. 224 goes in and 96 comes back.
    page->setWeekConfig(96 | 128);
    EXPECT_EQ(page->getWeekConfig(), 96);
}

// ---- overtime levels and their week grid

namespace {

// Four boundaries per day, counted in half hours from midnight: b0 to b1 is level 1, b1 to b2
// level 2, b2 to b3 level 3. Neighbouring levels share a boundary. Tuesday, day 2, takes the
// indexes 4 to 7.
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
    // A move has no button that caused it, so a drag shows only in the set of held buttons. A
    // press or release names the left button as its cause.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), button, buttons, Qt::NoModifier);
    // Delivered synchronously: the grid has handled the event when this returns, so the callers
    // can check its state on the next line.
    QApplication::sendEvent(w, &e);
}

// The handle's grip, a little below the recorded point.
QPoint grip(const ztAttendanceScheduleFrame& grid, int n)
{
    // The recorded point dates from the last paint. After a boundary has moved, the grid must be
    // painted again before this gives the handle's new place.
    return grid.handlePoint(n) + QPoint(0, 3);
}

} // namespace

// The rows run on one grid and build on each other. 18.7 gives 37.4 half hours, cut to 37, and the
// refused rows after it must leave that 37 to 40 as it is. A level writes just its own two
// boundaries, which is why b2 and b3 stay 0.
TEST(AttendanceOvertimeGrid, SpansInHalfHoursAndTheLevelSwitches)
{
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
    // -7 is a value the grid cannot hold, so finding it again proves that the outputs were not
    // written. Levels run from 1 to 3, which puts 4 out of range.
    a = b = -7;
    grid.getData(4, 1, a, b);
    EXPECT_EQ(a, -7) << "out of range leaves the outputs";

    ztAttendanceScheduleFrame fresh(nullptr);
    // Switching a level on widens it and pushes the later boundaries along. Level 3 gets 8 half
    // hours; level 1 then adds 4, moving b3 from 8 to 12; level 2 adds 4 more, moving it to 16.
    fresh.initGradeData(3, true);
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(dayBounds(fresh, day), (QVector<int>{0, 0, 0, 8}));
    fresh.initGradeData(1, true);
    EXPECT_EQ(dayBounds(fresh, 7), (QVector<int>{0, 4, 4, 12}));
    fresh.initGradeData(2, true);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{0, 4, 8, 16}));
    // Switching a level off closes its span at its end and leaves the later levels in place: b0
    // moves up to b1 at 4. When level 2 goes next, b1 moves to 8 and takes b0 of the empty level 1
    // with it.
    fresh.initGradeData(1, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{4, 4, 8, 16}));
    fresh.initGradeData(2, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{8, 8, 8, 16}));
    fresh.initGradeData(3, false);
    EXPECT_EQ(dayBounds(fresh, 3), (QVector<int>{0, 0, 0, 0})) << "the last level off clears the week";
}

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
    // Rounded up, and one pixel is added at each use, so a single move is longer than one column
    // and cannot fall short of the next half hour.
    const int col = int(std::ceil(grid->columnUnit()));

    // Level 2 alone: its start cannot go below 0:00, it stops at its end.
    pointer(grid, QEvent::MouseMove, grip(*grid, 1), Qt::NoButton);
    ASSERT_EQ(grid->activeHandle(), 1);
    EXPECT_EQ(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor,
              Qt::SizeHorCursor);
    pointer(grid, QEvent::MouseButtonPress, grip(*grid, 1), Qt::LeftButton);
    pointer(grid, QEvent::MouseMove, grip(*grid, 1) - QPoint(col + 1, 0), Qt::LeftButton);
    EXPECT_EQ(dayBounds(*grid, 1), (QVector<int>{0, 0, 4, 4})) << "below 0:00 is refused";
    // Eight moves for a way of four half hours, so the last ones push against the stop. The
    // repaint in each round is needed because the grip is worked out from the painted position.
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
    ASSERT_EQ(dayBounds(*g, 2), (QVector<int>{0, 4, 4, 12}));
    g->grab();
    // Handles 5 and 6 (Tuesday b1, b2) lie on one spot; the higher wins.
    pointer(g, QEvent::MouseMove, grip(*g, 5), Qt::NoButton);
    ASSERT_EQ(g->activeHandle(), 6);
    pointer(g, QEvent::MouseButtonPress, grip(*g, 6), Qt::LeftButton);
    // Level 3 starts at 4 and ends at 12, so eight steps reach the stop and the other four must
    // change nothing. The step width of the first page fits here because both pages have the same
    // size.
    for (int step = 0; step < 12; ++step) {
        g->grab();
        pointer(g, QEvent::MouseMove, grip(*g, 6) + QPoint(col + 1, 0), Qt::LeftButton);
    }
    EXPECT_EQ(dayBounds(*g, 2), (QVector<int>{0, 12, 12, 12})) << "b2 moved b1 along and stopped at b3";
    pointer(g, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::NoButton);

    // Three handles stacked at 24:00: hovering there takes the lowest.
    Attendance_WorkOvertimeSetupWidget full(nullptr);
    full.resize(760, 650);
    full.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&full));
    ztAttendanceScheduleFrame* f = full.scheduleFrame();
    full.setGradeState(3, true);
    // Puts b1, b2 and b3 of Monday at 48, while b0 stays at 0. Handle 1 is then the lowest of the
    // stack, unlike the pair above, where the higher one was taken.
    f->setData(1, 1, 0, 24);
    f->setData(2, 1, 24, 24);
    f->setData(3, 1, 24, 24);
    f->grab();
    pointer(f, QEvent::MouseMove, grip(*f, 3), Qt::NoButton);
    EXPECT_EQ(f->activeHandle(), 1);
    pointer(f, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    // Null means that no override cursor is left on the application's stack, so the resize cursor
    // was taken back as often as it was set.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The picture: level 1's colour inside Monday's span, the empty bar white.
    const QImage shot = f->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/overtime_grid.png"));
    // Six columns right of b0 and one row unit down is well inside level 1, whose span covers the
    // whole day from 0 to 48.
    const QPoint mid = f->handlePoint(0) + QPoint(int(6 * f->columnUnit()), int(f->rowUnit()));
    EXPECT_EQ(QColor(shot.pixel(mid)), QColor(255, 211, 76));
    // A resize redraws with the new unit and keeps the boundaries.
    const float before = f->columnUnit();
    f->setFixedWidth(f->width() - 120);
    QApplication::processEvents();
    // The paint works out the new column unit. The boundaries are kept as half hours and not as
    // pixels, so the narrower grid must still report 0 and 48.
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
    // The order matters: a text that is refused must leave the span of the row before it. Refused
    // here are a single number, three parts, and a start after the end.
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
    EXPECT_TRUE(page.getGradeState(2));
    EXPECT_TRUE(page.scheduleFrame()->gradeInUse(2));
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("0-0"));
    // By hand: level 2 grows by two hours on every day.
    page.show();
    auto* box = page.findChild<QCheckBox*>(QStringLiteral("m_chkGrade2"));
    // The box is already checked from the call above. The first click switches level 2 off, the
    // second on again, and that adds 4 half hours to the empty span: 0-0 becomes 0-2.
    click(box);
    click(box);
    EXPECT_EQ(page.getScheduleData(2, 3), QStringLiteral("0-2"));
    page.setCalculationMethod(2);
    // 5 is no known method, so the call is ignored and the 2 set before it stays.
    page.setCalculationMethod(5);
    EXPECT_EQ(page.getCalculationMethod(), 2);
}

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
    // Must come before the tab is created, since the tab loads the levels while it is being built.
    // The spans join up, 17.5-19, 19-21 and 21-21, as neighbouring levels share a boundary in the
    // grid.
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
    // Checked without waiting, unlike the basic rules: this save has to be finished when the click
    // returns.
    EXPECT_TRUE(spy.showedText(225));
    // The method is stored as a flag in the row of the chosen level: choosing level 3 gives 0, 0,
    // 1. Level 3 is switched off, yet its span and ratio are still written.
    EXPECT_EQ(attendancetest::rows(r.dbs(), QStringLiteral("SELECT Overtime_level, Level_state, Mon, Hour_ratio, "
                                                           "Weekend_overtime FROM TAttendanceOvertimeSetting "
                                                           "ORDER BY Overtime_level;")),
              (QStringList{QStringLiteral("1|1|17.5-19|1.5|0"), QStringLiteral("2|1|19-21|2.0|0"),
                           QStringLiteral("3|0|21-21|3.0|1")}));
    // A later tab reads the one flag back as the method.
    ztAttendanceWidget again(nullptr);
    EXPECT_EQ(again.overtimePage()->getCalculationMethod(), 3);
}
