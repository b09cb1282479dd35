// The face attendance page's pop-up of search options: a date range of at
// most 31 days and the working weekdays. Every query reads the widgets as
// they are; closing the pop-up only hides it.
#pragma once

#include <QDate>
#include <QFrame>
#include <QList>

class QCheckBox;
class QLabel;
class ZtDateTimeEdit;

class FaceOption : public QFrame
{
    Q_OBJECT
public:
    explicit FaceOption(QWidget* parent);
    ~FaceOption() override;

    QDate getStartTime() const;
    QDate getEndTime() const;
    // The consecutive dates of the range, at most 31; empty when the range
    // is refused (another year, the end first, or further than the month
    // after the start).
    QList<QDate> getAllDate();
    // Qt weekday numbers (1 Monday to 7 Sunday) of the unchecked days, ascending.
    QList<int> getRestDays();
    void judgeDate();
    void checkStatus();
    void sortDate(const QDate& start, const QDate& end);

    ZtDateTimeEdit* startEdit() const { return m_pDateStart; }
    ZtDateTimeEdit* endEdit() const { return m_pDateEnd; }
    // Monday first.
    QList<QCheckBox*> dayBoxes() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QLabel *m_pLabStartTime = nullptr, *m_pLabEndTime = nullptr, *m_pLabWorkingDay = nullptr;
    ZtDateTimeEdit *m_pDateStart = nullptr, *m_pDateEnd = nullptr;
    QCheckBox *m_pCheckSun = nullptr, *m_pCheckMon = nullptr, *m_pCheckTue = nullptr, *m_pCheckWed = nullptr,
              *m_pCheckThu = nullptr, *m_pCheckFri = nullptr, *m_pCheckSat = nullptr;
    QList<int> m_listRestDays;
    QList<QDate> m_listAllDates;
};
