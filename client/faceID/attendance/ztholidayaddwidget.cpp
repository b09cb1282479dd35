/*
 * Lets the user enter or edit one holiday in a form whose date rows depend on the chosen type.
 * Type 1 takes its day from a date edit, type 2 works it out from a year, a month, a week number
 * and a weekday. A caller fills the form with setHolidayConfig when editing and reads the result
 * with getHolidayConfig. The OK button only checks the input and emits doneRequest, so the values
 * stay in the widgets until they are read.
 */
#include "ztholidayaddwidget.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztdatetimeedit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

QLabel* holidayFormLabel(QWidget* parent, const char* name, int text)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QComboBox* holidayCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumHeight(30);
    c->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{height: 40px;}"));
    return c;
}

} // namespace

// The names are those a new name is compared with. When a holiday is edited its own name may be
// among them, as setHolidayConfig notes it and okBtnClicked passes over it.
ztHolidayAddWidget::ztHolidayAddWidget(const QStringList& names, QWidget* parent)
    : Widget_DialogBase(parent), m_names(names)
{
    setObjectName(QStringLiteral("ztHolidayAddWidget"));
    resize(274, 363);
    init();
    connect(m_pType, &QButtonGroup::idClicked, this, &ztHolidayAddWidget::changeType);
    connect(m_btnCancel, &QPushButton::clicked, this, &ztHolidayAddWidget::cancelBtnClicked);
    connect(m_btnOK, &QPushButton::clicked, this, &ztHolidayAddWidget::okBtnClicked);
}

