/*
 * Shows one month as six rows of seven day buttons, with holidays named in their cells. The
 * selected day, m_date, also decides which month is shown: the arrows, the wheel, a click on a day
 * and setCurDate all change it and then call calenderShow. That method gives every button its date
 * and look again, looks up the holidays and emits dateChanged. The buttons paint themselves from
 * the date, status and holiday name they were given.
 */
#include "ztholidaycalendar.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztstylesheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

ZtHolidayCalendarButton::ZtHolidayCalendarButton(int index, QWidget* parent) : QPushButton(parent), m_index(index) {}

void ZtHolidayCalendarButton::setDate(int year, int month, int day)
{
    m_date = QDate(year, month, day);
    update();
}

// The style sheet is applied only when the status changes, which spares restyling up to 42 buttons
// at each redraw. The repaint is requested in either case, since the date or holiday may differ.
void ZtHolidayCalendarButton::select(ButtonStatus status)
{
    if (int(status) != m_status) {
        if (ZTStyleSheet* sheet = Model_ServiceLocator::getWidgetStyleSheet())
            sheet->ZtHolidayCalendarButton_(QStringLiteral("select_true"), this, status);
        m_status = status;
    }
    update();
}

void ZtHolidayCalendarButton::setHoliday(const QString& name)
{
    m_holiday = name;
    update();
}

// The base class paints first, so that the styled background lies under the number, the holiday
// name and the dot. A button without a valid date shows just that background.
void ZtHolidayCalendarButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!m_date.isValid())
        return;
    QPainter p(this);
    const int w = width(), h = height();
    // The tint leaves a one pixel border free. A selected day keeps its selection look and shows
    // the holiday by name only.
    if (!m_holiday.isEmpty() && m_status != ButtonStatus_Selected)
        p.fillRect(QRect(QPoint(1, 1), QPoint(w - 2, h - 2)), QColor(231, 239, 244));
    const QString day = QString::number(m_date.day());
    const QFontMetrics fm = p.fontMetrics();
    // drawText takes the baseline as y, so the text height is added to the margin of 8.
    p.drawText(8, fm.boundingRect(day).height() + 8, day);
    if (!m_holiday.isEmpty()) {
        const QString text = fm.elidedText(m_holiday, Qt::ElideRight, w - 20);
        const QRect r = fm.boundingRect(text);
        p.drawText((w - r.width()) / 2, r.height() + (h - r.height()) / 2, text);
    }
    // Marks today with a dot 4 pixels wide near the bottom edge: in a 70 by 70 button it covers x
    // 33 to 36 and y 58 to 61. Today gets no dot while it is shown as a day of a neighbouring
    // month.
    if (m_date == QDate::currentDate() && m_status != ButtonStatus_OtherMonth) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(135, 135, 135));
        p.drawEllipse(QRect(QPoint(w / 2 - 2, h - 12), QPoint(w / 2 + 1, h - 9)));
    }
}

// The first calenderShow needs the widgets from init. Its dateChanged goes out before a caller can
// connect, so the starting date has to be read another way.
ZtHolidayCalendar::ZtHolidayCalendar(const QDate& date, QWidget* parent) : QFrame(parent), m_date(date)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZtHolidayCalendar"));
    init();
    createConnect();
    calenderShow();
}

