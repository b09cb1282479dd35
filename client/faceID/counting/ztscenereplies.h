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

struct SceneBuckets {
    quint64 id = 0;
    QJsonArray buckets;
};

// Reads a statistics reply's "Channels" or "Groups" array (key "ChnId" or
// "GroupId"): up to kSceneMaxEntries entries, each up to bucketBound
// buckets; empty objects are skipped. cut tells whether anything was left.
QList<SceneBuckets> readSceneBuckets(const QJsonArray& list, const QString& key, int bucketBound, bool* cut);
