#include "ztattendancetimeline.h"

#include "model_servicelocator.h"
#include "ztattendancetablemodel.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTimeLineUnits = 12;
constexpr int kTimeLineDaySeconds = 86400;

struct TimeLineZoomStep {
    int minutesPerUnit;
    int unitsPerDay;
};
constexpr TimeLineZoomStep kTimeLineZoom[] = {{120, 12}, {60, 24}, {30, 48}, {15, 96}, {10, 144}, {5, 288}};
constexpr int kTimeLineTopLevel = int(sizeof(kTimeLineZoom) / sizeof(kTimeLineZoom[0])) - 1;

int timeLineSeconds(const QTime& t)
{
    // An invalid time lies before midnight, off the axis.
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : -3661;
}

// A record whose end falls on a later date than its start runs past
// midnight (compared as dates, so the last night of a year counts too).
bool recordCrossesMidnight(const ZTAttendanceObj::HumanType& r)
{
    return r.startDateTime.isValid() && r.endDateTime.isValid() && r.endDateTime.date() > r.startDateTime.date();
}

// The end the pointer is compared with: past 24 h for a record crossing midnight.
int recordEndSeconds(const ZTAttendanceObj::HumanType& r)
{
    return timeLineSeconds(r.endTime) + (recordCrossesMidnight(r) ? kTimeLineDaySeconds : 0);
}

// Where the record's bar ends: a record within one minute is drawn 30 s
// long, so that it can be seen.
int drawnEndSeconds(const ZTAttendanceObj::HumanType& r)
{
    int end = timeLineSeconds(r.endTime);
    if (r.startTime.hour() == r.endTime.hour() && r.startTime.minute() == r.endTime.minute() &&
        r.startTime.second() - r.endTime.second() <= 14)
        end = timeLineSeconds(r.startTime) + 30;
    return end + (recordCrossesMidnight(r) ? kTimeLineDaySeconds : 0);
}

} // namespace

ZTAttendanceTimeLine::ZTAttendanceTimeLine(QWidget* parent) : QFrame(parent), m_pParentWidget(parent)
{
    initWindow();
}

void ZTAttendanceTimeLine::initWindow()
{
    m_nDayCount = 31;
    m_nZoomLevel = 0;
    m_nReservedHeight = 30;
    m_nLeftMargin = 70;
    m_nRowHeight = 25;
    m_nAxisOffset = 30;
    m_nUnitWidth = 0;
    m_nMinutesPerUnit = kTimeLineZoom[0].minutesPerUnit;
    m_nFirstUnit = 0;
    m_nLastUnit = 0;
    m_nUnitsPerDay = 0;
    m_nBarMargin = 5;
    m_bRowSelected = false;
    m_SelectedDate = QDate();
    m_AxisStartTime = QTime(0, 0);
    m_nOnDutyX = 0;
    m_nOffDutyX = 0;
}

void ZTAttendanceTimeLine::updateData(qint64 personId, QList<QDate> dates, QTime onDuty, QTime offDuty)
{
    m_DateList.clear();
    m_RecordMap.clear();
    m_nPersonId = personId;
    ZTAttendanceTableModel* table = Model_ServiceLocator::getAttendModel();
    const ZTAttendanceObj* o = table ? table->attendances.value(personId) : nullptr;
    if (!o) {
        update();
        return;
    }
    m_DateList = dates;
    m_OnDutyTime = onDuty;
    m_OffDutyTime = offDuty;
    m_RecordMap = o->dayRecords;
    placeDutyMarks();
    update();
}

int ZTAttendanceTimeLine::getRank(QDate date) const
{
    const int i = m_DateList.indexOf(date);
    return i < 0 ? m_DateList.size() : i;
}

int ZTAttendanceTimeLine::GetStartSecondTime() const
{
    return m_AxisStartTime.hour() * 3600 + m_AxisStartTime.minute() * 60 + m_AxisStartTime.second();
}

int ZTAttendanceTimeLine::offsetOfSeconds(int seconds) const
{
    const int unit = 60 * m_nMinutesPerUnit;
    const int d = seconds - GetStartSecondTime();
    const int q = d / unit;
    const int r = d - unit * q;
    return int(double(r) / unit * m_nUnitWidth + double(q) * m_nUnitWidth + 0.5);
}

int ZTAttendanceTimeLine::ChangeTimeToPos(int hour, int minute, int second) const
{
    return offsetOfSeconds(hour * 3600 + minute * 60 + second);
}

