/*
 * Lets the user pick a source item and tick the items its settings go to. setItems makes one box
 * per item and fills the combo, whose change runs curItemChange to clear the boxes and disable the
 * source's. Item boxes and the select-all box drive each other through onItemState and onAllState,
 * and m_nChecked, which counts the source as ticked, keeps them in step. onSave gathers the ticked
 * texts and reports them.
 */
#include "ztalarmcopywidget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ztAlarmCopyWidget::ztAlarmCopyWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztAlarmCopyWidget"));
    resize(445, 170);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_4"));
    outer->setSpacing(10);
    outer->setContentsMargins(10, 10, 10, 10);
    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    m_plaChannel = new QLabel(this);
    m_plaChannel->setObjectName(QStringLiteral("m_plaChannel"));
    m_pComChannel = new QComboBox(this);
    m_pComChannel->setObjectName(QStringLiteral("m_pComChannel"));
    top->addWidget(m_plaChannel);
    top->addWidget(m_pComChannel);
    top->addStretch(1);
    outer->addLayout(top);
    m_pCBoxAll = new QCheckBox(this);
    m_pCBoxAll->setObjectName(QStringLiteral("m_pCBoxAll"));
    m_pCBoxAll->setTristate(false);
    outer->addWidget(m_pCBoxAll);
    cBoxwidget = new QWidget(this);
    cBoxwidget->setObjectName(QStringLiteral("cBoxwidget"));
    m_pCBoxLayout = new QHBoxLayout(cBoxwidget);
    m_pCBoxLayout->setSpacing(10);
    m_pCBoxLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(cBoxwidget);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("m_pBtnSave"));
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    for (QPushButton* b : {m_pBtnSave, m_pBtnCancel}) {
        b->setMinimumSize(60, 30);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    m_pBtnSave->setText(LoadStringFromID(757));
    m_pBtnCancel->setText(LoadStringFromID(755));
    m_pCBoxAll->setText(LoadStringFromID(795));
    m_plaChannel->setText(LoadStringFromID(808));

    connect(m_pComChannel, &QComboBox::currentTextChanged, this, &ztAlarmCopyWidget::curItemChange);
    connect(m_pCBoxAll, &QCheckBox::stateChanged, this, &ztAlarmCopyWidget::onAllState);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
    connect(m_pBtnSave, &QPushButton::clicked, this, &ztAlarmCopyWidget::onSave);
}

ztAlarmCopyWidget::~ztAlarmCopyWidget() = default;

QList<QCheckBox*> ztAlarmCopyWidget::itemBoxes() const
{
    return cBoxwidget->findChildren<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly);
}

void ztAlarmCopyWidget::setItems(const QStringList& items, const QString& current, const QString& label)
{
    if (items.isEmpty())
        return;
    // Made from last to first, each put in front, so the row reads in the list's order while
    // findChildren returns the boxes last item first.
    for (int i = items.size() - 1; i >= 0; --i) {
        auto* box = new QCheckBox(items.at(i), cBoxwidget);
        box->setTristate(false);
        m_pCBoxLayout->insertWidget(0, box);
        connect(box, &QCheckBox::stateChanged, this, &ztAlarmCopyWidget::onItemState);
    }
    m_pComChannel->clear();
    // The boxes must exist by now: filling the combo emits currentTextChanged, and curItemChange
    // then disables the box of the source. Texts have to differ, since a box is matched by its
    // text.
    m_pComChannel->addItems(items);
    if (!current.isEmpty() && items.contains(current))
        m_pComChannel->setCurrentText(current);
    if (!label.isEmpty())
        m_plaChannel->setText(label);
}

void ztAlarmCopyWidget::curItemChange(const QString& text)
{
    for (QCheckBox* box : itemBoxes()) {
        box->setChecked(false);
        box->setEnabled(true);
        if (box->text() == text)
            box->setEnabled(false);
    }
}

void ztAlarmCopyWidget::onItemState(int state)
{
    if (state == Qt::Unchecked)
        --m_nChecked;
    else if (state == Qt::Checked)
        ++m_nChecked;
    // With three items the count starts at 1 for the source; ticking the other two makes 3, equal
    // to the number of boxes, and select-all gets ticked.
    m_pCBoxAll->setChecked(m_nChecked == itemBoxes().size());
}

void ztAlarmCopyWidget::onAllState(int state)
{
    // Taken before the loop because each box cleared lowers m_nChecked at once. Clearing
    // select-all at 3 of 3 clears the enabled boxes; when one box was unticked by hand the count
    // is 2, and the others stay ticked.
    const int counted = m_nChecked;
    const QList<QCheckBox*> boxes = itemBoxes();
    for (QCheckBox* box : boxes) {
        if (!box->isEnabled())
            continue;
        if (state == Qt::Checked)
            box->setChecked(true);
        else if (state == Qt::Unchecked && counted == boxes.size())
            box->setChecked(false);
    }
}

void ztAlarmCopyWidget::onSave()
{
    QStringList targets;
    for (QCheckBox* box : itemBoxes())
        if (box->isChecked())
            targets << box->text();
    // Sent before doneRequest, so the receiver has the targets by the time the dialog ends.
    emit copyRequest(m_pComChannel->currentText(), targets);
    emit doneRequest(ResultType_Confirm, nullptr);
}
