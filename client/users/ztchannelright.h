// One user's rights on one channel (a TChannelRight row).
#pragma once

#include <QMap>
#include <QObject>

class ZTChannelRight : public QObject
{
public:
    explicit ZTChannelRight(QObject* parent = nullptr);
    // Copies ids and rights; without a parent the copy takes the parent of
    // the object it copies.
    ZTChannelRight(const ZTChannelRight& other, QObject* parent = nullptr);

    // Both set the ids and grant all eight rights: the default rights of any
    // user on a channel are all rights.
    void initSuperRight(qint64 userId, quint64 channelId);
    void initDefaultRight(qint64 userId, quint64 channelId);

    qint64 UserID = -1;
    quint64 GroupChannelID = quint64(-1);
    bool LiveView = true;
    bool PTZControl = true;
    bool Capture = true;
    bool Record = true;
    bool Playback = true;
    bool DownloadRecord = true;
    bool RemoteRecord = true; // the channel may be put into a local record schedule
    bool LocalPlayBack = true;

private:
    void grantAll(qint64 userId, quint64 channelId);
};

// Rights by channel id (GroupChannelID).
using ZTChannelRightMap = QMap<quint64, ZTChannelRight*>;
