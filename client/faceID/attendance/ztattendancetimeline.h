// One person's snapped records over the searched dates: a row per date, a
// time-of-day axis of 12 divisions whose span follows the zoom level, a bar
// per record (red inside the working hours, green outside them or across
// midnight) and marks at the on-duty and off-duty times. A press on a row's
// bar band chooses the date, the release the time; the record under that
// time is offered for playback through readyPlay. Times are the UTC fields
// of the device's seconds, as the attendance objects hold them.
#pragma once

#include "ztattendanceobj.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QMultiMap>
#include <QTime>

class ZTAttendanceTimeLine : public QFrame
{
    Q_OBJECT
public:
    explicit ZTAttendanceTimeLine(QWidget* parent);

    int m_nDayCount = 31;
    int m_nZoomLevel = 0;
    int m_nReservedHeight = 30;
    int m_nLeftMargin = 70;
    int m_nRowHeight = 25;
    int m_nAxisOffset = 30;
    int m_nUnitWidth = 0;
    int m_nMinutesPerUnit = 120;
    int m_nFirstUnit = 0;
    int m_nLastUnit = 0;
    int m_nUnitsPerDay = 0;
    int m_nBarMargin = 5;
    bool m_bRowSelected = false;
    QDate m_SelectedDate;
    QTime m_AxisStartTime{0, 0};
    QTime m_OnDutyTime;
    QTime m_OffDutyTime;
    int m_nOnDutyX = 0;
    int m_nOffDutyX = 0;
    QWidget* m_pParentWidget = nullptr;
    QList<QDate> m_DateList;
    QMultiMap<QDate, ZTAttendanceObj::HumanType> m_RecordMap;
    qint64 m_nPersonId = -1;

    // Loads the person's records from the attendance table; a person the
    // table does not hold leaves the line empty.
    void updateData(qint64 personId, QList<QDate> dates, QTime onDuty, QTime offDuty);
    int getRank(QDate date) const;
    // Adds the time of day under x to `time`; false (time unchanged) off the axis.
    bool GetCurTimeByPos(int x, QTime& time) const;
    // Pixel offset of a time of day from the axis' left end.
    int ChangeTimeToPos(int hour, int minute, int second) const;
    int GetStartSecondTime() const;

public slots:
    void btnZoomOut();
    void btnZoomIn();
    void btnNext();
    void btnForward();
    void ZoomChange();

signals:
    void readyPlay(ZTAttendanceObj::HumanType record);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void initWindow();
    // Offset of a count of seconds after midnight (may pass 24 h).
    int offsetOfSeconds(int seconds) const;
    void windowMoved();
    // The x of the duty marks on the current axis, -1 off it.
    void placeDutyMarks();
};

Q_DECLARE_METATYPE(ZTAttendanceObj::HumanType)
