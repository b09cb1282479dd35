// Clip mode of the time line, its clip time editor and the record-type
// filter popup.
#include "timeline_host.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "widget_playback_timectrl_popup_menu.h"
#include "ztcheckbox.h"
#include "ztmodifydownloadtime.h"
#include "zttoolbutton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <QTimeEdit>
#include <QToolButton>

using playbacktest::at;
using playbacktest::TimeLineHost;

namespace {

// An empty row's background in the form at() returns, without the alpha byte.
const QRgb kRowColour = 0xc7d6de;

// Finds a button by its text in the current language, since the dialogs' buttons are told apart
// here by text id: 45 accepts and 28 cancels. The first match wins, and callers use the result
// without a null check.
QPushButton* buttonWithText(QWidget* w, int text)
{
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == LoadStringFromID(text))
            return b;
    return nullptr;
}

// The pointer is placed first because the default clip starts at the play position. Tests that
// read handle places must go through the final shot, or they see places from before the clip
// existed.
void startClip(TimeLineHost& host, const QTime& play)
{
    Widget_Playback_TimeCtrl* line = host.line();
    line->SetPointerPos(0, play.hour(), play.minute(), play.second(), false);
    line->setVideoClipModel(true);
    line->ShowDefaultThirtyMin();
    host.shot("clip");  // the handles' places come from the painting
}

} // namespace

