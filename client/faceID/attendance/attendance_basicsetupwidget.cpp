/*
 * Builds a form of attendance rules and offers its values through plain setter and getter pairs,
 * so the editors themselves are the state. The constructor creates the editors, lays them out,
 * fills in the texts by object name and connects the signals last. Two pairs of time editors
 * mirror each other: the on-duty time with the end of the clock-in window, and the off-duty time
 * with the start of the clock-out window. Whichever setter of a linked pair runs last therefore
 * decides both values. Saving checks the order of the times and then emits a signal without
 * values, so the receiver has to read them back through the getters.
 */
#include "attendance_basicsetupwidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The position in this array is the day number used throughout: checkbox i, text 1702 + i and bit
// i of the week value belong together, so the order must stay Monday to Sunday.
const char* const kBasicDayBoxes[7] = {"m_chkMon", "m_chkTue", "m_chkWed", "m_chkThu", "m_chkFri", "m_chkSat", "m_chkSun"};

QTimeEdit* basicTimeEdit(QWidget* parent, const char* name, const QTime& value)
{
    auto* e = new QTimeEdit(parent);
    e->setObjectName(QLatin1String(name));
    // Without an AM/PM part in the format, Qt shows the hour on the 24-hour clock, so 17:30 reads
    // "17:30" and 8:00 reads "8:00" without a leading zero.
    e->setDisplayFormat(QStringLiteral("h:mm"));
    e->setMinimumSize(80, 25);
    e->setTime(value);
    return e;
}

// The name matters beyond styling: translateLanguage looks labels up by it, so a label made here
// without an entry in that table keeps the text it was given, or stays empty.
QLabel* basicLabel(QWidget* parent, const char* name, bool rightAligned = true)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    if (rightAligned)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Sets the target without its own notification, so a link never echoes.
void followTime(QTimeEdit* target, const QTime& time)
{
    // The block ends when the function returns. While it lasts, other listeners of the target's
    // timeChanged are not told either, so anything that must react to a linked time has to listen
    // to both editors of the pair.
    const QSignalBlocker block(target);
    target->setTime(time);
}

} // namespace

// The order of the calls matters. CreateLayout also makes the plain caption labels, so it must
// come before translateLanguage, which searches for them, and the links are connected last because
// the defaults of each linked pair already agree.
Attendance_BasicSetupWidget::Attendance_BasicSetupWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Attendance_BasicSetupWidget"));
    resize(690, 609);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnection();
}

void Attendance_BasicSetupWidget::CreateWidget()
{
    m_labWorkTitle = basicLabel(this, "m_labWorkTitle", false);
    m_labWeekTitle = basicLabel(this, "m_labWeekTitle", false);
    m_labAbsence = basicLabel(this, "m_labAbsenceFromDuty", false);
    // The defaults respect the links and the check in onSave: 8:00 to 8:30 for clocking in, 17:30
    // to 18:00 for clocking out, with the duty times on the inner edges of those windows.
    m_tEditOnWork = basicTimeEdit(this, "m_tEditOnWork", QTime(8, 30));
    m_tEditOffWork = basicTimeEdit(this, "m_tEditOffWork", QTime(17, 30));
    m_tEditArriveL = basicTimeEdit(this, "m_tEditArriveL", QTime(8, 0));
    m_tEditArriveR = basicTimeEdit(this, "m_tEditArriveR", QTime(8, 30));
    m_tEditLeaveL = basicTimeEdit(this, "m_tEditLeaveL", QTime(17, 30));
    m_tEditLeaveR = basicTimeEdit(this, "m_tEditLeaveR", QTime(18, 0));
    for (int i = 0; i < 7; ++i) {
        m_chkDays[i] = new QCheckBox(this);
        m_chkDays[i]->setObjectName(QLatin1String(kBasicDayBoxes[i]));
    }
    // 96 is 32 + 64, bits 5 and 6, which ticks Saturday and Sunday. The checkboxes must exist by
    // now, since setWeekConfig uses the pointers without a test.
    setWeekConfig(96);
    m_spinBoxLate = new QSpinBox(this);
    m_spinBoxLate->setObjectName(QStringLiteral("m_spinBoxLate"));
    m_spinBoxLeaveEarly = new QSpinBox(this);
    m_spinBoxLeaveEarly->setObjectName(QStringLiteral("m_spinBoxLeaveEarly"));
    for (QSpinBox* s : {m_spinBoxLate, m_spinBoxLeaveEarly}) {
        // The range also limits what the setters can store: QSpinBox pulls a value outside it to
        // the nearest end, so 90 minutes becomes 60.
        s->setRange(0, 60);
        s->setSingleStep(1);
        s->setValue(30);
        s->setMinimumSize(80, 25);
    }
    m_cBoxDisArrive = new QComboBox(this);
    m_cBoxDisArrive->setObjectName(QStringLiteral("m_cBoxDisArrive"));
    m_cBoxDisLeave = new QComboBox(this);
    m_cBoxDisLeave->setObjectName(QStringLiteral("m_cBoxDisLeave"));
    for (QComboBox* c : {m_cBoxDisArrive, m_cBoxDisLeave}) {
        c->setMinimumSize(80, 25);
        c->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item\n{\n    height: 40px;\n}"));
    }
    m_btnSave = new QPushButton(this);
    m_btnSave->setObjectName(QStringLiteral("m_btnSave"));
    m_btnSave->setMinimumSize(60, 30);
}

