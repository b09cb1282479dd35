/*
 * Draws the recordings of a day as coloured bars on a time scale that can be stepped and zoomed,
 * with one row for each of four windows or a single row for the selected one. The visible range is
 * held in m_t0, the time at the left, m_mpd, the minutes per division, and m_offset, a shift in
 * pixels. Zooming and stepping change these and ask for a repaint; painting and position lookups
 * derive their numbers from them through GetStartSecondTime. resizeEvent sets the division width
 * that these conversions need. Records should be added in time order, because the bar drawing and
 * the range check build on it.
 */
#include "widget_playback_timectrl.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_playback_timectrl_popup_menu.h"
#include "ztappsettings.h"
#include "zttoolbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QPainter>

#include <cmath>

// Shared by all timelines: getWndRecTime() on one sets it and AddWndRecTimeFish() on another reads
// it. Constructing a timeline resets it to 0, so the two calls must follow each other with no
// construction in between.
int Widget_Playback_TimeCtrl::m_iFishWndIndex = 0;

namespace {
// Both tables are indexed by m_zoom, and each pair multiplies to the 1440 minutes of a day. The
// scale shows 12 divisions, so zoom 0 covers 24 hours and zoom 5 covers one hour.
const int kMinutesPerDivision[6] = {120, 60, 30, 15, 10, 5};
const int kDivisionsPerDay[6] = {12, 24, 48, 96, 144, 288};
const int kLabelX = 120;
const int kScaleBottom = 30;
const int kRowPitch = 25;
const int kRecTypeTip = 10437;
} // namespace

QColor Widget_Playback_TimeCtrl::recordTypeColor(unsigned int type, bool swap)
{
    // The whole value is compared, not single bits: a combination that isn't listed, such as 3,
    // gets the default green. The swap flag exchanges the colours of types 2 and 8 and touches no
    // others.
    switch (type) {
    case 1: return QColor::fromRgba(0xff00ff00);
    case 2: return QColor::fromRgba(swap ? 0xff0081c7 : 0xffff0000);
    case 4: return QColor::fromRgba(0xffffff00);
    case 8: return QColor::fromRgba(swap ? 0xffff0000 : 0xff0081c7);
    case 16:
    case 32:
    case 64: return QColor::fromRgba(0xff0066b2);
    case 128: return QColor::fromRgba(0xff32a0e1);
    case 256: return QColor::fromRgba(0xffb10000);
    case 0x10000: return QColor::fromRgba(0xff9e33ff);
    case 0x40000: return QColor::fromRgba(0xff00ff00);
    case 0x80000: return QColor::fromRgba(0xff0606fb);
    case 0x200000: return QColor::fromRgba(0xff4799da);
    case 0x1927270: return QColor::fromRgba(0xff0066b2);
    case 0x7fffffff: return QColor::fromRgba(0xffff7800);
    case 0xffffffff: return QColor::fromRgba(0xff10aa10);
    default: return QColor::fromRgba(0xff00ff00);
    }
}

QColor Widget_Playback_TimeCtrl::recordTypeColor(unsigned int type)
{
    // The setting is read at each call, but paintBars() uses the fillColor stored in each record,
    // so bars already added keep their colour.
    return recordTypeColor(type, ZTAppSettings::instance()->m_bSwapRecordColours);
}