TEST(TimeLineClip, DefaultClipFromThePlayPosition)
{
    struct Row {
        QTime play;
        const char* start;
        const char* end;
    };
    // The end is the start plus thirty minutes, carried over the hour: 10:45:00 gives 11:15:00.
    // From 23:35:00 the sum would be 24:05:00, so it stops at 23:59:59, and a clip started in the
    // last second has no length at all.
    const Row rows[] = {
        {QTime(10, 15, 20), "10:15:20", "10:45:20"},
        {QTime(10, 45, 0), "10:45:00", "11:15:00"},
        {QTime(0, 0, 0), "00:00:00", "00:30:00"},
        // The clip ends with the day.
        {QTime(23, 35, 0), "23:35:00", "23:59:59"},
        {QTime(23, 59, 59), "23:59:59", "23:59:59"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        TimeLineHost host;
        Widget_Playback_TimeCtrl* line = host.line();
        host.addRecord(0, "00:00:00", "23:59:59", 1);
        host.addRecord(1, "00:00:00", "23:59:59", 1);
        // Of the play times above only midnight lies inside this zoomed view, so the other rows
        // pass only if the view moves to the clip.
        while (line->zoomIndex() < 2)
            line->btnZoomOut();  // 00:00..06:00: late times need re-centring
        startClip(host, r.play);
        EXPECT_EQ(line->cutStartText(), QLatin1String(r.start));
        EXPECT_EQ(line->cutEndText(), QLatin1String(r.end));
        EXPECT_TRUE(line->getCutEndTime().isValid()) << "the end is a time the page can read";
        // The count is really a bit mask with one bit per row: 1 is the first row alone, 5 would
        // be the first and third.
        EXPECT_EQ(line->GetCutCheckCount(), 1) << "the first row only";
        const QTime s = line->getCutStartTime();
        const QTime e = line->getCutEndTime();
        // ChangeTimeToPos counts from the left end of the scale, while the handle points are in
        // widget coordinates. The 120 pixels between them are the label column.
        EXPECT_EQ(line->clipStartPoint().x(), line->ChangeTimeToPos(s.hour(), s.minute(), s.second()) + 120);
        EXPECT_EQ(line->clipEndPoint().x(), line->ChangeTimeToPos(e.hour(), e.minute(), e.second()) + 120);
        EXPECT_GE(line->clipEndPoint().x(), 120) << "the view shows the clip";
        // The scale is twelve divisions wide, so this is its right end.
        EXPECT_LE(line->clipEndPoint().x(), 120 + 12 * line->divisionWidth());
        const QImage img = host.shot("clip_default");
        // Samples halfway through the clip. Rows start at y 30 and are 25 apart, so 40 lies in the
        // first row and 65 in the second.
        const int mid = (line->clipStartPoint().x() + line->clipEndPoint().x()) / 2;
        // A clip of two pixels or less has no interior to sample; the row that starts at 23:59:59
        // is such a case.
        if (line->clipEndPoint().x() - line->clipStartPoint().x() > 2) {
            EXPECT_NE(at(img, mid, 40), 0x00ff00u) << "the clip range over the first row";
            EXPECT_EQ(at(img, mid, 65), 0x00ff00u) << "not over the second";
        }
        EXPECT_FALSE(line->findChild<QToolButton*>("timeLineZoomPlus")->isEnabled())
            << "no navigation while clipping";
    }
}

// Runs one clip through drags, both editors and a resize. The steps build on each other: each
// expected time is the result of the step before, so a step can't be moved or removed alone.
TEST(TimeLineClip, HandleDragsRowsAndTheEditor)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    host.addRecord(0, "00:00:00", "23:00:00", 1);
    host.addRecord(2, "00:00:00", "23:00:00", 2);
    startClip(host, QTime(6, 0, 0));
    const int sx = line->clipStartPoint().x();
    const int ex = line->clipEndPoint().x();
    ASSERT_TRUE(line->clipStartHandle().contains(QPoint(sx + 2, 40)));

    // The end handle down to the fourth row: four rows, of which two have records.
    host.move(QPoint(ex + 2, 40), Qt::NoButton);
    host.press(QPoint(ex + 2, 40));
    // Taken before the drag moves anything, with the scale as it is at the press.
    const int to = host.xOf("09:00:00");
    // The height picks the rows as the x picks the time: y 110 lies in the fourth row, which spans
    // 105 to 130. The mask below is then 1 for the first row plus 4 for the third, as rows two and
    // four hold no records.
    host.move(QPoint(to, 110));
    EXPECT_EQ(line->cutEndText(), "09:00:00");
    host.release(QPoint(to, 110));
    EXPECT_EQ(line->GetCutCheckCount(), 0x5) << "rows without records are not counted";
    EXPECT_TRUE(host.seeks.isEmpty()) << "clip mode never seeks";
    QImage img = host.shot("clip_rows");
    const int mid = host.xOf("07:30:00");
    EXPECT_NE(at(img, mid, 40), 0x00ff00u);
    // The third row's record has type 2, whose bar is red outside a clip, so any other colour here
    // shows that the clip covers it.
    EXPECT_NE(at(img, mid, 90), 0xff0000u);
    EXPECT_EQ(at(img, mid, 65), kRowColour) << "a row without records is not filled";

    // The start handle stops left of the end handle.
    host.move(QPoint(sx + 2, 40), Qt::NoButton);
    host.press(QPoint(sx + 2, 40));
    // Such a move is ignored as a whole. The handle is not pushed up against the end handle but
    // keeps its last valid place.
    host.move(QPoint(line->clipEndPoint().x() + 50, 40));
    EXPECT_LT(line->clipStartPoint().x(), line->clipEndPoint().x());
    EXPECT_EQ(line->clipStartPoint().x(), sx) << "a move past the end handle leaves the start";
    // Dragged off the scale on the left: clamped, with no time.
    host.move(QPoint(60, 40));
    // x 60 is inside the label column, so the handle stops at the scale's left end. The drag is
    // still alive: the next move back onto the scale gives the clip a start time again.
    EXPECT_EQ(line->clipStartPoint().x(), 120);
    EXPECT_TRUE(line->cutStartText().isEmpty());
    EXPECT_FALSE(line->getCutStartTime().isValid());
    host.move(QPoint(host.xOf("05:00:00"), 40));
    host.release(QPoint(host.xOf("05:00:00"), 40));
    EXPECT_EQ(line->cutStartText(), "05:00:00");
    // Repaints so that the handle rectangle used for the next double click belongs to 05:00:00 and
    // not to an earlier place.
    host.shot("clip_after_drags");

    // A double click on the start handle opens the editor; OK takes its time.
    {
        // The answerer must exist before the double click, because the editor has to be filled in
        // and closed while it is open. A failed ASSERT inside the lambda leaves only the lambda,
        // so seen() is checked afterwards as well.
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
            auto* editor = qobject_cast<ztModifyDownloadTime*>(content);
            ASSERT_TRUE(editor);
            editor->findChild<QTimeEdit*>("m_ptimeEdit")->setTime(QTime(4, 30, 0));
            buttonWithText(editor, 45)->click();
        });
        host.doubleClick(line->clipStartHandle().center());
        EXPECT_EQ(answer.seen(), 1);
        // The title tells which side is edited: 1245 for the start, 1246 for the end.
        EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1245));
    }
    EXPECT_EQ(line->cutStartText(), "04:30:00");
    EXPECT_EQ(line->clipStartPoint().x(), host.xOf("04:30:00"));
    // Cancel keeps the clip.
    host.shot("clip_edit");
    {
        // Types a different time and then cancels, so that a dialog which stored its value on any
        // close would be caught.
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
            content->findChild<QTimeEdit*>("m_ptimeEdit")->setTime(QTime(8, 0, 0));
            buttonWithText(content, 28)->click();
        });
        host.doubleClick(line->clipEndHandle().center());
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1246));
    }
    EXPECT_EQ(line->cutEndText(), "09:00:00");
    EXPECT_EQ(line->cutStartText(), "04:30:00");

    // A resize ends clip mode through the page.
    const int resets = host.clipResets;
    // The line does not leave clip mode by itself here: it asks with ResetVideoClipRequest, and
    // the host's handler calls setVideoClipArgument(), after which the clip times and the row mask
    // are empty. The number of requests for one resize is left open, hence the greater-than.
    line->resize(900, 130);
    EXPECT_GT(host.clipResets, resets);
    EXPECT_FALSE(line->videoClipModel());
    EXPECT_TRUE(line->cutEndText().isEmpty());
    EXPECT_EQ(line->GetCutCheckCount(), 0);
    EXPECT_TRUE(line->findChild<QToolButton*>("timeLineZoomPlus")->isEnabled());
}

