/*
 * Unpacks a device's login reply into plain rights words and tests one channel at a time; the
 * caller of channelBit passes a mask and the extension words of the same kind.
 */
#include "devremoterights.h"
#include "ztjsonnumber.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

quint32 word(const QJsonValue& v)
{
    // JSON numbers arrive as doubles; masks are unsigned 32-bit words.
    return quint32(jsonWhole(v));
}

// A missing or shorter array leaves the remaining words untouched, which for fromLoginReply are
// the zeros of its fresh struct.
void words(const QJsonObject& reply, const char* key, quint32 (&out)[8])
{
    const QJsonArray a = reply.value(QLatin1String(key)).toArray();
    for (int i = 0; i < 8 && i < a.size(); ++i)
        out[i] = word(a.at(i));
}

} // namespace

DevRemoteRights DevRemoteRights::fromLoginReply(const QJsonObject& reply)
{
    DevRemoteRights r;
    r.previewMask = word(reply.value(QStringLiteral("PreviewChannel")));
    r.playbackMask = word(reply.value(QStringLiteral("PlayBackChannel")));
    r.backupMask = word(reply.value(QStringLiteral("BackupChannel")));
    r.ptzMask = word(reply.value(QStringLiteral("PtzControlChannel")));
    r.userPreview = word(reply.value(QStringLiteral("UserPreview"))) != 0;
    r.userPlayBack = word(reply.value(QStringLiteral("UserPlayBack"))) != 0;
    r.userBackup = word(reply.value(QStringLiteral("UserBackup"))) != 0;
    r.userPtzControl = word(reply.value(QStringLiteral("UserPtzControl"))) != 0;
    words(reply, "PreviewChannel_EX", r.previewWords);
    words(reply, "PlayBackChannel_EX", r.playbackWords);
    words(reply, "BackupChannel_EX", r.backupWords);
    // This key ends in "_Ex", not "_EX" like the other three; JSON keys are matched by case.
    words(reply, "PtzControlChannel_Ex", r.ptzWords);
    return r;
}

bool DevRemoteRights::channelBit(quint32 mask, const quint32 (&words)[8], qint64 channel)
{
    if (channel < 0)
        return false;
    if (channel < 32)
        return (mask >> channel) & 1u;
    // Channel 70 gives k = 70 / 32 - 1 = 1 and bit 70 % 32 = 6; channel 288 gives k = 8, past the
    // array.
    const qint64 k = channel / 32 - 1;
    if (k >= 8)
        return false;
    return (words[k] >> (channel % 32)) & 1u;
}