void ztHolidayAddWidget::init()
{
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_rBtnRegular = new QRadioButton(LoadStringFromID(1719), this);
    m_rBtnRegular->setObjectName(QStringLiteral("m_rBtnRegular"));
    m_rBtnIrregular = new QRadioButton(LoadStringFromID(1718), this);
    m_rBtnIrregular->setObjectName(QStringLiteral("m_rBtnIrregular"));
    m_pType = new QButtonGroup(this);
    // The ids 1 and 2 are also the Holiday_type values that getHolidayConfig writes and
    // setHolidayConfig reads, so they must not be renumbered.
    m_pType->addButton(m_rBtnRegular, 1);
    m_pType->addButton(m_rBtnIrregular, 2);
    m_rBtnRegular->setChecked(true);
    auto* typeRow = new QHBoxLayout;
    typeRow->setObjectName(QStringLiteral("horizontalLayout"));
    typeRow->addWidget(m_rBtnRegular);
    typeRow->addWidget(m_rBtnIrregular);
    grid->addWidget(holidayFormLabel(this, "m_labType", 1629), 0, 0);
    grid->addLayout(typeRow, 0, 1);

    m_lineName = new QLineEdit(this);
    m_lineName->setObjectName(QStringLiteral("m_lineName"));
    m_lineName->setMinimumHeight(30);
    m_lineName->setPlaceholderText(LoadStringFromID(1731));
    grid->addWidget(holidayFormLabel(this, "m_labName", 1715), 1, 0);
    grid->addWidget(m_lineName, 1, 1);

    m_labStartTime = holidayFormLabel(this, "m_labStartTime", 1729);
    m_editStartTime = new ZtDateTimeEdit(this);
    m_editStartTime->setObjectName(QStringLiteral("m_editStartTime"));
    m_editStartTime->setMinimumHeight(30);
    m_editStartTime->setonlydate(true);
    m_editStartTime->setDisplayFormat(QStringLiteral("yyyy-M-d"));
    m_editStartTime->setDateRange(QDate(2000, 1, 1), QDate(2050, 12, 31));
    m_editStartTime->setDate(QDate::currentDate());
    grid->addWidget(m_labStartTime, 3, 0);
    grid->addWidget(m_editStartTime, 3, 1);

    m_labStartTime1 = holidayFormLabel(this, "m_labStartTime1", 1729);
    m_comBoxYear = holidayCombo(this, "m_comBoxYear");
    // The years the date edit takes, so a stored holiday of any of them
    // keeps its year when confirmed.
    for (int y = 2000; y <= 2050; ++y)
        m_comBoxYear->addItem(QString::number(y));
    m_comBoxMon = holidayCombo(this, "m_comBoxMon");
    // Twelve consecutive text ids, January first: the index plus one is used as the month number.
    for (int m = 0; m < 12; ++m)
        m_comBoxMon->addItem(LoadStringFromID(521 + m));
    auto* monthRow = new QHBoxLayout;
    monthRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    monthRow->addWidget(m_comBoxYear);
    monthRow->addWidget(m_comBoxMon);
    grid->addWidget(m_labStartTime1, 4, 0);
    grid->addLayout(monthRow, 4, 1);

    m_labDay = holidayFormLabel(this, "m_labDay", 1737);
    m_comBoxWeekNum = holidayCombo(this, "m_comBoxWeekNum");
    for (int i = 0; i < 5; ++i)
        m_comBoxWeekNum->addItem(LoadStringFromID(1732 + i));
    m_comBoxWeek = holidayCombo(this, "m_comBoxWeek");
    // Monday comes first, so that the index plus one equals QDate::dayOfWeek, which counts Monday
    // as 1 and Sunday as 7.
    for (int i = 0; i < 7; ++i)
        m_comBoxWeek->addItem(LoadStringFromID(1702 + i));
    auto* dayRow = new QHBoxLayout;
    dayRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    dayRow->addWidget(m_comBoxWeekNum);
    dayRow->addWidget(m_comBoxWeek);
    grid->addWidget(m_labDay, 5, 0);
    grid->addLayout(dayRow, 5, 1);

    m_sBoxDays = new QSpinBox(this);
    m_sBoxDays->setObjectName(QStringLiteral("m_sBoxDays"));
    m_sBoxDays->setMinimumHeight(30);
    m_sBoxDays->setRange(1, 365);
    m_sBoxDays->setValue(1);
    m_sBoxDays->setStyleSheet(QStringLiteral("QSpinBox::up-button{width:0px;}QSpinBox::down-button{width:0px;}"));
    grid->addWidget(holidayFormLabel(this, "m_labDays", 1716), 6, 0);
    grid->addWidget(m_sBoxDays, 6, 1);

    m_comBoxLevel = holidayCombo(this, "m_comBoxLevel");
    // The position in this list, not the text id, is what Holiday_data_ keeps as Grade. Reordering
    // the entries would change the meaning of stored holidays.
    for (int t : {1727, 1724, 1725, 1726})
        m_comBoxLevel->addItem(LoadStringFromID(t));
    grid->addWidget(holidayFormLabel(this, "m_labLevel", 1730), 7, 0);
    grid->addWidget(m_comBoxLevel, 7, 1);

    m_chkLoop = new QCheckBox(LoadStringFromID(1720), this);
    m_chkLoop->setObjectName(QStringLiteral("m_chkLoop"));
    grid->addWidget(m_chkLoop, 8, 1);

    m_btnOK = new QPushButton(LoadStringFromID(754), this);
    m_btnCancel = new QPushButton(LoadStringFromID(755), this);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_4"));
    buttons->setSpacing(20);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    grid->addLayout(buttons, 9, 0, 1, 2);
    // The style sheet's green button.
    m_btnOK->setObjectName(QStringLiteral("tablebtn"));
    m_btnCancel->setObjectName(QStringLiteral("tablebtn"));
    // idClicked is emitted only for clicks by the user, not for the setChecked above, so the rows
    // of the other type have to be hidden here by hand.
    changeType(1);
}

// Both types have their rows in the grid at all times; only their visibility changes, so what was
// entered for one type survives a switch to the other and back.
void ztHolidayAddWidget::changeType(int id)
{
    const bool regular = id == 1;
    m_labStartTime->setVisible(regular);
    m_editStartTime->setVisible(regular);
    for (QWidget* w : std::initializer_list<QWidget*>{m_labStartTime1, m_comBoxYear, m_comBoxMon, m_labDay,
                                                      m_comBoxWeekNum, m_comBoxWeek})
        w->setVisible(!regular);
}