// On a screen the double click's last release goes to the editor's modal
// frame, never to the time line: after the editor the handle stays where
// the editor put it while the bare mouse moves on, and the typed times
// stay through later clicks.
TEST(TimeLineClip, TypedClipTimesStayThroughTheMouseWorkThatFollows)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    host.addRecord(0, "00:00:00", "23:00:00", 1);
    startClip(host, QTime(6, 0, 0));
    {
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
            content->findChild<QTimeEdit*>("m_ptimeEdit")->setTime(QTime(4, 0, 0));
            buttonWithText(content, 45)->click();
        });
        const QPoint handle = line->clipStartHandle().center();
        host.move(handle, Qt::NoButton);
        host.press(handle);
        host.release(handle);
        host.press(handle);
        // Sent by hand because the host's doubleClick() ends with a release on the line, which is
        // exactly the event that must not arrive in this case.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, handle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &dbl);
        EXPECT_EQ(answer.seen(), 1);
    }
    EXPECT_EQ(line->cutStartText(), "04:00:00");
    // No button is held, so this may not drag. If the line still believed the handle was pressed,
    // the start would follow the mouse to 05:00:00.
    host.move(QPoint(host.xOf("05:00:00"), 40), Qt::NoButton);
    EXPECT_EQ(line->cutStartText(), "04:00:00");
    EXPECT_EQ(line->clipStartPoint().x(), host.xOf("04:00:00"));
    // The start has moved, so the line is painted again before the handles are asked for their
    // places.
    host.shot("clip_after_editor");
    // The end handle's double click opens the end's editor.
    {
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
            content->findChild<QTimeEdit*>("m_ptimeEdit")->setTime(QTime(6, 10, 0));
            buttonWithText(content, 45)->click();
        });
        const QPoint handle = line->clipEndHandle().center();
        host.move(handle, Qt::NoButton);
        host.press(handle);
        host.release(handle);
        host.press(handle);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, handle, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(line, &dbl);
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1246));
    }
    EXPECT_EQ(line->cutStartText(), "04:00:00");
    EXPECT_EQ(line->cutEndText(), "06:10:00");
    // A typed time is finer than a column: later clicks on the rows, or a
    // drag of the other handle, leave it.
    const int column = host.xOf("06:10:00");
    // A click on the first row beside the end handle. Recomputing the end from its pixel column
    // would lose the typed seconds, so the text must come through unchanged.
    host.press(QPoint(column + 40, 40));
    host.release(QPoint(column + 40, 40));
    EXPECT_EQ(line->cutEndText(), "06:10:00");
    const QPoint start = line->clipStartHandle().center();
    host.press(start);
    // Only y changes, so this drag selects rows and keeps the start's column. It reaches the third
    // row, but the first is the one row with records, so the mask stays 1.
    host.move(QPoint(start.x(), 90));
    host.release(QPoint(start.x(), 90));
    EXPECT_EQ(line->cutEndText(), "06:10:00");
    EXPECT_EQ(line->GetCutCheckCount(), 0x1) << "rows without records are not counted";
}

