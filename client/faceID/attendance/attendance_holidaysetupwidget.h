// The holidays of the attendance rules: the whole list held in memory, a
// table of those in effect in the chosen year, the holiday calendar beside it
// and, under the calendar, the holidays of its current date. Holidays are
// added and changed in the holiday dialog and deleted by their check marks;
// the rules tab hands the list in once and takes it back when it saves.
#pragma once

#include "ztattendanceconfigtable.h"

#include <QList>
#include <QWidget>

class QLabel;
class QModelIndex;
class QScrollArea;
class QSpinBox;
class QTableView;
class QToolButton;
class QVBoxLayout;
class ZTHolidaySetupDelegate;
class ZtCheckBoxHeaderView;
class ZTHolidaySetupModel;
class ZtHolidayCalendar;

class Attendance_HolidaySetupWidget : public QWidget
{
    Q_OBJECT
public:
    explicit Attendance_HolidaySetupWidget(QWidget* parent = nullptr);

    // An empty list leaves the page as it is.
    void setHolidayData(const QList<Holiday_data_>& holidays);
    QList<Holiday_data_> getHolidayData() const { return m_holidays; }

    static QList<Holiday_data_> getEffectiveHoliday(const QList<Holiday_data_>& holidays, int year);
    static QList<Holiday_data_> getHolidayLists(const QList<Holiday_data_>& holidays, const QDate& date);
    // Whether the holiday shares a day with another of the list (which holds it).
    static bool isHolidayOverlap(const Holiday_data_& holiday, const QList<Holiday_data_>& holidays);

    ZTHolidaySetupModel* model() const { return m_pModel; }
    ZtCheckBoxHeaderView* header() const { return m_pHeader; }
    ZtHolidayCalendar* calendar() const { return m_pCalendar; }
    QTableView* tableView() const { return m_pTable; }

public slots:
    void addHoliday();
    void deleteHoliday();
    void modifyHoliday(const QString& name);
    void curYearChange(int year);
    void calendarDateChange(const QDate& date);
    void clickTableItem(const QModelIndex& index);
    void OnBtnShowOrHide();

private:
    void init();
    void createConnect();
    void refreshTable(bool selectFirst);
    // Runs the holiday dialog; true when confirmed, with its record.
    bool runEditor(const Holiday_data_* current, Holiday_data_& result);
    void afterEdit(const Holiday_data_& record);

    QList<Holiday_data_> m_holidays;
    ZTHolidaySetupModel* m_pModel = nullptr;
    ZTHolidaySetupDelegate* m_pDelegate = nullptr;
    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ZtHolidayCalendar* m_pCalendar = nullptr;
    QToolButton* m_btnAdd = nullptr;
    QToolButton* m_btnDelete = nullptr;
    QToolButton* m_btnShow = nullptr;
    QToolButton* m_labHint2 = nullptr;
    QSpinBox* m_spinBoxYear = nullptr;
    QTableView* m_pTable = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QVBoxLayout* m_pRightColumn = nullptr;
    QLabel* m_labTime = nullptr;
    QLabel* m_labHint = nullptr;
    QLabel* m_labHoliday[4] = {};
    QLabel* m_labDetails[4] = {};
};
