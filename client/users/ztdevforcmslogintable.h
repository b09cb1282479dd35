// TDevForCMSLogin in "base": the remembered device logins. Each operation is
// one job on the "base" worker (blocking, except the queued deletion) with
// bound values. The device password must be sent to the device again, so it
// is kept in the reversible stored form (ZTCipher), never in clear.
#pragma once

#include <QList>
#include <QObject>

class QSqlQuery;
class ZTDevForCMSLogin;

class ZTDevForCMSLoginTable : public QObject
{
public:
    explicit ZTDevForCMSLoginTable(QObject* parent = nullptr) : QObject(parent) {}

    // Start-up repair (inside the registry's repair job): adds newP2PID and
    // realport to tables made before them; realport of such rows reads -1,
    // so their next login looks the port up again. Nothing without a query.
    static void repairDevLoginTable(QSqlQuery* query);

    // Inserts the entry; on success its ID is the new row's. A password too
    // long for the stored form (over 32 UTF-8 bytes) is refused.
    bool addDev(ZTDevForCMSLogin* dev);
    // Rewrites the row of the entry's ID; false when none changed.
    bool modDev(ZTDevForCMSLogin* dev);
    // LastLogin 0 in every row.
    bool clearLastLogin();
    void delDev(qint64 id);
    // Appends a new entry per row, in ID order.
    void getDevs(QList<ZTDevForCMSLogin*>& list);
};