// A higher number wins where two bars meet in the same pixel column; see the end of paintBars().
int Widget_Playback_TimeCtrl::barPriority(unsigned int type)
{
    switch (type) {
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

Widget_Playback_TimeCtrl::Widget_Playback_TimeCtrl(QWidget* parent) : QWidget(parent)
{
    m_pPopup = new Widget_Playback_TimeCtrl_Popup_Menu(this);
    const int count = qMax(0, GlobalArg::supportPlayBackWnd());
    m_iFishWndIndex = 0;
    m_rowFont = QFont(QStringLiteral("Arial"), 10);
    const ZTAppSettings* s = ZTAppSettings::instance();
    m_background = s->m_bDarkPalette ? QColor(119, 119, 119) : QColor(245, 247, 248);
    if (s->m_bGreenPalette || s->m_bGreenPalette2)
        m_rowColor = QColor(211, 229, 218);
    else if (s->m_bDarkPalette)
        m_rowColor = QColor(65, 67, 69);
    else
        m_rowColor = QColor(199, 214, 222);
    m_pointer = QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("playback/Pointer"), true));

    struct Nav {
        SSToolButton** button;
        const char* name;
        int tip;
        const char* image;
    };
    const Nav navs[] = {
        {&m_pBtnPrev, "timeLinePrev", 848, "playback/LeftTimeline"},
        {&m_pBtnNext, "timeLineNext", 849, "playback/RightTimeline"},
        {&m_pBtnZoomPlus, "timeLineZoomPlus", 322, "playback/Zoom+Timeline"},
        {&m_pBtnZoomMinus, "timeLineZoomMinus", 319, "playback/Zoom-Timeline"},
    };
    for (const Nav& n : navs) {
        auto* b = new SSToolButton(this, false);
        b->setObjectName(QLatin1String(n.name));
        b->setToolTip(LoadStringFromID(n.tip));
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(n.image), true), 3, 20, 0, 0);
        b->resize(20, 20);
        *n.button = b;
    }

    // m_rows, m_filters, m_filterButtons and m_clipBoxes all have one entry per window under the
    // same index, and popupMenuResponse() depends on that. The filter -1 shows all types.
    m_rows.resize(size_t(count));
    for (int w = 0; w < count; ++w) {
        m_filters.append(-1);
        auto* menu = new ZtToolButton(this);
        menu->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/menubutton"), true)));
        menu->setIconSize(QSize(10, 10));
        menu->setObjectName(QStringLiteral("timeLineRecTypeButton%1").arg(w));
        menu->setToolTip(LoadStringFromID(kRecTypeTip));
        menu->hide();
        connect(menu, &ZtToolButton::clicked, this, &Widget_Playback_TimeCtrl::popupMenuResponse);
        m_filterButtons.append(menu);
        auto* box = new QCheckBox(this);
        box->setFixedSize(15, 15);
        box->hide();
        connect(box, &QCheckBox::clicked, this, &Widget_Playback_TimeCtrl::checkFillRectCount);
        m_clipBoxes.append(box);
    }

    // The slot names run against the buttons: the Prev button calls btnNext(), which steps back,
    // and the Plus button calls btnZoomOut(), which goes to fewer minutes per division.
    connect(m_pBtnPrev, &QToolButton::clicked, this, &Widget_Playback_TimeCtrl::btnNext);
    connect(m_pBtnNext, &QToolButton::clicked, this, &Widget_Playback_TimeCtrl::btnForward);
    connect(m_pBtnZoomPlus, &QToolButton::clicked, this, &Widget_Playback_TimeCtrl::btnZoomOut);
    connect(m_pBtnZoomMinus, &QToolButton::clicked, this, &Widget_Playback_TimeCtrl::btnZoomIn);
    connect(m_pPopup, &Widget_Playback_TimeCtrl_Popup_Menu::RecTypeChanged, this,
            &Widget_Playback_TimeCtrl::setRectType);

    setMouseTracking(true);
    setMinimumHeight(135);
}

Widget_Playback_TimeCtrl::~Widget_Playback_TimeCtrl() = default;

// --- layout -------------------------------------------------------------------

void Widget_Playback_TimeCtrl::setSearchChlNum(int n)
{
    m_searchChlNum = n;
    // The heights follow from the row geometry: 30 for the scale plus 25 per row gives 130 for
    // four rows and 55 for one. With four rows only windows 0 to 3 are drawn, so a higher
    // selection falls back to 0.
    if (n == 4) {
        setFixedHeight(130);
        m_singleRow = false;
        if (m_curSelWnd >= 4)
            m_curSelWnd = 0;
    } else {
        setFixedHeight(55);
        m_singleRow = true;
    }
    placeFilterButtons();
}

void Widget_Playback_TimeCtrl::setCurSelWnd(int window)
{
    m_curSelWnd = window;
    placeFilterButtons();
}

// Shows the filter button of each window that has a row and hides the rest. With a single row only
// the selected window's button is visible, at row 0, which is why a change of selection, row count
// or size has to come through here.
void Widget_Playback_TimeCtrl::placeFilterButtons()
{
    const int rows = drawnRows();
    for (int w = 0; w < m_filterButtons.size(); ++w) {
        int row = -1;
        for (int r = 0; r < rows && row < 0; ++r)
            if (windowOfRow(r) == w)
                row = r;
        ZtToolButton* b = m_filterButtons[w];
        if (row < 0) {
            b->hide();
            continue;
        }
        // Inside the label column, clear of the centred "Window nn" text.
        b->setGeometry(QRect(102, kScaleBottom + kRowPitch * row + 2, 16, 16));
        b->show();
        b->raise();
    }
}

