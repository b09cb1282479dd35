// The time line's mouse: scale drags, pointer drags, the hover time, and in
// clip mode the clip handles with their time editor.
#include "widget_playback_timectrl.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztmodifydownloadtime.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>

// Passing true to QRect::contains leaves out the edge pixels, so a point on the border of the
// scale band or the rows area counts as outside. With the band ending at y 29 and the rows
// starting at y 30, those two lines belong to neither.
bool Widget_Playback_TimeCtrl::strictlyContains(const QRect& r, QPoint p)
{
    return r.contains(p, true);
}

QRect Widget_Playback_TimeCtrl::scaleBand() const
{
    return QRect(QPoint(120, 0), QPoint(W() - m_rightMargin, 29));
}

QRect Widget_Playback_TimeCtrl::rowsArea() const
{
    // The two-point QRect includes both corners, hence the -1: four windows give y 30 to 129,
    // exactly the union of their 25-pixel row rectangles.
    return QRect(QPoint(120, 30), QPoint(W() - m_rightMargin, 30 + 25 * wndCount() - 1));
}

QRect Widget_Playback_TimeCtrl::rowRect(int i) const
{
    return QRect(QPoint(120, 30 + 25 * i), QPoint(W() - m_rightMargin, 30 + 25 * i + 24));
}

// Returns the row under pos, or -1 for the label column left of x 120 and for points above or
// below the rows. Row edges count here: y 60 lies in 55 to 79 and gives row 1. The result is a
// row, which mouseReleaseEvent maps to the selected window when fewer rows than windows are in
// use.
int Widget_Playback_TimeCtrl::GetCurSelWnd(QPoint pos) const
{
    for (int i = 0; i < wndCount(); ++i) {
        if (rowRect(i).contains(pos))
            return i;
    }
    return -1;
}

void Widget_Playback_TimeCtrl::setCursorShape(Qt::CursorShape shape)
{
    if (m_cursorShape == int(shape))
        return;
    m_cursorShape = int(shape);
    setCursor(shape);
}

// Formats the time under m_mouse, so m_mouse and the scale offset must be up to date before the
// call. The zero-padded form matters: clip drags copy this text, and getCutStartTime() and
// getCutEndTime() parse it as hh:mm:ss.
void Widget_Playback_TimeCtrl::refreshHover()
{
    QTime t(0, 0, 0);
    if (GetCurTimeByPos(m_mouse.x(), t))
        m_hoverText = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    else
        m_hoverText.clear();
}

// Only arms the drags; mouseMoveEvent carries them out and mouseReleaseEvent sends the seek. In
// clip mode one press can arm both a handle and the pointer drag, but the release then sends no
// seek.
void Widget_Playback_TimeCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!usable())
        return;
    const QPoint pos = event->localPos().toPoint();
    if (strictlyContains(scaleBand(), pos))
        m_scaleDrag = true;
    if (m_clipMode) {
        m_endGrabbed = m_startGrabbed = m_highlight = false;
        m_clipArmed = true;
        if (m_endHandle.contains(pos))
            m_endGrabbed = m_highlight = true;
        // Deliberately not an else: where the handles overlap, both are grabbed and the direction
        // of the move decides. With start at 300 and end at 305, a move to 320 takes the end,
        // while a move to 290 takes the start.
        if (m_startHandle.contains(pos))
            m_startGrabbed = m_highlight = true;
    }
    if (strictlyContains(rowsArea(), pos)) {
        m_pointerDrag = true;
        if (m_syncPointer) {
            m_dragShown = true;
            // Drag positions are kept relative to the left end of the scale, which lies at x 120
            // in the widget.
            m_dragX = pos.x() - 120;
            update();
        } else {
            // Without a common pointer the drag is tied to the row it began in; the move hides the
            // pointer over other rows and the release ignores them.
            m_dragRow = GetCurSelWnd(pos);
            if (m_dragRow >= 0) {
                m_dragShown = true;
                m_dragX = pos.x() - 120;
                update();
            }
        }
    }
}

