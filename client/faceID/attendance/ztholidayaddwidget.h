// The content of the holiday dialog: a name, a first day (picked as a date,
// or as the n-th weekday of a month), the number of days, the level the days
// count as and whether the holiday repeats every year. It refuses an empty
// name, a name another holiday has and an n-th weekday a month lacks; it
// stores nothing.
#pragma once

#include "widget_dialogbase.h"
#include "ztattendanceconfigtable.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class ZtDateTimeEdit;

class ztHolidayAddWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    ztHolidayAddWidget(const QStringList& names, QWidget* parent = nullptr);

    void setHolidayConfig(const Holiday_data_& holiday);
    Holiday_data_ getHolidayConfig() const;
    QPushButton* okButton() const { return m_btnOK; }
    QPushButton* cancelButton() const { return m_btnCancel; }

public slots:
    void changeType(int id);
    void okBtnClicked();
    void cancelBtnClicked();

private:
    void init();
    // The n-th weekday of the month chosen; invalid when the month lacks it.
    QDate irregularDate() const;

    QString m_oldName;
    QStringList m_names;
    QButtonGroup* m_pType = nullptr;
    QRadioButton* m_rBtnRegular = nullptr;
    QRadioButton* m_rBtnIrregular = nullptr;
    QLineEdit* m_lineName = nullptr;
    QLabel* m_labStartTime = nullptr;
    ZtDateTimeEdit* m_editStartTime = nullptr;
    QLabel* m_labStartTime1 = nullptr;
    QComboBox* m_comBoxYear = nullptr;
    QComboBox* m_comBoxMon = nullptr;
    QLabel* m_labDay = nullptr;
    QComboBox* m_comBoxWeekNum = nullptr;
    QComboBox* m_comBoxWeek = nullptr;
    QSpinBox* m_sBoxDays = nullptr;
    QComboBox* m_comBoxLevel = nullptr;
    QCheckBox* m_chkLoop = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
