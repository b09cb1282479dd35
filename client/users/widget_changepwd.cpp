#include "widget_changepwd.h"

#include "resfun.h"
#include "ztlineedit.h"
#include "ztuser.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

QIcon eyeIcon(bool visible)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(visible ? "login/Visible" : "login/Invisible"), true));
}

} // namespace

widget_ChangePwd::widget_ChangePwd(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("widget_ChangePwd"));
    resize(470, 430);
    m_pLabModPwd = new QLabel(LoadStringFromID(992), this);
    m_pLabModPwd->setObjectName(QStringLiteral("LabLogin"));
    m_pLabWizard = new QLabel(LoadStringFromID(993), this);
    m_pLabWizard->setObjectName(QStringLiteral("m_pLabWizard"));
    m_pLabWizard->setWordWrap(true);
    m_pLabNewPwd = new QLabel(LoadStringFromID(911), this);
    m_pLabConPwd = new QLabel(LoadStringFromID(912), this);
    m_pEdtNewPwd = new ztLineEdit(this);
    m_pEdtNewPwd->setObjectName(QStringLiteral("m_pEdtNewPwd"));
    m_pEdtConPwd = new ztLineEdit(this);
    m_pEdtConPwd->setObjectName(QStringLiteral("m_pEdtConPwd"));
    for (ztLineEdit* e : {m_pEdtNewPwd, m_pEdtConPwd}) {
        e->setMinimumSize(200, 42);
        e->setEchoMode(QLineEdit::Password);
        e->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]+$")), e));
        e->SetLength(16);
        e->setMaxLength(16);
    }
    m_pNewEye = new QAction(eyeIcon(false), QString(), m_pEdtNewPwd);
    m_pEdtNewPwd->addAction(m_pNewEye, QLineEdit::TrailingPosition);
    m_pConEye = new QAction(eyeIcon(false), QString(), m_pEdtConPwd);
    m_pEdtConPwd->addAction(m_pConEye, QLineEdit::TrailingPosition);
    m_pLabTip = new QLabel(this);
    m_pLabTip->setObjectName(QStringLiteral("LabelRedTip"));
    m_pBtnOK = new QPushButton(LoadStringFromID(754), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(28), this);
    m_pBtnOK->setProperty("zt_name", QStringLiteral("m_pBtnOK"));
    m_pBtnCancel->setProperty("zt_name", QStringLiteral("m_pBtnCancel"));
    for (QPushButton* b : {m_pBtnOK, m_pBtnCancel}) {
        b->setMinimumWidth(96);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    auto* grid = new QGridLayout;
    grid->addWidget(m_pLabNewPwd, 0, 0);
    grid->addWidget(m_pEdtNewPwd, 0, 1);
    grid->addWidget(m_pLabConPwd, 1, 0);
    grid->addWidget(m_pEdtConPwd, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pBtnOK);
    buttons->addWidget(m_pBtnCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_pLabModPwd);
    main->addWidget(m_pLabWizard);
    main->addLayout(grid);
    main->addWidget(m_pLabTip);
    main->addStretch();
    main->addLayout(buttons);
    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_ChangePwd::onBtnOKClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &widget_ChangePwd::onBtnCancelClicked);
    connect(m_pNewEye, &QAction::triggered, this, &widget_ChangePwd::ShowOrHidepassWord);
    connect(m_pConEye, &QAction::triggered, this, &widget_ChangePwd::ShowOrHidepassWord);
}

void widget_ChangePwd::setVinfo(PSW_Vertify_info* info)
{
    if (!info)
        return;
    m_policy = *info;
    const QString tips = m_policy.getTips();
    m_pEdtNewPwd->setToolTip(tips);
    m_pEdtConPwd->setToolTip(tips);
}

void widget_ChangePwd::setRulesRequired(bool required)
{
    m_rulesRequired = required;
    if (!required) {
        m_policy.reset();
        m_pEdtNewPwd->setToolTip(QString());
        m_pEdtConPwd->setToolTip(QString());
    }
    m_pLabTip->clear();
}

void widget_ChangePwd::onBtnOKClicked()
{
    const QString pwd = m_pEdtNewPwd->text();
    const QString confirm = m_pEdtConPwd->text();
    if (pwd.isEmpty() || confirm.isEmpty() || pwd != confirm) {
        m_pLabTip->setText(LoadStringFromID(943));
        return;
    }
    if (m_policy.policyRead || m_rulesRequired) {
        // A failed encryption leaves the old cipher text: start without one.
        m_policy.encryptedPassword.clear();
        const QString cipher = m_policy.setPassWord(pwd);
        QString reason;
        const bool ok = m_policy.isPassWordOk(reason);
        // The policy's copy of the candidate is done with, taken or not.
        m_policy.clearPassword();
        if (!ok) {
            m_pLabTip->setText(reason);
            return;
        }
        // Without a cipher text nothing goes on in clear in its place.
        if (cipher.isEmpty()) {
            m_pLabTip->setText(LoadStringFromID(7702));
            return;
        }
        newPassword = pwd;
        emit encryChangePwd(pwd, cipher);
        clearFields();
        emit doneRequest(ResultType_Done, nullptr);
        return;
    }
    newPassword = pwd;
    emit changePwd(pwd);
    clearFields();
    emit doneRequest(ResultType_Done, nullptr);
}

void widget_ChangePwd::clearFields()
{
    // The page is shown again for the next device: it starts empty.
    m_pEdtNewPwd->clear();
    m_pEdtConPwd->clear();
    m_pLabTip->clear();
}

void widget_ChangePwd::onBtnCancelClicked()
{
    wipeSecretText(newPassword);
    m_policy.clearPassword();
    clearFields();
    emit changePwd(QString());
    emit doneRequest(ResultType_Cancel, nullptr);
}

void widget_ChangePwd::ShowOrHidepassWord()
{
    auto* action = qobject_cast<QAction*>(sender());
    ztLineEdit* field = action == m_pConEye ? m_pEdtConPwd : m_pEdtNewPwd;
    if (!action)
        return;
    const bool show = field->echoMode() == QLineEdit::Password;
    field->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
    action->setIcon(eyeIcon(show));
}
