// The face search's readings of a device's replies: a search's count, the
// range of the list a page asks for, and the page a reply by id fills, for
// snapped faces and for humans and vehicles. Kept apart from the page so
// that every reply a device can send is read by the same few lines, in the
// page and in the fuzz target.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

namespace ZtFaceSearchReplies {

// Records a page shows, and a search lists, at most.
constexpr int kPage = 30;
constexpr int kMaxListed = 10000;

// A search's "Count": none (0) when missing or null; false when it is no
// whole number from 0 to INT_MAX.
bool readCount(const QJsonValue& value, int* count);

// The places [from, to) of the list of n records that the page starting at
// `start` shows: from the list's start, or from its end (newest first).
struct Range {
    int from = 0;
    int to = 0;
};
Range pageRange(int n, int start, bool fromEnd);

// The page a reply by id fills: for each record of the list in the range
// asked whose id the reply answered, the reply's record for it, once, in
// the list's order (never more than the range holds). A face keeps the
// list's "Similarity" and "MatchedId".
QList<QJsonObject> facePage(const QList<QJsonObject>& list, Range asked, const QJsonArray& reply);
QList<QJsonObject> objectPage(const QList<QJsonObject>& list, Range asked, const QJsonArray& reply);

// The list of a search of humans and vehicles: its first kMaxListed records.
QList<QJsonObject> objectList(const QJsonArray& records);

} // namespace ZtFaceSearchReplies
