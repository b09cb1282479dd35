// The playback time line: painting, conversions, records, pointers,
// navigation and the mouse, with the host in the playback page's place.
#include "timeline_host.h"

#include "cxmllanguage.h"
#include "inprocess_test.h"
#include "widget_playback_timectrl.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <QToolButton>

using playbacktest::at;
using playbacktest::TimeLineHost;

namespace {

// The expected colours carry no alpha byte because at() drops it; an opaque value such as
// 0xff00ff00 would not equal kGreen. Records of type 1 are expected in green, of type 2 in red and
// of type 64 in blue.
const QRgb kRowColour = 0xc7d6de;
const QRgb kGreen = 0x00ff00;
const QRgb kRed = 0xff0000;
const QRgb kBlue64 = 0x0066b2;

// Rows start at y 30, are 20 pixels high and lie 25 apart, and this gives the middle of one: row 0
// covers 30 to 49 and gives 40, row 2 covers 80 to 99 and gives 90.
int rowY(int row)
{
    return 40 + 25 * row;
}

// The label as the time line should show it, drawn on its background alone.
QImage expectedText(const QImage& shot, const QRect& rect, const QFont& font, const QColor& colour, const QString& text,
                    QRgb background)
{
    // The image has the shot's full size so that rect means the same place in both and
    // sameRegion() can compare them without shifting. fromRgb() ignores the alpha missing from
    // background and fills with an opaque colour.
    QImage image(shot.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgb(background));
    QPainter p(&image);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, text);
    return image;
}

// Pixels of the navigation buttons (child widgets) are not the time line's own.
bool onChild(const QWidget* w, int x, int y)
{
    // The search stops at direct children because geometry() is relative to the parent; for a
    // grandchild x and y would be in the wrong coordinates. Pixels under a hidden button still
    // count as the time line's own.
    for (const QWidget* c : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (c->isVisible() && c->geometry().contains(x, y))
            return true;
    return false;
}

bool sameRegion(const QImage& a, const QImage& b, const QRect& r)
{
    // bottom() and right() of a QRect are inclusive, so the loops reach its last line and column.
    // An empty rect compares nothing and gives true, so a clipped rect must keep some area.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (at(a, x, y) != at(b, x, y))
                return false;
    return true;
}

// btnZoomOut() raises the index, so this goes upwards and does nothing when the target is at or
// below the current index. The target must not exceed 5: there btnZoomOut() leaves the index as it
// is and the loop would not end.
void zoomTo(Widget_Playback_TimeCtrl* line, int zoom)
{
    while (line->zoomIndex() < zoom)
        line->btnZoomOut();
}

} // namespace

TEST(TimeLinePaint, TwoTypesOnOneRowAtTheWidestZoom)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    // Twelve divisions of 66 pixels hold 24 hours, so an hour is 33 pixels: 02:00 lies at x 120 +
    // 66 = 186, 06:00 at 318 and 12:00 at 516.
    ASSERT_EQ(line->divisionWidth(), 66);
    host.addRecord(0, "02:00:00", "06:00:00", 1);
    host.addRecord(0, "12:00:00", "16:00:00", 2);
    const QImage s = host.shot("two_types");
    const int y = rowY(0);
    EXPECT_EQ(at(s, host.xOf("02:00:00") - 1, y), kRowColour) << "nothing before the first record";
    EXPECT_EQ(at(s, host.xOf("02:00:00"), y), kGreen);
    EXPECT_EQ(at(s, host.xOf("04:00:00"), y), kGreen);
    // A bar covers the column of its begin but not that of its end: 317 is the last green column,
    // 318 belongs to the gap.
    EXPECT_EQ(at(s, host.xOf("06:00:00") - 1, y), kGreen);
    for (int x = host.xOf("06:00:00"); x < host.xOf("12:00:00"); ++x)
        ASSERT_EQ(at(s, x, y), kRowColour) << "the gap at x " << x;
    EXPECT_EQ(at(s, host.xOf("12:00:00"), y), kRed);
    EXPECT_EQ(at(s, host.xOf("16:00:00") - 1, y), kRed);
    EXPECT_EQ(at(s, host.xOf("16:00:00"), y), kRowColour);
    EXPECT_EQ(at(s, host.xOf("04:00:00"), rowY(1)), kRowColour) << "the other windows' rows stay empty";
    EXPECT_EQ(at(s, 60, 28), 0xf5f7f8u) << "the background";
}

