/*
 * Hosts one time line in a small page of its own and drives it for the tests. Signals from the
 * line are collected in lists and counters that a test reads afterwards. Records and mouse
 * gestures go the other way, as calls and as Qt events sent straight to the line, so their effects
 * can be checked as soon as the helper returns. Pictures come from a fresh painting, and at()
 * reads single pixels out of them.
 */
#include "timeline_host.h"

#include "globalarg.h"
#include "inprocess_test.h"

#include <QApplication>
#include <QDate>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace playbacktest {

TimeLineHost::TimeLineHost(int width, int windows)
{
    // A global setting: it stays in force after this host is gone, until another host sets it
    // again.
    GlobalArg::supportPlayBackWnd() = windows;
    m_page = new QWidget;
    m_line = new Widget_Playback_TimeCtrl(m_page);
    m_line->setSearchChlNum(4);
    connect(m_line, &Widget_Playback_TimeCtrl::SendChangePos, this,
            [this](QTime t, int w) { seeks.append(qMakePair(t, w)); });
    connect(m_line, &Widget_Playback_TimeCtrl::RecfileOutOfBounds, this, [this](int w) { outOfBounds.append(w); });
    connect(m_line, &Widget_Playback_TimeCtrl::ResetVideoClipRequest, this, [this] {
        ++clipResets;
        // Takes the page's part in ending clip mode; without this answer the line's request would
        // have no effect here.
        m_line->setVideoClipArgument();
    });
    // Four rows of 25 pixels below the 30 pixels at the top make up the 130.
    m_line->setGeometry(0, 0, width, 130);
    m_page->resize(width, 130);
    m_page->show();
    QApplication::processEvents();
}

TimeLineHost::~TimeLineHost()
{
    // The line is a child of the page and is deleted with it.
    delete m_page;
}

void TimeLineHost::addRecord(int window, const QString& begin, const QString& end, unsigned type)
{
    // Begin and end both get today's date, so a record can't run past midnight.
    const QDate d = QDate::currentDate();
    const QTime b = QTime::fromString(begin, QStringLiteral("hh:mm:ss"));
    const QTime e = QTime::fromString(end, QStringLiteral("hh:mm:ss"));
    _recfile_info_t r;
    r.begin = makeRecDateTime(d.year(), d.month(), d.day(), b.hour(), b.minute(), b.second());
    r.end = makeRecDateTime(d.year(), d.month(), d.day(), e.hour(), e.minute(), e.second());
    r.recordType = type;
    r.fillColor = Widget_Playback_TimeCtrl::recordTypeColor(type);
    m_line->AddWndRecTime(window, r, type);
}

int TimeLineHost::xOf(const QString& time) const
{
    // Independent of the widget's own conversion: seconds from the scale's
    // left end over the seconds of one division, times its width.
    const QTime t = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
    const double secs = t.msecsSinceStartOfDay() / 1000.0 - m_line->GetStartSecondTime();
    // With 30-minute divisions 60 pixels wide and a scale from 00:00, 05:00:00 gives 120 + 18000 *
    // 60 / 1800 = 720.
    return 120 + int(secs * m_line->divisionWidth() / (60.0 * m_line->minutesPerDivision()) + 0.5);
}

QImage TimeLineHost::shot(const QString& name) const
{
    QImage image = m_line->grab().toImage();
    image.save(clienttest::outputDir() + QStringLiteral("/timeline_%1.png").arg(name));
    return image;
}

// b is the button that changed and held the buttons down after the event, so a release passes
// none.
static void send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void TimeLineHost::press(QPoint p, Qt::MouseButton b)
{
    send(m_line, QEvent::MouseButtonPress, p, b, b);
}

void TimeLineHost::move(QPoint p, Qt::MouseButtons held)
{
    send(m_line, QEvent::MouseMove, p, Qt::NoButton, held);
}

void TimeLineHost::release(QPoint p, Qt::MouseButton b)
{
    send(m_line, QEvent::MouseButtonRelease, p, b, Qt::NoButton);
}

void TimeLineHost::doubleClick(QPoint p, Qt::MouseButton b)
{
    press(p, b);
    release(p, b);
    // Qt delivers the second press of a double click as this event, so no separate press is sent.
    send(m_line, QEvent::MouseButtonDblClick, p, b, b);
    release(p, b);
}

void TimeLineHost::leave()
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(m_line, &e);
}

QRgb at(const QImage& image, int x, int y)
{
    // Drops the alpha byte, so colours compare as plain 0xRRGGBB.
    return image.pixel(x, y) & 0xFFFFFF;
}

} // namespace playbacktest
