// The readers of the statistics tabs' device replies, apart from the tabs:
// a slice of face records into period slots and groups, and the counts of
// the human-and-vehicle, heat-map and cross-counting replies. Every count
// is a whole number (64-bit, never below 0); a bucket that is no number
// reads as 0 in its place, so the buckets after it keep their positions.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVector>

// A statistics reply that is a refusal in any form the device speaks: a
// "result" "failed", a non-zero "Result" (scalar or in its array) or one
// that is no number. Where the path's success carries a "Result"
// (resultRequired), a reply without one is a refusal too; the heat-map and
// cross-counting paths answer with "result" alone, so there anything but
// "success" is one.
bool statisticsReplyRefused(const QJsonObject& reply, bool resultRequired);

// "The device refused the statistics search."
constexpr int kStatisticsRefusedText = 10510;

// One record of a face statistics slice that falls into the period.
struct FaceStatisticsHit {
    int slot = 0; // 0 .. slotCount - 1
    int group = 0;
};

struct FaceStatisticsSlice {
    bool ok = false;  // the device's Result said success
    int records = 0;  // records the slice held, in the period or not
    QVector<FaceStatisticsHit> hits;
};

// A "/API/AI/FaceStatistics/Get" reply (nothing read when refused): each record's time (a
// number or a numeric text, device wall time) in a slot of report kind
// below slotCount, and its group. Records outside the slots are counted in
// records, not in hits.
FaceStatisticsSlice readFaceStatisticsSlice(const QJsonObject& reply, int kind, int slotCount);

struct StatisticsCounts {
    bool ok = false; // the reply was no refusal
    QList<qint64> counts;
};

// An "/API/AI/ObjectStatistics/Get" reply's "ObjectCount", one count per slot.
StatisticsCounts readObjectStatistics(const QJsonObject& reply);

// A "/API/AI/HeatMapStatistics/Set" reply's channel channel (0-based, key
// "CH<n+1>"): a space map (heat_map_type 1: the scene picture's bytes as
// sent, the grid's size as stated and its cells as levels 0..255) or a
// time map (its counts). A reply without that channel is refused.
struct HeatMapReply {
    bool refused = false; // statisticsReplyRefused(reply, false)
    bool space = false;
    QByteArray background;
    int width = 0;
    int height = 0;
    QVector<char> grid;
    QList<qint64> counts;
};
HeatMapReply readHeatMapStatistics(const QJsonObject& reply, int channel);

// A "/API/AI/CCStatistics/Set" reply: the report under the key asked
// ("IP_CH…" after the analog channels), else under "CH<channel+1>" as
// older firmware answers. A reply with neither is refused.
StatisticsCounts readCrossStatistics(const QJsonObject& reply, const QString& key, int channel);
