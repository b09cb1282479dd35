#include "attendance_workovertimesetupwidget.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztattendancescheduleframe.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kOvertimeColours[3] = {QColor(255, 211, 76), QColor(59, 237, 139), QColor(114, 195, 252)};

QLabel* overtimeLabel(QWidget* parent, const char* name, int text, bool right = false)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    if (right)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QString overtimeHours(double h)
{
    return QString::number(h, 'g', 6);
}

} // namespace

Attendance_WorkOvertimeSetupWidget::Attendance_WorkOvertimeSetupWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Attendance_WorkOvertimeSetupWidget"));
    resize(664, 650);
    CreateWidget();
    CreateLayout();
    SetStyle();
    translateLanguage();
    CreateConnection();
}

void Attendance_WorkOvertimeSetupWidget::CreateWidget()
{
    for (int i = 0; i < 3; ++i) {
        m_chkGrade[i] = new QCheckBox(this);
        m_chkGrade[i]->setObjectName(QStringLiteral("m_chkGrade%1").arg(i + 1));
        QPixmap icon(20, 20);
        icon.fill(kOvertimeColours[i]);
        m_chkGrade[i]->setIcon(QIcon(icon));
        m_chkGrade[i]->setIconSize(QSize(20, 20));
        m_sBoxGrade[i] = new QDoubleSpinBox(this);
        m_sBoxGrade[i]->setObjectName(QStringLiteral("m_sBoxGrade%1").arg(i + 1));
        m_sBoxGrade[i]->setMinimumHeight(30);
        m_sBoxGrade[i]->setDecimals(1);
        m_sBoxGrade[i]->setRange(1.0, 99999999.9);
        m_sBoxGrade[i]->setSingleStep(0.1);
        m_sBoxGrade[i]->setValue(1.0);
    }
    m_pGrid = new ztAttendanceScheduleFrame(this);
    m_pGrid->setObjectName(QStringLiteral("scheduleFrame"));
    m_pGrid->setMinimumSize(600, 310);
    m_pGrid->setMaximumSize(800, 310);
    m_pGrid->setFrameShape(QFrame::StyledPanel);
    m_pGrid->setFrameShadow(QFrame::Raised);
    m_pMethod = new QButtonGroup(this);
    const char* radios[4] = {"m_rBtnNormal", "m_rBtnGrade1", "m_rBtnGrade2", "m_rBtnGrade3"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(this);
        r->setObjectName(QLatin1String(radios[i]));
        m_pMethod->addButton(r, i);
    }
    m_pMethod->button(0)->setChecked(true);
    m_btnSave = new QPushButton(this);
    m_btnSave->setObjectName(QStringLiteral("m_btnSave"));
    m_btnSave->setMinimumSize(60, 30);
}

void Attendance_WorkOvertimeSetupWidget::CreateLayout()
{
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_5"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(5);
    column->setContentsMargins(50, 30, 0, 0);
    column->addWidget(overtimeLabel(this, "m_labGradeTitle", 1748));
    auto* gradeBox = new QVBoxLayout;
    gradeBox->setObjectName(QStringLiteral("verticalLayout"));
    gradeBox->setSpacing(5);
    gradeBox->setContentsMargins(0, 15, 0, 20);
    auto* grades = new QHBoxLayout;
    grades->setObjectName(QStringLiteral("horizontalLayout"));
    grades->setSpacing(10);
    grades->addWidget(overtimeLabel(this, "m_labGrade", 1724));
    for (QCheckBox* c : m_chkGrade)
        grades->addWidget(c);
    grades->addStretch(1);
    gradeBox->addLayout(grades);
    gradeBox->addWidget(m_pGrid);
    column->addLayout(gradeBox);
    column->addWidget(overtimeLabel(this, "m_labMagnification", 1749));
    auto* ratios = new QHBoxLayout;
    ratios->setObjectName(QStringLiteral("horizontalLayout_2"));
    ratios->setSpacing(15);
    ratios->setContentsMargins(60, 15, 0, 20);
    for (int i = 0; i < 3; ++i) {
        ratios->addWidget(overtimeLabel(this, i == 0 ? "m_labGrade1" : i == 1 ? "m_labGrade2" : "m_labGrade3", 1724 + i, true));
        ratios->addWidget(m_sBoxGrade[i]);
    }
    ratios->addStretch(1);
    column->addLayout(ratios);
    column->addWidget(overtimeLabel(this, "m_labWeekTitle", 1750));
    auto* method = new QHBoxLayout;
    method->setObjectName(QStringLiteral("horizontalLayout_3"));
    method->setSpacing(20);
    method->setContentsMargins(60, 15, 0, 20);
    method->addWidget(overtimeLabel(this, "m_labCalculation", 1751, true));
    for (QAbstractButton* b : m_pMethod->buttons())
        method->addWidget(b);
    method->addStretch(1);
    column->addLayout(method);
    column->addStretch(1);
    auto* save = new QHBoxLayout;
    save->setObjectName(QStringLiteral("horizontalLayout_4"));
    save->setContentsMargins(0, 0, 0, 20);
    save->addStretch(2);
    save->addWidget(m_btnSave);
    save->addStretch(4);
    column->addLayout(save);
    outer->addLayout(column);
    outer->addStretch(1);
}