void Widget_Playback_TimeCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = W();
    // Takes 119 pixels for the label column and at least 80 on the right for the buttons, then
    // splits the rest into 12 equal divisions. The division's remainder goes to the right margin:
    // a w of 805 gives 606 / 12 = 50 and a margin of 805 - 119 - 600 = 86.
    m_divWidth = (w - 199) / 12;
    m_rightMargin = w - 119 - 12 * m_divWidth;
    const int y = (30 / 2) - 20 / 2;
    m_pBtnPrev->setGeometry(86, y, 20, 20);
    m_pBtnNext->setGeometry(w - 68, y, 20, 20);
    m_pBtnZoomPlus->setGeometry(w - 44, y, 20, 20);
    m_pBtnZoomMinus->setGeometry(w - 20, y, 20, 20);
    placeFilterButtons();
    // Sent after the new division width is in place, because pixel positions worked out before the
    // resize no longer match the scale.
    emit ResetVideoClipRequest();
}

void Widget_Playback_TimeCtrl::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

int Widget_Playback_TimeCtrl::drawnRows() const
{
    return (m_searchChlNum == 4 && !m_singlePlayer) ? 4 : 1;
}

int Widget_Playback_TimeCtrl::windowOfRow(int row) const
{
    // In the four-row layout a row is its window; otherwise the one row stands for the selected
    // window, which can be any index.
    return m_searchChlNum == 4 && !m_singlePlayer ? row : m_curSelWnd;
}

// --- conversions ----------------------------------------------------------------

int Widget_Playback_TimeCtrl::GetStartSecondTime() const
{
    const double shift = usable() ? double(m_offset) / double(m_divWidth) : 0.0;
    // Seconds of the day at the scale's left end. A negative offset moves the scale left and so
    // makes the start later: from 08:00 with 60 minutes per 50-pixel division, an offset of -25
    // gives 28800 + 1800, which is 08:30.
    return int(m_mpd * shift * (-60.0) + m_t0.hour() * 3600 + m_t0.minute() * 60 + 0.5);
}

int Widget_Playback_TimeCtrl::ChangeTimeToPos(int h, int m, int s) const
{
    return posOfSeconds(h * 3600 + m * 60 + s, GetStartSecondTime());
}

// Pixels from the scale's left end; painting adds 120 for the label column. From a start of 08:00
// with 60 minutes per 50-pixel division, 09:30 is 5400 seconds on: one whole division plus half of
// one, so 75. Times before the start come out negative, and callers treat that as off the scale.
// m_mpd must not be zero.
int Widget_Playback_TimeCtrl::posOfSeconds(int seconds, int start) const
{
    const int d = seconds - start;
    const int span = 60 * m_mpd;
    const int q = d / span;
    const int r = d % span;
    return int(r / (60.0 * m_mpd) * m_divWidth + q * m_divWidth + 0.5);
}

bool Widget_Playback_TimeCtrl::GetCurTimeByPos(int x, QTime& t) const
{
    if (!usable() || x < 120 || x > 120 + 12 * m_divWidth - 1)
        return false;
    // The reverse of posOfSeconds(): x = 195 is 75 pixels into the scale, and 720 * 75 * 60 / 600
    // gives 5400 seconds. The result is added to the time passed in, so the caller has to hand
    // over a valid 00:00 to get a time of day. When the method returns false, t is unchanged.
    t = t.addSecs(GetStartSecondTime() + ((720 * x - 86400) * m_mpd) / (12 * m_divWidth));
    return true;
}

int Widget_Playback_TimeCtrl::compareTime(const DateTime& a, const DateTime& b)
{
    // Year first, then month, day, hour, minute, second; the eighth byte is not compared.
    const auto key = [](DateTime v) {
        // The year sits in the lowest 16 bits with the smaller units above it, so comparing the
        // raw values would let the seconds outrank the year. The shifts reverse that order.
        return (v & 0xFFFF) << 40 | ((v >> 16) & 0xFF) << 32 | ((v >> 24) & 0xFF) << 24 | ((v >> 32) & 0xFF) << 16 |
               ((v >> 40) & 0xFF) << 8 | ((v >> 48) & 0xFF);
    };
    const DateTime ka = key(a);
    const DateTime kb = key(b);
    return ka > kb ? 1 : (ka == kb ? 0 : -1);
}

QTime Widget_Playback_TimeCtrl::currentPlayTime() const
{
    if (m_syncPointer)
        return m_syncTime;
    // Falls back to midnight for an invalid selection, whereas getCurPlayTime() returns a null
    // time there.
    return validWindow(m_curSelWnd) ? m_rows[size_t(m_curSelWnd)].playTime : QTime(0, 0);
}

