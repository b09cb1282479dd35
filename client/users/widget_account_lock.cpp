#include "widget_account_lock.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztaccounttablemodel.h"
#include "ztlog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolTip>

Widget_Account_Lock::Widget_Account_Lock(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Account_Lock"));
    resize(316, 43);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setObjectName(QStringLiteral("m_pLabPic"));
    m_pLabPic->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/Password"), true)));
    m_pLabel = new QLabel(LoadStringFromID(177), this);
    m_pLabel->setObjectName(QStringLiteral("label_2"));
    m_pEdtPassword = new QLineEdit(this);
    m_pEdtPassword->setObjectName(QStringLiteral("lineedit"));
    m_pEdtPassword->setEchoMode(QLineEdit::Password);
    m_pEdtPassword->setMinimumSize(120, 25);
    m_pEdtPassword->setMaximumHeight(25);
    m_pBtnLogin = new QPushButton(LoadStringFromID(935), this);
    m_pBtnLogin->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnLogin->setMinimumWidth(70);
    auto* row = new QHBoxLayout(this);
    row->addStretch();
    row->addWidget(m_pLabPic);
    row->addWidget(m_pLabel);
    row->addWidget(m_pEdtPassword);
    row->addWidget(m_pBtnLogin);
    row->addStretch();
    setAutoFillBackground(true);
    connect(m_pBtnLogin, &QPushButton::clicked, this, &Widget_Account_Lock::login);
}

void Widget_Account_Lock::ClearPwd()
{
    m_pEdtPassword->clear();
}

void Widget_Account_Lock::ShowPicOnly()
{
    m_pLabel->hide();
    m_pEdtPassword->hide();
    m_pBtnLogin->hide();
}

void Widget_Account_Lock::login()
{
    const QString typed = m_pEdtPassword->text();
    bool ok = false;
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
        ok = dev && typed == dev->m_Password;
    } else if (ztAccountTableModel* users = Model_ServiceLocator::getUsers()) {
        ok = users->checkCurUserPwd(typed);
    }
    if (ok) {
        if (ZTLog* log = ZTLog::instance())
            log->Unlock();
        emit UnlockApp();
        return;
    }
    QToolTip::showText(m_pEdtPassword->mapToGlobal(QPoint(0, 0)), LoadStringFromID(936), m_pEdtPassword);
}

void Widget_Account_Lock::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        login();
    event->ignore();
}

void Widget_Account_Lock::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_lastPos = event->globalPos();
        m_bDragging = true;
    }
    event->ignore();
}

void Widget_Account_Lock::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        emit moveWindowRequest(event->globalPos() - m_lastPos);
        m_lastPos = event->globalPos();
    }
    event->ignore();
}

void Widget_Account_Lock::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bDragging = false;
    event->ignore();
}
