// The attendance rules tab of the face configuration page: a column of
// sub-page buttons beside a stack of the basic rules, the overtime levels,
// the holidays, the leave types and the personnel of a device. The rules are
// loaded once from the rules store when the tab is built; the basic rules and
// the overtime levels are written by their own save buttons, the holidays and
// leave types when the face configuration page saves.
#pragma once

#include <QWidget>

class Attendance_BasicSetupWidget;
class Attendance_HolidaySetupWidget;
class Attendance_LeaveSetupWidget;
class Attendance_PersonnelManagementWidget;
class Attendance_WorkOvertimeSetupWidget;
class DeviceIteminfo;
class QStackedWidget;
class ZTFaceDevBtn;

class ztAttendanceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztAttendanceWidget(QWidget* parent);

    // The holidays and the leave types, without a message.
    void saveSQLData();
    void setAttendanceDev(DeviceIteminfo* device);
    // The leave half of saveSQLData; false when the store kept the old rows.
    bool saveLeaveTypeData();

    QStackedWidget* stackedWidget() const { return m_pStack; }
    Attendance_BasicSetupWidget* basicPage() const { return m_pBasic; }
    Attendance_WorkOvertimeSetupWidget* overtimePage() const { return m_pOvertime; }
    Attendance_HolidaySetupWidget* holidayPage() const { return m_pHoliday; }
    Attendance_LeaveSetupWidget* leavePage() const { return m_pLeave; }
    Attendance_PersonnelManagementWidget* personnelPage() const { return m_pPersonnel; }

public slots:
    void OnBasicPageClick();
    void OnWorkOverTimePageClick();
    void OnHolidayPageClick();
    void OnLeavePageClick();
    void OnPersonnelPageClick();
    void insertBasicRulesData();
    void insertWorkOvertimeData();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void translateLanguage();
    void getBasicRulesData();
    void getWorkOvertimeData();
    void showPage(int index);

    ZTFaceDevBtn* m_pButtons[5] = {};
    QStackedWidget* m_pStack = nullptr;
    Attendance_BasicSetupWidget* m_pBasic = nullptr;
    Attendance_WorkOvertimeSetupWidget* m_pOvertime = nullptr;
    Attendance_HolidaySetupWidget* m_pHoliday = nullptr;
    Attendance_LeaveSetupWidget* m_pLeave = nullptr;
    Attendance_PersonnelManagementWidget* m_pPersonnel = nullptr;
};