void Widget_Playback_TimeCtrl::ZoomChange()
{
    if (m_zoom >= 0 && m_zoom <= 5) {
        m_mpd = kMinutesPerDivision[m_zoom];
        m_divsPerDay = kDivisionsPerDay[m_zoom];
    }
    const QTime p = currentPlayTime();
    const int m = p.isValid() ? p.hour() * 60 + p.minute() : 0;
    // The division holding the play time becomes the first one if 12 divisions from there still
    // fit into the day. At 30 minutes per division, 14:50 gives m_firstDiv 29 and a start of
    // 14:30. Rounding within the hour is enough, as divisions of up to 60 minutes divide it evenly
    // and 120-minute ones get here only at minute 0.
    if (m + 12 * m_mpd <= 1440) {
        m_firstDiv = m / m_mpd;
        m_lastDiv = m_firstDiv + 12;
        m_offset = 0;
        m_t0 = QTime(m / 60, (m % 60) - (m % 60) % m_mpd, 0);
    } else {
        // Otherwise the scale is pushed against midnight: at 30 minutes per division a play time
        // of 23:00 gives divisions 36 to 48 and a start of 18:00.
        m_lastDiv = m_divsPerDay;
        m_firstDiv = m_lastDiv - 12;
        m_offset = 0;
        m_t0 = QTime(0, 0).addSecs((1440 - 12 * m_mpd) * 60);
    }
}

// --- painting -----------------------------------------------------------------

void Widget_Playback_TimeCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = W();
    const int h = height() - 1;
    p.fillRect(QRect(QPoint(0, 0), QPoint(w, 30)), m_background);
    p.fillRect(QRect(QPoint(0, 30), QPoint(w, h)), m_background);
    if (!usable())
        return;

    QFont scaleFont;
    scaleFont.setPixelSize(10);
    p.setFont(scaleFont);
    p.setPen(QColor(175, 188, 195));
    // A scale shifted right pushes the thirteenth label past its end, so that one is left out.
    const int labels = m_offset <= 0 ? 13 : 12;
    for (int i = 0; i < labels; ++i) {
        const int t = m_t0.hour() * 60 + m_t0.minute() + i * m_mpd;
        const int x = 120 + m_offset + i * m_divWidth;
        // The hour wraps, so the end of the day reads 00:00 and not 24:00.
        p.drawText(QRect(QPoint(x - 15, 12), QPoint(x + 15, 21)), Qt::AlignCenter,
                   QString::asprintf("%02d:%02d", (t / 60) % 24, t % 60));
    }

    const int rows = drawnRows();
    for (int r = 0; r < rows; ++r) {
        const int y = kScaleBottom + kRowPitch * r;
        const int number = m_searchChlNum == 4 && !m_singlePlayer ? r + 1 : m_curSelWnd + 1;
        p.setFont(m_rowFont);
        p.setPen(m_searchChlNum != 4 || r == m_curSelWnd ? QColor(255, 0, 0) : QColor(0, 43, 54));
        p.drawText(QRect(QPoint(0, y), QPoint(119, y + 19)), Qt::AlignCenter,
                   QStringLiteral("%1 %2").arg(LoadStringFromID(313)).arg(number, 2, 10, QLatin1Char('0')));
        p.fillRect(QRect(QPoint(120, y), QPoint(w, y + 19)), m_rowColor);
        displayCheckBox(r, QPoint(), QPoint());
    }

    if (!m_hoverText.isEmpty()) {
        p.setFont(m_rowFont);
        p.setPen(QColor(31, 78, 106));
        p.drawText(QRect(QPoint(m_mouse.x() - 30, 0), QPoint(m_mouse.x() + 29, 9)), Qt::AlignCenter, m_hoverText);
    }

    // One start serves all rows, so equal times line up. Bars come after the row backgrounds, and
    // the pointers after the bars, so that they stay visible on top.
    const int start = GetStartSecondTime();
    for (int r = 0; r < rows; ++r) {
        const int window = windowOfRow(r);
        if (validWindow(window))
            paintBars(p, r, window, start);
    }
    paintPointers(p);
    if (m_clipMode)
        paintClip(p);
}