void Attendance_WorkOvertimeSetupWidget::SetStyle()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const QColor back = s && s->editionDarkPanel    ? QColor(119, 119, 119)
                        : s && s->editionUsbControl ? QColor(185, 185, 185)
                                                    : QColor(214, 226, 236);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, back);
    setPalette(p);
}

void Attendance_WorkOvertimeSetupWidget::translateLanguage()
{
    for (int i = 0; i < 3; ++i)
        m_chkGrade[i]->setText(LoadStringFromID(1724 + i));
    const int radioTexts[4] = {1727, 1724, 1725, 1726};
    for (int i = 0; i < 4; ++i)
        m_pMethod->button(i)->setText(LoadStringFromID(radioTexts[i]));
    m_btnSave->setText(LoadStringFromID(224));
}

void Attendance_WorkOvertimeSetupWidget::CreateConnection()
{
    for (int i = 0; i < 3; ++i)
        connect(m_chkGrade[i], &QCheckBox::stateChanged, this,
                [this, i](int state) { m_pGrid->initGradeData(i + 1, state == Qt::Checked); });
    connect(m_btnSave, &QPushButton::clicked, this, &Attendance_WorkOvertimeSetupWidget::saveDataReq);
}

void Attendance_WorkOvertimeSetupWidget::setGradeState(int grade, bool on)
{
    if (grade >= 1 && grade <= 3) {
        const QSignalBlocker block(m_chkGrade[grade - 1]);
        m_chkGrade[grade - 1]->setChecked(on);
    }
    m_pGrid->setGradeState(grade, on);
}

bool Attendance_WorkOvertimeSetupWidget::getGradeState(int grade) const
{
    return grade >= 1 && grade <= 3 && m_chkGrade[grade - 1]->isChecked();
}

void Attendance_WorkOvertimeSetupWidget::setScheduleData(int grade, int day, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (parts.size() != 2)
        return;
    m_pGrid->setData(grade, day, parts.at(0).toDouble(), parts.at(1).toDouble());
}

QString Attendance_WorkOvertimeSetupWidget::getScheduleData(int grade, int day) const
{
    double start = 0, end = 0;
    m_pGrid->getData(grade, day, start, end);
    return overtimeHours(start) + QLatin1Char('-') + overtimeHours(end);
}

void Attendance_WorkOvertimeSetupWidget::setGradeMagnification(int grade, double ratio)
{
    if (grade >= 1 && grade <= 3)
        m_sBoxGrade[grade - 1]->setValue(ratio);
}

double Attendance_WorkOvertimeSetupWidget::getGradeMagnification(int grade) const
{
    return grade >= 1 && grade <= 3 ? m_sBoxGrade[grade - 1]->value() : 0;
}

void Attendance_WorkOvertimeSetupWidget::setCalculationMethod(int method)
{
    if (QAbstractButton* b = m_pMethod->button(method))
        b->setChecked(true);
}

int Attendance_WorkOvertimeSetupWidget::getCalculationMethod() const
{
    return m_pMethod->checkedId();
}

void Attendance_WorkOvertimeSetupWidget::forward(QMouseEvent* event)
{
    const QPointF at = event->localPos() - QPointF(m_pGrid->pos());
    QMouseEvent copy(event->type(), QPointF(std::round(at.x()), std::round(at.y())), event->button(), event->buttons(),
                     event->modifiers());
    QCoreApplication::sendEvent(m_pGrid, &copy);
}

void Attendance_WorkOvertimeSetupWidget::mousePressEvent(QMouseEvent* event)
{
    forward(event);
}

void Attendance_WorkOvertimeSetupWidget::mouseMoveEvent(QMouseEvent* event)
{
    forward(event);
}

void Attendance_WorkOvertimeSetupWidget::mouseReleaseEvent(QMouseEvent* event)
{
    forward(event);
}
