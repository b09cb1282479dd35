// The month calendar with record marks and the date-time edit with its popup.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "x_child.h"
#include "ztcalendar.h"
#include "ztclock.h"
#include "ztdatetimeedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Environment variable that tells the two on-screen suites at the end which side they are on: the
// launching one skips when it is set, the one with the real cases skips when it is not.
const char kChildVar[] = "ZT_WIDGETS_CALENDAR_X_CHILD";

// Delivers one mouse event straight to w, so its effects are there on return. b is the button that
// changed and held the state after the event: a press has the left button in both, a move has it
// only in held, a release only in b. p is in w's coordinates and may lie outside it during a drag.
void sendMouse(QWidget* w, QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Returns null when no cell shows the day; the callers ask only for days in the shown grid.
ZtCalendarButton* cellOf(ZtCalendar& c, const QDate& d)
{
    for (ZtCalendarButton* b : c.cells())
        if (b->getDate() == d)
            return b;
    return nullptr;
}

// A left drag from one cell to another: the pressed cell holds the mouse.
void dragCells(ZtCalendar& c, ZtCalendarButton* from, ZtCalendarButton* to)
{
    sendMouse(from, QEvent::MouseButtonPress, from->rect().center(), Qt::LeftButton, Qt::LeftButton);
    // The cell geometries are taken in the calendar's coordinates and mapped back into the pressed
    // cell, because Qt sends the moves of a drag to the widget that got the press. The stop
    // halfway makes it a drag in steps rather than one jump.
    const QPoint mid = from->mapFrom(&c, (from->geometry().center() + to->geometry().center()) / 2);
    sendMouse(from, QEvent::MouseMove, mid, Qt::NoButton, Qt::LeftButton);
    sendMouse(from, QEvent::MouseMove, from->mapFrom(&c, to->geometry().center()), Qt::NoButton, Qt::LeftButton);
    sendMouse(from, QEvent::MouseButtonRelease, from->mapFrom(&c, to->geometry().center()), Qt::LeftButton,
              Qt::NoButton);
}

} // namespace