void Widget_Playback_TimeCtrl::paintBars(QPainter& p, int row, int window, int start)
{
    const QList<_recfile_info_t>& list = m_rows[size_t(window)].records;
    const int y = kScaleBottom + kRowPitch * row;
    // prevEnd, prevX2 and prevPriority describe the bar before the current one. A record that ends
    // no later than prevEnd is skipped and an overlapping one starts at prevEnd: after
    // 08:00-09:00, a record of 08:30-09:30 is drawn from 09:00. This needs the list sorted by
    // time.
    DateTime prevEnd = 0;
    int prevX2 = 0;
    int prevPriority = 1;
    // At the wider zooms many bars fall into one pixel column. A fill that
    // the next one covers wholly is never made, and touching fills of one
    // colour are made as one: the same pixels, a fill per column at most.
    int pendX1 = 0, pendX2 = 0;
    // The pending fill covers columns pendX1 up to but not including pendX2, and is empty when the
    // two are equal.
    QColor pendColor;
    const auto flush = [&] {
        if (pendX2 > pendX1)
            p.fillRect(QRect(pendX1, y, pendX2 - pendX1, 20), pendColor);
        pendX1 = pendX2 = 0;
    };
    const auto fill = [&](int x1, int x2, const QColor& c) {
        // Merging is limited to opaque colours: a translucent fill blends with what lies under it,
        // so dropping or joining one would change the pixels.
        if (pendX2 > pendX1 && c.alpha() == 255 && pendColor.alpha() == 255) {
            if (x1 <= pendX1 && x2 >= pendX2) { // covers the pending fill
                pendX1 = x1;
                pendX2 = x2;
                pendColor = c;
                return;
            }
            if (c == pendColor && x1 <= pendX2 && x2 >= pendX1) { // touches it
                pendX1 = qMin(pendX1, x1);
                pendX2 = qMax(pendX2, x2);
                return;
            }
        }
        flush();
        pendX1 = x1;
        pendX2 = x2;
        pendColor = c;
    };
    const int filter = recordTypeFilter(window);
    bool first = true;
    for (int k = 0; k < list.size(); ++k) {
        const _recfile_info_t& rec = list[k];
        // A record the row's filter leaves out is drawn as if it were not in the list.
        if (!filterShows(filter, rec.recordType))
            continue;
        const int priority = barPriority(rec.recordType);
        DateTime begin = rec.begin;
        const bool later = !first;
        first = false;
        if (later) {
            if (compareTime(rec.end, prevEnd) <= 0)
                continue;
            if (compareTime(begin, prevEnd) < 0)
                begin = prevEnd;
        }
        // Only the time of day sets the position; the date counted just in the comparisons above.
        const int beginSec = recHour(begin) * 3600 + recMinute(begin) * 60 + recSecond(begin);
        const int endSec = recHour(rec.end) * 3600 + recMinute(rec.end) * 60 + recSecond(rec.end);
        // A division or more off either end of the scale: nothing to fill.
        if (endSec < start - 60 * m_mpd || beginSec > start + 13 * 60 * m_mpd) {
            // A record off the scale still moves prevEnd on, so later ones are trimmed the same
            // way wherever the view stands.
            prevEnd = rec.end;
            continue;
        }
        const int xb = posOfSeconds(beginSec, start);
        const int xe = qMin(posOfSeconds(endSec, start), 12 * m_divWidth);
        // A record that begins and ends in one column still gets one pixel. At 120 minutes per
        // 50-pixel division a pixel stands for 144 seconds, so a one-minute record would often
        // vanish without this.
        const int x2 = xe + (xb == xe ? 121 : 120);
        int x1 = xb < 0 ? 120 : xb + 120;
        // A bar of lower priority never covers the end of the previous, higher one.
        if (x1 < prevX2 && priority < prevPriority)
            x1 = prevX2;
        if (x2 > x1) {
            fill(x1, x2, rec.fillColor);
            prevX2 = x2;
            prevPriority = priority;
        }
        prevEnd = rec.end;
    }
    // The last fill is still pending when the loop ends and would be lost without this call.
    flush();
}

void Widget_Playback_TimeCtrl::playPointer(QPainter& p, int x, int y, int length)
{
    p.setPen(QColor(0, 43, 54));
    p.drawLine(x, y, x, y + length - 5);
    // The 9-pixel pointer image ends just above y and is centred on the line, which starts at y.
    p.drawPixmap(QRect(x - 4, y - 5, 9, 5), m_pointer);
}

void Widget_Playback_TimeCtrl::dragPointer(QPainter& p, int x, int y, int length, bool arrow)
{
    p.setPen(QColor(255, 0, 0));
    p.drawLine(x, y, x, y + length - 5);
    if (arrow) {
        p.drawLine(x - 3, y + 3, x, y);
        p.drawLine(x + 3, y + 3, x, y);
    }
}

