#include "ztalarmoutwidget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ztAlarmOutWidget::ztAlarmOutWidget(const QStringList& items, const QStringList& selected, bool lightText, QWidget* parent)
    : Widget_DialogBase(parent)
{
    const QString light = QStringLiteral("color:#ffffff");
    m_pAll = new QCheckBox(LoadStringFromID(795), this);
    m_pAll->setTristate(false);
    if (lightText)
        m_pAll->setStyleSheet(light);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(m_pAll);
    allRow->addStretch(1);

    m_pGrid = new QGridLayout;
    const int columns = items.size() > 16 ? 8 : 4;
    for (int i = 0; i < items.size(); ++i) {
        auto* box = new QCheckBox(items.at(i), this);
        box->setTristate(false);
        if (lightText)
            box->setStyleSheet(light);
        m_boxes << box;
        m_pGrid->addWidget(box, i / columns, i % columns);
        if (selected.contains(items.at(i))) {
            ++m_nTicked;
            box->setChecked(true);
        }
    }
    m_pGrid->setSpacing(5);
    m_pGrid->setContentsMargins(0, 5, 0, 5);
    if (m_nTicked == items.size())
        m_pAll->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pOk = new QPushButton(LoadStringFromID(754), this);
    m_pCancel = new QPushButton(LoadStringFromID(755), this);
    for (QPushButton* b : {m_pOk, m_pCancel}) {
        b->setMinimumSize(60, 30);
        b->setStyleSheet(QStringLiteral("background-color:#336ED3"));
        buttons->addWidget(b);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(allRow);
    outer->addLayout(m_pGrid);
    outer->addLayout(buttons);

    connect(m_pAll, &QCheckBox::stateChanged, this, &ztAlarmOutWidget::onAllState);
    connect(m_pOk, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Confirm, nullptr); });
    connect(m_pCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
    for (QCheckBox* box : m_boxes)
        connect(box, &QCheckBox::stateChanged, this, &ztAlarmOutWidget::onItemState);
}

ztAlarmOutWidget::~ztAlarmOutWidget() = default;

QStringList ztAlarmOutWidget::getSelectedItems() const
{
    QStringList out;
    for (QCheckBox* box : m_boxes)
        if (box->isChecked())
            out << box->text();
    return out;
}

void ztAlarmOutWidget::onItemState(int state)
{
    if (state == Qt::Unchecked)
        --m_nTicked;
    else if (state == Qt::Checked)
        ++m_nTicked;
    m_pAll->setChecked(m_nTicked == m_boxes.size());
}

void ztAlarmOutWidget::onAllState(int state)
{
    const int counted = m_nTicked;
    for (QCheckBox* box : m_boxes) {
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && counted == m_boxes.size())
            box->setChecked(false);
    }
}
