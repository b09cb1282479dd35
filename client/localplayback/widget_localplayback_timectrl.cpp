/*
 * Draws a day of recordings as bars under a scrolling scale and turns clicks on the rows into seek
 * requests. Spans and pointer times are pushed in from outside, kept per window, and followed by a
 * repaint. Zooming and scrolling change a shared view state (start time, first and last division,
 * pixel offset), which GetStartSecondTime turns into the second at the left edge. ChangeTimeToPos
 * and GetCurTimeByPos both start from that second, so painting and hit testing agree. resizeEvent
 * has to set the division width before times and pixels can be mapped.
 */
#include "widget_localplayback_timectrl.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"

#include <QCursor>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <tuple>

namespace {

struct Zoom {
    int minutes;
    int divisions;
};
// In each entry minutes times divisions gives 1440, one day: 120 x 12, 60 x 24, down to 5 x 288.
// Twelve divisions are visible at a time, so index 0 shows the whole day and the others a part of
// it. The scroll limits rely on this product.
constexpr Zoom kZoom[6] = {{120, 12}, {60, 24}, {30, 48}, {15, 96}, {10, 144}, {5, 288}};

// Drops the date, so two values from different days compare by clock time alone.
QTime timeOfDay(DateTime v)
{
    return QTime(recHour(v), recMinute(v), recSecond(v));
}

} // namespace

Widget_LocalPlayback_TimeCtrl::Widget_LocalPlayback_TimeCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_TimeCtrl"));
    // Without tracking, Qt reports moves only while a button is held; the hover time, the cursor
    // shape and m_curPos, which the release handler reads, depend on moves with no button down.
    setMouseTracking(true);
    setMinimumHeight(135);
    // A negative count would become a huge size_t in the two vectors below, so it is raised to 0.
    // With 0 windows validWnd refuses every index.
    m_iWndCount = qMax(0, GlobalArg::supportPlayBackWnd());
    m_pRectType.assign(size_t(m_iWndCount), -1);
    m_pWndInfo.resize(size_t(m_iWndCount));
    const ZTAppSettings* s = ZTAppSettings::instance();
    m_bgColor = s && s->m_bDarkPalette ? QColor(119, 119, 119) : QColor(245, 247, 248);
    m_rowAreaColor = m_bgColor;
    if (s && (s->m_bGreenPalette || s->m_bGreenPalette2))
        m_barColor = QColor(211, 229, 218);
    else if (s && s->m_bDarkPalette)
        m_barColor = QColor(65, 67, 69);
    else
        m_barColor = QColor(199, 214, 222);

    struct Nav {
        SSToolButton** button;
        const char* name;
        int tip;
        const char* image;
        void (Widget_LocalPlayback_TimeCtrl::*slot)();
    };
    // The slot names do not follow the button names: the left button runs btnNext, which scrolls
    // to earlier times, and the plus button runs btnZoomOut, which goes to finer divisions.
    const Nav navs[] = {
        {&m_pBtnLeft, "m_pBtnLeft", 848, "playback/LeftTimeline", &Widget_LocalPlayback_TimeCtrl::btnNext},
        {&m_pBtnRight, "m_pBtnRight", 849, "playback/RightTimeline", &Widget_LocalPlayback_TimeCtrl::btnForward},
        {&m_pBtnZoomPlus, "m_pBtnZoomPlus", 322, "playback/Zoom+Timeline", &Widget_LocalPlayback_TimeCtrl::btnZoomOut},
        {&m_pBtnZoomMinus, "m_pBtnZoomMinus", 319, "playback/Zoom-Timeline",
         &Widget_LocalPlayback_TimeCtrl::btnZoomIn},
    };
    for (const Nav& n : navs) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(n.name));
        b->setToolTip(LoadStringFromID(n.tip));
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(n.image), true), 3, 20, 0, 0);
        b->setFixedSize(20, 20);
        connect(b, &QAbstractButton::clicked, this, n.slot);
        *n.button = b;
    }
}

Widget_LocalPlayback_TimeCtrl::~Widget_LocalPlayback_TimeCtrl() = default;

// --- rows and pointers

