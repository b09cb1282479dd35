// The face attendance page's pop-up of search options: a date range of at
// most 31 days and the working weekdays. Every query reads the widgets as
// they are; closing the pop-up only hides it. A range it refuses is said
// under the date fields.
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
    // The consecutive dates of the range, at most 31, across months and
    // years; empty when the range is refused (the end first, or longer).
    QList<QDate> getAllDate();
    // Why the range is refused, empty when it is not.
    QString rangeError() const;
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
    void showRangeError();

    QLabel *m_pLabStartTime = nullptr, *m_pLabEndTime = nullptr, *m_pLabWorkingDay = nullptr;
    QLabel* m_pLabRangeError = nullptr;
    ZtDateTimeEdit *m_pDateStart = nullptr, *m_pDateEnd = nullptr;
    QCheckBox *m_pCheckSun = nullptr, *m_pCheckMon = nullptr, *m_pCheckTue = nullptr, *m_pCheckWed = nullptr,
              *m_pCheckThu = nullptr, *m_pCheckFri = nullptr, *m_pCheckSat = nullptr;
    QList<int> m_listRestDays;
    QList<QDate> m_listAllDates;
};
