#include "ztchannelrighttable.h"

ZTChannelRightTable::ZTChannelRightTable(QObject* parent)
    : QObject(parent)
{
}

void ZTChannelRightTable::InsertForAddChannels(QList<ztChannelData*>&, ztDataBase*) {}