void Widget_LocalPlayback_TimeCtrl::setSearchChlNum(int n)
{
    // The value 4 selects four rows, window r in row r; any other value selects one row that shows
    // the selected window. The heights follow from a 30 pixel scale and 25 pixels a row: 30 + 4 x
    // 25 = 130 and 30 + 25 = 55.
    m_iSearchChlNum = n;
    if (n == 4) {
        setFixedHeight(130);
        // With four rows a selected window from 4 upwards would have no row, so the selection
        // falls back to window 0.
        if (m_iCurSelWnd >= 4)
            m_iCurSelWnd = 0;
    } else {
        setFixedHeight(55);
    }
    update();
}

void Widget_LocalPlayback_TimeCtrl::AddWndRecTime(int w, _recfile_info_t span)
{
    if (!validWnd(w))
        return;
    // Spans are kept in the order they arrive, neither sorted nor merged. paintEvent skips a span
    // that ends no later than the one drawn before it, so callers have to add them in time order.
    m_pWndInfo[size_t(w)].records.append(span);
    update();
}

void Widget_LocalPlayback_TimeCtrl::ClearWndRecFile(int w)
{
    if (!validWnd(w))
        return;
    m_pWndInfo[size_t(w)].records.clear();
    update();
}

int Widget_LocalPlayback_TimeCtrl::GetWndRecFileNum(int w) const
{
    return validWnd(w) ? m_pWndInfo[size_t(w)].records.size() : 0;
}

void Widget_LocalPlayback_TimeCtrl::ShowPointer(int w, bool show, bool sync)
{
    // With sync set, the flag switches the whole widget between one common pointer and a pointer
    // per window, even when w is out of range. The time is put back to 00:00:00 both on showing
    // and on hiding, so a new SetPointerPos has to follow.
    if (sync)
        m_bSyncPointer = show;
    else if (validWnd(w))
        m_pWndInfo[size_t(w)].pointerShown = show;
    if (validWnd(w)) {
        if (sync)
            m_syncTime = QTime(0, 0, 0);
        else
            m_pWndInfo[size_t(w)].playTime = QTime(0, 0, 0);
    }
    update();
}

void Widget_LocalPlayback_TimeCtrl::SetPointerPos(int w, int h, int m, int s, bool sync)
{
    if (!validWnd(w))
        return;
    if (sync)
        m_syncTime = QTime(h, m, s);
    else
        m_pWndInfo[size_t(w)].playTime = QTime(h, m, s);
    update();
}

bool Widget_LocalPlayback_TimeCtrl::IsValidTime(int w, QTime t) const
{
    if (!validWnd(w) || m_pWndInfo[size_t(w)].records.isEmpty())
        return false;
    const auto& spans = m_pWndInfo[size_t(w)].records;
    const QTime first = Model_ServiceLocator::getQDateTime(spans.first().begin).time();
    const QTime last = Model_ServiceLocator::getQDateTime(spans.last().end).time();
    return !(t < first && t > last);
}

void Widget_LocalPlayback_TimeCtrl::setRectType(int w, int value)
{
    if (!validWnd(w))
        return;
    m_pRectType[size_t(w)] = value;
    update();
}

// --- geometry

int Widget_LocalPlayback_TimeCtrl::GetCurSelWnd(QPoint p) const
{
    // Columns 120 to 119 + 12 x m_iDivWidth belong to the scale. The result is a row, not a
    // window: in the one-row view it is 0 whichever window is selected. Rows are 25 high, so y =
    // 57 falls in row 1 (55 to 79), and the 5 pixels under a bar count for the bar above them.
    const int right = 119 + 12 * m_iDivWidth;
    if (p.x() < 120 || p.x() > right)
        return -1;
    for (int r = 0; r < rowsShown(); ++r) {
        const int top = m_iTopHeight + m_iRowHeight * r;
        if (p.y() >= top && p.y() <= top + m_iRowHeight - 1)
            return r;
    }
    return -1;
}

int Widget_LocalPlayback_TimeCtrl::GetStartSecondTime() const
{
    const double t0 = m_startTime.hour() * 3600 + m_startTime.minute() * 60;
    if (m_iDivWidth <= 0)
        return int(t0);
    // A positive offset shifts the scale to the right, so the left edge shows an earlier time than
    // m_startTime. With start 02:00, 60 minute divisions of 100 pixels and offset 50, the result
    // is 7200 - 1800 = 5400, that is 01:30.
    return int(std::trunc(t0 - 60.0 * m_iDivMinutes * m_iOffset / m_iDivWidth + 0.5));
}