void Widget_Playback_TimeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!usable())
        return;
    m_mouse = event->localPos().toPoint();
    if (strictlyContains(scaleBand(), m_mouse) && !m_clipMode) {
        setCursorShape(Qt::OpenHandCursor);
        // Zoom step 0 does not scroll; the drag then only refreshes the hover time.
        if (m_scaleDrag && m_zoom != 0) {
            const int diff = m_mouse.x() - m_prevMouse.x();
            const int m = m_offset + diff;
            if (diff > 0) {
                // Earlier times come in.
                if (m > m_divWidth && canStepBack()) {
                    stepBack();
                    // The step takes up one division and the remainder stays as offset: at width
                    // 100, offset 90 and a move of 15 make 105, so one step back and offset 5.
                    m_offset = m % m_divWidth;
                } else {
                    // At the first division of the day the offset is pinned to 0, so the scale
                    // cannot be pulled past midnight.
                    m_offset = m_firstDiv > 0 ? m : 0;
                }
                // While the scale follows the mouse, the time under it stays the same. Only once
                // the scale is stopped at an end of the day does the hover time change.
                if (m_firstDiv == 0)
                    refreshHover();
            } else {
                if (m >= 0) {
                    m_offset = m;
                } else if (canStepForward()) {
                    stepForward();
                    // The width is added before the modulo because C++ keeps the sign of a
                    // negative operand: at width 100, offset 10 and a move of -25 make -15, which
                    // becomes 85.
                    m_offset = (m + m_divWidth) % m_divWidth;
                }
                if (m_lastDiv >= m_divsPerDay)
                    refreshHover();
            }
        } else {
            refreshHover();
        }
    } else {
        if (strictlyContains(rowsArea(), m_mouse)) {
            setCursorShape(Qt::PointingHandCursor);
            if (m_pointerDrag) {
                m_dragX = m_mouse.x() - 120;
                if (!m_syncPointer)
                    m_dragShown = GetCurSelWnd(m_mouse) == m_dragRow;
            }
        } else {
            setCursorShape(Qt::ArrowCursor);
            // Leaving the rows area cancels the pointer drag for good: coming back does not resume
            // it, and the release sends no seek. Moving onto another row inside the area merely
            // hides the pointer until the mouse returns.
            m_pointerDrag = false;
            m_dragShown = false;
        }
        refreshHover();
        if (m_clipMode && m_clipArmed) {
            // An end moves only while the mouse is on its own side of the other end, so dragging
            // cannot turn the range round. The hover text must already be refreshed, as it becomes
            // the clip time.
            if (m_endGrabbed && m_mouse.x() > m_clipStart.x()) {
                m_clipEndText = m_hoverText;
                m_clipEnd = m_mouse;
                setVideoClipValidPoint(m_clipEnd);
                getVideoClipFillRectCount(m_clipEnd.y());
            }
            if (m_startGrabbed && m_mouse.x() < m_clipEnd.x()) {
                m_clipStartText = m_hoverText;
                m_clipStart = m_mouse;
                setVideoClipValidPoint(m_clipStart);
                getVideoClipFillRectCount(m_clipStart.y());
            }
        }
    }
    // Updated on plain moves too, so the first difference of a scale drag is measured from the
    // last position before it and the scale does not jump.
    m_prevMouse = m_mouse;
    update();
}