TEST(TimeLinePaint, ScaleLabelsAtEveryZoomStep)
{
    struct Row {
        int zoom;
        const char* play;
        const char* t0;
        int first;
    };
    // The view starts at the division of the play position, or shows the
    // day's last twelve divisions when it would pass midnight.
    const Row rows[] = {
        {0, "17:45:00", "00:00:00", 0},  {1, "09:20:00", "09:00:00", 9},   {1, "15:20:00", "12:00:00", 12},
        {2, "09:20:00", "09:00:00", 18}, {2, "18:10:00", "18:00:00", 36},  {3, "23:10:00", "21:00:00", 84},
        {4, "10:15:00", "10:10:00", 61}, {5, "00:00:00", "00:00:00", 0},   {5, "23:59:59", "23:00:00", 276},
    };
    // At index 3 a division is 15 minutes, so 23:10 falls in division 92. Twelve from there would
    // end at 104, past the day's 96, and the view starts at 96 - 12 = 84, or 21:00. At index 2,
    // 18:10 is in division 36, and 36 + 12 = 48 just fits.
    for (const Row& r : rows) {
        SCOPED_TRACE(QStringLiteral("zoom %1 at %2").arg(r.zoom).arg(QLatin1String(r.play)).toStdString());
        TimeLineHost host;
        Widget_Playback_TimeCtrl* line = host.line();
        const QTime play = QTime::fromString(QLatin1String(r.play), QStringLiteral("hh:mm:ss"));
        line->SetPointerPos(0, play.hour(), play.minute(), play.second(), false);
        zoomTo(line, r.zoom);
        // zoomTo() has nothing to do for index 0, so one step up and back makes the zoom change
        // happen for this row too, after the play position was set.
        if (r.zoom == 0) {
            line->btnZoomOut();
            line->btnZoomIn();
        }
        EXPECT_EQ(line->startTime().toString("hh:mm:ss"), QLatin1String(r.t0));
        EXPECT_EQ(line->firstDivision(), r.first);
        EXPECT_EQ(line->lastDivision(), r.first + 12);
        const QImage s = host.shot(QStringLiteral("labels_zoom%1").arg(r.zoom));
        QFont font;
        font.setPixelSize(10);
        const int mpd = line->minutesPerDivision();
        const int t0 = line->startTime().hour() * 60 + line->startTime().minute();
        // Twelve divisions have thirteen edges, each with a label. The hour is taken modulo 24, so
        // a view that ends with the day closes with 00:00, not 24:00.
        for (int i = 0; i < 13; ++i) {
            const int t = t0 + i * mpd;
            const int x = 120 + i * line->divisionWidth();
            const QRect rect(QPoint(x - 15, 12), QPoint(x + 15, 21));
            const QString text = QString::asprintf("%02d:%02d", (t / 60) % 24, t % 60);
            const QImage want = expectedText(s, rect, font, QColor(175, 188, 195), text, 0xf5f7f8);
            // The first label's rect starts at x 105; the intersection drops that one column. The
            // last label, centred on x 912, ends at 927 and is compared whole.
            EXPECT_TRUE(sameRegion(s, want, rect.intersected(QRect(106, 0, 1000 - 106, 30)))) << "label " << i << " " << text.toStdString();
        }
    }
}

TEST(TimeLinePaint, RowLabelsInFourRowAndOneRowMode)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    const QFont font(QStringLiteral("Arial"), 10);
    // Windows count from 0 and labels from 1, so row 1 must read 02. The text is centred in the
    // full 120 pixel column while the comparison stops at x 101; narrowing rect itself would shift
    // the expected text.
    const auto label = [&](const QImage& s, int row, const QColor& colour, int number) {
        const QRect rect(QPoint(0, 30 + 25 * row), QPoint(119, 30 + 25 * row + 19));
        const QString text = QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(number, 2, 10, QLatin1Char('0'));
        // Left of the row's record-type button, which sits at the column's right end.
        return sameRegion(s, expectedText(s, rect, font, colour, text, 0xf5f7f8),
                          rect.adjusted(0, 0, -(120 - 102), 0));
    };
    line->setCurSelWnd(1);
    QImage s = host.shot("rows_four");
    EXPECT_TRUE(label(s, 0, QColor(0, 43, 54), 1));
    EXPECT_TRUE(label(s, 1, QColor(255, 0, 0), 2)) << "the selected window's row is red";
    EXPECT_TRUE(label(s, 3, QColor(0, 43, 54), 4));

    // One row makes the widget 30 + 25 = 55 pixels high. Row 0 then stands for the selected window
    // 5, so the record is added to window 5 but looked for at rowY(0).
    line->setSearchChlNum(1);
    line->setCurSelWnd(5);
    host.addRecord(5, "06:00:00", "08:00:00", 1);
    s = host.shot("rows_one");
    EXPECT_EQ(s.height(), 55);
    EXPECT_TRUE(label(s, 0, QColor(255, 0, 0), 6)) << "one row: the selected window's number, red";
    EXPECT_EQ(at(s, host.xOf("07:00:00"), rowY(0)), kGreen) << "the row shows the selected window's records";
    EXPECT_FALSE(line->getWndRecTime(-1));
}