int Widget_LocalPlayback_TimeCtrl::ChangeTimeToPos(int h, int m, int s) const
{
    const int unit = 60 * m_iDivMinutes;
    // The result is in pixels from the left edge of the scale, so callers add 120. With the edge
    // at 01:30 and 60 minute divisions of 100 pixels, 03:00 is 5400 seconds on: one whole division
    // plus 1800 / 3600 of the next, giving 150. Times outside the view give values below 0 or
    // beyond the scale, which paintEvent clips.
    const int d = h * 3600 + m * 60 + s - GetStartSecondTime();
    const int q = d / unit;
    const int r = d % unit;
    return int(std::trunc(double(r) / unit * m_iDivWidth + double(q) * m_iDivWidth + 0.5));
}

bool Widget_LocalPlayback_TimeCtrl::GetCurTimeByPos(int x, QTime& t) const
{
    if (m_iDivWidth <= 0 || x < 120 || x > 119 + 12 * m_iDivWidth)
        return false;
    // Inverse of ChangeTimeToPos, but x is a widget coordinate. With the edge at 01:30 and 60
    // minute divisions of 100 pixels, x = 270 adds 60 x 150 x 60 / 100 = 5400 seconds and gives
    // 03:00.
    int seconds = GetStartSecondTime() + 60 * (x - 120) * m_iDivMinutes / m_iDivWidth;
    // The second modulo lifts a negative remainder back into the day: -600 becomes 85800, which is
    // 23:50.
    seconds = ((seconds % 86400) + 86400) % 86400;
    // The seconds are added to what t already holds, so callers pass in 00:00:00. When the method
    // returns false, t is left as it was.
    t = t.addSecs(seconds);
    return true;
}

int Widget_LocalPlayback_TimeCtrl::compareTime(const DateTime& a, const DateTime& b)
{
    // The low sixteen bits weigh most, then the next byte, then the top byte of the low 32 bits,
    // then the clock time. Comparing the packed numbers directly would let the higher bits decide
    // and give another order.
    const auto key = [](DateTime v) {
        return std::make_tuple(int(v & 0xFFFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF), recHour(v),
                               recMinute(v), recSecond(v));
    };
    if (key(a) > key(b))
        return 1;
    if (key(a) < key(b))
        return -1;
    return 0;
}

int Widget_LocalPlayback_TimeCtrl::spanRank(int typeBits)
{
    // Expects a single type bit; a combination of bits falls to rank 1, the lowest. paintEvent
    // uses the rank to decide which of two touching spans keeps the shared pixels.
    switch (typeBits) {
    case 2: return 8;
    case 4: return 7;
    case 8: return 6;
    case 256: return 5;
    case 16: return 4;
    case 32: return 3;
    case 64: return 2;
    default: return 1;
    }
}

bool Widget_LocalPlayback_TimeCtrl::inScaleBand(QPoint p) const
{
    return p.x() > 120 && p.x() < 119 + 12 * m_iDivWidth && p.y() > 0 && p.y() < 29;
}

bool Widget_LocalPlayback_TimeCtrl::inRowsArea(QPoint p) const
{
    // The lower limit follows the number of windows, not of rows shown, so a point accepted here
    // can still get -1 from GetCurSelWnd.
    return p.x() > 120 && p.x() < 119 + 12 * m_iDivWidth && p.y() > 30 && p.y() < 29 + m_iRowHeight * m_iWndCount;
}

void Widget_LocalPlayback_TimeCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // 120 pixels on the left hold the labels and at least 80 on the right hold the buttons. A
    // width of 1000 gives divisions of 800 / 12 = 66, and the pixels lost in rounding go to the
    // right margin: 1000 - 120 - 792 = 88. Below a width of 212 the result is 0 or negative, which
    // is why other methods test m_iDivWidth before dividing.
    m_iDivWidth = (w - 200) / 12;
    m_iRightWidth = w - 120 - 12 * m_iDivWidth;
    m_pBtnLeft->move(80, 5);
    m_pBtnRight->move(w - 66, 5);
    m_pBtnZoomPlus->move(w - 42, 5);
    m_pBtnZoomMinus->move(w - 18, 5);
}

// --- zoom and scroll

