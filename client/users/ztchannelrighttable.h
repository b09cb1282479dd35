// Channel rights of the user accounts (TChannelRight in "base"). Every
// operation runs on the "base" worker; reads and deletions block, the
// updates and inserts of a rights map are queued. Values are always bound.
//
// Rights of new channels: whenever channels are added (a device, its new
// channels, channels added to the tree, an import) every account of TUser
// gets a row with all rights on each of them, and the logged-in user's
// rights object learns of them on the main thread.
#pragma once

#include "ztchannelright.h"

#include <QList>
#include <QObject>

#include <functional>

class ZTUser;
class ztChannelData;
class ztDataBase;

class ZTChannelRightTable : public QObject
{
public:
    explicit ZTChannelRightTable(QObject* parent = nullptr);

    // The user's rows by channel id, as new objects the caller owns (a later
    // row of the same channel wins); empty without rows, connection or user.
    ZTChannelRightMap getChannelRights(ZTUser* user);
    // Updates the eight rights of the rows of the entries (rows that do not
    // exist are not made), in one transaction; the values are taken now.
    void setChannelRights(const ZTChannelRightMap& rights);
    // Inserts one row per entry, in one transaction.
    void InsertChannelRights(const ZTChannelRightMap& rights);
    void deleteUserRights(qint64 userId);

    // On the caller's connection, inside its job (a worker thread): rows with
    // all rights for every account on the channel(s). A failing insert is
    // logged and the others still run; the caller's transaction is not
    // failed by it. Without a connection, InsertForAddChannels queues a job
    // of its own (one transaction).
    void InsertForAddChannel(ztChannelData* channel, ztDataBase* db);
    void InsertForAddChannels(QList<ztChannelData*>& channels, ztDataBase* db);

    // Where the rights of newly inserted rows go: the registry points it at
    // the current user's rights object (which takes them on the main
    // thread). Called from the worker thread of "base".
    using NewRightsReceiver = std::function<void(qint64 userId, quint64 channelId)>;
    static void setNewRightsReceiver(NewRightsReceiver receiver);
};
