#include "ztscenealarmwidget.h"

#include "cxmllanguage.h"
#include "ztscenepopupwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {

constexpr int kTextNotSet = 10304;
const QStringList kSeconds{QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("60")};

} // namespace

ztSceneAlarmWidget::ztSceneAlarmWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    resize(257, 174);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    m_LabBuzzer = new QLabel(this);
    m_LabBuzzer->setObjectName(QStringLiteral("m_LabBuzzer"));
    m_LabAlarmOut = new QLabel(this);
    m_LabAlarmOut->setObjectName(QStringLiteral("m_LabAlarmOut"));
    m_LabLatchTime = new QLabel(this);
    m_LabLatchTime->setObjectName(QStringLiteral("m_LabLatchTime"));
    m_CombBuzzer = new QComboBox(this);
    m_CombBuzzer->setObjectName(QStringLiteral("m_CombBuzzer"));
    m_CombBuzzer->setMinimumSize(80, 30);
    m_BtnAlarmOut = new QPushButton(this);
    m_BtnAlarmOut->setObjectName(QStringLiteral("m_BtnAlarmOut"));
    m_BtnAlarmOut->setFixedSize(80, 30);
    m_CombLatchTime = new QComboBox(this);
    m_CombLatchTime->setObjectName(QStringLiteral("m_CombLatchTime"));
    m_CombLatchTime->setMinimumSize(80, 30);
    const QList<QPair<QLabel*, QWidget*>> rows{
        {m_LabBuzzer, m_CombBuzzer}, {m_LabAlarmOut, m_BtnAlarmOut}, {m_LabLatchTime, m_CombLatchTime}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), r, 0);
        grid->addWidget(rows[r].first, r, 1);
        auto* control = new QHBoxLayout;
        control->addWidget(rows[r].second);
        control->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        grid->addLayout(control, r, 2);
    }
    init();
    createConnect();
}

ztSceneAlarmWidget::~ztSceneAlarmWidget()
{
    delete m_PopupWidget;
}

void ztSceneAlarmWidget::init()
{
    m_LabBuzzer->setText(LoadStringFromID(1051));
    m_LabAlarmOut->setText(LoadStringFromID(1689));
    m_LabLatchTime->setText(LoadStringFromID(1575));
    m_PopupWidget = new ztScenePopupWidget(nullptr);
    m_PopupWidget->setObjectName(QStringLiteral("m_PopupWidget"));
}

void ztSceneAlarmWidget::createConnect()
{
    connect(m_BtnAlarmOut, &QPushButton::clicked, this, &ztSceneAlarmWidget::alarmOutClicked);
    connect(m_PopupWidget, &ztScenePopupWidget::sendCboxReq, this, &ztSceneAlarmWidget::popupItemChanged);
}

void ztSceneAlarmWidget::fill(QComboBox* box, const QStringList& numbers, bool withOff, const QString& value)
{
    const QString unit = LoadStringFromID(1587);
    box->clear();
    if (withOff)
        box->addItem(LoadStringFromID(70), QStringLiteral("0"));
    for (const QString& n : numbers)
        box->addItem(n + unit, n);
    int at = box->findData(value);
    if (value.isEmpty()) {
        // Left empty by the device: shown as not set, and it stays so (and
        // unsent) unless the operator picks a value.
        box->insertItem(0, LoadStringFromID(kTextNotSet), QString());
        at = 0;
    } else if (at < 0) {
        box->addItem(value + unit, value);
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
}

QString ztSceneAlarmWidget::read(const QComboBox* box)
{
    // Each entry carries the device's value, whatever its text shows.
    return box->currentIndex() < 0 ? QString() : box->currentData().toString();
}

void ztSceneAlarmWidget::setBuzzer(QString value)
{
    fill(m_CombBuzzer, kSeconds, true, value);
}

void ztSceneAlarmWidget::setLatchTime(QString value)
{
    fill(m_CombLatchTime, kSeconds, false, value);
}

void ztSceneAlarmWidget::setAlarmOut(QString tag, QStringList outputs, QStringList tickedOutputs)
{
    m_AlarmOutTag = tag;
    m_AlarmOutList = outputs;
    m_AlarmOutTicked = tickedOutputs;
}

QString ztSceneAlarmWidget::getBuzzer() const
{
    return read(m_CombBuzzer);
}

QString ztSceneAlarmWidget::getLatchTime() const
{
    return read(m_CombLatchTime);
}

void ztSceneAlarmWidget::alarmOutClicked()
{
    m_PopupWidget->SelectAllHide();
    m_PopupWidget->setItems(m_AlarmOutTag, m_AlarmOutList, m_AlarmOutTicked);
    m_PopupWidget->move(m_BtnAlarmOut->mapToGlobal(QPoint(0, 0)) + QPoint(0, m_BtnAlarmOut->height()));
    m_PopupWidget->show();
}

void ztSceneAlarmWidget::popupItemChanged(QString, QString item, int state)
{
    if (state == Qt::Unchecked)
        m_AlarmOutTicked.removeAll(item);
    else if (state == Qt::Checked && !m_AlarmOutTicked.contains(item))
        m_AlarmOutTicked.append(item);
}
