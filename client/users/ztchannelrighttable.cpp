#include "ztchannelrighttable.h"

#include "databasework.h"
#include "ztchanneldata.h"
#include "ztuser.h"

#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QVector>
#include <QtDebug>

namespace {

DataBaseWrap* base()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}

QMutex g_receiverLock;
ZTChannelRightTable::NewRightsReceiver g_receiver;

void reportNewRights(qint64 user, quint64 channel)
{
    ZTChannelRightTable::NewRightsReceiver r;
    {
        QMutexLocker l(&g_receiverLock);
        r = g_receiver;
    }
    if (r)
        r(user, channel);
}

const char kInsert[] = "INSERT INTO TChannelRight (UserID, GroupChannelID, LiveView, PTZControl, Capture, Record, "
                       "Playback, DownloadRecord, RemoteRecord, LocalPlayBack) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char kUpdate[] = "UPDATE TChannelRight SET LiveView = ?, PTZControl = ?, Capture = ?, Record = ?, Playback = ?, "
                       "DownloadRecord = ?, RemoteRecord = ?, LocalPlayBack = ? WHERE UserID = ? AND GroupChannelID = ?";

// One row as the queued jobs carry it (the caller's objects may be gone).
struct RightRow {
    qint64 user;
    quint64 channel;
    bool r[8];
};

RightRow rowOf(const ZTChannelRight& c)
{
    return RightRow{c.UserID, c.GroupChannelID,
                    {c.LiveView, c.PTZControl, c.Capture, c.Record, c.Playback, c.DownloadRecord, c.RemoteRecord,
                     c.LocalPlayBack}};
}

QVector<RightRow> rowsOf(const ZTChannelRightMap& rights)
{
    QVector<RightRow> rows;
    for (const ZTChannelRight* c : rights)
        if (c)
            rows << rowOf(*c);
    return rows;
}

// Runs a statement that may fail on its own: a failure is logged and does
// not fail the transaction of the job (its other rows stay).
bool execLogged(QSqlQuery& q, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values.at(i));
    if (q.exec())
        return true;
    qWarning().noquote() << "A channel right could not be saved:" << q.lastError().databaseText();
    return false;
}

QVariantList insertValues(qint64 user, quint64 channel, const bool (&r)[8])
{
    QVariantList v{qlonglong(user), qulonglong(channel)};
    for (bool b : r)
        v << int(b ? 1 : 0);
    return v;
}

// Every account of TUser: the super user first, then the others in ID order.
QList<qint64> accountIds(ztDataBase* db)
{
    QList<qint64> ids;
    QSqlQuery q(db->getDB());
    if (!q.exec(QStringLiteral("SELECT ID FROM TUser ORDER BY Type, ID"))) {
        qWarning().noquote() << "The accounts could not be read for their channel rights:" << q.lastError().databaseText();
        return ids;
    }
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

// For every account and, within it, every channel: a row with all rights.
// Until the first failure each row also reaches the current user's rights.
void insertForChannels(ztDataBase* db, const QList<quint64>& channels)
{
    if (!db || !db->isOpen() || channels.isEmpty())
        return;
    const QList<qint64> users = accountIds(db);
    if (users.isEmpty())
        return;
    QSqlQuery q(db->getDB());
    if (!q.prepare(QLatin1String(kInsert))) {
        qWarning().noquote() << "The channel rights could not be saved:" << q.lastError().databaseText();
        return;
    }
    static const bool all[8] = {true, true, true, true, true, true, true, true};
    bool failed = false;
    for (qint64 user : users) {
        for (quint64 channel : channels) {
            if (!execLogged(q, insertValues(user, channel, all))) {
                failed = true;
                continue;
            }
            if (!failed)
                reportNewRights(user, channel);
        }
    }
}

// One queued job: the statement once per row, in one transaction; a row
// that fails is logged and the others stay.
void queueRows(const char* sql, const QVector<RightRow>& rows, QVariantList (*valuesOf)(const RightRow&))
{
    base()->postSqlexec([sql, rows, valuesOf](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        QSqlQuery q(db->getDB());
        if (q.prepare(QLatin1String(sql))) {
            for (const RightRow& r : rows)
                execLogged(q, valuesOf(r));
        } else {
            qWarning().noquote() << "The channel rights could not be saved:" << q.lastError().databaseText();
        }
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}

QList<quint64> idsOf(const QList<ztChannelData*>& channels)
{
    QList<quint64> ids;
    for (const ztChannelData* c : channels)
        if (c)
            ids << c->m_id;
    return ids;
}

} // namespace

ZTChannelRightTable::ZTChannelRightTable(QObject* parent)
    : QObject(parent)
{
}

void ZTChannelRightTable::setNewRightsReceiver(NewRightsReceiver receiver)
{
    QMutexLocker l(&g_receiverLock);
    g_receiver = std::move(receiver);
}

ZTChannelRightMap ZTChannelRightTable::getChannelRights(ZTUser* user)
{
    ZTChannelRightMap map;
    if (!user)
        return map;
    const qint64 id = user->ID;
    base()->sendSqlexec([&map, id](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT UserID, GroupChannelID, LiveView, PTZControl, Capture, Record, Playback, "
                                 "DownloadRecord, RemoteRecord, LocalPlayBack FROM TChannelRight WHERE UserID = ?"));
        if (!execLogged(q, {qlonglong(id)}))
            return;
        while (q.next()) {
            auto* r = new ZTChannelRight;
            r->UserID = q.value(0).toLongLong();
            r->GroupChannelID = q.value(1).toULongLong();
            bool* flags[8] = {&r->LiveView,  &r->PTZControl,     &r->Capture,      &r->Record,
                              &r->Playback,  &r->DownloadRecord, &r->RemoteRecord, &r->LocalPlayBack};
            for (int i = 0; i < 8; ++i)
                *flags[i] = q.value(2 + i).toLongLong() != 0;
            delete map.value(r->GroupChannelID, nullptr);
            map.insert(r->GroupChannelID, r);
        }
    });
    return map;
}

void ZTChannelRightTable::setChannelRights(const ZTChannelRightMap& rights)
{
    queueRows(kUpdate, rowsOf(rights), [](const RightRow& r) {
        QVariantList v;
        for (bool b : r.r)
            v << int(b ? 1 : 0);
        return v << qlonglong(r.user) << qulonglong(r.channel);
    });
}

void ZTChannelRightTable::InsertChannelRights(const ZTChannelRightMap& rights)
{
    queueRows(kInsert, rowsOf(rights), [](const RightRow& r) { return insertValues(r.user, r.channel, r.r); });
}

void ZTChannelRightTable::deleteUserRights(qint64 userId)
{
    base()->sendSqlexec([userId](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        q.prepare(QStringLiteral("DELETE FROM TChannelRight WHERE UserID = ?"));
        execLogged(q, {qlonglong(userId)});
    });
}

void ZTChannelRightTable::InsertForAddChannel(ztChannelData* channel, ztDataBase* db)
{
    if (channel)
        insertForChannels(db, {channel->m_id});
}

void ZTChannelRightTable::InsertForAddChannels(QList<ztChannelData*>& channels, ztDataBase* db)
{
    const QList<quint64> ids = idsOf(channels);
    if (db) {
        insertForChannels(db, ids);
        return;
    }
    if (ids.isEmpty())
        return;
    base()->postSqlexec([ids](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        const bool begun = ztDataBase::beginTransaction(db);
        insertForChannels(db, ids);
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}