// With a single visible row the mask counts rows on screen and not windows: window 2 is selected,
// yet its clip gives bit 0 and not bit 2.
TEST(TimeLineClip, OneRowModeTakesTheFirstRowOnly)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    line->setSearchChlNum(1);
    line->setCurSelWnd(2);
    host.addRecord(2, "00:00:00", "23:00:00", 1);
    line->SetPointerPos(2, 3, 0, 0, false);
    line->setVideoClipModel(true);
    line->ShowDefaultThirtyMin();
    host.shot("clip_one_row");
    // y 110 would be the fourth row in the four-row layout. Here it must not add bits for rows
    // that are not shown.
    line->getVideoClipFillRectCount(110);
    EXPECT_EQ(line->GetCutCheckCount(), 1);
}

// A start is accepted from the minimum, inclusive, up to but not including the end; an end is
// accepted after the start, exclusive, up to and including the maximum. A refusal shows a message
// and keeps the dialog open.
TEST(ClipTimeEditor, RefusesAndAcceptsAtItsBounds)
{
    struct Row {
        bool start;
        const char* startText;
        const char* endText;
        QTime min, max;
        QTime typed;
        int message;  // 0: accepted
    };
    const QTime none;
    // Each bound is tried on both sides. For a start with the end at 10:30:00, 10:29:59 passes and
    // 10:30:00 is refused with 1250; 09:59:59 lies below the minimum and gives 1247. For an end,
    // equality with the start gives 1249 and a time past the maximum gives 1248.
    const Row rows[] = {
        {true, "10:10:00", "10:30:00", QTime(10, 0, 0), QTime(11, 59, 59), QTime(10, 0, 0), 0},
        {true, "10:10:00", "10:30:00", QTime(10, 0, 0), QTime(11, 59, 59), QTime(10, 29, 59), 0},
        {true, "10:10:00", "10:30:00", QTime(10, 0, 0), QTime(11, 59, 59), QTime(9, 59, 59), 1247},
        {true, "10:10:00", "10:30:00", QTime(10, 0, 0), QTime(11, 59, 59), QTime(10, 30, 0), 1250},
        {false, "10:00:00", "10:30:00", QTime(9, 0, 0), QTime(11, 59, 59), QTime(10, 0, 1), 0},
        {false, "10:00:00", "10:30:00", QTime(9, 0, 0), QTime(11, 59, 59), QTime(11, 59, 59), 0},
        {false, "10:00:00", "10:30:00", QTime(9, 0, 0), QTime(11, 59, 59), QTime(10, 0, 0), 1249},
        {false, "10:00:00", "10:30:00", QTime(9, 0, 0), QTime(11, 59, 59), QTime(12, 0, 0), 1248},
        // An empty end is shown as the maximum and bounds the start.
        {true, "10:10:00", "", QTime(10, 0, 0), QTime(11, 59, 59), QTime(11, 59, 58), 0},
        {true, "10:10:00", "", QTime(10, 0, 0), QTime(11, 59, 59), QTime(11, 59, 59), 1250},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toString().toStdString());
        zt_fake::PopupSpy popups;
        // A new editor for each row, so an accepted or refused time can't carry over into the next
        // case.
        ztModifyDownloadTime editor(QLatin1String(r.startText), QLatin1String(r.endText), r.min, r.max, r.start);
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        // The range shown is the one open to the edited side: minimum to end when the start is
        // edited, start to maximum when the end is.
        EXPECT_EQ(editor.findChild<QLabel*>("label")->text(),
                  r.start ? QStringLiteral("%1~%2").arg(r.min.toString("hh:mm:ss"),
                                                      *r.endText ? QLatin1String(r.endText) : r.max.toString("hh:mm:ss"))
                          : QStringLiteral("%1~%2").arg(QLatin1String(r.startText), r.max.toString("hh:mm:ss")));
        EXPECT_EQ(editor.findChild<QLabel*>("label_EndTime")->text(),
                  *r.endText ? QLatin1String(r.endText) : r.max.toString("hh:mm:ss"));
        // Before anything is typed, the editor must return the text it was opened with for the
        // edited side.
        EXPECT_EQ(editor.getTime(), QLatin1String(r.start ? r.startText : r.endText));
        // The typed time is not clamped to the range. Otherwise 12:00:00 would turn into 11:59:59
        // and the check on OK would never see it.
        editor.SetTime(r.typed);
        buttonWithText(&editor, 45)->click();
        if (r.message == 0) {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Done);
            EXPECT_EQ(popups.count(), 0);
            EXPECT_EQ(editor.getTime(), r.typed.toString("hh:mm:ss"));
        } else {
            EXPECT_TRUE(done.isEmpty()) << "the dialog stays open";
            EXPECT_TRUE(popups.showedText(r.message)) << popups.lastText().toStdString();
        }
    }
    // Cancel needs no valid input and reports its own result, so a caller can tell it from an
    // accepted but unchanged time.
    ztModifyDownloadTime editor("10:00:00", "10:30:00", QTime(9, 0), QTime(12, 0), true);
    QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
    buttonWithText(&editor, 28)->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Cancel);
}