void Widget_Playback_TimeCtrl::paintPointers(QPainter& p)
{
    const int h = height() - 1;
    const int limit = W() - m_rightMargin;
    // limit equals 119 plus the 12 divisions, so a pointer is drawn only while its line lies on
    // the scale.
    const auto visible = [&](int x) { return x >= 0 && x + 120 < limit; };
    const auto posOf = [&](const QTime& t) { return ChangeTimeToPos(t.hour(), t.minute(), t.second()); };
    if (m_syncPointer) {
        if (m_syncTime.isValid()) {
            const int x = posOf(m_syncTime);
            if (visible(x))
                playPointer(p, x + 120, 32, h - 2);
        }
        if (m_dragShown)
            dragPointer(p, m_dragX + 120, 30, h, false);
        // In synchronous mode one pointer stands for all windows, so the pointers of the single
        // rows are not drawn.
        return;
    }
    const int rows = drawnRows();
    for (int r = 0; r < rows; ++r) {
        const int window = windowOfRow(r);
        if (!validWindow(window) || !m_rows[size_t(window)].pointerShown)
            continue;
        const int x = posOf(m_rows[size_t(window)].playTime);
        if (visible(x))
            playPointer(p, x + 120, kScaleBottom + kRowPitch * r + 2, 21);
    }
    if (m_dragShown && m_dragRow >= 0)
        dragPointer(p, m_dragX + 120, kScaleBottom + kRowPitch * m_dragRow + 2, 21, true);
}

// --- records --------------------------------------------------------------------

void Widget_Playback_TimeCtrl::AddWndRecTime(int window, _recfile_info_t record, unsigned int type)
{
    if (!validWindow(window))
        return;
    // Records are appended as they come, without sorting. recordType holds the type passed with
    // the latest call, not a union of all types.
    m_rows[size_t(window)].records.append(record);
    m_rows[size_t(window)].recordType = type;
    update();
}

void Widget_Playback_TimeCtrl::ClearWndRecFile(int window)
{
    if (!validWindow(window))
        return;
    // Only the records go; the play time, the pointer state and recordType stay as they were.
    m_rows[size_t(window)].records.clear();
    update();
}

int Widget_Playback_TimeCtrl::GetWndRecFileNum(int window) const
{
    return validWindow(window) ? m_rows[size_t(window)].records.size() : 0;
}

// Counts the whole list, including records that the row's filter hides.
int Widget_Playback_TimeCtrl::getAllRecFilesCount(int window) const
{
    return validWindow(window) ? m_rows[size_t(window)].records.size() : 0;
}

const QList<_recfile_info_t>& Widget_Playback_TimeCtrl::getAllRecFiles(int window) const
{
    // An invalid window gets this shared empty list, so the returned reference is usable in either
    // case. For a valid window it refers to the live list, which changes with later additions.
    static const QList<_recfile_info_t> none;
    return validWindow(window) ? m_rows[size_t(window)].records : none;
}

unsigned int Widget_Playback_TimeCtrl::getRecordFileType(int window) const
{
    return validWindow(window) ? m_rows[size_t(window)].recordType : 0;
}

QList<_recfile_info_t>* Widget_Playback_TimeCtrl::recordListOf(int window)
{
    // The caller can edit the list through this pointer, but nothing here repaints; that takes a
    // separate update().
    return validWindow(window) ? &m_rows[size_t(window)].records : nullptr;
}

_WndInfo* Widget_Playback_TimeCtrl::getWndRecTime(int window)
{
    if (!validWindow(window))
        return nullptr;
    // More than a getter: it remembers the window, so that a following AddWndRecTimeFish() puts
    // the row under the same index.
    m_iFishWndIndex = window;
    return &m_rows[size_t(window)];
}

void Widget_Playback_TimeCtrl::AddWndRecTimeFish(_WndInfo* row)
{
    if (!row)
        return;
    // Switches this timeline to the single-row layout with the remembered window selected, even if
    // that index has no row here.
    m_singlePlayer = true;
    m_curSelWnd = m_iFishWndIndex;
    if (validWindow(m_curSelWnd)) {
        _WndInfo& mine = m_rows[size_t(m_curSelWnd)];
        mine.pointerShown = row->pointerShown;
        mine.flag = row->flag;
        mine.color = row->color;
        mine.playTime = row->playTime;
        // The separate copy keeps the append well defined when row is this timeline's own entry.
        // The records are added to those already there, so a second call with the same row doubles
        // them unless the list is cleared first.
        const QList<_recfile_info_t> copies = row->records;
        mine.records.append(copies);
    }
    update();
}