TEST(TimeLinePaint, OverlappingTouchingZeroLengthAndCutRecords)
{
    struct Rec {
        const char* begin;
        const char* end;
        unsigned type;
    };
    // dx shifts the probe from the time's own column: -1 tests the last column before an edge, 0
    // the first one after it.
    struct Probe {
        const char* time;
        int dx;
        QRgb colour;
    };
    struct Row {
        const char* what;
        int zoom;
        QList<Rec> recs;
        QList<Probe> probes;
    };
    // Type 2 ranks above 64, so the rank does not follow the number. In the touching case 10:04:00
    // is 240 s after 10:00:00, and 240 / 109 = 2.2 puts it two columns on; the single column
    // between them must keep the row's colour.
    const Row rows[] = {
        {"a later record that starts early starts at the previous end", 0,
         {{"10:00:00", "12:00:00", 2}, {"11:00:00", "14:00:00", 1}},
         {{"11:00:00", 0, kRed}, {"12:00:00", -1, kRed}, {"12:00:00", 0, kGreen}, {"14:00:00", -1, kGreen}}},
        {"a record inside the previous one is not drawn", 0,
         {{"10:00:00", "14:00:00", 1}, {"11:00:00", "12:00:00", 2}},
         {{"11:30:00", 0, kGreen}}},
        {"a zero-length record keeps one pixel", 1,
         {{"10:00:00", "10:00:00", 2}},
         {{"10:00:00", -1, kRowColour}, {"10:00:00", 0, kRed}, {"10:00:00", 1, kRowColour}}},
        {"a lower type after a zero-length higher one starts one pixel on", 1,
         {{"10:00:00", "10:00:00", 2}, {"10:00:00", "11:00:00", 64}},
         {{"10:00:00", 0, kRed}, {"10:00:00", 1, kBlue64}, {"11:00:00", -1, kBlue64}}},
        {"a higher type after a zero-length lower one covers its pixel", 1,
         {{"10:00:00", "10:00:00", 64}, {"10:00:00", "11:00:00", 2}},
         {{"10:00:00", 0, kRed}, {"10:00:00", 1, kRed}}},
        {"touching records leave no gap", 1,
         {{"08:00:00", "09:00:00", 1}, {"09:00:00", "10:00:00", 2}},
         {{"09:00:00", -1, kGreen}, {"09:00:00", 0, kRed}}},
        {"a bar past the scale's end is cut there", 1,
         {{"11:00:00", "13:00:00", 1}},
         {{"11:00:00", 0, kGreen}, {"12:00:00", -1, kGreen}, {"12:00:00", 0, kRowColour}}},
        // At the widest zoom a pixel column holds about 109 s.
        {"bars narrower than a pixel in one column: the last that is drawn shows", 0,
         {{"10:00:00", "10:00:10", 64}, {"10:00:20", "10:00:30", 1}, {"10:00:40", "10:00:50", 2}},
         {{"10:00:00", -1, kRowColour}, {"10:00:00", 0, kRed}, {"10:00:00", 1, kRowColour}}},
        {"a lower type narrower than a pixel leaves the column to the higher one", 0,
         {{"10:00:00", "10:00:10", 2}, {"10:00:20", "10:00:30", 64}},
         {{"10:00:00", 0, kRed}, {"10:00:00", 1, kRowColour}}},
        {"a bar narrower than a pixel touching a long one of its type", 0,
         {{"09:00:00", "10:00:00", 1}, {"10:00:20", "10:00:30", 1}, {"10:04:00", "10:04:10", 2}},
         {{"09:00:00", 0, kGreen}, {"10:00:00", -1, kGreen}, {"10:00:00", 0, kGreen}, {"10:00:00", 1, kRowColour},
          {"10:04:00", 0, kRed}, {"10:04:00", 1, kRowColour}}},
        {"a record crossing midnight is not drawn", 0,
         {{"23:50:00", "00:10:00", 1}},
         {{"23:55:00", 0, kRowColour}, {"00:05:00", 0, kRowColour}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TimeLineHost host;
        Widget_Playback_TimeCtrl* line = host.line();
        zoomTo(line, r.zoom);
        for (const Rec& rec : r.recs)
            host.addRecord(2, QLatin1String(rec.begin), QLatin1String(rec.end), rec.type);
        const QImage s = host.shot(QStringLiteral("bars"));
        for (const Probe& p : r.probes) {
            const int x = host.xOf(QLatin1String(p.time)) + p.dx;
            EXPECT_EQ(at(s, x, rowY(2)), p.colour) << p.time << " " << p.dx;
            EXPECT_EQ(at(s, x, 30 + 50), p.colour) << "the bar fills the band's top line";
            EXPECT_EQ(at(s, x, 30 + 50 + 19), p.colour) << "and its bottom line";
        }
    }
}

TEST(TimeLineGeometry, TimeToPositionAndBackAtEveryZoomAndWidth)
{
    // 212 is the narrowest width with a usable scale: (212 - 200) / 12 = 1 pixel per division. The
    // others give 16, 66 and 117. Whole-pixel divisions leave a remainder to the right margin,
    // which is 88 at width 1000.
    for (int width : {212, 400, 1000, 1613}) {
        TimeLineHost host(width);
        Widget_Playback_TimeCtrl* line = host.line();
        const int dw = (width - 1 - 199) / 12;
        ASSERT_EQ(line->divisionWidth(), dw);
        ASSERT_EQ(line->rightMargin(), width - 1 - 119 - 12 * dw);
        // The indexes have to rise within one host, since zoomTo() cannot lower them.
        for (int zoom = 0; zoom <= 5; ++zoom) {
            zoomTo(line, zoom);
            const int mpd = line->minutesPerDivision();
            const int start = line->GetStartSecondTime();
            for (int k = 0; k <= 12; ++k) {
                SCOPED_TRACE(QStringLiteral("width %1 zoom %2 step %3").arg(width).arg(zoom).arg(k).toStdString());
                // A time on a division edge and one inside a division.
                for (int secs : {start + k * mpd * 60, start + k * mpd * 60 + mpd * 23}) {
                    // The second time lies 23/60 into its division: with 60 minutes that is 1380
                    // s, and 1380 * 66 / 3600 = 25.3 rounds to x 25. Step 12 is the scale's
                    // excluded right end, and the last second of the day is 86399.
                    if (secs >= start + 12 * mpd * 60 || secs > 86399)
                        continue;
                    const QTime t = QTime(0, 0).addSecs(secs);
                    const int x = line->ChangeTimeToPos(t.hour(), t.minute(), t.second());
                    EXPECT_EQ(x, int((secs - start) * double(dw) / (60 * mpd) + 0.5));
                    QTime back(0, 0, 0);
                    // ChangeTimeToPos() counts from the scale's left end, GetCurTimeByPos() from
                    // the widget's, hence the added 120. Accepted x run from 120 to 120 + 12 * dw
                    // - 1, which is 911 at width 1000, and qMin() holds the argument within that.
                    ASSERT_TRUE(line->GetCurTimeByPos(qMin(x + 120, 120 + 12 * dw - 1), back));
                    EXPECT_LE(qAbs(back.msecsSinceStartOfDay() / 1000 - secs), 60 * mpd / dw + 1)
                        << "back within one pixel's time";
                }
            }
            QTime t(0, 0, 0);
            EXPECT_FALSE(line->GetCurTimeByPos(119, t));
            EXPECT_FALSE(line->GetCurTimeByPos(120 + 12 * dw, t));
            EXPECT_EQ(t, QTime(0, 0, 0)) << "a refused position leaves the time";
            EXPECT_TRUE(line->GetCurTimeByPos(120 + 12 * dw - 1, t));
        }
    }
}

TEST(TimeLineGeometry, TooNarrowDrawsNothingAndIgnoresTheMouse)
{
    // The division width is 0 at 211 and negative below, for example (150 - 200) / 12 = -4. The
    // calls in the loop are made with these values to show that they return and change nothing
    // visible.
    for (int width : {0, 1, 150, 211}) {
        SCOPED_TRACE(width);
        TimeLineHost host(qMax(width, 1));
        Widget_Playback_TimeCtrl* line = host.line();
        line->resize(width, 130);
        EXPECT_LE(line->divisionWidth(), 0);
        host.addRecord(0, "00:00:00", "23:00:00", 1);
        line->ShowPointer(0, true, false);
        line->SetPointerPos(0, 0, 0, 0, false);
        zoomTo(line, 3);
        line->btnForward();
        line->btnNext();
        // Besides the refused position, two conversions are called with their results dropped:
        // without a positive division width they have no value to compare and just have to return.
        QTime t(0, 0, 0);
        EXPECT_FALSE(line->GetCurTimeByPos(120, t));
        (void)line->GetStartSecondTime();
        (void)line->ChangeTimeToPos(12, 0, 0);
        host.press(QPoint(130, 40));
        host.move(QPoint(140, 45));
        host.release(QPoint(140, 45));
        host.move(QPoint(140, 10));
        EXPECT_TRUE(host.seeks.isEmpty());
        EXPECT_TRUE(line->hoverText().isEmpty());
        if (width > 0) {
            const QImage s = host.shot("narrow");
            for (int y = 0; y < s.height(); ++y)
                for (int x = 0; x < s.width(); ++x)
                    if (!onChild(line, x, y)) {
                        ASSERT_EQ(at(s, x, y), 0xf5f7f8u) << "only the background at " << x << "," << y;
                    }
        }
    }
}

TEST(TimeLinePointers, PlayPointersSyncPointerAndTheScaleEnd)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    // Setting a position does not show a pointer: windows 1 and 2 both get 12:00, but only window
    // 1 has been shown.
    line->ShowPointer(1, true, false);
    line->SetPointerPos(1, 12, 0, 0, false);
    line->SetPointerPos(2, 12, 0, 0, false);
    QImage s = host.shot("pointer");
    const int x = host.xOf("12:00:00");
    const int y = 30 + 25 + 2;
    EXPECT_EQ(at(s, x, y + 10), 0x002b36u) << "the pointer's line";
    EXPECT_EQ(at(s, x, y - 4), 0x002b36u) << "the pointer's head";
    EXPECT_EQ(at(s, x, 30 + 50 + 10), kRowColour) << "window 2's pointer is hidden";

    // A pointer at the scale's right end is not drawn.
    line->SetPointerPos(1, 23, 59, 59, false);
    // The step back to index 0 lets the later zoomTo() change the zoom again after midnight is
    // set; from index 1 to 1 it would do nothing. In the view that starts at 00:00, 12:00 falls on
    // x 120 + 792 = 912, one past the scale's last column.
    zoomTo(line, 1);
    line->btnZoomIn();
    line->SetPointerPos(1, 0, 0, 0, false);
    line->ShowPointer(3, true, false);
    zoomTo(line, 1);  // the view 00:00..12:00
    line->SetPointerPos(3, 12, 0, 0, false);
    s = host.shot("pointer_end");
    const int end = 120 + 12 * line->divisionWidth();
    for (int dx = -2; dx <= 0; ++dx)
        EXPECT_NE(at(s, end + dx, 30 + 75 + 10), 0x002b36u);

    // Sync mode: one pointer through every row at the common time.
    line->ShowPointer(0, true, true);
    // In sync mode the common time is read with -1, and the position given with index 0 is drawn
    // in all four rows.
    line->SetPointerPos(0, 6, 0, 0, true);
    EXPECT_EQ(line->getCurPlayTime(-1), QTime(6, 0, 0));
    line->setCurSelWnd(3);
    EXPECT_EQ(line->getCurPlayTime(-1), QTime(6, 0, 0)) << "whichever window is selected";
    s = host.shot("pointer_sync");
    const int xs = host.xOf("06:00:00");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(at(s, xs, rowY(row)), 0x002b36u) << "row " << row;
}

TEST(TimeLineRecords, ValidTimesFaceModeBoundAndRowCopy)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    EXPECT_FALSE(line->IsValidTime(0, QTime(9, 0)));
    host.addRecord(0, "08:00:00", "09:00:00", 1);
    host.addRecord(0, "10:00:00", "11:00:00", 2);
    struct Probe {
        QTime t;
        bool valid;
    };
    // The span runs from the first begin to the last end, both included, and ignores gaps: 09:30
    // lies between the two records and is valid, 11:00:00 is valid, 11:00:01 is not.
    for (const Probe& p : {Probe{QTime(8, 0, 0), true}, Probe{QTime(9, 30, 0), true}, Probe{QTime(11, 0, 0), true},
                           Probe{QTime(7, 59, 59), false}, Probe{QTime(11, 0, 1), false}})
        EXPECT_EQ(line->IsValidTime(0, p.t), p.valid) << p.t.toString().toStdString();
    EXPECT_EQ(line->GetWndRecFileNum(0), 2);
    EXPECT_EQ(line->getAllRecFilesCount(16), 0);
    EXPECT_EQ(line->getRecordFileType(0), 2u);

    // Face mode: the last record's end second is the bound.
    TimeLineHost face;
    Widget_Playback_TimeCtrl* f = face.line();
    f->SetFaceModeState(true);
    face.addRecord(1, "10:00:00", "10:15:20", 1);
    f->SetPointerPos(1, 10, 10, 0, false);
    struct Step {
        int h, m, s;
        bool refused;
    };
    // A refusal has two signs: window 1 is reported and its play time stays at 10:10:00. Seconds
    // 20 and 59 of the end's minute are refused, while 10:16:00 is taken. The accepted step comes
    // last because it moves the play time.
    for (const Step& st : {Step{10, 15, 20, true}, Step{10, 15, 59, true}, Step{10, 16, 0, false}}) {
        face.outOfBounds.clear();
        const QTime before = f->getCurPlayTime(1);
        f->SetPointerPos(1, st.h, st.m, st.s, false);
        EXPECT_EQ(face.outOfBounds, st.refused ? QList<int>{1} : QList<int>{});
        EXPECT_EQ(f->getCurPlayTime(1), st.refused ? before : QTime(st.h, st.m, st.s));
    }
    f->SetPointerPos(16, 10, 0, 0, false);
    f->SetPointerPos(-1, 10, 0, 0, false);

    // A row handed out by one time line is copied into another.
    line->ShowPointer(0, true, false);
    line->SetPointerPos(0, 10, 30, 0, false);
    // The pointer leads into the first host's time line, so that host must live until the row is
    // copied. The play position is set beforehand to show that it is carried over together with
    // the two records.
    _WndInfo* row = line->getWndRecTime(0);
    ASSERT_TRUE(row);
    TimeLineHost single;
    single.line()->AddWndRecTimeFish(row);
    EXPECT_TRUE(single.line()->isSinglePlayer());
    EXPECT_EQ(single.line()->GetCurSelWnd_(), 0);
    EXPECT_EQ(single.line()->GetWndRecFileNum(0), 2);
    EXPECT_EQ(single.line()->getCurPlayTime(0), QTime(10, 30, 0));
    const QImage s = single.shot("single_player");
    EXPECT_EQ(at(s, single.xOf("10:45:00"), rowY(0)), kRed);
    EXPECT_EQ(at(s, single.xOf("08:30:00"), rowY(1)), 0xf5f7f8u) << "one row only";
    // From then on the record end bounds the pointer.
    single.line()->SetPointerPos(0, 11, 0, 0, false);
    // SetFaceModeState() was not called on this time line; the copied row is enough to bring in
    // the bound, and 11:00:00, the last record's end itself, is already reported.
    EXPECT_EQ(single.outOfBounds, QList<int>{0});
}

