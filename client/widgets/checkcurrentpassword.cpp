#include "checkcurrentpassword.h"

#include "cxmllanguage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CheckCurrentPassword::CheckCurrentPassword(QWidget* parent, const QString& expected)
    : Widget_DialogBase(parent), m_expected(expected)
{
    setObjectName(QStringLiteral("CheckCurrentPassword"));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("m_pEditPassword"));
    m_pEdit->setEchoMode(QLineEdit::Password);
    m_pEdit->setPlaceholderText(LoadStringFromID(912));
    m_pEdit->setMinimumWidth(240);
    m_pHint = new QLabel(this);
    m_pHint->setObjectName(QStringLiteral("m_pLabHint"));
    m_pHint->setStyleSheet(QStringLiteral("color: rgb(230, 60, 60);"));
    m_pBtnOk = new QPushButton(LoadStringFromID(762), this);
    m_pBtnOk->setObjectName(QStringLiteral("m_pBtnOk"));
    m_pBtnOk->setDefault(true);
    m_pBtnCancel = new QPushButton(LoadStringFromID(151), this);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBtnOk);
    buttons->addWidget(m_pBtnCancel);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->addWidget(m_pEdit);
    box->addWidget(m_pHint);
    box->addLayout(buttons);

    connect(m_pBtnOk, &QPushButton::clicked, this, &CheckCurrentPassword::onOk);
    connect(m_pEdit, &QLineEdit::returnPressed, this, &CheckCurrentPassword::onOk);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

QString CheckCurrentPassword::typedText() const
{
    return m_pEdit->text();
}

void CheckCurrentPassword::onOk()
{
    if (!m_expected.isEmpty() && m_pEdit->text() != m_expected) {
        m_pHint->setText(LoadStringFromID(1264));
        m_pEdit->selectAll();
        return;
    }
    emit doneRequest(ResultType_Done, this);
}
