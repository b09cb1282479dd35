// Plays the remote playback page's part for the time line: makes it below a
// window grid of sixteen, builds records from day-search entries with the
// record-type colours, feeds play positions, ends clip mode at every resize
// (as the page does) and keeps what the time line asks for.
#pragma once

#include "widget_playback_timectrl.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QTime>
#include <QWidget>

namespace playbacktest {

class TimeLineHost : public QObject
{
    Q_OBJECT
public:
    explicit TimeLineHost(int width = 1000, int windows = 16);
    ~TimeLineHost() override;

    Widget_Playback_TimeCtrl* line() const { return m_line; }
    // One entry of a day search: "hh:mm:ss" begin and end of today.
    void addRecord(int window, const QString& begin, const QString& end, unsigned type);
    // The time at the left of the scale plus seconds, as an absolute x.
    int xOf(const QString& time) const;
    QImage shot(const QString& name) const;

    // Mouse, as the platform delivers it.
    void press(QPoint p, Qt::MouseButton b = Qt::LeftButton);
    void move(QPoint p, Qt::MouseButtons held = Qt::LeftButton);
    void release(QPoint p, Qt::MouseButton b = Qt::LeftButton);
    void doubleClick(QPoint p, Qt::MouseButton b = Qt::LeftButton);
    void leave();

    QList<QPair<QTime, int>> seeks;
    QList<int> outOfBounds;
    int clipResets = 0;

private:
    QWidget* m_page = nullptr;
    Widget_Playback_TimeCtrl* m_line = nullptr;
};

// The colour of the pixel, without alpha.
QRgb at(const QImage& image, int x, int y);

} // namespace playbacktest