void Widget_Playback_TimeCtrl::mouseReleaseEvent(QMouseEvent*)
{
    if (!usable())
        return;
    // The position is m_mouse, as left by the last move; the release event itself is not read.
    if (m_pointerDrag && strictlyContains(rowsArea(), m_mouse)) {
        QTime t(0, 0, 0);
        if (m_syncPointer) {
            GetCurTimeByPos(m_mouse.x(), t);
            m_moveTarget = t;
            // A synchronous seek is accepted before the latest end among all rows, taking the last
            // record of a list as its latest. With no records the limit stays 00:00:00 and nothing
            // is sent.
            QTime latest(0, 0, 0);
            for (const _WndInfo& row : m_rows) {
                if (row.records.isEmpty())
                    continue;
                const DateTime end = row.records.last().end;
                const QTime e(recHour(end), recMinute(end), recSecond(end));
                if (latest < e)
                    latest = e;
            }
            if (t < latest && !m_clipMode) {
                if (validWindow(m_curSelWnd))
                    m_rows[size_t(m_curSelWnd)].playTime = t;
                emit SendChangePos(t, -1);
            }
        } else if (GetCurSelWnd(m_mouse) == m_dragRow) {
            GetCurTimeByPos(m_mouse.x(), t);
            m_moveTarget = t;
            // Tests only the outer span of the list, so gaps count as inside: with records 08:00
            // to 09:00 and 10:00 to 11:00, 09:30 passes and 11:00 does not. It indexes m_rows
            // directly, so validWindow() must be checked first.
            const auto inside = [&](int window) {
                const QList<_recfile_info_t>& list = m_rows[size_t(window)].records;
                if (list.isEmpty())
                    return false;
                const DateTime b = list.first().begin;
                const DateTime e = list.last().end;
                return QTime(recHour(b), recMinute(b), recSecond(b)) < t && t < QTime(recHour(e), recMinute(e), recSecond(e));
            };
            // With four search channels the row number is the window number. Otherwise only row 0
            // is accepted, and it stands for the selected window.
            if (m_searchChlNum == 4) {
                if (validWindow(m_dragRow) && inside(m_dragRow) && !m_clipMode) {
                    m_rows[size_t(m_dragRow)].playTime = t;
                    emit SendChangePos(t, m_dragRow);
                }
            } else if (m_dragRow == 0 && validWindow(m_curSelWnd) && inside(m_curSelWnd) && !m_clipMode) {
                m_rows[size_t(m_curSelWnd)].playTime = t;
                emit SendChangePos(t, m_curSelWnd);
            }
        }
    }
    m_cursorShape = int(Qt::ArrowCursor);
    setCursor(Qt::ArrowCursor);
    m_scaleDrag = m_pointerDrag = m_dragShown = false;
    update();
    if (m_clipMode) {
        // Only a dragged end takes the time of its column: a time typed in
        // the editor is finer than a column and stays.
        QTime t(0, 0, 0);
        // The text set during the move came from the raw mouse position, while m_clipEnd has been
        // clamped since; converting again makes the text match the drawn handle.
        if (m_endGrabbed && GetCurTimeByPos(m_clipEnd.x(), t))
            m_clipEndText = QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
        m_highlight = false;
        // The grab flags may outlast the release. Clearing m_clipArmed is what stops later moves
        // from dragging a handle; the next press resets the flags.
        m_clipArmed = false;
    }
}

void Widget_Playback_TimeCtrl::leaveEvent(QEvent*)
{
    m_hoverText.clear();
    update();
}

// --- clip mode ----------------------------------------------------------------

void Widget_Playback_TimeCtrl::setVideoClipModel(bool on)
{
    m_clipMode = on;
    SetBtnStatus(on);
    update();
}

void Widget_Playback_TimeCtrl::ShowDefaultThirtyMin()
{
    const QTime p = currentPlayTime().isValid() ? currentPlayTime() : QTime(0, 0);
    const int pm = p.hour() * 60 + p.minute();
    // The right end of the view in minutes: a start of 08:00 at 60 minutes per division gives 480
    // + 720 = 1200. A play time of 19:40 is 1180, leaving 20 minutes, so the view is moved. This
    // must come before the ChangeTimeToPos calls, whose results depend on the view.
    const int end = m_t0.hour() * 60 + m_t0.minute() + 12 * m_mpd;
    if (end - pm <= 30)
        SetCurPlayPosCenter(true);
    else if (pm < GetStartSecondTime() / 60)
        SetCurPlayPosCenter(false);
    m_clipStartText = QString::asprintf("%02d:%02d:%02d", p.hour(), p.minute(), p.second());
    int endSeconds = p.hour() * 3600 + p.minute() * 60 + p.second() + 1800;
    // The clip ends with the day at the latest.
    if (endSeconds > 86399)
        endSeconds = 86399;
    const int eh = endSeconds / 3600;
    const int em = (endSeconds / 60) % 60;
    const int es = endSeconds % 60;
    m_clipEndText = QString::asprintf("%02d:%02d:%02d", eh, em, es);
    m_clipStart = QPoint(ChangeTimeToPos(p.hour(), p.minute(), p.second()) + 120, 0);
    m_clipEnd = QPoint(ChangeTimeToPos(eh, em, es) + 120, 0);
    m_rowSelected = 1;
    update();
}