void Widget_LocalPlayback_TimeCtrl::ZoomChange()
{
    m_iDivMinutes = kZoom[m_iZoomIndex].minutes;
    m_iDivCount = kZoom[m_iZoomIndex].divisions;
    // The new view is placed around the pointer, not the old view. An invalid time counts as
    // 00:00.
    const QTime c = m_bSyncPointer ? m_syncTime : pointerTime(m_iCurSelWnd);
    qCDebug(ztDebugLog) << "ZoomChange" << "CurIndexTime:" << c;
    const int m = c.isValid() ? c.hour() * 60 + c.minute() : 0;
    // The view starts at the division holding the pointer if twelve divisions still fit before
    // midnight. At 60 minutes, 09:30 is 570 and 570 + 720 fits, so it starts at 09:00. 14:20 is
    // 860 and 860 + 720 passes 1440, so the last twelve divisions are shown, from 12:00.
    if (m + 12 * m_iDivMinutes <= 1440) {
        m_iFirstDiv = m / m_iDivMinutes;
        m_iLastDiv = m_iFirstDiv + 12;
        m_startTime = QTime(0, 0).addSecs(m_iFirstDiv * m_iDivMinutes * 60);
    } else {
        m_iLastDiv = m_iDivCount;
        m_iFirstDiv = m_iDivCount - 12;
        m_startTime = QTime(0, 0).addSecs((1440 - 12 * m_iDivMinutes) * 60);
    }
    m_iOffset = 0;
}

void Widget_LocalPlayback_TimeCtrl::btnZoomOut()
{
    if (m_iZoomIndex < 5) {
        ++m_iZoomIndex;
        ZoomChange();
        update();
    }
    // ZoomChange places the view by the common pointer; this then scrolls on towards the last
    // clicked time if that lies further right.
    if (m_bSyncPointer)
        AutoGoToMovPos();
}

void Widget_LocalPlayback_TimeCtrl::btnZoomIn()
{
    if (m_iZoomIndex > 0) {
        --m_iZoomIndex;
        ZoomChange();
        update();
    }
}

void Widget_LocalPlayback_TimeCtrl::oneDivEarlier()
{
    // Start time and both division numbers have to move together, since the scroll limits are
    // tested on the numbers and the drawing uses the time. There is no limit here: callers first
    // check that m_iFirstDiv is above 0, as QTime would wrap past midnight.
    m_startTime = m_startTime.addSecs(-60 * m_iDivMinutes);
    --m_iFirstDiv;
    --m_iLastDiv;
}

void Widget_LocalPlayback_TimeCtrl::oneDivLater()
{
    // Counterpart of oneDivEarlier; callers first check that m_iLastDiv is below m_iDivCount.
    m_startTime = m_startTime.addSecs(60 * m_iDivMinutes);
    ++m_iFirstDiv;
    ++m_iLastDiv;
}

void Widget_LocalPlayback_TimeCtrl::btnNext()
{
    if (m_iFirstDiv <= 0)
        return;
    oneDivEarlier();
    if (m_iDivWidth > 0)
        m_iOffset = m_iOffset % m_iDivWidth;
    update();
}

void Widget_LocalPlayback_TimeCtrl::btnForward()
{
    if (m_iLastDiv >= m_iDivCount)
        return;
    oneDivLater();
    if (m_iDivWidth > 0)
        m_iOffset = m_iOffset % m_iDivWidth;
    update();
}

void Widget_LocalPlayback_TimeCtrl::AutoGoToMovPos()
{
    // Scrolls later until the clicked time is no further than nine divisions from the start, or
    // the day ends. With 5 minute divisions from 08:00 and a click at 09:00, three steps lead to
    // 08:15, where 08:15 + 45 minutes reaches the click. It does not scroll back to earlier times.
    while (m_startTime.addSecs(60 * m_iDivMinutes * 9) < m_clickTime && m_iLastDiv < m_iDivCount) {
        oneDivLater();
        if (m_iDivWidth > 0)
            m_iOffset = m_iOffset % m_iDivWidth;
        update();
    }
}

// --- painting