// Here f is the weekday of the 1st, w the weekday wanted and n the week number from 0. If w is
// before f, its first occurrence falls in the next calendar week, hence 9 instead of 2. For a
// month starting on Wednesday (f = 3), the second Monday is 9 + 7 + 0 - 3 = 13 and the first
// Friday is 2 + 0 + 4 - 3 = 3. The fifth Monday gives 34, which no month has.
QDate ztHolidayAddWidget::irregularDate() const
{
    const int y = m_comBoxYear->currentText().toInt();
    const int m = m_comBoxMon->currentIndex() + 1;
    const int f = QDate(y, m, 1).dayOfWeek();
    const int w = m_comBoxWeek->currentIndex() + 1;
    const int n = m_comBoxWeekNum->currentIndex();
    const int day = w < f ? 9 + 7 * n + (w - 1) - f : 2 + 7 * n + (w - 1) - f;
    return QDate(y, m, day); // invalid beyond the month's end
}

Holiday_data_ ztHolidayAddWidget::getHolidayConfig() const
{
    Holiday_data_ h;
    h.Holiday = m_lineName->text();
    h.Days = m_sBoxDays->value();
    h.Grade = m_comBoxLevel->currentIndex();
    h.Annual_cycle = m_chkLoop->isChecked();
    const int type = m_pType->checkedId();
    if (type == 1) {
        h.Holiday_type = 1;
        h.Date = m_editStartTime->date();
    } else if (type == 2) {
        h.Holiday_type = 2;
        h.Date = irregularDate();
    }
    return h;
}

// Loads an existing holiday for editing. It is meant for a form just built: the repeat box is
// ticked when needed but not cleared.
void ztHolidayAddWidget::setHolidayConfig(const Holiday_data_& h)
{
    m_lineName->setText(h.Holiday);
    // Remembered so that confirming without a new name is not refused as a duplicate.
    m_oldName = h.Holiday;
    m_sBoxDays->setValue(h.Days);
    m_comBoxLevel->setCurrentIndex(h.Grade);
    if (h.Annual_cycle)
        m_chkLoop->setChecked(true);
    if (h.Holiday_type == 1) {
        m_editStartTime->setDate(h.Date);
        m_rBtnRegular->setChecked(true);
        // setChecked does not emit idClicked, so the visible rows are switched explicitly, here
        // and for type 2.
        changeType(1);
    } else if (h.Holiday_type == 2) {
        m_comBoxYear->setCurrentText(QString::number(h.Date.year()));
        m_comBoxMon->setCurrentIndex(h.Date.month() - 1);
        // Reverses irregularDate: day 13 gives 12 / 7 = 1, the second entry, and days 29 to 31
        // give 4, the fifth. With the weekday set below, the same date comes out again.
        m_comBoxWeekNum->setCurrentIndex((h.Date.day() - 1) / 7);
        m_comBoxWeek->setCurrentIndex(h.Date.dayOfWeek() - 1);
        m_rBtnIrregular->setChecked(true);
        changeType(2);
    }
}

// Each failed check shows a message and returns without emitting, so the dialog stays open with
// the input kept.
void ztHolidayAddWidget::okBtnClicked()
{
    const QString name = m_lineName->text();
    if (name.isEmpty()) {
        Msg().error(LoadStringFromID(1738));
        return;
    }
    for (const QString& other : qAsConst(m_names)) {
        // Skips the name the holiday had when it was loaded. For a new holiday m_oldName is empty
        // and no real name is skipped.
        if (other == m_oldName)
            continue;
        if (other == name) {
            Msg().error(LoadStringFromID(1740));
            return;
        }
    }
    // Only the computed date can fail, for instance on a fifth weekday in a month that has four of
    // them.
    if (m_rBtnIrregular->isChecked() && !irregularDate().isValid()) {
        Msg().error(LoadStringFromID(1739));
        return;
    }
    // The signal carries no data; the holiday is read from the form through getHolidayConfig.
    emit doneRequest(ResultType_Confirm, nullptr);
}

void ztHolidayAddWidget::cancelBtnClicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