TEST(Calendar, MonthGridsNavigationAndSelection)
{
    struct Row {
        QDate shown;
        int firstCellDay;  // the day in cell 0 (of the month before)
        int cellOfFirst;   // the cell of day 1
        int lastCellDay;   // the day in cell 41 (of the month after)
    };
    // The grid has 42 cells with Sunday first. October 2023 starts on a Sunday, yet its 1st stands
    // in cell 7: cells 0 to 6 show 24 to 30 September, cells 7 to 37 the 31 days, and cells 38 to
    // 41 the 1st to 4th of November. February 2024 has its 29 days in cells 4 to 32, which leaves
    // nine for March.
    const Row rows[] = {
        {QDate(2023, 10, 15), 24, 7, 4},    // begins on a Sunday: a whole row of September
        {QDate(2024, 2, 10), 28, 4, 9},     // a leap February beginning on a Thursday
        {QDate(2025, 9, 1), 31, 1, 11},     // begins on a Monday
        {QDate(2026, 12, 1), 29, 2, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown.toString().toStdString());
        ZtCalendar c(r.shown, false, true);
        QSignalSpy changed(&c, &ZtCalendar::dateChanged);
        // Selecting the day the calendar was built with must still announce itself, exactly once.
        c.setSelectDate(r.shown);
        EXPECT_EQ(changed.size(), 1);
        // The current date stands for the shown month and is its first day, not the selected day.
        EXPECT_EQ(c.GetCurrentDate(), QDate(r.shown.year(), r.shown.month(), 1));
        EXPECT_EQ(c.cells()[0]->getDate().day(), r.firstCellDay);
        EXPECT_EQ(c.cells()[0]->status(), ButtonStatus_OtherMonth);
        EXPECT_EQ(c.cells()[r.cellOfFirst]->getDate(), QDate(r.shown.year(), r.shown.month(), 1));
        EXPECT_EQ(c.cells()[41]->getDate().day(), r.lastCellDay);
        EXPECT_EQ(c.cells()[41]->status(), ButtonStatus_OtherMonth);
        EXPECT_EQ(cellOf(c, r.shown)->status(), ButtonStatus_Selected);
        for (ZtCalendarButton* b : c.cells()) {
            // Cells of the neighbour months and the selected one have statuses of their own.
            // Comparing the month alone is enough, since 42 days cannot reach the same month of
            // another year.
            if (b->getDate().month() != r.shown.month() || b->getDate() == r.shown)
                continue;
            // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday.
            EXPECT_EQ(b->status(), b->getDate().dayOfWeek() >= 6 ? ButtonStatus_Weekend : ButtonStatus_Workday);
            EXPECT_EQ(b->text(), QString::number(b->getDate().day()));
        }
        // The month texts have consecutive ids, from 521 for January to 532 for December.
        EXPECT_EQ(c.findChild<QLabel*>("label_mon_2")->text(), LoadStringFromID(520 + r.shown.month()));
        EXPECT_EQ(c.findChild<QLabel*>("label_year_2")->text(), QString::number(r.shown.year()));
    }

    // Navigation stops at January 2000 and December 2036 and keeps the selection.
    ZtCalendar c(QDate(2000, 2, 10), false, true);
    // Looked up by object name; a renamed button would come back as null and the clicks below
    // would go through it.
    QToolButton* monthBack = c.findChild<QToolButton*>("toolButton_monB_2");
    QToolButton* monthOn = c.findChild<QToolButton*>("toolButton_monT_3");
    QToolButton* yearBack = c.findChild<QToolButton*>("toolButton_yearB_2");
    QToolButton* yearOn = c.findChild<QToolButton*>("toolButton_yearT_2");
    // The first click goes from February to January 2000, the second has to stay there.
    monthBack->click();
    monthBack->click();
    EXPECT_EQ(c.GetCurrentDate(), QDate(2000, 1, 1));
    yearBack->click();
    EXPECT_EQ(c.GetCurrentDate(), QDate(2000, 1, 1));
    // 36 clicks reach 2036; the other four must do nothing.
    for (int i = 0; i < 40; ++i)
        yearOn->click();
    EXPECT_EQ(c.GetCurrentDate(), QDate(2036, 1, 1));
    // Eleven clicks lead from January to December 2036, and the last three must not roll over into
    // 2037.
    for (int i = 0; i < 14; ++i)
        monthOn->click();
    EXPECT_EQ(c.GetCurrentDate(), QDate(2036, 12, 1));
    EXPECT_EQ(c.getSelectDate(), QDate(2000, 2, 10)) << "navigation keeps the selection";
    EXPECT_EQ(c.findChild<QLabel*>("label_year_2")->text(), "2036");

    // A click on a greyed leading cell selects that day and shows its month.
    c.setSelectDate(QDate(2023, 10, 15));
    // With October 2023 shown, cell 0 is 24 September.
    c.cells()[0]->click();
    EXPECT_EQ(c.getSelectDate(), QDate(2023, 9, 24));
    EXPECT_EQ(c.GetCurrentDate(), QDate(2023, 9, 1));

    // An empty selection keeps the shown month.
    c.setSelectDates({});
    EXPECT_TRUE(c.getSelectDates().isEmpty());
    EXPECT_EQ(c.GetCurrentDate(), QDate(2023, 9, 1));
}

