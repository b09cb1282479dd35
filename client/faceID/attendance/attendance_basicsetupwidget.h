// The basic attendance rules: on- and off-duty times, the clock-in and
// clock-out windows, the rest days of the week, the late and early-leave
// limits and what a missing clock-in or clock-out counts as. The values live
// in the controls only; the save button checks the times and asks the rules
// tab to store them.
#pragma once

#include <QTime>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class Attendance_BasicSetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Attendance_BasicSetupWidget(QWidget* parent = nullptr);

    // Invalid times are ignored; the windows need both times valid.
    void setOnDutyTime(const QTime& time);
    QTime getOnDutyTime() const;
    void setOffDutyTime(const QTime& time);
    QTime getOffDutyTime() const;
    void setInEffectiveTime(const QTime& start, const QTime& end);
    void getInEffectiveTime(QTime& start, QTime& end) const;
    void setOutEffectiveTime(const QTime& start, const QTime& end);
    void getOutEffectiveTime(QTime& start, QTime& end) const;
    // Bit 0 Monday ... bit 6 Sunday: rest days.
    void setWeekConfig(int bits);
    int getWeekConfig() const;
    void setLateMinute(int minutes);
    int getLateMinute() const;
    void setLeaveEarlyMinute(int minutes);
    int getLeaveEarlyMinute() const;
    void setNoSignInRes(int index);
    int getNoSignInRes() const;
    void setNoSignOutRes(int index);
    int getNoSignOutRes() const;

signals:
    void saveDataReq();

private slots:
    void onSave();

private:
    void CreateWidget();
    void CreateLayout();
    void CreateConnection();
    void translateLanguage();

    QLabel* m_labWorkTitle = nullptr;
    QLabel* m_labWeekTitle = nullptr;
    QLabel* m_labAbsence = nullptr;
    QTimeEdit* m_tEditOnWork = nullptr;
    QTimeEdit* m_tEditOffWork = nullptr;
    QTimeEdit* m_tEditArriveL = nullptr;
    QTimeEdit* m_tEditArriveR = nullptr;
    QTimeEdit* m_tEditLeaveL = nullptr;
    QTimeEdit* m_tEditLeaveR = nullptr;
    QCheckBox* m_chkDays[7] = {};
    QSpinBox* m_spinBoxLate = nullptr;
    QSpinBox* m_spinBoxLeaveEarly = nullptr;
    QComboBox* m_cBoxDisArrive = nullptr;
    QComboBox* m_cBoxDisLeave = nullptr;
    QPushButton* m_btnSave = nullptr;
};