TEST(TimeLineNavigation, StepsAndZoomAtTheirEndsFollowingAndRecentring)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    // btnZoomIn() lowers the index and btnZoomOut() raises it; btnNext() steps to earlier times
    // and btnForward() to later ones.
    line->btnZoomIn();
    EXPECT_EQ(line->zoomIndex(), 0) << "zoom minus at 0 does nothing";
    line->btnNext();
    line->btnForward();
    EXPECT_EQ(line->firstDivision(), 0) << "zoom 0 shows the whole day";
    EXPECT_EQ(line->startTime(), QTime(0, 0));
    zoomTo(line, 5);
    line->btnZoomOut();
    EXPECT_EQ(line->zoomIndex(), 5) << "zoom plus at 5 does nothing";
    EXPECT_EQ(line->minutesPerDivision(), 5);

    // The left arrow at the day's first division and the right arrow at its last.
    line->btnNext();
    EXPECT_EQ(line->firstDivision(), 0);
    // At index 5 the day has 288 divisions of 5 minutes, so the view can start at division 276 at
    // the latest, which is 23:00. The steps beyond the 276 needed must change nothing.
    for (int i = 0; i < 400; ++i)
        line->btnForward();
    EXPECT_EQ(line->lastDivision(), 288);
    EXPECT_EQ(line->startTime(), QTime(23, 0));
    line->btnForward();
    EXPECT_EQ(line->lastDivision(), 288);
    line->btnNext();
    EXPECT_EQ(line->startTime(), QTime(22, 55));

    // The arrows are the navigation buttons.
    TimeLineHost buttons;
    Widget_Playback_TimeCtrl* b = buttons.line();
    b->findChild<QToolButton*>("timeLineZoomPlus")->click();
    EXPECT_EQ(b->zoomIndex(), 1);
    // The button timeLineNext steps later, while the method btnNext() steps earlier: a click here
    // turns 00:00 into 01:00, the call above turned 23:00 into 22:55.
    b->findChild<QToolButton*>("timeLineNext")->click();
    EXPECT_EQ(b->startTime(), QTime(1, 0));
    b->findChild<QToolButton*>("timeLinePrev")->click();
    EXPECT_EQ(b->startTime(), QTime(0, 0));
    b->findChild<QToolButton*>("timeLineZoomMinus")->click();
    EXPECT_EQ(b->zoomIndex(), 0);

    // Following a target: it ends within the first nine divisions.
    TimeLineHost follow;
    Widget_Playback_TimeCtrl* f = follow.line();
    follow.addRecord(0, "00:00:00", "23:00:00", 1);
    zoomTo(f, 2);  // 00:00..06:00
    follow.move(QPoint(follow.xOf("05:45:00"), 40));
    follow.press(QPoint(follow.xOf("05:45:00"), 40));
    follow.release(QPoint(follow.xOf("05:45:00"), 40));
    EXPECT_EQ(f->moveTarget().hour(), 5);
    // 05:45 is in division 11. Nine divisions from number 3 end at 06:00 and hold it, from number
    // 2 they would end at 05:30, so the view moves by three divisions and starts at 01:30.
    f->AutoGoToMovPos();
    EXPECT_EQ(f->startTime(), QTime(1, 30)) << "05:45 is before the ninth division's end";
    f->SetPointerPos(0, 23, 50, 0, false);
    for (int i = 0; i < 60; ++i)
        f->btnForward();
    const QTime endView = f->startTime();
    f->SetCurPlayPosCenter(true);
    EXPECT_EQ(f->startTime(), endView) << "the view at the end of the day stays";
    f->SetPointerPos(0, 2, 10, 0, false);
    f->SetCurPlayPosCenter(false);
    EXPECT_LE(f->GetStartSecondTime(), 2 * 3600 + 600) << "back far enough to show the play position";
    // 2 * 3600 + 600 is 02:10 in seconds and 12 * 30 * 60 the six hours the view spans. The two
    // checks ask that 02:10 is in view, not where it stands.
    EXPECT_GT(f->GetStartSecondTime() + 12 * 30 * 60, 2 * 3600 + 600);
    f->SetPointerPos(0, 20, 0, 0, false);
    f->SetCurPlayPosCenter(true);
    const int viewEnd = f->startTime().hour() * 60 + f->startTime().minute() + 12 * 30;
    EXPECT_GT(viewEnd - 20 * 60, 30) << "more than 30 minutes past the play position";
}

