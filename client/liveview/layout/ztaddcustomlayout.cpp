/*
 * Asks for a layout name and reports the outcome through doneRequest. Text is cut while it is
 * typed, and the remaining checks run when OK is pressed. A refused name only brings up a tip and
 * leaves the dialog open. The caller fetches an accepted name with getName, as the signal does not
 * carry it.
 */
#include "ztaddcustomlayout.h"

#include "cxmllanguage.h"
#include "ztcustomcutwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

ZTAddCustomLayout::ZTAddCustomLayout(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ZTAddCustomLayout"));
    // Has to come first, since the later steps use the widgets created here.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZTAddCustomLayout::CreateWidget()
{
    m_pLabName = new QLabel(this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("LayName"));
    m_pEdit->setMinimumSize(150, 20);
    m_pBtnOk = new QPushButton(this);
    m_pBtnOk->setObjectName(QStringLiteral("BtnOK"));
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    for (QPushButton* b : {m_pBtnOk, m_pBtnCancel})
        b->setMinimumSize(75, 20);
}

void ZTAddCustomLayout::CreateConnection()
{
    connect(m_pEdit, &QLineEdit::textChanged, this, &ZTAddCustomLayout::onTextChanged);
    connect(m_pBtnOk, &QPushButton::clicked, this, &ZTAddCustomLayout::onOk);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &ZTAddCustomLayout::onCancel);
}

void ZTAddCustomLayout::CreateLayout()
{
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_pLabName);
    nameRow->addWidget(m_pEdit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(15);
    main->addLayout(nameRow);
    main->addLayout(buttons);
}

void ZTAddCustomLayout::SetStyle()
{
    setFixedSize(300, 100);
}

void ZTAddCustomLayout::translateLanguage()
{
    m_pLabName->setText(LoadStringFromID(1289));
    m_pBtnOk->setText(LoadStringFromID(762));
    m_pBtnCancel->setText(LoadStringFromID(755));
}

QString ZTAddCustomLayout::getName() const
{
    return m_pEdit->text();
}

void ZTAddCustomLayout::onTextChanged(const QString& text)
{
    // Each cut changes the text again and comes back here, so pasted text
    // shrinks to the limit one character at a time.
    if (text.size() > kMaxName)
        m_pEdit->setText(text.left(text.size() - 1));
}

// Placed at the top left corner of the name field, in screen coordinates as QToolTip expects.
void ZTAddCustomLayout::showTip(const QString& text)
{
    QToolTip::showText(m_pEdit->mapToGlobal(QPoint(0, 0)), text, m_pEdit);
}

void ZTAddCustomLayout::onOk()
{
    const QString name = m_pEdit->text();
    if (name.isEmpty()) {
        showTip(LoadStringFromID(1292));
        return;
    }
    // The comparison is exact, so names that differ only in case count as different. Null entries
    // are skipped.
    for (const ztCustomScreen* entry : ztcustomcutwidget::m_CustomWidgets)
        if (entry && entry->m_name == name) {
            showTip(LoadStringFromID(1293));
            return;
        }
    emit doneRequest(ResultType_Done, nullptr);
}

void ZTAddCustomLayout::onCancel()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
