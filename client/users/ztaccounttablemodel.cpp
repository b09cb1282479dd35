#include "ztaccounttablemodel.h"

#include "model_servicelocator.h"
#include "ztcipher.h"
#include "ztuser.h"
#include "ztusertable.h"

ztAccountTableModel::ztAccountTableModel(QObject* parent) : QObject(parent) {}

ZTUser* ztAccountTableModel::getSuperUser()
{
    return ZTUserTable().getSuperUser();
}

bool ztAccountTableModel::addUser(ZTUser* user)
{
    return user && ZTUserTable().addUser(user);
}

bool ztAccountTableModel::userlogin(const QString& name, const QString& password, bool autoLogin, bool rememberPwd,
                                    bool)
{
    ZTUser* user = ZTUser::login(name, password, autoLogin, rememberPwd);
    if (!user)
        return false;
    Model_ServiceLocator::setCurUser(user);
    delete user;
    emit curUserChangeSingal();
    return true;
}

bool ztAccountTableModel::checkPwd(ZTUser* user)
{
    return user && ZTUserTable().checkPwd(user);
}

void ztAccountTableModel::setUserAutoLogin(ZTUser* user)
{
    ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (user && cur && cur->ID == user->ID)
        cur->AutoLogin = user->AutoLogin;
}

bool ztAccountTableModel::checkCurUserPwd(const QString& typed) const
{
    ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (!cur || cur->Password.isEmpty())
        return false;
    return ZTCipher::MEncrypt(typed) == cur->Password;
}

void ztAccountTableModel::load()
{
    ZTUserTable table;
    ZTUser* user = nullptr;
    const QStringList recent = table.getRecentUserNames();
    if (!recent.isEmpty())
        user = table.getUser(recent.first());
    if (!user)
        user = table.getSuperUser();
    Model_ServiceLocator::setCurUser(user);
    delete user;
}
