// The frame around the attendance time line: the line in a scroll area, a
// strip above it with the on-duty and off-duty labels and the window and
// zoom buttons, and the hour labels and ticks of the axis below it.
#pragma once

#include <QWidget>

class QScrollArea;
class SSToolButton;
class ZTAttendanceTimeLine;

class ZTAttendanceScroll : public QWidget
{
    Q_OBJECT
public:
    explicit ZTAttendanceScroll(QWidget* parent);

    int m_nHeadHeight = 30;
    ZTAttendanceTimeLine* m_pTimeLine = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    SSToolButton* m_pPrevBtn = nullptr;
    SSToolButton* m_pNextBtn = nullptr;
    SSToolButton* m_pZoomSumBtn = nullptr;
    SSToolButton* m_pZoomSubBtn = nullptr;

    void CreateConnection();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
