// The overtime levels of a working week: which of the three levels are in
// use, the hours of each day each covers (the week grid), their hour ratios
// and how work on a rest day counts (normal work or one of the levels).
#pragma once

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class ztAttendanceScheduleFrame;

class Attendance_WorkOvertimeSetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Attendance_WorkOvertimeSetupWidget(QWidget* parent = nullptr);

    // Sets the box without touching the grid's boundaries.
    void setGradeState(int grade, bool on);
    bool getGradeState(int grade) const;
    // "start-end" in hours; anything but two parts changes nothing.
    void setScheduleData(int grade, int day, const QString& text);
    QString getScheduleData(int grade, int day) const;
    void setGradeMagnification(int grade, double ratio);
    double getGradeMagnification(int grade) const;
    // 0 normal work, 1 to 3 that level; other values are ignored.
    void setCalculationMethod(int method);
    int getCalculationMethod() const;

    ztAttendanceScheduleFrame* scheduleFrame() const { return m_pGrid; }

signals:
    void saveDataReq();

protected:
    // A drag that starts beside the grid still moves its active boundary.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void CreateConnection();
    void SetStyle();
    void translateLanguage();
    void forward(QMouseEvent* event);

    QCheckBox* m_chkGrade[3] = {};
    QDoubleSpinBox* m_sBoxGrade[3] = {};
    ztAttendanceScheduleFrame* m_pGrid = nullptr;
    QButtonGroup* m_pMethod = nullptr;
    QPushButton* m_btnSave = nullptr;
};