void ZtHolidayCalendar::init()
{
    auto* box = new QVBoxLayout(this);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(40);
    auto* row = new QHBoxLayout(title);
    row->setSpacing(10);
    row->setContentsMargins(9, 10, -1, 10);
    auto tool = [&](const char* name, const char* picture) {
        auto* b = new QToolButton(title);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(20, 20);
        b->setIconSize(QSize(20, 20));
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(picture), true)));
        QFont f = b->font();
        f.setPointSize(8);
        b->setFont(f);
        return b;
    };
    auto text = [&](const char* name) {
        auto* l = new QLabel(title);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        QFont f = l->font();
        f.setPointSize(9);
        f.setBold(false);
        l->setFont(f);
        return l;
    };
    m_monL = tool("toolButton_monL", "playback/left");
    m_labMon = text("label_mon");
    m_monR = tool("toolButton_monR", "playback/right");
    m_yearL = tool("toolButton_yearL", "playback/left");
    m_labYear = text("label_year");
    m_yearR = tool("toolButton_yearR", "playback/right");
    for (QWidget* w : std::initializer_list<QWidget*>{m_monL, m_labMon, m_monR, m_yearL, m_labYear, m_yearR})
        row->addWidget(w);
    box->addWidget(title);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(frame);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int column = 0; column < 7; ++column) {
        auto* l = new QLabel(LoadStringFromID(1325 + column), frame);
        l->setObjectName(QStringLiteral("ZtHolidayCalendar_WeekLabel"));
        l->setFixedHeight(30);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, 0, column);
    }
    // The buttons are appended row by row, so a button's place in m_buttons is its cell number
    // from 0 to 41. calenderShow relies on this.
    for (int r = 1; r <= 6; ++r)
        for (int c = 0; c < 7; ++c) {
            auto* b = new ZtHolidayCalendarButton((r - 1) * 7 + c, frame);
            b->setFixedSize(70, 70);
            m_buttons << b;
            grid->addWidget(b, r, c);
        }
    box->addWidget(frame);
    setFixedWidth(492);
    for (int m = 0; m < 12; ++m)
        m_monthNames << LoadStringFromID(521 + m);
}

void ZtHolidayCalendar::createConnect()
{
    connect(m_monL, &QToolButton::clicked, this, &ZtHolidayCalendar::backTOLastMonth);
    connect(m_monR, &QToolButton::clicked, this, &ZtHolidayCalendar::forwordToMonth);
    connect(m_yearL, &QToolButton::clicked, this, &ZtHolidayCalendar::backTolastyear);
    connect(m_yearR, &QToolButton::clicked, this, &ZtHolidayCalendar::forwordToyear);
    for (ZtHolidayCalendarButton* b : qAsConst(m_buttons))
        connect(b, &QPushButton::clicked, this, &ZtHolidayCalendar::currentDateChanged);
}

// Refills the grid in passes: the selected day, the other days of the month, the end of the month
// before, the start of the month after, then the holiday names. An invalid m_date leaves the old
// display and emits nothing.
void ZtHolidayCalendar::calenderShow()
{
    if (!m_date.isValid())
        return;
    m_labYear->setText(QString::number(m_date.year()));
    m_labMon->setText(m_monthNames.value(m_date.month() - 1));
    for (ZtHolidayCalendarButton* b : qAsConst(m_buttons)) {
        // m_assigned marks the cells already filled in this run and must be reset first, or the
        // passes below would skip days.
        b->m_assigned = false;
        b->clearData();
    }
    const QDate first(m_date.year(), m_date.month(), 1);
    const int w = first.dayOfWeek(), n = m_date.daysInMonth();
    // Column 0 is Sunday, and w is 1 for Monday to 7 for Sunday, so day d sits in cell w + d - 1.
    // In a month starting on Wednesday (w = 3), day 13 is cell 15, a Monday in the third row. A
    // month starting on Sunday begins in the second row. The highest cell is 7 + 31 - 1 = 37,
    // within the 42.
    ZtHolidayCalendarButton* current = m_buttons.at(w + m_date.day() - 1);
    current->setDate(m_date.year(), m_date.month(), m_date.day());
    current->select(ButtonStatus_Selected);
    current->m_assigned = true;
    for (int k = 1; k <= n; ++k) {
        ZtHolidayCalendarButton* b = m_buttons.at(w + k - 1);
        if (b->m_assigned)
            continue;
        b->setDate(m_date.year(), m_date.month(), k);
        const int dow = QDate(m_date.year(), m_date.month(), k).dayOfWeek();
        b->select(dow >= 6 ? ButtonStatus_Weekend : ButtonStatus_Workday);
        b->m_assigned = true;
    }
    QDate before = first.addDays(-1);
    // Walks backwards from the cell before the 1st. As w is at least 1, at least one day of the
    // previous month is shown.
    for (int i = w - 1; i >= 0; --i, before = before.addDays(-1)) {
        ZtHolidayCalendarButton* b = m_buttons.at(i);
        b->setDate(before.year(), before.month(), before.day());
        if (!b->m_assigned)
            b->select(ButtonStatus_OtherMonth);
        b->m_assigned = true;
    }
    QDate after = first.addMonths(1);
    for (int i = w + n; i < 42; ++i, after = after.addDays(1)) {
        ZtHolidayCalendarButton* b = m_buttons.at(i);
        b->setDate(after.year(), after.month(), after.day());
        if (!b->m_assigned)
            b->select(ButtonStatus_OtherMonth);
        b->m_assigned = true;
    }
    // Only cells of the shown month are looked up, so neighbouring days carry no holiday name.
    for (int i = w; i < w + n; ++i) {
        const QString name = getHolidayName(m_buttons.at(i)->getDate());
        if (!name.isEmpty())
            m_buttons.at(i)->setHoliday(name);
    }
    // Emitted on every redraw, also when only the holidays were replaced. A directly connected
    // slot that calls setHoliday or setCurDate would therefore come back here without end.
    emit dateChanged(m_date);
}

