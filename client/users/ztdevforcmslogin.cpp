#include "ztdevforcmslogin.h"

ZTDevForCMSLogin::ZTDevForCMSLogin(QObject* parent)
    : QObject(parent)
{
}

ZTDevForCMSLogin::ZTDevForCMSLogin(const ZTDevForCMSLogin& other)
    : QObject(nullptr)
{
    copyFields(other);
}

ZTDevForCMSLogin& ZTDevForCMSLogin::operator=(const ZTDevForCMSLogin& other)
{
    if (this != &other)
        copyFields(other);
    return *this;
}

void ZTDevForCMSLogin::copyFields(const ZTDevForCMSLogin& o)
{
    ID = o.ID;
    IP = o.IP;
    newP2PID = o.newP2PID;
    User = o.User;
    Password = o.Password;
    Port = o.Port;
    realport = o.realport;
    RemeberPwd = o.RemeberPwd;
    LastLogin = o.LastLogin;
}
