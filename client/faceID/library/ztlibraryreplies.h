// The face library's readings of a device's replies: the ids of its library
// faces, a page of those faces, and the face groups the recognition tab
// lists. Kept apart from the pages so that every reply a device can send is
// read by the same few lines, in the pages and in the fuzz target.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>

namespace ZtLibraryReplies {

// "FaceIds" in order, each a whole number (faceIdOf); any other entry is
// left out.
QList<qint64> faceIds(const QJsonObject& data);

// The faces of a page asked for `asked` ids: the records of "FaceInfo"
// that are objects, no more than its "Count" says (all when there is none)
// nor than were asked.
QList<QJsonObject> pageFaces(const QJsonObject& data, int asked);

// A group list as the recognition tab reads it: the groups it lists (the
// first "Count" entries that are objects) and the device's groups by id
// (faceGroupsOf, as the hub keeps them).
struct Groups {
    QList<QJsonObject> listed;
    QMap<qint64, QJsonObject> byId;
};
Groups groups(const QJsonObject& data);

} // namespace ZtLibraryReplies