void Widget_Playback_TimeCtrl::setVideoClipArgument()
{
    m_rowSelected = m_rowValid = 0;
    m_clipMode = false;
    m_endGrabbed = m_startGrabbed = m_highlight = m_clipArmed = false;
    m_clipStartText.clear();
    m_clipEndText.clear();
    SetBtnStatus(false);
    // A zero end point is the mark by which paintClip() knows there is no range to draw.
    m_clipEnd = QPoint(0, 0);
    for (QCheckBox* box : m_clipBoxes) {
        const bool blocked = box->blockSignals(true);
        box->setChecked(false);
        box->blockSignals(blocked);
        box->hide();
    }
    update();
}

// Returns a bit mask, not a number of rows: rows 0 and 2 selected, both with records, give 5. Only
// the first four rows can appear in it.
int Widget_Playback_TimeCtrl::GetCutCheckCount() const
{
    // The rows' record state as the painting finds it, also before a paint.
    quint8 valid = 0;
    const int rows = drawnRows();
    for (int r = 0; r < rows; ++r) {
        const int window = windowOfRow(r);
        if (validWindow(window) && !m_rows[size_t(window)].records.isEmpty())
            valid |= quint8(1u << r);
    }
    return (m_rowSelected & valid) & 0x0F;
}

// Empty or unparsable text gives an invalid QTime, so callers need to check isValid().
QTime Widget_Playback_TimeCtrl::getCutStartTime() const
{
    return QTime::fromString(m_clipStartText, QStringLiteral("hh:mm:ss"));
}

QTime Widget_Playback_TimeCtrl::getCutEndTime() const
{
    return QTime::fromString(m_clipEndText, QStringLiteral("hh:mm:ss"));
}

// Finds the row by the sending box, so it works only as a slot; a direct call has no sender and
// changes nothing. The limit of 7 matches the eight bits of the mask.
void Widget_Playback_TimeCtrl::checkFillRectCount(bool checked)
{
    const int window = m_clipBoxes.indexOf(qobject_cast<QCheckBox*>(sender()));
    if (window < 0 || window > 7)
        return;
    if (checked)
        m_rowSelected |= quint8(1u << window);
    else
        m_rowSelected &= quint8(~(1u << window));
    update();
}

// Selects rows from the top down to the handle's height, replacing any earlier choice: y 80 gives
// 3 and sets bits 0 to 2. Signals are blocked so that unticking the boxes does not run their slot.
void Widget_Playback_TimeCtrl::getVideoClipFillRectCount(int y)
{
    m_lastHandleY = y;
    const int n = y / 25;
    for (QCheckBox* box : m_clipBoxes) {
        const bool blocked = box->blockSignals(true);
        box->setChecked(false);
        box->blockSignals(blocked);
    }
    m_rowSelected = 0;
    for (int i = 0; i < n && i < 8; ++i)
        m_rowSelected |= quint8(1u << i);
}

void Widget_Playback_TimeCtrl::setVideoClipValidPoint(QPoint& p) const
{
    // Callers run only on a usable width. At the minimum of 211 pixels W() is 210 and the right
    // bound 128, still above 120 as qBound requires.
    p.setX(qBound(120, p.x(), W() - 82));
    p.setY(qBound(30, p.y(), 125));
}

void Widget_Playback_TimeCtrl::displayCheckBox(int row, QPoint, QPoint)
{
    // In the single-row layout the records come from the selected window, but the bit set below
    // remains that of the drawn row.
    const int window = m_singleRow ? m_curSelWnd : row;
    if (window < 0 || window >= wndCount() || row > 7)
        return;
    if (m_clipMode) {
        if (!m_rows[size_t(window)].records.isEmpty())
            m_rowValid |= quint8(1u << row);
        else
            m_rowValid &= quint8(~(1u << row));
    } else if (row < m_clipBoxes.size()) {
        m_clipBoxes[row]->hide();
    }
}

