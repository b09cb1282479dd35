/*
 * Places the time line between a button strip and an hour axis and paints the labels around it.
 * The buttons act on the time line directly through their signals. paintEvent reads the line's
 * fields afresh each time, so this frame has to be repainted when they change, or labels and line
 * disagree. The scroll area starts at the frame's left edge, which lets the line's x positions be
 * used here unconverted.
 */
#include "ztattendancescroll.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztattendancetimeline.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace {

// Twelve units have thirteen marks, so the axis loop includes this number.
constexpr int kScrollAxisUnits = 12;

SSToolButton* scrollStripButton(QWidget* parent, const char* name, const char* form, int cell, int tip)
{
    auto* b = new SSToolButton(parent, false);
    // The object name is the part after the slash: "faceID/prev" gives "prev".
    b->setObjectName(QString::fromLatin1(name).section(QLatin1Char('/'), 1));
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QLatin1String(form)), 3, cell, 6, 0);
    b->setToolTip(LoadStringFromID(tip));
    b->resize(20, 20);
    return b;
}

QString axisHourMinute(int hour, int minute)
{
    return QString::asprintf("%02d:%02d", hour, minute);
}

} // namespace

ZTAttendanceScroll::ZTAttendanceScroll(QWidget* parent) : QWidget(parent)
{
    m_pTimeLine = new ZTAttendanceTimeLine(this);
    m_pTimeLine->setObjectName(QStringLiteral("m_pTimeLine"));
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("m_pScrollArea"));
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes the time line over as its child. By default it does not resize its
    // widget, so the fixed size set below holds.
    m_pScrollArea->setWidget(m_pTimeLine);
    // Without settings the light look stays. The style sheet also reaches the time line, which is
    // a child of the area.
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        if (s->m_bDarkPalette) {
            m_pScrollArea->setBackgroundRole(QPalette::Window);
            m_pScrollArea->setStyleSheet(QStringLiteral("background-color: #777777;"));
        }
    m_pTimeLine->setFixedSize(880, 775);
    m_pTimeLine->setFrameShape(QFrame::NoFrame);
    m_pScrollArea->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pScrollArea);
    setLayout(layout);

    m_pZoomSumBtn = scrollStripButton(this, "faceID/ZoomSumTimeline", "PNG", 20, 322);
    m_pZoomSubBtn = scrollStripButton(this, "faceID/ZoomSubTimeline", "PNG", 20, 319);
    m_pPrevBtn = scrollStripButton(this, "faceID/prev", "svg", 16, 848);
    m_pNextBtn = scrollStripButton(this, "faceID/next", "svg", 16, 849);
    m_nHeadHeight = 30;
    // Comes last, because the connections need the time line and all four buttons to exist.
    CreateConnection();
}

void ZTAttendanceScroll::CreateConnection()
{
    connect(m_pZoomSubBtn, &SSToolButton::clicked, m_pTimeLine, &ZTAttendanceTimeLine::btnZoomIn);
    connect(m_pZoomSumBtn, &SSToolButton::clicked, m_pTimeLine, &ZTAttendanceTimeLine::btnZoomOut);
    connect(m_pPrevBtn, &SSToolButton::clicked, m_pTimeLine, &ZTAttendanceTimeLine::btnNext);
    connect(m_pNextBtn, &SSToolButton::clicked, m_pTimeLine, &ZTAttendanceTimeLine::btnForward);
}

void ZTAttendanceScroll::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    // The layout would give the scroll area the whole frame: the strip above
    // and the hour axis below keep their room.
    m_pScrollArea->setGeometry(0, 30, w, height() - 64);
    // (30 - 20) / 2 puts the buttons 5 pixels down; at a width of 880 they start at 36, 811, 835
    // and 859. The scroll area's top above is a plain 30, so a change of m_nHeadHeight must be
    // made there as well.
    const int y = (m_nHeadHeight - 20) / 2;
    m_pPrevBtn->setGeometry(36, y, 20, 20);
    m_pNextBtn->setGeometry(w - 69, y, 20, 20);
    m_pZoomSumBtn->setGeometry(w - 45, y, 20, 20);
    m_pZoomSubBtn->setGeometry(w - 21, y, 20, 20);
}

void ZTAttendanceScroll::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!m_pTimeLine)
        return;
    const ZTAttendanceTimeLine& t = *m_pTimeLine;
    const int yb = height() - 1 - t.m_nAxisOffset;
    QPainter p(this);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    // A frame narrower than the time line puts a late mark under the buttons
    // on the right: its label moves left of them instead of being covered. A
    // mark beyond the frame is out of view and its label with it.
    const int buttonsLeft =
        std::min({m_pNextBtn->geometry().left(), m_pZoomSumBtn->geometry().left(), m_pZoomSubBtn->geometry().left()});
    // With buttonsLeft at 811, a mark at 800 gives a label from 788 to 822, which is moved to 774
    // to 808.
    auto dutyLabel = [&](int x, const QTime& time) {
        if (x <= 0 || x >= width())
            return;
        QRect r(QPoint(x - 12, 8), QPoint(x + 22, 17));
        if (r.right() >= buttonsLeft - 2)
            r.moveRight(buttonsLeft - 3);
        p.drawText(r, Qt::AlignCenter, axisHourMinute(time.hour(), time.minute()));
    };
    dutyLabel(t.m_nOnDutyX, t.m_OnDutyTime);
    dutyLabel(t.m_nOffDutyX, t.m_OffDutyTime);

    p.setPen(QPen(Qt::black, 2));
    const int start = t.m_AxisStartTime.hour() * 60 + t.m_AxisStartTime.minute();
    for (int i = 0; i <= kScrollAxisUnits; ++i) {
        const int x = t.m_nLeftMargin + i * t.m_nUnitWidth;
        // Minutes run on past midnight and only the hour is wrapped: from 08:00 at 120 minutes per
        // unit, mark 9 is 480 + 1080 = 1560, shown as 02:00.
        const int m = start + i * t.m_nMinutesPerUnit;
        p.drawText(QRect(QPoint(x - 8, yb), QPoint(x + 30, yb + 11)), Qt::AlignCenter,
                   axisHourMinute((m / 60) % 24, m % 60));
        p.drawLine(x, yb, x, yb - 6);
    }
    p.drawLine(t.m_nLeftMargin, yb, t.m_nLeftMargin + kScrollAxisUnits * t.m_nUnitWidth, yb);
}