void Attendance_BasicSetupWidget::CreateLayout()
{
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_7"));
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setHorizontalSpacing(0);
    // Created without a parent; it gets its owner when addLayout hangs it into the outer grid at
    // the end. The nested layouts below work the same way.
    auto* sections = new QVBoxLayout;
    sections->setObjectName(QStringLiteral("verticalLayout_2"));
    sections->setContentsMargins(50, 30, 0, 0);

    sections->addWidget(m_labWorkTitle);
    auto* work = new QHBoxLayout;
    work->setObjectName(QStringLiteral("horizontalLayout_4"));
    work->setSpacing(40);
    work->setContentsMargins(70, 20, 0, 25);
    auto* duty = new QGridLayout;
    duty->setObjectName(QStringLiteral("gridLayout_4"));
    duty->setHorizontalSpacing(3);
    duty->setVerticalSpacing(9);
    // The caption labels are not kept in members. They are children of this widget and are reached
    // again through their object names.
    duty->addWidget(basicLabel(this, "m_labOnWork"), 0, 0);
    duty->addWidget(m_tEditOnWork, 0, 1);
    duty->addWidget(basicLabel(this, "m_labOffWork"), 1, 0);
    duty->addWidget(m_tEditOffWork, 1, 1);
    auto* windows = new QGridLayout;
    windows->setObjectName(QStringLiteral("gridLayout_5"));
    windows->setHorizontalSpacing(3);
    windows->setVerticalSpacing(9);
    windows->addWidget(basicLabel(this, "m_labArrive"), 0, 0);
    windows->addWidget(m_tEditArriveL, 0, 1);
    auto* dash1 = basicLabel(this, "label_5", false);
    dash1->setText(QStringLiteral("-"));
    windows->addWidget(dash1, 0, 2);
    windows->addWidget(m_tEditArriveR, 0, 3);
    windows->addWidget(basicLabel(this, "m_labLeave"), 1, 0);
    windows->addWidget(m_tEditLeaveL, 1, 1);
    auto* dash2 = basicLabel(this, "label_7", false);
    dash2->setText(QStringLiteral("-"));
    windows->addWidget(dash2, 1, 2);
    windows->addWidget(m_tEditLeaveR, 1, 3);
    work->addLayout(duty);
    work->addLayout(windows);
    work->addStretch(1);
    sections->addLayout(work);

    sections->addWidget(m_labWeekTitle);
    auto* week = new QHBoxLayout;
    week->setObjectName(QStringLiteral("horizontalLayout_5"));
    week->setSpacing(10);
    week->setContentsMargins(50, 20, 0, 25);
    week->addWidget(basicLabel(this, "m_labWeekSetup", false));
    for (QCheckBox* c : m_chkDays)
        week->addWidget(c);
    week->addStretch(1);
    sections->addLayout(week);

    sections->addWidget(m_labAbsence);
    auto* absence = new QGridLayout;
    absence->setObjectName(QStringLiteral("gridLayout_6"));
    absence->setHorizontalSpacing(3);
    absence->setVerticalSpacing(9);
    absence->setContentsMargins(70, 20, 0, 25);
    absence->addWidget(basicLabel(this, "m_labLateL"), 0, 0);
    absence->addWidget(m_spinBoxLate, 0, 1);
    absence->addWidget(basicLabel(this, "m_labLateR", false), 0, 2);
    absence->addWidget(basicLabel(this, "m_labLeaveEarlyL"), 1, 0);
    absence->addWidget(m_spinBoxLeaveEarly, 1, 1);
    absence->addWidget(basicLabel(this, "m_labLeaveEarlyR", false), 1, 2);
    absence->addWidget(basicLabel(this, "m_labDisArrive"), 2, 0);
    absence->addWidget(m_cBoxDisArrive, 2, 1);
    absence->addWidget(basicLabel(this, "m_labDisLeave"), 3, 0);
    absence->addWidget(m_cBoxDisLeave, 3, 1);
    // An expanding spacer in column 3 of the four rows takes up the spare width, so the captions
    // and fields stay together at the left. The grid owns the spacers.
    for (int row = 0; row < 4; ++row)
        absence->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), row, 3);
    sections->addLayout(absence);

    auto* save = new QHBoxLayout;
    save->setObjectName(QStringLiteral("horizontalLayout_3"));
    save->setContentsMargins(0, 0, 0, 20);
    // The stretches of 2 and 4 split the free width around the button: with 600 pixels to spare,
    // 200 go to its left and 400 to its right.
    save->addStretch(2);
    save->addWidget(m_btnSave);
    save->addStretch(4);
    // Takes the spare height, which keeps the save row at the bottom when the page grows.
    sections->addStretch(1);
    sections->addLayout(save);
    outer->addLayout(sections, 0, 0);
}