bool ZTAttendanceTimeLine::GetCurTimeByPos(int x, QTime& time) const
{
    if (x < m_nLeftMargin || x > m_nLeftMargin + kTimeLineUnits * m_nUnitWidth - 1 || m_nUnitWidth <= 0)
        return false;
    const int secs = GetStartSecondTime() + (720 * (x - m_nLeftMargin) * m_nMinutesPerUnit) / (kTimeLineUnits * m_nUnitWidth);
    time = time.addSecs(secs);
    return true;
}

void ZTAttendanceTimeLine::ZoomChange()
{
    m_nMinutesPerUnit = kTimeLineZoom[m_nZoomLevel].minutesPerUnit;
    m_nUnitsPerDay = kTimeLineZoom[m_nZoomLevel].unitsPerDay;
    const int m = m_nMinutesPerUnit;
    const int s = m_AxisStartTime.hour() * 60 + m_AxisStartTime.minute();
    if (s + kTimeLineUnits * m <= 1440) {
        m_nFirstUnit = s / m;
        m_nLastUnit = m_nFirstUnit + kTimeLineUnits;
        m_AxisStartTime = QTime(s / 60, (s % 60) / m * m);
    } else {
        m_nLastUnit = m_nUnitsPerDay;
        m_nFirstUnit = m_nUnitsPerDay - kTimeLineUnits;
        const int start = 1440 - kTimeLineUnits * m;
        m_AxisStartTime = QTime(start / 60, start % 60);
    }
}

void ZTAttendanceTimeLine::placeDutyMarks()
{
    auto place = [this](const QTime& t) {
        const int off = ChangeTimeToPos(t.hour(), t.minute(), t.second());
        return off >= 0 && off <= kTimeLineUnits * m_nUnitWidth ? m_nLeftMargin + off : -1;
    };
    m_nOnDutyX = place(m_OnDutyTime);
    m_nOffDutyX = place(m_OffDutyTime);
}

void ZTAttendanceTimeLine::windowMoved()
{
    // The frame paints its duty labels before this line paints again: they
    // follow the marks' new places, not the last paint's.
    placeDutyMarks();
    update();
    if (m_pParentWidget)
        m_pParentWidget->repaint();
}

void ZTAttendanceTimeLine::btnZoomOut()
{
    if (m_nZoomLevel >= kTimeLineTopLevel)
        return;
    ++m_nZoomLevel;
    ZoomChange();
    windowMoved();
}

void ZTAttendanceTimeLine::btnZoomIn()
{
    if (m_nZoomLevel <= 0)
        return;
    --m_nZoomLevel;
    ZoomChange();
    windowMoved();
}

void ZTAttendanceTimeLine::btnNext()
{
    if (m_nFirstUnit <= 0)
        return;
    const int s = m_AxisStartTime.hour() * 60 + m_AxisStartTime.minute() - m_nMinutesPerUnit;
    m_AxisStartTime = QTime(s / 60, s % 60);
    --m_nFirstUnit;
    --m_nLastUnit;
    windowMoved();
}

void ZTAttendanceTimeLine::btnForward()
{
    if (m_nLastUnit >= m_nUnitsPerDay)
        return;
    m_AxisStartTime = m_AxisStartTime.addSecs(m_nMinutesPerUnit * 60);
    ++m_nFirstUnit;
    ++m_nLastUnit;
    windowMoved();
}

void ZTAttendanceTimeLine::mousePressEvent(QMouseEvent* event)
{
    const int y = qRound(event->localPos().y());
    const int h = std::max(1, m_nRowHeight);
    const int row = y / h;
    if (y < row * h + 12 && y > row * h - 6 && row >= 0 && row < m_DateList.size()) {
        m_bRowSelected = true;
        m_SelectedDate = m_DateList.at(row);
    } else {
        m_bRowSelected = false;
    }
    update();
}

