// Channel rights of the user accounts (TChannelRight). Least form: the rights
// of new channels are not stored yet.
#pragma once

#include <QList>
#include <QObject>

class ztChannelData;
class ztDataBase;

class ZTChannelRightTable : public QObject
{
public:
    explicit ZTChannelRightTable(QObject* parent = nullptr);

    // Inside the caller's transaction: the default rights of every account on
    // the new channels. Does nothing yet.
    void InsertForAddChannels(QList<ztChannelData*>& channels, ztDataBase* db);
};
