// The accounts model (least form until users and rights are built): the
// super user, adding the first administrator, account login and the current
// user at start.
#pragma once

#include <QObject>
#include <QString>

class ZTUser;

class ztAccountTableModel : public QObject
{
    Q_OBJECT
public:
    explicit ztAccountTableModel(QObject* parent = nullptr);

    // A new copy of the super user, or null.
    ZTUser* getSuperUser();
    // Stores the account; false when the user table refused it.
    bool addUser(ZTUser* user);
    // password is the stored form. On success the account is stamped and
    // becomes the current user.
    bool userlogin(const QString& name, const QString& password, bool autoLogin, bool rememberPwd, bool switchUser);
    // Whether the account's stored password is still the one of its last login.
    bool checkPwd(ZTUser* user);
    void setUserAutoLogin(ZTUser* user);
    // Whether the typed password is the current user's (the screen lock).
    bool checkCurUserPwd(const QString& typed) const;
    // The current user at start: the last one to log in, else the super user.
    void load();

signals:
    void curUserChangeSingal();
};