QString ZtHolidayCalendar::getHolidayName(const QDate& date) const
{
    // The first holiday in list order that covers the date wins when several overlap.
    for (const Holiday_data_& h : m_holidays)
        if (ztAttendanceConfigTable::covers(h, date))
            return h.Holiday;
    return QString();
}

void ZtHolidayCalendar::setHoliday(const QList<Holiday_data_>& holidays)
{
    m_holidays = holidays;
    calenderShow();
}

// An invalid date is stored too: the old month stays on screen and the arrows do nothing until a
// valid date is set.
void ZtHolidayCalendar::setCurDate(int year, int month, int day)
{
    m_date = QDate(year, month, day);
    calenderShow();
}

void ZtHolidayCalendar::setCurDate(const QDate& date)
{
    m_date = date;
    calenderShow();
}

ZtHolidayCalendarButton* ZtHolidayCalendar::itemAt(const QPoint& point) const
{
    // The buttons are children of the inner frame, so their corners are mapped to the calendar's
    // own coordinates before the test.
    for (ZtHolidayCalendarButton* b : m_buttons)
        if (QRect(b->mapTo(this, QPoint(0, 0)), b->size()).contains(point))
            return b;
    return nullptr;
}

void ZtHolidayCalendar::backTOLastMonth()
{
    if (!m_date.isValid() || (m_date.year() == 2000 && m_date.month() == 1))
        return;
    // addMonths shortens the day when the target month lacks it: from the 31st of March it goes to
    // the last day of February, and going forward again does not restore the 31st.
    m_date = m_date.addMonths(-1);
    calenderShow();
}

void ZtHolidayCalendar::forwordToMonth()
{
    if (!m_date.isValid() || (m_date.year() == 2050 && m_date.month() == 12))
        return;
    m_date = m_date.addMonths(1);
    calenderShow();
}

void ZtHolidayCalendar::backTolastyear()
{
    if (!m_date.isValid() || m_date.year() == 2000)
        return;
    m_date = m_date.addYears(-1);
    calenderShow();
}

void ZtHolidayCalendar::forwordToyear()
{
    if (!m_date.isValid() || m_date.year() == 2050)
        return;
    m_date = m_date.addYears(1);
    calenderShow();
}

void ZtHolidayCalendar::currentDateChanged()
{
    // All day buttons share this slot, and sender() tells which was clicked. A click on a
    // neighbouring month's day brings up that month.
    auto* b = dynamic_cast<ZtHolidayCalendarButton*>(sender());
    if (!b)
        return;
    m_date = b->getDate();
    calenderShow();
}

void ZtHolidayCalendar::wheelEvent(QWheelEvent* event)
{
    QWidget* under = childAt(event->position().toPoint());
    // Turns the month only over a day button, not over the title or the weekday labels; rolling up
    // goes back.
    if (dynamic_cast<ZtHolidayCalendarButton*>(under)) {
        if (event->angleDelta().y() > 0)
            backTOLastMonth();
        else
            forwordToMonth();
    }
    QFrame::wheelEvent(event);
}