bool Widget_Playback_TimeCtrl::IsValidTime(int window, QTime t) const
{
    if (!validWindow(window) || m_rows[size_t(window)].records.isEmpty())
        return false;
    const QList<_recfile_info_t>& list = m_rows[size_t(window)].records;
    const QTime first = Model_ServiceLocator::getQDateTime(list.first().begin).time();
    const QTime last = Model_ServiceLocator::getQDateTime(list.last().end).time();
    // Tests only the span from the first record's begin to the last one's end, both included. With
    // records of 08:00-09:00 and 11:00-12:00, 10:00 passes although it lies in the gap.
    return !(t < first) && !(last < t);
}

// --- pointers -------------------------------------------------------------------

void Widget_Playback_TimeCtrl::ShowPointer(int window, bool show, bool sync)
{
    // The synchronous pointer belongs to no window, so the index is ignored in this case.
    if (sync)
        m_syncPointer = show;
    else if (validWindow(window))
        m_rows[size_t(window)].pointerShown = show;
    update();
}

void Widget_Playback_TimeCtrl::SetPointerPos(int window, int h, int m, int s, bool sync)
{
    if (!validWindow(window))
        return;
    if (sync) {
        m_syncTime = QTime(h, m, s);
        update();
        return;
    }
    _WndInfo& row = m_rows[size_t(window)];
    if ((m_singlePlayer || m_faceMode) && !row.records.isEmpty()) {
        const DateTime end = row.records.last().end;
        // Within the last record's final minute, reaching its end second reports the end and
        // leaves the pointer where it is. With an end of 10:15:30, 10:15:29 still moves the
        // pointer and 10:15:30 sends the signal.
        if (recHour(end) == h && recMinute(end) == m && recSecond(end) <= s) {
            emit RecfileOutOfBounds(window);
            return;
        }
    }
    row.playTime = QTime(h, m, s, 0);
    update();
}

QTime Widget_Playback_TimeCtrl::getCurPlayTime(int window) const
{
    // -1 stands for the selected window. In synchronous mode the common time is returned whatever
    // the index.
    if (window == -1)
        window = m_curSelWnd;
    if (m_syncPointer)
        return m_syncTime;
    return validWindow(window) ? m_rows[size_t(window)].playTime : QTime();
}

// --- navigation -----------------------------------------------------------------

bool Widget_Playback_TimeCtrl::stepBack()
{
    if (!canStepBack())
        return false;
    // Relies on canStepBack() having ruled out a start less than one division into the day, as the
    // minutes would turn negative.
    const int minutes = m_t0.hour() * 60 + m_t0.minute() - m_mpd;
    m_t0 = QTime(minutes / 60, minutes % 60, 0);
    --m_firstDiv;
    --m_lastDiv;
    // Whole divisions are dropped from the shift and the part below one is kept with its sign: -70
    // at 50 pixels per division becomes -20.
    m_offset = usable() ? m_offset % m_divWidth : 0;
    update();
    return true;
}

bool Widget_Playback_TimeCtrl::stepForward()
{
    if (!canStepForward())
        return false;
    m_t0 = m_t0.addSecs(60 * m_mpd);
    ++m_firstDiv;
    ++m_lastDiv;
    m_offset = usable() ? m_offset % m_divWidth : 0;
    update();
    return true;
}

void Widget_Playback_TimeCtrl::btnZoomOut()
{
    if (m_zoom == 5)
        return;
    ++m_zoom;
    ZoomChange();
    update();
    // ZoomChange() has just placed the view by the play time; this moves it on if m_moveTarget
    // lies too far to the right.
    if (m_syncPointer || m_singleRow)
        AutoGoToMovPos();
}

void Widget_Playback_TimeCtrl::btnZoomIn()
{
    if (m_zoom == 0)
        return;
    --m_zoom;
    ZoomChange();
    update();
}

void Widget_Playback_TimeCtrl::btnNext()
{
    stepBack();
}

void Widget_Playback_TimeCtrl::btnForward()
{
    stepForward();
}

void Widget_Playback_TimeCtrl::AutoGoToMovPos()
{
    // Steps forward until the ninth of the 12 divisions has reached m_moveTarget, which leaves
    // some scale to its right. At 60 minutes per division from 00:00, a target of 11:20 stops with
    // the ninth division at 12:00 and a start of 03:00. A refused step ends the loop at the end of
    // the day.
    for (;;) {
        const int minutes = m_t0.hour() * 60 + m_t0.minute() + 9 * m_mpd;
        const QTime t9((minutes / 60) % 24, minutes % 60, 0);
        if (!(t9 < m_moveTarget))
            return;
        if (!stepForward())
            return;
    }
}

