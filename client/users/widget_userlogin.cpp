#include "widget_userlogin.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztcipher.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

Widget_UserLogin::Widget_UserLogin(QWidget* parent, bool switchUser) : Widget_DialogBase(parent), m_switchUser(switchUser)
{
    setObjectName(QStringLiteral("Widget_UserLogin"));
    setFixedSize(720, 480);

    m_pBtnClose = new SSToolButton(this, false);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setFixedSize(40, 40);
    m_pBtnClose->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("login/Close"), true), 3, 40, 6, 0);
    m_LabAccountLogin = new QLabel(LoadStringFromID(969), this);
    m_LabAccountLogin->setObjectName(QStringLiteral("LabLogin"));
    m_LabAccountLogin->setFont(QFont(QStringLiteral("Arial"), 12));
    m_LabAccountLogin->setAlignment(Qt::AlignCenter);
    m_EdtAccountName = new QLineEdit(this);
    m_EdtAccountName->setObjectName(QStringLiteral("m_EdtAccountName"));
    m_EdtAccountName->setPlaceholderText(LoadStringFromID(303));
    m_EdtAccountPwd = new QLineEdit(this);
    m_EdtAccountPwd->setObjectName(QStringLiteral("m_EdtAccountPwd"));
    m_EdtAccountPwd->setPlaceholderText(LoadStringFromID(177));
    m_EdtAccountPwd->setEchoMode(QLineEdit::Password);
    m_EdtAccountPwd->setMaxLength(ZTCipher::kMaxSecretBytes);
    for (QLineEdit* e : {m_EdtAccountName, m_EdtAccountPwd}) {
        e->setMinimumSize(280, 46);
        connect(e, &QLineEdit::returnPressed, this, &Widget_UserLogin::AccountloginResponse);
    }
    m_pLabTips = new QLabel(this);
    m_pLabTips->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabTips->setWordWrap(true);
    m_pBtnAccountLogin = new QPushButton(LoadStringFromID(973), this);
    m_pBtnAccountLogin->setObjectName(QStringLiteral("LoginBtn"));
    m_pBtnAccountLogin->setMinimumSize(280, 36);
    m_pBtnAccountLogin->setAutoDefault(false);

    if (ZTUser* cur = Model_ServiceLocator::getCurUser())
        m_EdtAccountName->setText(cur->Name);

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(m_pBtnClose);
    auto* page = new QVBoxLayout;
    page->setSpacing(25);
    page->setContentsMargins(100, 0, 100, 45);
    page->addWidget(m_LabAccountLogin);
    page->addWidget(m_EdtAccountName);
    page->addWidget(m_EdtAccountPwd);
    page->addWidget(m_pLabTips);
    page->addWidget(m_pBtnAccountLogin);
    page->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addLayout(page);

    connect(m_pBtnAccountLogin, &QPushButton::clicked, this, &Widget_UserLogin::AccountloginResponse);
    connect(m_pBtnClose, &QToolButton::clicked, this, &Widget_UserLogin::cancelResponse);
}

void Widget_UserLogin::setDefaultFouce()
{
    if (m_EdtAccountName->text().isEmpty())
        m_EdtAccountName->setFocus();
    else
        m_EdtAccountPwd->setFocus();
}

void Widget_UserLogin::lastLoginByDevice(bool)
{
}

void Widget_UserLogin::AccountloginResponse()
{
    m_pLabTips->clear();
    Model_ServiceLocator::zt_nLoginType = 0;
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->lastLoginType.key(), false);
    const QString name = m_EdtAccountName->text();
    ZTUser* candidate = name.isEmpty() ? nullptr : ZTUserTable().getUser(name);
    if (!candidate) {
        m_pLabTips->setText(LoadStringFromID(977));
        return;
    }
    delete candidate;
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    const QString stored = ZTCipher::MEncrypt(m_EdtAccountPwd->text());
    if (!users || !users->userlogin(name, stored, false, false, m_switchUser)) {
        m_pLabTips->setText(LoadStringFromID(978));
        return;
    }
    emit doneRequest(ResultType_Done, nullptr);
}

void Widget_UserLogin::cancelResponse()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
