// The attendance personnel (TPersonnelManagement): one row per library face
// of a device that the attendance features know; the row id is the person's
// identity inside the client (corrections refer to it). The store holds
// nothing: callers make one for the call they need.
//
// The reads are queued: they fill the caller's container on the worker
// thread and then post a QDataBaseEvent (type 1032, code 3, flag: the read
// ran) to the receiver; the caller leaves the container alone until then.
// Writes run in one transaction: a failed statement leaves the table as it
// was, and row ids are given only once the rows are committed.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>

class ZTPersonData;

class ZTPersonnelManagementTable : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReadDone = 3;
    static constexpr int kInsertDone = 4;

    explicit ZTPersonnelManagementTable(QObject* parent = nullptr);

    // Queued: appends one new person (the caller's) per stored row.
    void getAllPerSonnels(QList<ZTPersonData*>& list, QObject* receiver);
    // Queued: puts one new person per row of the device under its face id
    // (a later row with the same face id replaces the earlier one, which is
    // deleted).
    void getAllPerSonnelsByDevID(QMap<qint64, ZTPersonData*>& map, QObject* receiver, quint64 deviceId);
    // Blocking, one transaction: deletes the removed rows, updates the
    // modified ones, inserts the added persons. On success the added persons
    // get their new row ids; false (and the table unchanged) when a
    // statement failed.
    bool updataPerSonnelInfo(QList<ZTPersonData*> added, QList<ZTPersonData*> modified, QList<ZTPersonData*> removed);
    // Blocking: updates the person's row by its row id; false on failure.
    bool modifyPersonnel(ZTPersonData* person);
    // Queued, one transaction: a failing row is undone alone.
    void modifyPersonnels(QList<ZTPersonData*> persons);
    // Queued, one transaction: a failing insert is undone alone; the others
    // get their row ids. Reports code 4 (flag: every insert succeeded, text:
    // the first person's device id; an empty list reports true, no text).
    void addPersonnels(QList<ZTPersonData*> persons, QObject* receiver);
    // Blocking: empties the table; false when it failed or no connection.
    bool delAllPerSonnels();
};