TEST(Calendar, RecordMarksAndTheirTriangle)
{
    ZtCalendar c(QDate(2024, 5, 8), false, true);
    // Sized and shown first, so that the cells have their final geometry before any pixel position
    // is taken from them.
    c.resize(300, 240);
    c.show();
    EXPECT_FALSE(c.curMonthHasRecord());
    c.setRecordFlag(QDate(2024, 5, 3));
    c.setRecordFlag(QDate(2024, 5, 8));
    c.setRecordFlag(QDate(2030, 1, 1));  // shown by no cell: nothing
    EXPECT_TRUE(c.curMonthHasRecord());
    // Asks about the selected day, here the 8th, whereas the line above asks about the whole shown
    // month.
    EXPECT_TRUE(c.curDateHasRecord());
    ZtCalendarButton* third = cellOf(c, QDate(2024, 5, 3));
    const QImage shot = c.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/calendar_marks.png"));
    // QRect::bottomRight is the last pixel inside the cell, so this point lies two pixels in from
    // the corner, within the triangle.
    const QPoint corner = third->geometry().bottomRight() - QPoint(2, 2);
    // The mask drops the alpha byte, which leaves plain RGB to compare.
    EXPECT_EQ(shot.pixel(corner) & 0xFFFFFF, 0xff5500u) << "the record triangle";
    const QPoint topLeft = third->geometry().topLeft() + QPoint(3, 3);
    EXPECT_NE(shot.pixel(topLeft) & 0xFFFFFF, 0xff5500u);
    ZtCalendarButton* fourth = cellOf(c, QDate(2024, 5, 4));
    // The 4th carries no mark, so its corner shows that the colour comes from the record and not
    // from the cell's ordinary look.
    EXPECT_NE(shot.pixel(fourth->geometry().bottomRight() - QPoint(2, 2)) & 0xFFFFFF, 0xff5500u);

    // A display keeps the selected day's mark; the others lose theirs.
    c.setDateRange(QDate(), QDate());
    // The 8th is the selected day and keeps its mark, while the 3rd has to lose its own.
    EXPECT_TRUE(c.curDateHasRecord());
    EXPECT_FALSE(cellOf(c, QDate(2024, 5, 3))->hasRecord());
    c.clearRecordFlag(QDate(2024, 5, 8));
    // The 8th held the last mark, so the month now counts as having none.
    EXPECT_FALSE(c.curMonthHasRecord());
    // A fresh mark on a day that is not selected, so that clearing everything has something to
    // remove.
    c.setRecordFlag(QDate(2024, 5, 9));
    c.clearAllRecordFlag();
    EXPECT_FALSE(c.curMonthHasRecord());
}

// The navigation buttons overlap the month and year labels by a few pixels:
// drawn, they must leave every pixel of both texts as it is without them.
TEST(Calendar, TitleTextsShowWholeBesideTheirButtons)
{
    for (const QDate& d : {QDate(2026, 12, 29), QDate(2027, 9, 1)}) {
        ZtCalendar c(d, false, true);
        c.resize(200, 200);
        c.show();
        const QList<QToolButton*> buttons = c.findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 4);
        // Grabs the same calendar with its four buttons shown or hidden, so the two pictures can
        // differ only by what the buttons draw.
        const auto shot = [&](bool shown) {
            for (QToolButton* b : buttons)
                b->setVisible(shown);
            return c.grab().toImage();
        };
        const QImage bare = shot(false), full = shot(true);
        for (const char* name : {"label_mon_2", "label_year_2"}) {
            auto* l = c.findChild<QLabel*>(QLatin1String(name));
            ASSERT_NE(l, nullptr);
            const int w = l->fontMetrics().horizontalAdvance(l->text());
            // The rectangle around the centred text, one pixel wider on each side and as high as
            // the label. For a label 60 wide with a text of 40 it starts at 9 and is 42 wide. Only
            // this part is compared, because outside it the buttons may well cover the label.
            const QRect text(l->mapTo(&c, QPoint((l->width() - w) / 2 - 1, 0)), QSize(w + 2, l->height()));
            EXPECT_EQ(bare.copy(text), full.copy(text)) << name << " \"" << l->text().toStdString() << "\"";
        }
    }
}