TEST(TimeLineMouse, ScaleDragKeepsWithinTheDay)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    const int dw = line->divisionWidth();
    // At zoom 0 the scale does not move but the hover time follows.
    host.move(QPoint(400, 15), Qt::NoButton);
    host.press(QPoint(400, 15));
    host.move(QPoint(450, 15));
    EXPECT_EQ(line->offset(), 0);
    EXPECT_FALSE(line->hoverText().isEmpty());
    host.release(QPoint(450, 15));

    zoomTo(line, 2);  // 00:00..06:00, the day's first division
    host.move(QPoint(300, 15), Qt::NoButton);
    host.press(QPoint(300, 15));
    // 86 pixels to the right would bring in more than one earlier division, but the view already
    // starts at 00:00, so nothing moves.
    host.move(QPoint(300 + dw + 20, 15));
    EXPECT_EQ(line->offset(), 0) << "no earlier than 00:00";
    EXPECT_EQ(line->firstDivision(), 0);
    // Dragging left brings later times in, one division at a time.
    for (int x = 300 + dw + 20; x > 300 - 3 * dw; x -= 10)
        host.move(QPoint(x, 15));
    EXPECT_GE(line->firstDivision(), 2);
    const int first = line->firstDivision();
    host.release(QPoint(300 - 3 * dw, 15));
    // The left end of the scale lies offset pixels before the first division.
    const int t0 = line->startTime().hour() * 3600 + line->startTime().minute() * 60;
    EXPECT_EQ(first, t0 / 1800);
    // A pixel is 1800 / 66 = 27.3 s here. With the first division at 18:00 and an offset of 40,
    // the left end would be at 64800 - 1090.9 + 0.5, cut to 63709 s.
    EXPECT_EQ(line->GetStartSecondTime(), int(t0 - line->offset() * 1800.0 / dw + 0.5));

    // At the day's end a drag left lowers the offset to 0 at most.
    for (int i = 0; i < 48; ++i)
        line->btnForward();
    ASSERT_EQ(line->lastDivision(), 48);
    // The first drag may leave an offset over. The positions that follow are written relative to
    // it, so that moving left by off0 pixels brings it to exactly 0.
    const int off0 = line->offset();
    host.move(QPoint(500, 15), Qt::NoButton);
    host.press(QPoint(500, 15));
    host.move(QPoint(500 - off0, 15));
    EXPECT_EQ(line->offset(), 0);
    host.move(QPoint(500 - off0 - 10, 15));
    EXPECT_EQ(line->offset(), 0) << "a move below 0 leaves it";
    EXPECT_EQ(line->lastDivision(), 48);
    EXPECT_EQ(line->startTime(), QTime(18, 0));
    host.move(QPoint(500 - off0 + 30, 15));
    // The move that left the offset at 0 still became the last position, so this one counts as 10
    // + 30 = 40 pixels to the right, not as 30.
    EXPECT_EQ(line->offset(), 40) << "dragging right shows earlier times";
    host.move(QPoint(500 - off0 + 20, 15));
    EXPECT_EQ(line->offset(), 30);
    host.release(QPoint(500 - off0 + 20, 15));
    EXPECT_GE(line->GetStartSecondTime(), 0);
}

