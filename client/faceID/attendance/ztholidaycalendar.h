// The holiday calendar: one month as six weeks of day cells (Sunday first),
// each cell of the month carrying the name of the holiday that covers it,
// today marked by a dot and the current date selected; moves by month and
// by year between January 2000 and December 2050.
#pragma once

#include "ztattendanceconfigtable.h"
#include "ztcalendar.h" // ButtonStatus, the look of a day cell

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPushButton>
#include <QStringList>

class QLabel;
class QToolButton;


class ZtHolidayCalendarButton : public QPushButton
{
public:
    ZtHolidayCalendarButton(int index, QWidget* parent);

    void setDate(int year, int month, int day);
    QDate getDate() const { return m_date; }
    void select(ButtonStatus status);
    int status() const { return m_status; }
    void setHoliday(const QString& name);
    QString holiday() const { return m_holiday; }
    void clearData() { m_holiday.clear(); }
    int index() const { return m_index; }

    bool m_assigned = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    QString m_holiday;
    QDate m_date;
    int m_status = -1; // no look applied yet
};

class ZtHolidayCalendar : public QFrame
{
    Q_OBJECT
public:
    ZtHolidayCalendar(const QDate& date, QWidget* parent = nullptr);

    void setHoliday(const QList<Holiday_data_>& holidays);
    void setCurDate(int year, int month, int day);
    void setCurDate(const QDate& date);
    QDate getCurDate() const { return m_date; }
    QString getHolidayName(const QDate& date) const;
    ZtHolidayCalendarButton* itemAt(const QPoint& point) const;
    const QList<ZtHolidayCalendarButton*>& dayButtons() const { return m_buttons; }

signals:
    void dateChanged(const QDate& date);

public slots:
    void backTOLastMonth();
    void forwordToMonth();
    void backTolastyear();
    void forwordToyear();
    void currentDateChanged();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    void init();
    void createConnect();
    void calenderShow();

    QDate m_date;
    QStringList m_monthNames;
    QList<Holiday_data_> m_holidays;
    QList<ZtHolidayCalendarButton*> m_buttons;
    QToolButton* m_monL = nullptr;
    QToolButton* m_monR = nullptr;
    QToolButton* m_yearL = nullptr;
    QToolButton* m_yearR = nullptr;
    QLabel* m_labMon = nullptr;
    QLabel* m_labYear = nullptr;
};
