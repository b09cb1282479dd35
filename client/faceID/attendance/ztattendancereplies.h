// The reading of a device's replies to the attendance searches (the table's
// and the report's): a search's count, then pages of snapped faces.
#pragma once

#include <QJsonArray>
#include <QJsonObject>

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

} // namespace ZtAttendanceReplies
