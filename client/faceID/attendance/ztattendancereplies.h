// The reading of a device's replies to the attendance searches (the table's,
// the report's and the board's): a search's count, pages of snapped faces,
// the board's face ids and library records.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace ZtAttendanceReplies {

// A search reply's "Count" into found: none (or null) is 0; false for
// anything but a whole number from 0 up (1e300 or 7.5 is no count).
bool searchCount(const QJsonObject& data, qint64* found);

struct SnapPage {
    int arrived = 0;  // the entries of "SnapedFaceInfo", whatever they hold
    QJsonArray kept;  // the records read, at most the room given
    int refused = 0;  // records whose "MatchedFaceId" is no whole id
    bool full = false; // the room ran out before the page's end
};

// A page reply's "SnapedFaceInfo" read into at most room records; with
// matchedIds a record whose "MatchedFaceId", when given, is no whole id is
// refused.
SnapPage snapPage(const QJsonObject& data, int room, bool matchedIds);

// The board's search count: none (or null) is 0; false for anything but a
// whole number from 0 to the largest int (7.5 or 3e9 is no count).
bool boardCount(const QJsonObject& data, int* found);
// The ids that are whole (faceIdOf), as the device wrote them, so every
// later read of them is exact; refused counts the others.
QJsonArray wholeIds(const QJsonArray& ids, int* refused);
// The records whose "Id" is whole; an entry that is no object, or an empty
// one, is passed over, one with another id is refused.
QList<QJsonObject> wholeIdRecords(const QJsonArray& records, int* refused);

} // namespace ZtAttendanceReplies
