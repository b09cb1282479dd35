// The rights of the device account the client logged in with, as the
// device's login reply reports them: per kind a flag and the channel masks
// (channels 0 to 31 in one word, channels from 32 on in eight more words,
// word k covering channels 32(k+1) to 32(k+1)+31).
#pragma once

#include <QJsonObject>
#include <QtGlobal>

struct DevRemoteRights {
    quint32 previewMask = 0;  // "PreviewChannel"
    quint32 playbackMask = 0; // "PlayBackChannel"
    quint32 backupMask = 0;   // "BackupChannel"
    quint32 ptzMask = 0;      // "PtzControlChannel"
    bool userPreview = false;    // "UserPreview"
    bool userPlayBack = false;   // "UserPlayBack"
    bool userBackup = false;     // "UserBackup"
    bool userPtzControl = false; // "UserPtzControl"
    quint32 previewWords[8] = {};  // "PreviewChannel_EX"
    quint32 playbackWords[8] = {}; // "PlayBackChannel_EX"
    quint32 backupWords[8] = {};   // "BackupChannel_EX"
    quint32 ptzWords[8] = {};      // "PtzControlChannel_Ex"

    // Missing keys read as 0; of a longer array only the first eight words count.
    static DevRemoteRights fromLoginReply(const QJsonObject& reply);
    // Whether channel n (from 0) is set in a mask with its extension words;
    // channels beyond 287 are not.
    static bool channelBit(quint32 mask, const quint32 (&words)[8], qint64 channel);
};
