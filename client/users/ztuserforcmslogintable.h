// TUserForCMSLogin in "base": remembered account names.
#pragma once

#include <QObject>
#include <QStringList>

class ZTUserForCMSLoginTable : public QObject
{
public:
    explicit ZTUserForCMSLoginTable(QObject* parent = nullptr) : QObject(parent) {}

    // Every stored name in the order the table returns them.
    QStringList getUsers();
    bool addUser(const QString& name);
    // Queued: deletes every row of that name.
    void delUser(const QString& name);
};