void Widget_LocalPlayback_TimeCtrl::DrawPointer(QPainter* p, int x, int y, int len, QColor c)
{
    p->setPen(QPen(c, 1));
    p->drawLine(x, y, x, y + len - 5);
    // Loaded on the first call and shared by later ones. The 9 x 5 head sits just above y, centred
    // on the line.
    static const QPixmap pointer(ResFun::GetPngResUrlByName(QStringLiteral("playback/Pointer"), true));
    p->drawPixmap(QRect(x - 4, y - 5, 9, 5), pointer);
}

void Widget_LocalPlayback_TimeCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int W = width();
    const int H = height();
    p.fillRect(QRect(QPoint(0, 0), QPoint(W - 1, 30)), m_bgColor);
    p.fillRect(QRect(QPoint(0, 30), QPoint(W - 1, H - 1)), m_rowAreaColor);

    const int rows = rowsShown();
    p.setFont(m_labelFont);
    for (int r = 0; r < rows; ++r) {
        const int w = wndOfRow(r);
        const int top = 30 + 25 * r;
        m_textColor = (m_iSearchChlNum != 4 || w == m_iCurSelWnd) ? QColor(255, 0, 0) : QColor(0, 43, 54);
        p.setPen(m_textColor);
        p.drawText(QRect(QPoint(0, top), QPoint(119, top + 19)), Qt::AlignCenter,
                   QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(w + 1, 2, 10, QLatin1Char('0')));
        p.fillRect(QRect(QPoint(120, top), QPoint(W - 1, top + 19)), m_barColor);
    }
    // Labels and empty bars are drawn even in a very narrow widget; what follows needs a positive
    // division width.
    if (m_iDivWidth <= 0)
        return;

    QFont scaleFont;
    scaleFont.setPixelSize(10);
    p.setFont(scaleFont);
    // With the scale shifted right, the thirteenth label would lie beyond the right edge and is
    // left out.
    const int lastLabel = m_iOffset <= 0 ? 12 : 11;
    for (int k = 0; k <= lastLabel; ++k) {
        const int x = 120 + m_iOffset + k * m_iDivWidth;
        const int minutes = m_startTime.hour() * 60 + m_startTime.minute() + k * m_iDivMinutes;
        p.setPen(QPen(m_scaleTextColor, 2));
        // The hour wraps at 24, so the label at the end of the day reads 00:00.
        p.drawText(QRect(QPoint(x - 15, 12), QPoint(x + 15, 21)), Qt::AlignCenter,
                   QString::asprintf("%02d:%02d", (minutes / 60) % 24, minutes % 60));
        if (k >= 1) {
            p.setPen(QPen(m_tickColor, 1));
            p.drawLine(x, 24, x, 29);
        }
    }
    if (!m_strHoverTime.isEmpty()) {
        const int X = m_curPos.x();
        p.setPen(QColor(31, 78, 106));
        p.drawText(QRect(QPoint(X - 30, 0), QPoint(X + 29, 9)), Qt::AlignCenter, m_strHoverTime);
    }

    const int scaleWidth = 12 * m_iDivWidth;
    for (int r = 0; r < rows; ++r) {
        const int w = wndOfRow(r);
        if (!validWnd(w))
            continue;
        const int top = 30 + 25 * r;
        int lastRight = 0;
        int lastRank = 1;
        DateTime prevEnd = 0;
        bool first = true;
        for (const _recfile_info_t& span : m_pWndInfo[size_t(w)].records) {
            DateTime start = span.begin;
            if (!first) {
                // A span that ends within what is already drawn is dropped, and one that overlaps
                // it starts where the last one ended. After 08:00 to 10:00, a span 09:30 to 11:00
                // is drawn from 10:00, and 10:30 to 10:50 is then skipped.
                if (compareTime(span.end, prevEnd) <= 0)
                    continue;
                if (compareTime(start, prevEnd) < 0)
                    start = prevEnd;
            }
            first = false;
            prevEnd = span.end;
            const int xs = ChangeTimeToPos(recHour(start), recMinute(start), recSecond(start));
            const int xe = qMin(ChangeTimeToPos(recHour(span.end), recMinute(span.end), recSecond(span.end)),
                                scaleWidth);
            int left = xs < 0 ? 120 : 120 + xs;
            // A span shorter than a pixel would have equal edges and be dropped by the test below.
            // With 50 pixels for 120 minutes a pixel stands for 144 seconds, so a 30 second clip
            // may need this extra column to be seen.
            const int right = xs == xe ? 121 + xe : 120 + xe;
            const int rank = spanRank(int(span.recordType));
            // A span of lower rank gives way to the one before it where their pixels still meet,
            // for example after the widening above; one of equal or higher rank paints over it.
            if (rank < lastRank && left < lastRight)
                left = lastRight;
            // Also drops spans outside the view: one that ends before the left edge has its right
            // side at 120 or less, and one that starts beyond the right edge has its end cut to
            // the scale width.
            if (right <= left)
                continue;
            p.fillRect(QRect(QPoint(left, top), QPoint(right, top + 19)), span.fillColor);
            lastRight = right;
            lastRank = rank;
        }
    }

    const auto visible = [scaleWidth](int x) { return x >= 0 && x < scaleWidth - 1; };
    const auto posOf = [this](QTime t) { return ChangeTimeToPos(t.hour(), t.minute(), t.second()); };
    if (m_bSyncPointer) {
        const int x = posOf(m_syncTime.isValid() ? m_syncTime : QTime(0, 0));
        if (visible(x))
            DrawPointer(&p, x + 120, 32, H - 3, Qt::white);
        if (m_bDragPointer)
            DrawPointer(&p, m_iDragPos + 120, 30, H - 1, Qt::red);
    } else {
        for (int r = 0; r < rows; ++r) {
            const int w = wndOfRow(r);
            if (!validWnd(w) || !m_pWndInfo[size_t(w)].pointerShown)
                continue;
            const int x = posOf(m_pWndInfo[size_t(w)].playTime);
            if (visible(x))
                DrawPointer(&p, x + 120, 32 + 25 * r, 21, Qt::black);
        }
        if (m_bDragPointer)
            DrawPointer(&p, m_iDragPos + 120, 32 + 25 * m_iPressWnd, 21, Qt::red);
    }
}