void Widget_Playback_TimeCtrl::SetCurPlayPosCenter(bool forward)
{
    const QTime p = currentPlayTime();
    const int pm = p.isValid() ? p.hour() * 60 + p.minute() : 0;
    if (forward) {
        for (;;) {
            const int end = m_t0.hour() * 60 + m_t0.minute() + 12 * m_mpd;
            // The end is taken before the step, so one step is always tried, and one more follows
            // once the distance is large enough. At 5 minutes per division from 10:00, with a play
            // time of 10:55, the loop makes 7 steps and leaves the scale at 10:35-11:35.
            const bool made = stepForward();
            if (!(end - pm <= 30 && made))
                return;
        }
    }
    for (;;) {
        const int origin = GetStartSecondTime() / 60;
        // Works the same way backwards: from 08:00 in 60-minute divisions, a play time of 06:30
        // takes the start to 05:00, one division beyond the first that shows it.
        const bool made = stepBack();
        if (!(pm < origin && made))
            return;
    }
}

// The flag is inverted: true disables the four buttons and false enables them.
void Widget_Playback_TimeCtrl::SetBtnStatus(bool disabled)
{
    for (SSToolButton* b : {m_pBtnPrev, m_pBtnNext, m_pBtnZoomPlus, m_pBtnZoomMinus})
        b->setEnabled(!disabled);
}

// --- record-type filter -----------------------------------------------------------

bool Widget_Playback_TimeCtrl::filterShows(int value, unsigned int type)
{
    const bool normal = type == 0x1 || type == 0x40000;
    // 0 hides everything, 1 keeps the two types counted as normal, 2 keeps the others, and any
    // other value, including the initial -1, shows all.
    switch (value) {
    case 0: return false;
    case 1: return normal;
    case 2: return !normal;
    default: return true;
    }
}

// Finds the earliest moment at or after t that lies in a record the filter shows. With records of
// 08:00-09:00 and 10:00-11:00, 08:20 stays 08:20, 09:30 becomes 10:00, and 11:30 returns false
// with out unchanged. The whole list is scanned, so this result doesn't depend on its order.
bool Widget_Playback_TimeCtrl::shownTimeFrom(int window, const QTime& t, QTime& out) const
{
    if (!validWindow(window) || !t.isValid())
        return false;
    const int filter = recordTypeFilter(window);
    const int at = QTime(0, 0).secsTo(t);
    int best = -1;
    for (const _recfile_info_t& rec : m_rows[size_t(window)].records) {
        if (!filterShows(filter, rec.recordType))
            continue;
        const int b = recHour(rec.begin) * 3600 + recMinute(rec.begin) * 60 + recSecond(rec.begin);
        const int e = recHour(rec.end) * 3600 + recMinute(rec.end) * 60 + recSecond(rec.end);
        if (e < at)
            continue;
        const int s = qMax(b, at);
        if (best < 0 || s < best)
            best = s;
    }
    if (best < 0)
        return false;
    out = QTime(0, 0).addSecs(best);
    return true;
}

int Widget_Playback_TimeCtrl::recordTypeFilter(int window) const
{
    return window >= 0 && window < m_filters.size() ? m_filters[window] : -1;
}

void Widget_Playback_TimeCtrl::setRectType(int window, int value)
{
    if (window < 0 || window >= m_filters.size())
        return;
    // Only the drawing and shownTimeFrom() follow the filter; the record list stays complete, so
    // changing the filter back needs no new search.
    m_filters[window] = value;
    update();
}

void Widget_Playback_TimeCtrl::popupMenuResponse(ZtToolButton* button)
{
    // The button's position in the list is its window number, because the constructor appends them
    // in window order.
    const int window = m_filterButtons.indexOf(button);
    if (window < 0)
        return;
    // Where the press was; a click not made with the mouse falls back to the cursor.
    const QPoint c = button->lastPressGlobal().isNull() ? QCursor::pos() : button->lastPressGlobal();
    // The menu's lower left corner lands on the press point, so it opens upwards. It gets its
    // window and current filter before it is shown.
    m_pPopup->move(c.x(), c.y() - m_pPopup->height());
    m_pPopup->setIndex(window, m_filters[window]);
    m_pPopup->show();
}