// The filter value is -1 for all kinds, 0 for none, 1 for the second kind only and 2 for the first
// kind only. It is kept per window by the time line, while the one popup is loaded with the
// window's value at each opening.
TEST(RecordTypeFilter, BoxesStayConsistentAndConfirmReportsTheState)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    Widget_Playback_TimeCtrl_Popup_Menu* popup = line->getPopupMenu();
    auto* all = popup->findChild<ZtCheckBox*>("recTypeAll");
    auto* first = popup->findChild<ZtCheckBox*>("recTypeFirst");
    auto* second = popup->findChild<ZtCheckBox*>("recTypeSecond");
    QPushButton* confirm = popup->findChild<QPushButton*>("recTypeConfirm");
    ASSERT_TRUE(all && first && second && confirm);
    EXPECT_EQ(popup->size(), QSize(165, 135));

    // The menu button of window 2 opens the popup for that window.
    ASSERT_EQ(line->filterButtons().size(), 16);
    // Emits the button's signal directly, without the mouse, so this test does not depend on where
    // the button lies. The signal carries the button itself as its argument.
    emit line->filterButtons()[2]->clicked(line->filterButtons()[2]);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->windowIndex(), 2);
    EXPECT_EQ(all->checkState(), Qt::Checked) << "never filtered: all three checked";
    EXPECT_EQ(first->checkState(), Qt::Checked);
    EXPECT_EQ(second->checkState(), Qt::Checked);

    struct Row {
        const char* what;
        ZtCheckBox* click;
        Qt::CheckState all, first, second;
        int value;
    };
    // The rows run in order on the same boxes, each starting from the state the last one left.
    // Switching the second kind off from all checked leaves the first only: value 2, with the box
    // for all partly checked. The box for all sets or clears both kinds at once.
    const Row rows[] = {
        {"second kind off", second, Qt::PartiallyChecked, Qt::Checked, Qt::Unchecked, 2},
        {"second kind on again", second, Qt::Checked, Qt::Checked, Qt::Checked, -1},
        {"first kind off", first, Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked, 1},
        {"second kind off too", second, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, 0},
        {"all kinds on", all, Qt::Checked, Qt::Checked, Qt::Checked, -1},
        {"all kinds off", all, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, 0},
    };
    QSignalSpy changed(popup, &Widget_Playback_TimeCtrl_Popup_Menu::RecTypeChanged);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r.click->click();
        EXPECT_EQ(all->checkState(), r.all);
        EXPECT_EQ(first->checkState(), r.first);
        EXPECT_EQ(second->checkState(), r.second);
        // Cleared after the box is clicked, so the single signal counted next can only come from
        // confirm.
        changed.clear();
        confirm->click();
        ASSERT_EQ(changed.size(), 1);
        // Argument 0 is the window the popup was opened for, argument 1 the filter value.
        EXPECT_EQ(changed[0][0].toInt(), 2);
        EXPECT_EQ(changed[0][1].toInt(), r.value);
        EXPECT_EQ(line->recordTypeFilter(2), r.value) << "the time line keeps it";
        EXPECT_TRUE(popup->isVisible()) << "the popup stays open";
    }
    // The next opening shows the stored value; cancel emits nothing.
    popup->hide();
    // Set on the line behind the closed popup, so the boxes can show this value only if the
    // opening reads it again. 1 means second kind only.
    line->setRectType(2, 1);
    emit line->filterButtons()[2]->clicked(line->filterButtons()[2]);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(first->checkState(), Qt::Unchecked);
    EXPECT_EQ(second->checkState(), Qt::Checked);
    changed.clear();
    popup->findChild<QPushButton*>("recTypeCancel")->click();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_TRUE(changed.isEmpty());
    EXPECT_EQ(line->recordTypeFilter(2), 1);
    // A window that was never touched still has all kinds on.
    EXPECT_EQ(line->recordTypeFilter(3), -1);
}

