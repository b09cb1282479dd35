#include "ztdevforcmslogins.h"

#include "ztdevforcmslogin.h"
#include "ztdevforcmslogintable.h"

ZTDevForCMSLogins::ZTDevForCMSLogins(QObject* parent)
    : QObject(parent)
{
    ZTDevForCMSLoginTable().getDevs(m_devs);
    for (ZTDevForCMSLogin* d : m_devs)
        d->setParent(this);
}

bool ZTDevForCMSLogins::addDev(ZTDevForCMSLogin* dev)
{
    if (!dev || !ZTDevForCMSLoginTable().addDev(dev))
        return false;
    dev->setParent(this);
    m_devs.append(dev);
    return true;
}

bool ZTDevForCMSLogins::modDev(ZTDevForCMSLogin* dev)
{
    return ZTDevForCMSLoginTable().modDev(dev);
}

void ZTDevForCMSLogins::delDev(qint64 id)
{
    ZTDevForCMSLoginTable().delDev(id);
    for (int i = 0; i < m_devs.size(); ++i) {
        if (m_devs.at(i)->ID == id) {
            m_devs.removeAt(i);
            break;
        }
    }
}

ZTDevForCMSLogin* ZTDevForCMSLogins::getCurDev(qint64 id) const
{
    for (ZTDevForCMSLogin* d : m_devs)
        if (d->ID == id)
            return d;
    return nullptr;
}

bool ZTDevForCMSLogins::clearLastLogin()
{
    return ZTDevForCMSLoginTable().clearLastLogin();
}

ZTDevForCMSLogin* ZTDevForCMSLogins::find(const QString& address, int port) const
{
    for (ZTDevForCMSLogin* d : m_devs)
        if (d->IP == address && d->Port == port)
            return d;
    return nullptr;
}

bool ZTDevForCMSLogins::isNewDev(const QString& address, int port, int& realPort)
{
    ZTDevForCMSLogin* d = find(address, port);
    if (!d)
        return false;
    m_pCurDev = d;
    realPort = d->realport;
    return true;
}

void ZTDevForCMSLogins::ClearRealPort(const QString& address, int port)
{
    ZTDevForCMSLogin* d = find(address, port);
    if (!d)
        return;
    m_pCurDev = d;
    d->realport = -1;
    ZTDevForCMSLoginTable().modDev(d);
}
