// The repeat-visitor chain's readings of a device's replies: the matched
// snapshots of a group search's list page, a page of feature ids, the
// visits the similarity filter kept, and the library faces the match
// names. Kept apart from the page so that every reply a device can send is
// read by the same few lines, in the chain and in the fuzz target.
#pragma once

#include "ztpendingsnapshots.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>

namespace ZtRepeatVisitorReplies {

// A snapshot of a group search's list: the library face it matched (all 64
// bits) and its own id. Records without a whole "MatchedFaceId" match none.
struct GroupVisit {
    qint64 face = 0;
    QJsonValue uuid;
};
QList<GroupVisit> groupVisits(const QJsonArray& records);

// What is still to read after a page of `got` records: an empty page ends
// the step.
int remainAfter(int remain, int got);

// A page of feature ids ("UUIds", and "FtIds" beside them when sent) added
// to the pending snapshots; false when its feature ids do not line up with
// its ids, or no longer with those before (nothing sendable then). *got:
// the ids the page held.
bool readFeatureIds(const QJsonObject& data, ZTPendingSnapshots& pending, int* got);

// The visits of one visitor the filter kept: the first "Count" entries of
// "MatchedIds" less those whose "Counting" is 0, and the probe (the visit
// filtered for) first unless kept already.
QJsonArray keptVisits(const QJsonObject& data, const QVariant& probe);

// The visitors of each library face the match named ("FaceIds", one per
// visitor in the order asked; -1, or no whole number, for none), by their places; false when
// the reply does not name one for each of the `visitors`.
bool matchedFaces(const QJsonArray& faceIds, int visitors, QMap<qint64, QList<int>>* byFace);

} // namespace ZtRepeatVisitorReplies
