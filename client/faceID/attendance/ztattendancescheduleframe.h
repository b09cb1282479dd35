// The week grid of the overtime levels: seven day rows over 24 hours in half
// hours. Each day has four boundaries b0 <= b1 <= b2 <= b3 (half hours from
// midnight); level 1 covers [b0, b1], level 2 [b1, b2], level 3 [b2, b3]. A
// boundary handle is dragged sideways one half hour per move; the boundaries
// of levels not in use move along with their neighbours.
#pragma once

#include <QFrame>
#include <QMap>
#include <QPixmap>
#include <QPoint>

class QLabel;

class ztAttendanceScheduleFrame : public QFrame
{
public:
    explicit ztAttendanceScheduleFrame(QWidget* parent = nullptr);
    ~ztAttendanceScheduleFrame() override;

    // grade 1 to 3, day 1 (Monday) to 7; start and end in hours.
    void setData(int grade, int day, double start, double end);
    void getData(int grade, int day, double& start, double& end) const;
    void setGradeState(int grade, bool on);
    // The user switched a level on or off: all seven days make room or close it.
    void initGradeData(int grade, bool on);

    int boundary(int position) const { return m_bounds[position]; }
    bool gradeInUse(int grade) const { return grade >= 1 && grade <= 3 && m_inUse[grade - 1]; }
    int activeHandle() const { return m_active; }
    // Where handle n was drawn at the last paint (frame coordinates).
    QPoint handlePoint(int n) const { return m_handlePoints.value(n); }
    float columnUnit() const { return m_col; }
    float rowUnit() const { return m_row; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hit(int n, const QPoint& pos) const;
    int hitFromTop(const QPoint& pos) const;
    void buildBackground();
    void drag(const QPoint& pos);
    void setResizeCursor(bool on);

    int* m_bounds;
    bool m_inUse[3] = {false, false, false};
    bool m_pressed = false;
    bool m_rebuild = false;
    int m_active = -1;
    float m_row = 0;
    float m_col = 0;
    QPixmap m_background;
    QMap<int, QPoint> m_handlePoints;
    QLabel* m_labTime = nullptr;
};