TEST(Calendar, DateRangeEnablesOnlyItsCells)
{
    struct Row {
        const char* what;
        QDate first, last;
        QDate lo, hi;  // the enabled cells, or invalid for none
    };
    // The grid for May 2024 runs from 28 April in cell 0 to 8 June in cell 41. So a range from 1
    // March enables cells only from 28 April on, and one that ends on 27 April misses the grid by
    // a single day.
    const Row rows[] = {
        {"the 10th to the 20th", QDate(2024, 5, 10), QDate(2024, 5, 20), QDate(2024, 5, 10), QDate(2024, 5, 20)},
        {"from a month before into the shown one", QDate(2024, 3, 1), QDate(2024, 5, 2), QDate(2024, 4, 28),
         QDate(2024, 5, 2)},
        {"wholly after the shown cells", QDate(2024, 7, 1), QDate(2024, 7, 31), QDate(), QDate()},
        {"wholly before the shown cells", QDate(2023, 1, 1), QDate(2024, 4, 27), QDate(), QDate()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ZtCalendar c(QDate(2024, 5, 15), false, true);
        c.setDateRange(r.first, r.last);
        for (ZtCalendarButton* b : c.cells()) {
            // Each cell is checked both ways, so a cell enabled outside the range fails as surely
            // as one disabled inside it. The selected 15th gets no exception.
            const bool in = r.lo.isValid() && b->getDate() >= r.lo && b->getDate() <= r.hi;
            EXPECT_EQ(b->isEnabled(), in) << b->getDate().toString().toStdString();
        }
    }
}

TEST(Calendar, DragSelectsARunOfOneMonth)
{
    ZtCalendar c(QDate(2024, 5, 15), false, true);
    c.resize(320, 250);
    c.show();
    // The 3rd and the 10th are both Fridays, so the drag goes straight down one row, and the run
    // takes in the days of both rows between them in calendar order.
    dragCells(c, cellOf(c, QDate(2024, 5, 3)), cellOf(c, QDate(2024, 5, 10)));
    QList<QDate> want;
    for (int d = 3; d <= 10; ++d)
        want.append(QDate(2024, 5, d));
    EXPECT_EQ(c.getSelectDates(), want);
    for (const QDate& d : want)
        EXPECT_EQ(cellOf(c, d)->status(), ButtonStatus_Selected);
    c.grab().save(clienttest::outputDir() + QStringLiteral("/calendar_drag.png"));

    // Backwards, and into another month (which changes nothing more).
    c.setSelectDate(QDate(2024, 5, 15));
    // Cell 0 is 28 April and the stop halfway lies in April as well, so no move reaches another
    // day of May. The press on the 2nd alone must not select it either.
    dragCells(c, cellOf(c, QDate(2024, 5, 2)), c.cells()[0]);
    EXPECT_EQ(c.getSelectDates(), QList<QDate>{QDate(2024, 5, 15)}) << "a drag into another month changes nothing";
    c.setSelectDate(QDate(2024, 5, 15));
    // Done by hand instead of with dragCells, because the selection is checked between the moves.
    ZtCalendarButton* from = cellOf(c, QDate(2024, 5, 2));
    sendMouse(from, QEvent::MouseButtonPress, from->rect().center(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(from, QEvent::MouseMove, from->mapFrom(&c, cellOf(c, QDate(2024, 5, 1))->geometry().center()),
              Qt::NoButton, Qt::LeftButton);
    // The list comes out in ascending order although the drag runs backwards.
    EXPECT_EQ(c.getSelectDates(), (QList<QDate>{QDate(2024, 5, 1), QDate(2024, 5, 2)}));
    sendMouse(from, QEvent::MouseMove, from->mapFrom(&c, c.cells()[0]->geometry().center()), Qt::NoButton,
              Qt::LeftButton);
    EXPECT_EQ(c.getSelectDates(), (QList<QDate>{QDate(2024, 5, 1), QDate(2024, 5, 2)}))
        << "a cell of another month leaves the selection";
    sendMouse(&c, QEvent::MouseButtonRelease, QPoint(1, 1), Qt::LeftButton, Qt::NoButton);

    // Single selection: a drag selects nothing, a click still does.
    ZtCalendar single(QDate(2024, 5, 15), true, true);
    single.resize(320, 250);
    single.show();
    ZtCalendarButton* a = cellOf(single, QDate(2024, 5, 6));
    sendMouse(a, QEvent::MouseButtonPress, a->rect().center(), Qt::LeftButton, Qt::LeftButton);
    sendMouse(a, QEvent::MouseMove, a->mapFrom(&single, cellOf(single, QDate(2024, 5, 9))->geometry().center()),
              Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(single.getSelectDates(), QList<QDate>{QDate(2024, 5, 15)});
    // A Qt button comes up when the pointer leaves it and goes down again on its return, and only
    // a release while it is down is a click. Without this move back the release would select
    // nothing.
    sendMouse(a, QEvent::MouseMove, a->rect().center(), Qt::NoButton, Qt::LeftButton);
    sendMouse(a, QEvent::MouseButtonRelease, a->rect().center(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(single.getSelectDates(), QList<QDate>{QDate(2024, 5, 6)});
}

TEST(Calendar, PersianDatesAcrossLeapYears)
{
    struct Row {
        QDate gregorian;
        int year, month, day;
    };
    // The Persian year begins on 20 or 21 March, and leap years shift the days after them: 1
    // January is 11/10 in 1400 and 1401 but 12/10 in 1399, which began on 20 March. The pairs of
    // neighbouring days check the step from a 31-day month into month 7 and from 29/12 of 1402,
    // not a leap year, into 1403.
    const Row rows[] = {
        {QDate(2019, 3, 21), 1398, 1, 1},  {QDate(2020, 3, 20), 1399, 1, 1},  {QDate(2021, 1, 1), 1399, 10, 12},
        {QDate(2020, 12, 31), 1399, 10, 11}, {QDate(2022, 1, 1), 1400, 10, 11}, {QDate(2023, 3, 21), 1402, 1, 1},
        {QDate(2024, 3, 19), 1402, 12, 29}, {QDate(2024, 3, 20), 1403, 1, 1},  {QDate(2025, 3, 21), 1404, 1, 1},
        {QDate(2017, 9, 23), 1396, 7, 1},   {QDate(2017, 9, 22), 1396, 6, 31}, {QDate(2023, 1, 1), 1401, 10, 11},
    };
    for (const Row& r : rows) {
        // The conversion overwrites its arguments, which go in as month, day, year, so it gets
        // copies of the row's date.
        int m = r.gregorian.month(), d = r.gregorian.day(), y = r.gregorian.year();
        EXPECT_TRUE(MiladiToShamsi(m, d, y));
        // Compared as text, so that a failure prints both whole dates at once.
        EXPECT_EQ(QString::asprintf("%d/%d/%d", y, m, d), QString::asprintf("%d/%d/%d", r.year, r.month, r.day))
            << r.gregorian.toString(Qt::ISODate).toStdString();
    }
    // 1900 and 2100 divide by 100 but not by 400 and are no leap years, while 2000 is one.
    for (int y : {1900, 2000, 2023, 2024, 2100})
        EXPECT_EQ(MiladiIsLeap(y), QDate::isLeapYear(y)) << y;
}

TEST(DateTimeEdit, RightEndOpensThePopupOnceItIsClosedLongEnough)
{
    QDateTime clock(QDate(2024, 5, 8), QTime(12, 0, 0));
    // The widgets now read the local clock through the reference, so time moves only where the
    // test moves it and waits can be checked to the millisecond.
    ZtClock::setClock([&] { return clock; });
    {
        ZtDateTimeEdit edit;
        edit.setDateTime(QDateTime(QDate(2024, 5, 8), QTime(14, 5, 27)));
        // The press positions below count on this width of 180.
        edit.resize(180, 26);
        edit.move(10, 10);
        edit.show();
        ZtDateTimeEditPopup* popup = edit.popup();
        // Moves well past the pause that has to follow a closing, so that only the position
        // decides.
        clock = clock.addSecs(5);
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(100, 13), Qt::LeftButton, Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible()) << "only the right-hand end opens it";
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(180 - 18, 13), Qt::LeftButton, Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        // With a width of 180 the popup opens from x = 163 on; the press at 162 just before had no
        // effect.
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(180 - 17, 13), Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        // On opening, the popup takes over both the date and the time of the edit.
        EXPECT_EQ(popup->calendar()->getSelectDate(), QDate(2024, 5, 8));
        EXPECT_EQ(popup->findChild<QTimeEdit*>("timeEdit")->time(), QTime(14, 5, 27));

        // A half-hour keeps the seconds.
        auto* list = popup->findChild<QListWidget*>("timeList");
        ASSERT_EQ(list->count(), 48);
        EXPECT_EQ(list->item(47)->text(), "23:30");
        // Row 19 is 19 * 30 = 570 minutes after midnight, 9:30; the 27 seconds come from the time
        // that was there.
        list->setCurrentRow(19);
        EXPECT_EQ(popup->findChild<QTimeEdit*>("timeEdit")->time(), QTime(9, 30, 27));

        // Several days dragged: OK takes the first.
        QSignalSpy changed(&edit, &ZtDateTimeEdit::dateChangeEvent);
        popup->calendar()->setSelectDates({QDate(2024, 5, 20), QDate(2024, 5, 21), QDate(2024, 5, 22)});
        // The OK button is found by its translated text, so the test works in whichever language
        // is loaded.
        QPushButton* ok = nullptr;
        for (QPushButton* b : popup->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(315))
                ok = b;
        ASSERT_TRUE(ok);
        ok->click();
        EXPECT_FALSE(popup->isVisible());
        ASSERT_EQ(changed.size(), 1);
        // The first argument of the only signal: the earliest of the three days with the time
        // picked from the list.
        EXPECT_EQ(changed[0][0].toDateTime(), QDateTime(QDate(2024, 5, 20), QTime(9, 30, 27)));
        EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2024, 5, 20), QTime(9, 30, 27)));

        // Right after it closed a press does not reopen it; 301 ms later one does.
        clock = clock.addMSecs(300);
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(175, 13), Qt::LeftButton, Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible());
        clock = clock.addMSecs(1);
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(175, 13), Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(popup->isVisible());

        // A close request hides and keeps it.
        popup->close();
        EXPECT_FALSE(popup->isVisible());
        edit.close();
        EXPECT_FALSE(edit.isVisible());
        // Closing the edit must not replace or drop its popup; it is the same object as at the
        // start.
        EXPECT_EQ(edit.popup(), popup);
    }
    {
        // Date only: OK gives the day at midnight.
        ZtDateTimeEdit edit;
        edit.setonlydate(true);
        edit.setDateTime(QDateTime(QDate(2024, 5, 8), QTime(14, 5, 27)));
        edit.resize(180, 26);
        edit.show();
        clock = clock.addSecs(5);
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(175, 13), Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(edit.popup()->isVisible());
        // isVisibleTo asks whether the list itself was hidden within the popup, whatever the state
        // of the windows around it.
        EXPECT_FALSE(edit.popup()->findChild<QListWidget*>("timeList")->isVisibleTo(edit.popup()));
        edit.popup()->calendar()->setSelectDate(QDate(2024, 6, 2));
        QSignalSpy changed(&edit, &ZtDateTimeEdit::dateChangeEvent);
        // Calls the confirming slot directly in place of a click on OK.
        edit.popup()->yesResponse();
        ASSERT_EQ(changed.size(), 1);
        // The 14:05:27 set before is dropped.
        EXPECT_EQ(changed[0][0].toDateTime(), QDateTime(QDate(2024, 6, 2), QTime(0, 0, 0)));
    }
    // The installed function refers to the local clock, so it has to be taken out before this test
    // returns.
    ZtClock::setClock({});
}

// Placement and the large-screen sizes need real screens: in a child on
// X servers of their own.
TEST(DateTimeEditOnScreen, PlacementAndLargeScreens)
{
    // Keeps the child from starting children of its own.
    if (qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "the child runs the screen cases";
    const zt_fake::XChildRun normal = zt_fake::runOnOwnXServer(kChildVar, QStringLiteral("DateTimeEditX.*"), 1920, 1080);
    // The exit code means something only if the child really started and ran to its end.
    ASSERT_TRUE(normal.started && normal.finished);
    EXPECT_EQ(normal.exitCode, 0) << "the placement cases failed (their output is above)";
    // The same cases again on a screen twice as wide and high, where the popup is expected to
    // grow.
    const zt_fake::XChildRun tall = zt_fake::runOnOwnXServer(kChildVar, QStringLiteral("DateTimeEditX.*"), 3840, 2160);
    ASSERT_TRUE(tall.started && tall.finished);
    EXPECT_EQ(tall.exitCode, 0) << "the large-screen cases failed (their output is above)";
}

TEST(DateTimeEditX, PlacedInEachQuarterOfTheScreen)
{
    if (!qEnvironmentVariableIsSet(kChildVar))
        GTEST_SKIP() << "runs in the child of DateTimeEditOnScreen";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int sw = screen.width();
    const int sh = screen.height();
    struct Row {
        const char* what;
        QPoint at;
        // right means that the popup stands to the right of the edit, top that their upper edges
        // are level; otherwise it stands to the left, or the lower edges are level.
        bool right, top;
    };
    const Row rows[] = {
        {"upper left", {100, 100}, true, true},
        {"upper right", {sw - 300, 100}, false, true},
        {"lower left", {100, sh - 200}, true, false},
        {"lower right", {sw - 300, sh - 200}, false, false},
    };
    QDateTime clock(QDate(2024, 5, 8), QTime(12, 0, 0));
    ZtClock::setClock([&] { return clock; });
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ZtDateTimeEdit edit;
        // Without a frame the window's contents start exactly at the requested position, on which
        // the expected coordinates rest.
        edit.setWindowFlags(Qt::FramelessWindowHint);
        edit.setGeometry(QRect(r.at, QSize(180, 26)));
        edit.show();
        // Showing and moving a window goes through the X server and takes effect later, so the
        // position is awaited before the press.
        ASSERT_TRUE(clienttest::waitFor([&] { return edit.isVisible() && edit.mapToGlobal(QPoint()) == r.at; }));
        clock = clock.addSecs(5);
        sendMouse(&edit, QEvent::MouseButtonPress, QPoint(175, 13), Qt::LeftButton, Qt::LeftButton);
        ZtDateTimeEditPopup* popup = edit.popup();
        ASSERT_TRUE(clienttest::waitFor([&] { return popup->isVisible(); }));
        // On 1920 x 1080 the lower right edit stands at (1620, 880), so the popup belongs at (1620
        // - 323, 880 + 26 - 238) = (1297, 668). The offsets are the normal popup size on both
        // screens.
        const QPoint want(r.right ? r.at.x() + 180 : r.at.x() - 323, r.top ? r.at.y() : r.at.y() + 26 - 238);
        EXPECT_TRUE(clienttest::waitFor([&] { return popup->geometry().topLeft() == want; }, 3000))
            << popup->geometry().x() << "," << popup->geometry().y();
        // Only whole multiples of 1080 above 1080 itself count as large: 2160 does, 1440 would
        // not.
        const bool large = sh > 1080 && sh % 1080 == 0;
        // On 3840 x 2160 this gives 323 * 3840 / 2243 = 552 by 238 * 2160 / 1318 = 390, both
        // rounded down by the integer division.
        const QSize size = large ? QSize(323 * sw / (323 + 1920), 238 * sh / (238 + 1080)) : QSize(323, 238);
        EXPECT_EQ(popup->size(), size);
        if (large) {
            // The inner frame follows its own base height of 200: 200 * 2160 / 1280 = 337.
            EXPECT_EQ(popup->findChild<QFrame*>("frame")->height(), 200 * sh / (200 + 1080));
        }
        // Window 0 stands for the whole screen. The height in the file name keeps the pictures of
        // the two child runs apart.
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            clienttest::outputDir() + QStringLiteral("/datetime_%1_%2.png").arg(sh).arg(QString::fromLatin1(r.what).replace(' ', '_')));
        popup->hide();
    }
    ZtClock::setClock({});
}
