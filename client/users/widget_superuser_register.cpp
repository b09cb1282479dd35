#include "widget_superuser_register.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztcipher.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Widget_SuperUser_register::Widget_SuperUser_register(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setFixedSize(640, 520);

    auto* heading = new QLabel(LoadStringFromID(965), this);
    heading->setObjectName(QStringLiteral("RegisterHeading"));
    m_pEdtPwd = new QLineEdit(this);
    m_pEdtPwd->setObjectName(QStringLiteral("m_pEdtPwd"));
    m_pEdtPwdConfirm = new QLineEdit(this);
    m_pEdtPwdConfirm->setObjectName(QStringLiteral("m_pEdtPwdConfirm"));
    for (QLineEdit* e : {m_pEdtPwd, m_pEdtPwdConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(ZTCipher::kMaxSecretBytes);
        e->setMinimumSize(272, 38);
        connect(e, &QLineEdit::returnPressed, this, &Widget_SuperUser_register::onBtnFinishClicked);
    }
    m_pChkLoginLater = new QCheckBox(LoadStringFromID(966), this);
    m_pChkLoginLater->setObjectName(QStringLiteral("m_pChkLoginLater"));
    m_pLabSta1 = new QLabel(this);
    m_pLabSta1->setObjectName(QStringLiteral("LabelRedTip"));
    m_pBtnFinish = new QPushButton(LoadStringFromID(947), this);
    m_pBtnFinish->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnFinish->setMinimumSize(96, 24);
    m_pBtnFinish->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setHorizontalSpacing(16);
    form->setVerticalSpacing(18);
    auto* pwdLabel = new QLabel(LoadStringFromID(952), this);
    auto* confirmLabel = new QLabel(LoadStringFromID(912), this);
    for (QLabel* l : {pwdLabel, confirmLabel})
        l->setMinimumWidth(138);
    form->addRow(pwdLabel, m_pEdtPwd);
    form->addRow(confirmLabel, m_pEdtPwdConfirm);
    form->addRow(QString(), m_pChkLoginLater);
    form->addRow(QString(), m_pLabSta1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBtnFinish);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 60, 60, 40);
    layout->addWidget(heading);
    layout->addSpacing(30);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_pBtnFinish, &QPushButton::clicked, this, &Widget_SuperUser_register::onBtnFinishClicked);
}

bool Widget_SuperUser_register::getLoginStatus() const
{
    return m_pChkLoginLater->isChecked();
}

void Widget_SuperUser_register::onBtnFinishClicked()
{
    const QString pwd = m_pEdtPwd->text();
    const QString confirm = m_pEdtPwdConfirm->text();
    if (pwd.size() < 8) {
        Msg() << LoadStringFromID(1323);
        return;
    }
    if (pwd != confirm || confirm.isEmpty()) {
        m_pLabSta1->setText(LoadStringFromID(934));
        return;
    }
    if (!ZTCipher::fits(pwd)) {
        m_pLabSta1->setText(LoadStringFromID(5000));
        return;
    }
    m_password = ZTCipher::MEncrypt(pwd);
    m_pwdLength = pwd.size();
    emit doneRequest(ResultType_Done, nullptr);
}
