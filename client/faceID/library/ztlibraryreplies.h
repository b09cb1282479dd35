// The face library's readings of a device's replies: the ids of its library
// faces, a page of those faces, the face groups the recognition tab lists,
// and a face database backup's size and chunks. Kept apart from the pages so that every reply a device can send is
// read by the same few lines, in the pages and in the fuzz target.
#pragma once

#include <QByteArray>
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

// A backup's announced "FileSize": a whole number of bytes from 0 to max;
// false for anything else (a text, a fraction, a size past max).
bool backupSize(const QJsonObject& data, qint64 max, qint64* size);

// A backup chunk's answer, asked for `asked` bytes at `pos` of `total`.
struct BackupChunk {
    enum Kind {
        Bytes,   // bytes to write: 1 to asked, within total
        Refused, // the device's "Result" says it did not send it (one
                 // without "Result" is taken: the digest checks it at the end)
        TooLong, // more than asked, or past the announced size
        Empty    // no byte: asking again would go on for ever
    };
    Kind kind = Empty;
    QByteArray bytes;
};
BackupChunk backupChunk(const QJsonObject& data, quint32 asked, quint32 pos, quint32 total);

// A position the import is told to send from: a whole number from `after`
// (excluded; -1 for the first) to the file's size; -1 for anything else (a
// text, a fraction, a number out of range, one that does not move on).
qint64 importPosition(const QJsonValue& pos, qint64 after, qint64 fileSize);

} // namespace ZtLibraryReplies
