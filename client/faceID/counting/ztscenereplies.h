// Readers of the people-counting scene replies, apart from the pages that
// show them: the live counts (RealTime/Get replies and pushed reports) and
// the statistics (Statistics/Set replies). Every entry of a reply counts;
// what a device sends beyond a recorder's bounds is left out and said so.
#pragma once

#include "ztscenecounts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

// A recorder counts on at most this many channels, and as many groups.
constexpr int kSceneMaxEntries = 256;

struct SceneCounts {
    // In the order first listed; a channel listed again keeps its last record.
    QList<displayNumbar> channels;
    // By group id, the last object of a group listed again.
    QMap<quint64, QJsonObject> groups;
    // Group ids in the order first listed.
    QList<quint64> groupOrder;
    bool cut = false; // more than kSceneMaxEntries channels or groups
};

// Reads the "CCScenarioRTInfo" entries of a counts reply or report.
SceneCounts readSceneCounts(const QJsonArray& entries);

// A Statistics/Set reply that is a refusal in any form the device speaks:
// empty, "result" "failed", no "data" object, or a "Result" in it (scalar
// or array) that is not 0.
bool sceneStatisticsRefused(const QJsonObject& reply);

// One bucket of a statistics series; one that could not be read (not an
// object, empty, or counts that are not numbers) keeps its place unread.
struct SceneBucket {
    bool read = false;
    qint64 enter = 0, exit = 0, stay = 0;
};

struct SceneSeries {
    quint64 id = 0;
    QList<SceneBucket> buckets;
    int unread() const;
};

struct SceneStatistics {
    bool refused = false;
    // One per id in the order first listed: a channel or group sent in
    // several entries is joined by its buckets' positions.
    QList<SceneSeries> entries;
    // Left out beyond the bounds: entries of ids past kSceneMaxEntries,
    // buckets past bucketBound.
    int entriesLeft = 0, bucketsLeft = 0;
    int unread = 0; // buckets that could not be read, over all entries
};

// Reads a Statistics/Set reply's "Channels" or "Groups" (idKey "ChnId" or
// "GroupId"): up to kSceneMaxEntries ids, each up to bucketBound buckets.
// A later entry of an id listed before continues its buckets where they
// end; where it is as long as the period (periodBuckets), it fills the
// positions still unread instead.
SceneStatistics readSceneStatistics(const QJsonObject& reply, const QString& listKey, const QString& idKey,
                                    int bucketBound, int periodBuckets);
