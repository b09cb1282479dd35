// Data access of TUser in "base". Every statement runs on the "base" worker;
// reads and writes are blocking jobs. Accounts returned alone or in lists are
// new objects that belong to the caller.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QSqlQuery;
class ZTUser;

enum DBOperation {
    DBOperation_Insert = 0,
    DBOperation_Update = 1,
    DBOperation_Users = 3,
    DBOperation_User = 4,
    DBOperation_Names = 5,
};

class ZTUserTable : public QObject
{
public:
    explicit ZTUserTable(QObject* parent = nullptr);
    ~ZTUserTable() override;

    // Inserts the account and sets its ID (0 on failure). An account without
    // a stored password is refused. Passwords arrive in their stored form
    // (ZTPasswordHash); the table never sees a secret.
    bool addUser(ZTUser* user);
    // Writes every column but ID and Type; false when no row has that ID or
    // the password is empty.
    bool modifyUser(const ZTUser& user);
    bool modifyUserAutoLogin(const ZTUser& user);
    // True when a row was deleted.
    bool deleteUser(qint64 id);
    bool deleteUser(const QString& name);

    QList<ZTUser*> getSubUsers();
    QList<ZTUser*> getAllUsers();
    QStringList getRecentUserNames();
    int allUserCount();
    ZTUser* getUser(const QString& name);
    ZTUser* getSuperUser();

    void OnUserTableOPResult(QSqlQuery* query, bool ok, DBOperation op);
    // Whether the stored password is still the one of the last login.
    bool checkPwd(ZTUser* user);

    // Adds the right columns that older databases lack (granting them to
    // every account); columns that exist stay as they are.
    static void repairUserReghtsTable(QSqlQuery* query);

private:
    bool m_ok = false;
    qint64 m_newId = 0;
    ZTUser* m_curUser = nullptr;
    QList<ZTUser*> m_scratch;
    QList<ZTUser*> m_result;
    QStringList m_names;
};