// --- mouse

void Widget_LocalPlayback_TimeCtrl::setCursorShape(int shape)
{
    if (shape == m_iCursorShape)
        return;
    // The last shape is remembered so that a stream of move events does not set the same cursor
    // again and again.
    m_iCursorShape = shape;
    setCursor(QCursor(Qt::CursorShape(shape)));
}

QString Widget_LocalPlayback_TimeCtrl::hoverText(int x) const
{
    QTime t(0, 0, 0);
    if (!GetCurTimeByPos(x, t))
        return QString();
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}

void Widget_LocalPlayback_TimeCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    if (inScaleBand(p)) {
        m_bScalePressed = true;
    } else if (inRowsArea(p)) {
        m_bRowsPressed = true;
        m_iPressWnd = GetCurSelWnd(p);
        // With a common pointer the drag may start anywhere in the rows area; otherwise it has to
        // start on a row, and that row is kept in m_iPressWnd for the move and release handlers.
        if (m_bSyncPointer || m_iPressWnd >= 0) {
            m_bDragPointer = true;
            m_iDragPos = p.x() - 120;
            update();
        }
    }
    QWidget::mousePressEvent(event);
}

void Widget_LocalPlayback_TimeCtrl::mouseMoveEvent(QMouseEvent* event)
{
    m_curPos = event->pos();
    const int x = m_curPos.x();
    bool hoverDone = false;
    if (inScaleBand(m_curPos)) {
        setCursorShape(Qt::OpenHandCursor);
        // At index 0 the whole day is visible and there is nothing to scroll.
        if (m_bScalePressed && m_iZoomIndex != 0 && m_iDivWidth > 0) {
            hoverDone = true;
            const int d = x - m_lastPos.x();
            const int m = d + m_iOffset;
            if (d > 0) {
                if (m_iFirstDiv == 0) {
                    m_iOffset = 0;
                } else if (m > m_iDivWidth) {
                    // Once the shift passes a full division, the view steps one division back and
                    // keeps the rest. With 60 pixel divisions, offset 50 and a move of 15, the 65
                    // becomes one step and offset 5.
                    oneDivEarlier();
                    m_iOffset = m % m_iDivWidth;
                } else {
                    m_iOffset = m;
                }
                if (m_iFirstDiv == 0)
                    m_strHoverTime = hoverText(x);
            } else {
                if (m >= 0) {
                    m_iOffset = m;
                } else if (m_iLastDiv < m_iDivCount) {
                    oneDivLater();
                    // The same carry to the left: offset 5 and a move of -15 give -10, which
                    // becomes one division later and offset 50. At the end of the day there is no
                    // step and the offset stays.
                    m_iOffset = (m + m_iDivWidth) % m_iDivWidth;
                }
                if (m_iLastDiv == m_iDivCount)
                    m_strHoverTime = hoverText(x);
            }
        }
    } else if (inRowsArea(m_curPos)) {
        setCursorShape(Qt::PointingHandCursor);
        if (m_bRowsPressed) {
            m_iDragPos = x - 120;
            // The red pointer disappears while the mouse is over another row and returns with it,
            // since a release there does not seek.
            if (!m_bSyncPointer)
                m_bDragPointer = GetCurSelWnd(m_curPos) == m_iPressWnd;
        }
    } else {
        setCursorShape(Qt::ArrowCursor);
        // Leaving the rows area cancels the row drag, so coming back with the button down does not
        // resume it. A scale drag is not cancelled here.
        m_bRowsPressed = false;
        m_bDragPointer = false;
    }
    // During a scale drag the time travels with the mouse, so the old text stays; the branches
    // above renew it only at the ends of the day, where the scale stops.
    if (!hoverDone)
        m_strHoverTime = hoverText(x);
    m_lastPos = m_curPos;
    update();
    QWidget::mouseMoveEvent(event);
}

