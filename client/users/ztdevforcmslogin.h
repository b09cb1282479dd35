// One remembered device login of the device-login page (a TDevForCMSLogin
// row in memory). Copyable although it is a QObject: copies take every
// field and have no parent.
#pragma once

#include <QObject>
#include <QString>

class ZTDevForCMSLogin : public QObject
{
public:
    explicit ZTDevForCMSLogin(QObject* parent = nullptr);
    ZTDevForCMSLogin(const ZTDevForCMSLogin& other);
    ZTDevForCMSLogin& operator=(const ZTDevForCMSLogin& other);

    qint64 ID = 0;      // 0 until stored
    QString IP;         // address or device id as typed
    QString newP2PID;   // null unless the login went through the P2P server
    QString User;
    QString Password;   // in clear in memory; stored encrypted
    int Port = 0;
    int realport = 0;   // the port the login used; -1 after a reset
    bool RemeberPwd = false;
    bool LastLogin = false;

private:
    void copyFields(const ZTDevForCMSLogin& o);
};
