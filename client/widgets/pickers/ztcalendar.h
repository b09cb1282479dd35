// The month calendar of the playback pages and of the date-time popup: a
// 6 x 7 grid of day cells (Sunday first) under month and year navigation
// (January 2000 to December 2036). Days with recordings carry a small
// triangle, set by the page after each display of a month. The user picks a
// day by clicking it, or, where allowed, a run of days of one month by
// dragging across the grid. GUI thread only.
#pragma once

#include <QDate>
#include <QFrame>
#include <QList>
#include <QPoint>
#include <QPushButton>
#include <QStringList>
#include <QTime>
#include <QVector>

class QLabel;
class QTimeEdit;
class QToolButton;
class ZtCalendar;

enum ButtonStatus {
    ButtonStatus_Workday = 0,
    ButtonStatus_Weekend = 1,
    ButtonStatus_Selected = 2,
    ButtonStatus_OtherMonth = 3,
};

class ZtCalendarButton : public QPushButton
{
    Q_OBJECT
public:
    ZtCalendarButton(int index, QWidget* parent);

    void setDate(int year, int month, int day);
    QDate getDate() const { return m_date; }
    void select(ButtonStatus status);
    int status() const { return m_status; }
    void setHasRecord(bool on);
    bool hasRecord() const { return m_hasRecord; }
    int index() const { return m_index; }

    bool m_assigned = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_index;
    ZtCalendar* m_calendar = nullptr;
    QDate m_date;
    int m_status = -1;
    bool m_hasRecord = false;
};

class ZtCalendar : public QFrame
{
    Q_OBJECT
public:
    explicit ZtCalendar(QWidget* parent = nullptr);
    ZtCalendar(const QDate& date, bool singleSelection, bool flag, QWidget* parent = nullptr);

    QDate getSelectDate() const { return m_selected.isEmpty() ? QDate() : m_selected.first(); }
    QList<QDate> getSelectDates() const { return m_selected; }
    QDate GetCurrentDate() const { return m_current; }
    void setSelectDate(const QDate& date);
    // An empty list empties the selection and keeps the shown month.
    void setSelectDates(QList<QDate> dates);
    void setRecordFlag(QDate date);
    void clearRecordFlag(QDate date);
    void clearAllRecordFlag();
    bool curMonthHasRecord() const;
    bool curDateHasRecord() const;
    void setDateRange(const QDate& first, const QDate& last);
    void getTime(QTime& begin, QTime& end) const;
    void setStartPos(int x, int y) { m_dragStart = QPoint(x, y); }
    void setStartPos(const QPoint& p) { m_dragStart = p; }
    void setMouseStartPointButton(ZtCalendarButton* button)
    {
        m_dragButton = button;
        m_lastHovered = nullptr;
    }
    const QVector<ZtCalendarButton*>& cells() const { return m_cells; }

    // A left-button move in calendar coordinates (also from a pressed cell,
    // which holds the mouse while the button is down).
    void dragTo(const QPoint& pos, Qt::MouseButtons buttons);

public slots:
    void backTOLastMonth();
    void forwordToMonth();
    void backTolastyear();
    void forwordToyear();
    void currentDateChanged();

signals:
    void dateChanged();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void build(const QDate& date);
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void showMonth(const QDate& date);
    void applyLook(ZtCalendarButton* cell, ButtonStatus status);

    QStringList m_monthNames;
    QDate m_current;
    QList<QDate> m_selected;
    QVector<ZtCalendarButton*> m_cells;
    QPoint m_dragStart;
    ZtCalendarButton* m_dragButton = nullptr;
    ZtCalendarButton* m_lastHovered = nullptr;
    QDate m_rangeFirst;
    QDate m_rangeLast;
    bool m_singleSelection = false;
    bool m_flag = false;

    QWidget* m_pTitle = nullptr;
    QToolButton* m_pMonthBack = nullptr;
    QToolButton* m_pMonthForward = nullptr;
    QToolButton* m_pYearBack = nullptr;
    QToolButton* m_pYearForward = nullptr;
    QLabel* m_pMonthLabel = nullptr;
    QLabel* m_pYearLabel = nullptr;
    QLabel* m_pBosiTime = nullptr;
    QFrame* m_pWeekRow = nullptr;
    QList<QLabel*> m_weekLabels;
    QLabel* m_pBeginLabel = nullptr;
    QLabel* m_pEndLabel = nullptr;
    QTimeEdit* m_pBeginTime = nullptr;
    QTimeEdit* m_pEndTime = nullptr;
};

// Gregorian to Persian solar dates.
bool MiladiIsLeap(int year);
bool MiladiToShamsi(int& month, int& day, int& year);
