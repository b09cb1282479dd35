// A local account of the client (one TUser row).
#pragma once

#include <QObject>
#include <QString>

class ZTUser : public QObject
{
public:
    explicit ZTUser(QObject* parent = nullptr);
    // Copies have no parent.
    ZTUser(const ZTUser& other);
    ZTUser& operator=(const ZTUser& other);

    // UI text 717 (super user), 718 (ordinary user) or 719 (anything else).
    QString changeTypeToString() const;

    // What a login hands over: the password as typed, or the stored text of
    // the account (a remembered login gives back its LastLoginPwd, the
    // first-run login the Password it just stored).
    enum SecretKind { TypedPassword, StoredForm };

    // Account login: finds the row by name and checks the secret against its
    // Password (a stored form counts only while it equals Password). On a
    // match the row is stamped (count, time, flags, LastLoginPwd becomes a
    // copy of Password) and a new account is returned that the caller
    // deletes; otherwise null and nothing changes. An empty secret never
    // matches. A row still in the older reversible form is rewritten as a
    // hash on its first login.
    static ZTUser* login(const QString& name, const QString& secret, bool autoLogin, bool rememberPwd,
                         SecretKind kind = TypedPassword);

    qint64 ID = 0;
    quint8 Type = 1; // 0 super user, 1 ordinary user
    quint64 LoginTimes = 0;
    QString Name;
    QString Password;      // stored form (ZTPasswordHash)
    QString LastLoginTime; // "yyyy-MM-dd hh:mm:ss", empty before the first login
    bool AutoLogin = false;
    bool RememberPwd = false;
    qint32 PwdLength = 0;
    QString LastLoginPwd; // copy of Password at the last login

    quint8 VehicleOP = 1;
    quint8 FaceOP = 1;
    quint8 GroupOP = 1;
    quint8 LogOP = 1;
    quint8 EmapOP = 1;
    quint8 DeviceOP = 1;
    quint8 LocalRecScheOP = 1;
    quint8 AlarmConfig = 1;
    quint8 GetReportOP = 1;
    quint8 AISearchOP = 1;
    quint8 DataAnalyzeOP = 1;
    quint8 TopologyOP = 1;
    quint8 AttendanceOP = 1;
    quint8 AISceneOP = 1;
    quint8 AIConfigOP = 1;

    // Check state of the account's row in the accounts model (0 or 2); not
    // stored.
    quint8 checkState = 0;

private:
    void copyFields(const ZTUser& o);
};

// UI text by number from the loaded language file (application shell).
QString LoadStringFromID(int index);
