#include "ztverifypassword.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

ztVerifyPassWord::ztVerifyPassWord(QWidget* parent) : Widget_DialogBase(parent)
{
    resize(402, 94);
    m_pLabPassword = new QLabel(LoadStringFromID(1823), this);
    m_pLabPassword->setObjectName(QStringLiteral("m_pLabPassword"));
    m_pLabPassword->setMinimumSize(176, 24);
    m_pLinePassword = new QLineEdit(this);
    m_pLinePassword->setObjectName(QStringLiteral("m_pLinePassword"));
    m_pLinePassword->setMinimumHeight(24);
    m_pLinePassword->setEchoMode(QLineEdit::Password);
    m_pBtnOK = new QPushButton(LoadStringFromID(754), this);
    m_pBtnOK->setObjectName(QStringLiteral("m_pBtnOK"));
    m_pBtnOK->setMinimumSize(80, 24);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pLabPassword, 0, 0);
    grid->addWidget(m_pLinePassword, 0, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->addWidget(m_pBtnOK, 1, 2);
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    connect(m_pBtnOK, &QPushButton::clicked, this, &ztVerifyPassWord::onOKClicked);
    // Typed and confirmed without reaching for the mouse.
    connect(m_pLinePassword, &QLineEdit::returnPressed, this, &ztVerifyPassWord::onOKClicked);
    setFocusProxy(m_pLinePassword);
}

void ztVerifyPassWord::setPassword(const QString& password)
{
    if (!password.isEmpty())
        m_password = password;
}

void ztVerifyPassWord::onOKClicked()
{
    const QString typed = m_pLinePassword->text();
    if (typed.isEmpty()) {
        Msg().warning(LoadStringFromID(1823));
        return;
    }
    if (!m_password.isEmpty() && typed == m_password) {
        m_bConfirmed = true;
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    Msg().error(LoadStringFromID(1824));
}