// Meant to run once per widget. It appends the combo box entries rather than replacing them, and
// at the end it renames the three section titles, after which the lookup by their first names no
// longer finds them.
void Attendance_BasicSetupWidget::translateLanguage()
{
    const struct {
        const char* name;
        int text;
    } texts[] = {{"m_labWorkTitle", 1695}, {"m_labOnWork", 1696}, {"m_labOffWork", 1697}, {"m_labArrive", 1698},
                 {"m_labLeave", 1699}, {"m_labWeekTitle", 1700}, {"m_labWeekSetup", 1701},
                 {"m_labAbsenceFromDuty", 1709}, {"m_labLateL", 1710}, {"m_labLateR", 1711},
                 {"m_labLeaveEarlyL", 1712}, {"m_labLeaveEarlyR", 1711}, {"m_labDisArrive", 1713},
                 {"m_labDisLeave", 1714}};
    for (const auto& t : texts)
        if (auto* l = findChild<QLabel*>(QLatin1String(t.name)))
            l->setText(LoadStringFromID(t.text));
    for (int i = 0; i < 7; ++i)
        m_chkDays[i]->setText(LoadStringFromID(1702 + i));
    // The position of an entry is the value that the NoSignIn and NoSignOut setters and getters
    // exchange, so the order here is part of that contract. Filling an empty combo box selects
    // entry 0.
    m_cBoxDisArrive->addItems({LoadStringFromID(1339), LoadStringFromID(1337)});
    m_cBoxDisLeave->addItems({LoadStringFromID(1339), LoadStringFromID(1338)});
    m_btnSave->setText(LoadStringFromID(224));
    // The style sheet's hook for section titles.
    for (QLabel* title : {m_labWorkTitle, m_labWeekTitle, m_labAbsence})
        title->setObjectName(QStringLiteral("Title"));
}

void Attendance_BasicSetupWidget::CreateConnection()
{
    // These four connections form two mirrored pairs. Setting the on-duty time to 9:00 moves the
    // end of the clock-in window to 9:00, and the other way round; the outer ends of both windows
    // stay independent.
    connect(m_tEditOnWork, &QTimeEdit::timeChanged, this, [this](const QTime& t) { followTime(m_tEditArriveR, t); });
    connect(m_tEditArriveR, &QTimeEdit::timeChanged, this, [this](const QTime& t) { followTime(m_tEditOnWork, t); });
    connect(m_tEditOffWork, &QTimeEdit::timeChanged, this, [this](const QTime& t) { followTime(m_tEditLeaveL, t); });
    connect(m_tEditLeaveL, &QTimeEdit::timeChanged, this, [this](const QTime& t) { followTime(m_tEditOffWork, t); });
    connect(m_btnSave, &QPushButton::clicked, this, &Attendance_BasicSetupWidget::onSave);
}