void ZTAttendanceTimeLine::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_bRowSelected)
        return;
    QTime time(0, 0);
    GetCurTimeByPos(qRound(event->localPos().x()), time);
    const int at = timeLineSeconds(time);
    // A bar is drawn from rounded pixels and the pointer's pixel is read back
    // truncated: a click on a bar's last pixel reads up to half a pixel's
    // seconds past where the bar ends, and still means that bar.
    const int pixelSeconds = m_nUnitWidth > 0 ? (60 * m_nMinutesPerUnit + m_nUnitWidth - 1) / m_nUnitWidth : 0;
    const int slack = (pixelSeconds + 1) / 2;
    // The record under the pointer by time, whatever order the device sent
    // the records in: the earliest-starting one whose bar ends after that time.
    QList<ZTAttendanceObj::HumanType> records = m_RecordMap.values(m_SelectedDate);
    std::reverse(records.begin(), records.end());
    std::stable_sort(records.begin(), records.end(),
                     [](const ZTAttendanceObj::HumanType& a, const ZTAttendanceObj::HumanType& b) {
                         return timeLineSeconds(a.startTime) < timeLineSeconds(b.startTime);
                     });
    for (const ZTAttendanceObj::HumanType& r : records) {
        if (!r.endTime.isValid() || std::max(recordEndSeconds(r), drawnEndSeconds(r) + slack) <= at)
            continue;
        ZTAttendanceObj::HumanType picked = r;
        // Played from the pointer's time; a click past the record's own end
        // (on its drawn length) plays the record from its start.
        if (recordEndSeconds(r) > at)
            picked.startTime = time;
        emit readyPlay(picked);
        return;
    }
}

void ZTAttendanceTimeLine::mouseDoubleClickEvent(QMouseEvent*) {}

void ZTAttendanceTimeLine::mouseMoveEvent(QMouseEvent*) {}

void ZTAttendanceTimeLine::leaveEvent(QEvent*) {}

void ZTAttendanceTimeLine::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    m_nLeftMargin = 70;
    m_nDayCount = m_DateList.isEmpty() ? 7 : m_DateList.size();
    m_nUnitWidth = (width() - 150) / kTimeLineUnits;
    m_nRowHeight = std::max(25, (height() - m_nReservedHeight) / m_nDayCount);
    placeDutyMarks();
}

void ZTAttendanceTimeLine::paintEvent(QPaintEvent*)
{
    if (!m_DateList.isEmpty()) {
        m_nDayCount = m_DateList.size();
        m_nRowHeight = std::max(25, (height() - m_nReservedHeight) / m_nDayCount);
    }
    const int h = m_nRowHeight;
    const int axisEnd = m_nLeftMargin + kTimeLineUnits * m_nUnitWidth;
    QPainter p(this);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);

    for (int i = 0; i < m_DateList.size(); ++i) {
        const QDate& d = m_DateList.at(i);
        const bool selected = m_bRowSelected && d == m_SelectedDate;
        p.setPen(selected ? QColor(255, 0, 0) : QColor(0, 43, 54));
        p.drawText(QRect(QPoint(0, i * h), QPoint(m_nLeftMargin - 1, i * h + h - 1)), Qt::AlignRight | Qt::AlignTop,
                   d.toString(QStringLiteral("MM.dd")));
        p.setPen(QPen(QColor(199, 214, 222), 1));
        p.drawLine(m_nLeftMargin, i * h + m_nBarMargin, axisEnd, i * h + m_nBarMargin);
    }

    p.setPen(QPen(Qt::black, 2));
    const int bottom = height() - 1;
    placeDutyMarks();
    for (int x : {m_nOnDutyX, m_nOffDutyX})
        if (x >= 0)
            p.drawLine(x, 0, x, bottom);
    p.drawLine(m_nLeftMargin, 0, m_nLeftMargin, bottom);

    p.setPen(Qt::NoPen);
    // A record before the window's start stops at the axis instead of
    // covering the date labels.
    p.setClipRect(QRect(m_nLeftMargin, 0, width() - m_nLeftMargin, height()));
    const int onDuty = m_OnDutyTime.isValid() ? m_OnDutyTime.msecsSinceStartOfDay() : -1;
    const int offDuty = m_OffDutyTime.isValid() ? m_OffDutyTime.msecsSinceStartOfDay() : -1;
    for (auto it = m_RecordMap.cbegin(); it != m_RecordMap.cend(); ++it) {
        const ZTAttendanceObj::HumanType& r = it.value();
        // Placeholders of days without records have no times: nothing to draw.
        if (!r.startTime.isValid() || !r.endTime.isValid())
            continue;
        const int end = drawnEndSeconds(r);
        const int top = getRank(it.key()) * h;
        QColor colour(255, 0, 0);
        if (recordCrossesMidnight(r)) {
            colour = QColor(0, 255, 0);
        } else if (r.startTime.msecsSinceStartOfDay() < onDuty || r.endTime.msecsSinceStartOfDay() > offDuty) {
            colour = QColor(0, 255, 0);
        }
        const int left = m_nLeftMargin + offsetOfSeconds(timeLineSeconds(r.startTime));
        const int right = m_nLeftMargin + offsetOfSeconds(end);
        p.fillRect(QRect(QPoint(left, top), QPoint(right, top + 2 * m_nBarMargin)).normalized(), colour);
    }
}