TEST(TimeLineMouse, PointerDragSeeksOnlyInsideTheRecordedSpanOfItsRow)
{
    struct Row {
        const char* what;
        int pressRow;
        const char* releaseTime;
        int releaseRow;
        bool seeks;
    };
    const Row rows[] = {
        {"inside the span", 1, "10:30:00", 1, true},
        {"in the gap between records, still inside the span", 1, "12:30:00", 1, true},
        {"before the first record", 1, "08:00:00", 1, false},
        {"after the last record", 1, "16:00:00", 1, false},
        {"in another row", 1, "10:30:00", 2, false},
        {"a row without records", 3, "10:30:00", 3, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TimeLineHost host;
        Widget_Playback_TimeCtrl* line = host.line();
        zoomTo(line, 1);
        // The zoom step that follows the new play position lays out the view from it; that is why
        // index 1 is left and entered again.
        line->SetPointerPos(0, 9, 0, 0, false);
        line->btnZoomIn();
        line->btnZoomOut();  // 09:00..21:00
        host.addRecord(1, "09:00:00", "11:00:00", 1);
        host.addRecord(1, "13:00:00", "14:00:00", 2);
        // With 09:00 at x 120, 09:30 lies at 153, while 08:00 comes out at 54, in the label
        // column. That case therefore ends left of the scale as well as before the first record.
        const QPoint start(host.xOf("09:30:00"), rowY(r.pressRow));
        const QPoint end(host.xOf(QLatin1String(r.releaseTime)), rowY(r.releaseRow));
        host.move(start, Qt::NoButton);
        host.press(start);
        // The press shows the pointer in each case, even in the row without records, so a shown
        // pointer does not yet mean that a seek will follow.
        EXPECT_TRUE(line->dragPointerShown());
        const QImage s = host.shot("drag");
        EXPECT_EQ(at(s, start.x(), 30 + 25 * r.pressRow + 10), kRed) << "the red drag pointer";
        host.move(QPoint((start.x() + end.x()) / 2, rowY(r.pressRow)));
        host.move(end);
        host.release(end);
        EXPECT_FALSE(line->dragPointerShown());
        if (r.seeks) {
            ASSERT_EQ(host.seeks.size(), 1);
            // A pixel holds 54.5 s at this zoom, so the named time is not met to the second. The
            // exact comparison uses the time of the released pixel, and the 60 s limit ties that
            // to the table. The view must not have moved since.
            QTime want(0, 0, 0);
            ASSERT_TRUE(line->GetCurTimeByPos(end.x(), want));
            EXPECT_EQ(host.seeks[0].first, want);
            EXPECT_EQ(qAbs(host.seeks[0].first.secsTo(QTime::fromString(r.releaseTime, "hh:mm:ss"))) <= 60, true);
            EXPECT_EQ(host.seeks[0].second, r.pressRow);
            EXPECT_EQ(line->getCurPlayTime(r.pressRow), want);
        } else {
            EXPECT_TRUE(host.seeks.isEmpty());
        }
    }
}

TEST(TimeLineMouse, LeavingTheRowsEndsTheDragAndTheHoverFollows)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    host.addRecord(0, "00:00:00", "20:00:00", 1);
    // 06:00 is 198 pixels into the scale, and 198 * 7200 / 66 is exactly 21600 s, so the hover
    // text can be compared to the second.
    const QPoint p(host.xOf("06:00:00"), rowY(0));
    host.move(p, Qt::NoButton);
    EXPECT_EQ(line->hoverText(), "06:00:00");
    QImage s = host.shot("hover");
    bool hoverInk = false;
    for (int x = p.x() - 30; x <= p.x() + 29; ++x)
        for (int y = 0; y <= 9; ++y)
            hoverInk = hoverInk || at(s, x, y) != 0xf5f7f8u;
    EXPECT_TRUE(hoverInk) << "the hover time above the scale";
    host.press(p);
    // Leaving the scale to the left ends the drag for good, so the release over recorded time asks
    // for nothing. Changing to another row, as in the second drag, just suspends it: back in its
    // own row it shows again and seeks.
    host.move(QPoint(60, rowY(0)));  // out of the rows, into the label column
    host.move(QPoint(p.x() + 40, rowY(0)));  // back: the drag does not resume
    EXPECT_FALSE(line->dragPointerShown());
    host.release(QPoint(p.x() + 40, rowY(0)));
    EXPECT_TRUE(host.seeks.isEmpty());
    // Into another row during a drag hides the drag pointer; back shows it.
    host.press(p);
    host.move(QPoint(p.x() + 5, rowY(1)));
    EXPECT_FALSE(line->dragPointerShown());
    host.move(QPoint(p.x() + 10, rowY(0)));
    EXPECT_TRUE(line->dragPointerShown());
    host.release(QPoint(p.x() + 10, rowY(0)));
    EXPECT_EQ(host.seeks.size(), 1);

    host.leave();
    EXPECT_TRUE(line->hoverText().isEmpty());
    s = host.shot("left");
    for (int x = 0; x < s.width(); ++x)
        for (int y = 0; y <= 9; ++y)
            if (!onChild(line, x, y)) {
                ASSERT_EQ(at(s, x, y), 0xf5f7f8u) << "nothing above the scale at " << x;
            }
}