void Widget_Playback_TimeCtrl::paintClip(QPainter& p)
{
    if (m_rowValid == 0 || m_clipEnd == QPoint(0, 0))
        return;
    p.drawPixmap(m_clipEnd.x() - 4, 25, m_pointer);
    p.drawPixmap(m_clipStart.x() - 4, 25, m_pointer);
    QColor outline(230, 184, 175);
    outline.setAlpha(80);
    QColor fill(0, 120, 217);
    fill.setAlpha(100);
    p.setPen(outline);
    p.setBrush(fill);
    // The editor sets one end without comparing it to the other, so the order is not assumed here.
    const int a = qMin(m_clipStart.x(), m_clipEnd.x());
    const int b = qMax(m_clipStart.x(), m_clipEnd.x());
    int highest = 0;
    for (int r = 0; r < 4; ++r) {
        if (!(m_rowSelected & m_rowValid & (1u << r)))
            continue;
        if (r >= 1)
            highest = r;
        if (a < b)
            p.drawRect(QRect(QPoint(a, 30 + 25 * r), QPoint(b - 1, 30 + 25 * r + 24)));
    }
    const int m = 1 + highest;
    // The hit areas for the mouse are set while painting, so they follow a moved end only after
    // the next paint. They reach down with the lowest selected row: row 2 makes m 3 and the bottom
    // 99.
    m_startHandle = QRect(QPoint(m_clipStart.x() - 4, 25), QPoint(m_clipStart.x() + 10, 25 * m + 24));
    m_endHandle = QRect(QPoint(m_clipEnd.x() - 4, 25), QPoint(m_clipEnd.x() + 10, 25 * m + 24));
    if (m_highlight) {
        const int x = m_endGrabbed ? m_clipEnd.x() : m_clipStart.x();
        p.setBrush(QColor(230, 184, 175));
        p.drawRect(QRect(QPoint(x - 1, 30), QPoint(x + 1, 129)));
    }
}

void Widget_Playback_TimeCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_clipMode || !usable())
        return;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->localPos().toPoint();
    // The release of this click goes to the editor's modal frame, never
    // here: without this the handle would follow the bare mouse afterwards.
    m_endGrabbed = m_startGrabbed = m_highlight = m_clipArmed = false;
    if (m_startHandle.contains(pos))
        editClipTime(true);
    else if (m_endHandle.contains(pos))
        editClipTime(false);
    event->accept();
}

void Widget_Playback_TimeCtrl::editClipTime(bool start)
{
    const int s = GetStartSecondTime();
    const QTime min((s / 3600) % 24, (s / 60) % 60, 0);
    // The -1 keeps the limit within the last visible minute: a full-day view gives 1439, thus
    // 23:59:59, where 1440 would wrap to 00:00.
    const int maxMinutes = m_t0.hour() * 60 + m_t0.minute() + 12 * m_mpd - 1;
    const QTime max((maxMinutes / 60) % 24, maxMinutes % 60, 59);
    auto* editor = new ztModifyDownloadTime(m_clipStartText, m_clipEndText, min, max, start, nullptr);
    Dialog_Base frame(editor, LoadStringFromID(start ? 1245 : 1246), this, true, 1);
    frame.raise();
    frame.activateWindow();
    // Any result but 1 leaves both ends as they were.
    if (frame.exec() != 1)
        return;
    const QString text = editor->getTime();
    const QTime t = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    // The typed text is kept to the second, while the handle goes to the pixel column of that
    // time.
    const int x = ChangeTimeToPos(t.hour(), t.minute(), t.second()) + 120;
    if (start) {
        m_clipStartText = text;
        m_clipStart.setX(x);
    } else {
        m_clipEndText = text;
        m_clipEnd.setX(x);
    }
    update();
}
