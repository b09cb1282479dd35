/*
 * Shows a one-line edit with OK and Cancel and reports the end through doneRequest. The caller
 * gives the taken names and the starting text to setNameList, waits for the result and then reads
 * getName. OK tests the trimmed text, and only a name that is neither empty nor taken sends
 * ResultType_Done; Cancel sends ResultType_Cancel without a test.
 */
#include "ztmodifynamedialog.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

ZTModifyNameDialog::ZTModifyNameDialog(Widget_DialogBase* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ZTModifyNameDialog"));
    // CreateWidget comes first, since the connections, the layout and the texts use the widgets it
    // makes.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZTModifyNameDialog::CreateWidget()
{
    m_pLabName = new QLabel(this);
    m_pLabName->setMinimumSize(80, 23);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("m_pEditName"));
    m_pEdit->setMinimumSize(160, 23);
    // Any script and spaces; only control characters are kept out.
    m_pEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[^\\x0000-\\x001f\\x007f]*$")), m_pEdit));
    m_pBtnOk = new QPushButton(this);
    m_pBtnOk->setObjectName(QStringLiteral("m_pBtnOk"));
    m_pBtnOk->setMinimumSize(60, 25);
    m_pBtnCancel = new QPushButton(this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    m_pBtnCancel->setMinimumSize(60, 25);
}

void ZTModifyNameDialog::CreateConnection()
{
    connect(m_pBtnOk, &QPushButton::clicked, this, &ZTModifyNameDialog::OnOkClick);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &ZTModifyNameDialog::OnCancelClick);
}

void ZTModifyNameDialog::CreateLayout()
{
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_pLabName);
    nameRow->addWidget(m_pEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch();
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(20);
    main->addLayout(nameRow);
    main->addLayout(buttons);
}

void ZTModifyNameDialog::SetStyle()
{
    setFixedSize(300, 100);
}

void ZTModifyNameDialog::translateLanguage()
{
    m_pLabName->setText(LoadStringFromID(761));
    m_pBtnOk->setText(LoadStringFromID(754));
    m_pBtnCancel->setText(LoadStringFromID(755));
}

// current is not taken out of names: if the list holds it, OK on the unchanged text is refused as
// a duplicate.
void ZTModifyNameDialog::setNameList(QList<QString> names, QString current)
{
    m_names = names;
    m_pEdit->setText(current);
}

QString ZTModifyNameDialog::getName() const
{
    // Trimmed just as in OnOkClick, so after an OK the caller gets the very text that was tested.
    return m_pEdit->text().trimmed();
}

void ZTModifyNameDialog::OnOkClick()
{
    const QString name = m_pEdit->text().trimmed();
    if (name.isEmpty()) {
        Msg().error(LoadStringFromID(287));
        return;
    }
    // An exact match, case included: with Gate taken, gate passes, while Gate with a space after
    // it is refused.
    if (m_names.contains(name)) {
        Msg().error(LoadStringFromID(286));
        return;
    }
    emit doneRequest(ResultType_Done, nullptr);
}

void ZTModifyNameDialog::OnCancelClick()
{
    // The edit keeps its text, so getName still returns what was typed after a cancel.
    emit doneRequest(ResultType_Cancel, nullptr);
}