TEST(TimeLineMouse, SyncModeSeeksAllWindowsBeforeTheLatestEnd)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    host.addRecord(0, "01:00:00", "05:00:00", 1);
    host.addRecord(2, "03:00:00", "09:00:00", 2);
    line->ShowPointer(0, true, true);
    line->SetPointerPos(0, 2, 0, 0, true);
    // Row 3 has no records and the drag ends over row 1: in sync mode neither row decides the
    // result, and the one seek carries -1 in place of a window.
    const QPoint p(host.xOf("08:00:00"), rowY(3));
    host.move(p, Qt::NoButton);
    host.press(p);
    const QImage s = host.shot("sync_drag");
    EXPECT_EQ(at(s, p.x(), 31), kRed) << "the drag pointer through the whole height";
    EXPECT_EQ(at(s, p.x(), rowY(0)), kRed);
    host.move(QPoint(p.x(), rowY(1)));
    host.release(QPoint(p.x(), rowY(1)));
    ASSERT_EQ(host.seeks.size(), 1);
    EXPECT_EQ(host.seeks[0].second, -1);
    EXPECT_EQ(host.seeks[0].first, QTime(8, 0, 0));
    EXPECT_EQ(line->moveTarget(), QTime(8, 0, 0));

    // 09:00 is the later of the two ends and 10:00 lies past it. The earlier seek to 08:00 was
    // already past window 0's end at 05:00, so that end sets no limit.
    const QPoint late(host.xOf("10:00:00"), rowY(0));
    host.move(late, Qt::NoButton);
    host.press(late);
    host.release(late);
    EXPECT_EQ(host.seeks.size(), 1) << "after the latest end nothing is asked";
}
