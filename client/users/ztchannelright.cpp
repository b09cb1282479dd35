#include "ztchannelright.h"

ZTChannelRight::ZTChannelRight(QObject* parent)
    : QObject(parent)
{
}

ZTChannelRight::ZTChannelRight(const ZTChannelRight& other, QObject* parent)
    : QObject(parent ? parent : other.parent())
    , UserID(other.UserID)
    , GroupChannelID(other.GroupChannelID)
    , LiveView(other.LiveView)
    , PTZControl(other.PTZControl)
    , Capture(other.Capture)
    , Record(other.Record)
    , Playback(other.Playback)
    , DownloadRecord(other.DownloadRecord)
    , RemoteRecord(other.RemoteRecord)
    , LocalPlayBack(other.LocalPlayBack)
{
}

void ZTChannelRight::grantAll(qint64 userId, quint64 channelId)
{
    UserID = userId;
    GroupChannelID = channelId;
    LiveView = PTZControl = Capture = Record = Playback = DownloadRecord = RemoteRecord = LocalPlayBack = true;
}

void ZTChannelRight::initSuperRight(qint64 userId, quint64 channelId)
{
    grantAll(userId, channelId);
}

void ZTChannelRight::initDefaultRight(qint64 userId, quint64 channelId)
{
    grantAll(userId, channelId);
}