QTime Widget_LocalPlayback_TimeCtrl::lastSpanEnd(int w) const
{
    QTime latest(0, 0, 0);
    if (!validWnd(w))
        return latest;
    // Looks at every span instead of the last one, since the largest clock time need not be in the
    // last. With no spans the result is 00:00:00, and as no time is earlier than that, no seek
    // follows.
    for (const _recfile_info_t& span : m_pWndInfo[size_t(w)].records)
        latest = qMax(latest, timeOfDay(span.end));
    return latest;
}

void Widget_LocalPlayback_TimeCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // The position comes from the last move event, not from this release.
    const QPoint p = m_curPos;
    if (m_bRowsPressed && inRowsArea(p)) {
        QTime t(0, 0, 0);
        if (m_bSyncPointer) {
            if (GetCurTimeByPos(p.x(), t)) {
                // Kept even when no seek follows, because AutoGoToMovPos scrolls towards it on the
                // next zoom.
                m_clickTime = t;
                QTime latest(0, 0, 0);
                for (int w = 0; w < m_iWndCount; ++w)
                    if (!m_pWndInfo[size_t(w)].records.isEmpty())
                        latest = qMax(latest, timeOfDay(m_pWndInfo[size_t(w)].records.last().end));
                // One window with recordings after t is enough for a common seek. A click in a gap
                // before the last end is still sent on; the receiver has to cope with it.
                if (t < latest)
                    emit SendChangePos(t, m_iPressWnd);
            }
        } else if (GetCurSelWnd(p) == m_iPressWnd && GetCurTimeByPos(p.x(), t)) {
            m_clickTime = t;
            // With four rows the row number is the window number. In the one-row view the row is 0
            // and stands for the selected window, so the signal carries m_iCurSelWnd.
            if (m_iSearchChlNum == 4) {
                if (validWnd(m_iPressWnd) && !m_pWndInfo[size_t(m_iPressWnd)].records.isEmpty() &&
                    t < lastSpanEnd(m_iPressWnd))
                    emit SendChangePos(t, m_iPressWnd);
            } else if (m_iPressWnd == 0 && validWnd(m_iCurSelWnd) &&
                       !m_pWndInfo[size_t(m_iCurSelWnd)].records.isEmpty() && t < lastSpanEnd(m_iCurSelWnd)) {
                emit SendChangePos(t, m_iCurSelWnd);
            }
        }
    }
    // The remembered shape is set along with the cursor; otherwise setCursorShape could take the
    // next shape for one already set.
    m_iCursorShape = Qt::ArrowCursor;
    setCursor(QCursor(Qt::ArrowCursor));
    m_bScalePressed = false;
    m_bRowsPressed = false;
    m_bDragPointer = false;
    update();
    QWidget::mouseReleaseEvent(event);
}

void Widget_LocalPlayback_TimeCtrl::leaveEvent(QEvent* event)
{
    m_strHoverTime.clear();
    update();
    QWidget::leaveEvent(event);
}