// Presses alone are sent, without releases, and with two different buttons. A plain QToolButton
// would emit clicked only on a left release, so both reports must come from the press itself.
TEST(RecordTypeFilter, ToolButtonReportsEveryPress)
{
    QWidget parent;
    ZtToolButton b(&parent);
    QSignalSpy clicked(&b, &ZtToolButton::clicked);
    b.resize(20, 20);
    parent.show();
    QTest::mousePress(&b, Qt::LeftButton);
    QTest::mousePress(&b, Qt::RightButton);
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0][0].value<ZtToolButton*>(), &b);
}

// On the box's indicator: the box takes clicks on its indicator and text only.
void clickBox(QCheckBox* box)
{
    // The indicator is at the left, so half the height from the left edge falls inside it. Without
    // a position QTest would click the centre of the box, which can lie right of its text.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->height() / 2, box->height() / 2));
}

TEST(RecordTypeFilter, AClickOnARowsButtonOpensThePopupAndTheChoiceFiltersTheBars)
{
    TimeLineHost host;
    Widget_Playback_TimeCtrl* line = host.line();
    host.addRecord(1, "02:00:00", "04:00:00", 0x1);      // normal
    host.addRecord(1, "06:00:00", "08:00:00", 0x2);      // alarm
    host.addRecord(1, "10:00:00", "12:00:00", 0x40000);  // manual
    host.addRecord(1, "14:00:00", "16:00:00", 0x4);      // motion
    host.addRecord(2, "02:00:00", "04:00:00", 0x1);      // another row, never filtered
    Widget_Playback_TimeCtrl_Popup_Menu* popup = line->getPopupMenu();
    auto* all = popup->findChild<ZtCheckBox*>("recTypeAll");
    auto* alarm = popup->findChild<ZtCheckBox*>("recTypeFirst");
    auto* normal = popup->findChild<ZtCheckBox*>("recTypeSecond");
    auto* confirm = popup->findChild<QPushButton*>("recTypeConfirm");
    auto* cancel = popup->findChild<QPushButton*>("recTypeCancel");
    ASSERT_TRUE(all && alarm && normal && confirm && cancel);

    // Row 1's button, as a person sees it: inside row 1's label column.
    auto* button = line->findChild<ZtToolButton*>("timeLineRecTypeButton1");
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    const QRect place = button->geometry();
    ASSERT_GT(place.width(), 0);
    // The second row starts at y 30 + 25 = 55, and the label column ends at x 120.
    EXPECT_TRUE(QRect(0, 55, 120, 20).contains(place.center())) << place.x() << "," << place.y();

    // A real click at that place of the window, dispatched by the platform.
    QWindow* window = line->window()->windowHandle();
    ASSERT_TRUE(window);
    const QPoint click = line->mapTo(line->window(), place.center());
    // Goes to the window and not to the button, so Qt itself looks up the widget under the point.
    // A button hidden below another widget would fail here, while a click sent straight to it
    // would pass.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, click);
    // Waits up to five seconds, as the popup need not be visible the moment the click call
    // returns.
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 5000);
    EXPECT_EQ(popup->windowIndex(), 1);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    // Its bottom-left corner at the press.
    const QPoint pressed = line->window()->mapToGlobal(click);
    // (within the few pixels of frame the platform may add)
    EXPECT_LE(std::abs(popup->geometry().left() - pressed.x()), 3) << popup->geometry().left() << " " << pressed.x();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge.
    EXPECT_LE(std::abs(popup->geometry().bottom() + 1 - pressed.y()), 3) << popup->geometry().bottom();

    const int y = 30 + 25 * 1 + 10;
    struct Bar {
        const char* mid;
        QRgb colour;
    };
    // Each time is the middle of its two-hour bar, away from the edges. Manual bars share the
    // green of normal ones, so the two can be told apart only by where they are.
    const Bar normalBar{"03:00:00", 0x00ff00}, alarmBar{"07:00:00", 0xff0000}, manualBar{"11:00:00", 0x00ff00},
        motionBar{"15:00:00", 0xffff00};
    struct Row {
        const char* what;
        QList<ZtCheckBox*> clicks;  // clicked in order before confirm
        int value;
        bool normal, alarm, manual, motion;
    };
    // The clicks add up from row to row. The second row starts with alarm only: the click on
    // normal makes both checked, the click on alarm then leaves normal, value 1. Motion is
    // filtered with the alarm kinds and manual with the normal ones.
    const Row rows[] = {
        {"normal off: alarm kinds only", {normal}, 2, false, true, false, true},
        {"normal on, alarm off: normal and manual", {normal, alarm}, 1, true, false, true, false},
        {"normal off too: nothing", {normal}, 0, false, false, false, false},
        {"all on again", {all}, -1, true, true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (ZtCheckBox* b : r.clicks)
            clickBox(b);
        QTest::mouseClick(confirm, Qt::LeftButton);
        EXPECT_EQ(line->recordTypeFilter(1), r.value);
        // The value starts at -1, so one is added to keep the minus sign out of the file name.
        const QImage image = host.shot(QStringLiteral("filter_%1").arg(r.value + 1));
        const auto shows = [&](const Bar& b) { return at(image, host.xOf(b.mid), y) == b.colour; };
        // A hidden bar must leave the plain row background; a bar in a wrong colour fails both
        // this check and the one for shown bars.
        const auto empty = [&](const Bar& b) { return at(image, host.xOf(b.mid), y) == kRowColour; };
        EXPECT_TRUE(r.normal ? shows(normalBar) : empty(normalBar));
        EXPECT_TRUE(r.alarm ? shows(alarmBar) : empty(alarmBar));
        EXPECT_TRUE(r.manual ? shows(manualBar) : empty(manualBar));
        EXPECT_TRUE(r.motion ? shows(motionBar) : empty(motionBar));
        // The filter belongs to window 1, so window 2's normal bar has to survive each choice,
        // including the one that hides everything.
        EXPECT_EQ(at(image, host.xOf("03:00:00"), 30 + 25 * 2 + 10), 0x00ff00u) << "row 2 keeps its bars";
    }

    // Alarm only, closed with cancel: the next click shows it again.
    clickBox(normal);
    // The table ended with all boxes checked, so one click on normal leaves alarm only. Cancel
    // afterwards closes the popup but does not take back what confirm has stored.
    QTest::mouseClick(confirm, Qt::LeftButton);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, click);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 5000);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(alarm->checkState(), Qt::Checked);
    EXPECT_EQ(normal->checkState(), Qt::Unchecked);
    QTest::mouseClick(cancel, Qt::LeftButton);

    // One row: only the selected window's button shows, on the one row.
    line->setSearchChlNum(1);
    // The button is chosen by window and placed by row: window 5's button must appear at the
    // height of the first row, y 30.
    line->setCurSelWnd(5);
    QApplication::processEvents();
    for (ZtToolButton* b : line->filterButtons())
        EXPECT_EQ(b->isVisible(), b == line->filterButtons()[5]) << b->objectName().toStdString();
    EXPECT_TRUE(QRect(0, 30, 120, 20).contains(line->filterButtons()[5]->geometry().center()));
}