void Attendance_BasicSetupWidget::onSave()
{
    const QTime onDuty = m_tEditOnWork->time();
    const QTime offDuty = m_tEditOffWork->time();
    // Only the outer window ends are read, because the inner ones mirror the duty times and need
    // no check of their own.
    const QTime inStart = m_tEditArriveL->time();
    const QTime outEnd = m_tEditLeaveR->time();
    qCDebug(ztDebugLog) << "basic rules:" << onDuty << offDuty << inStart << outEnd;
    // Accepts start of clock-in <= on duty <= off duty <= end of clock-out, with equal times
    // allowed. The defaults pass as 8:00, 8:30, 17:30, 18:00. A shift across midnight, such as
    // 22:00 to 6:00, is refused because the times are compared within one day.
    if (onDuty > offDuty || inStart > onDuty || offDuty > outEnd) {
        Msg().error(LoadStringFromID(1862));
        return;
    }
    emit saveDataReq();
}

void Attendance_BasicSetupWidget::setOnDutyTime(const QTime& time)
{
    if (time.isValid())
        m_tEditOnWork->setTime(time);
}

QTime Attendance_BasicSetupWidget::getOnDutyTime() const
{
    return m_tEditOnWork->time();
}

void Attendance_BasicSetupWidget::setOffDutyTime(const QTime& time)
{
    if (time.isValid())
        m_tEditOffWork->setTime(time);
}

QTime Attendance_BasicSetupWidget::getOffDutyTime() const
{
    return m_tEditOffWork->time();
}

void Attendance_BasicSetupWidget::setInEffectiveTime(const QTime& start, const QTime& end)
{
    if (!start.isValid() || !end.isValid())
        return;
    // The start goes in alone, but setting the end also moves the on-duty time through the link. A
    // call with 8:00 and 9:00 after setOnDutyTime(8:30) leaves the on-duty time at 9:00.
    m_tEditArriveL->setTime(start);
    m_tEditArriveR->setTime(end);
}

void Attendance_BasicSetupWidget::getInEffectiveTime(QTime& start, QTime& end) const
{
    start = m_tEditArriveL->time();
    end = m_tEditArriveR->time();
}

void Attendance_BasicSetupWidget::setOutEffectiveTime(const QTime& start, const QTime& end)
{
    if (!start.isValid() || !end.isValid())
        return;
    // Here the start is the linked side: it overwrites the off-duty time, while the end changes
    // nothing else.
    m_tEditLeaveL->setTime(start);
    m_tEditLeaveR->setTime(end);
}

void Attendance_BasicSetupWidget::getOutEffectiveTime(QTime& start, QTime& end) const
{
    start = m_tEditLeaveL->time();
    end = m_tEditLeaveR->time();
}

void Attendance_BasicSetupWidget::setWeekConfig(int bits)
{
    // Days whose bit is clear are unticked, so the call replaces the whole selection. Bits above 6
    // are ignored.
    for (int i = 0; i < 7; ++i)
        m_chkDays[i]->setChecked(bits & (1 << i));
}

int Attendance_BasicSetupWidget::getWeekConfig() const
{
    int bits = 0;
    // The reverse of setWeekConfig, giving 0 to 127: Monday and Sunday ticked yield 1 + 64 = 65.
    for (int i = 0; i < 7; ++i)
        if (m_chkDays[i]->isChecked())
            bits |= 1 << i;
    return bits;
}

void Attendance_BasicSetupWidget::setLateMinute(int minutes)
{
    m_spinBoxLate->setValue(minutes);
}

int Attendance_BasicSetupWidget::getLateMinute() const
{
    return m_spinBoxLate->value();
}

void Attendance_BasicSetupWidget::setLeaveEarlyMinute(int minutes)
{
    m_spinBoxLeaveEarly->setValue(minutes);
}

int Attendance_BasicSetupWidget::getLeaveEarlyMinute() const
{
    return m_spinBoxLeaveEarly->value();
}

void Attendance_BasicSetupWidget::setNoSignInRes(int index)
{
    // An index without an entry, anything but 0 or 1 here, clears the selection, and the getter
    // then returns -1.
    m_cBoxDisArrive->setCurrentIndex(index);
}

int Attendance_BasicSetupWidget::getNoSignInRes() const
{
    return m_cBoxDisArrive->currentIndex();
}

void Attendance_BasicSetupWidget::setNoSignOutRes(int index)
{
    m_cBoxDisLeave->setCurrentIndex(index);
}

int Attendance_BasicSetupWidget::getNoSignOutRes() const
{
    return m_cBoxDisLeave->currentIndex();
}
