// The attendance corrections of the personnel (TAttendanceFillCheck): a span
// of time with the leave group and type chosen for one person (by the
// person's row id in TPersonnelManagement). The store holds nothing; the
// caller owns the records.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

struct FillCheckInfo {
    int ID = 0;       // row id; 0 until stored
    int personID = 0; // the person's row id
    QString MainType; // leave group
    QString SubType;  // leave type of that group
    QString StartTime; // "yyyy-MM-dd hh:mm:ss", wall clock without a zone
    QString EndTime;
    QString Remark;
    int checkState = 0; // the correction table's check box; never stored
};

class ztPersonelFillCheckTable : public QObject
{
    Q_OBJECT
public:
    explicit ztPersonelFillCheckTable(QObject* parent = nullptr);

    // Blocking: inserts; on success the record's ID is its new row id.
    void addFillCheckInfos(FillCheckInfo* info);
    // Blocking: updates each row by ID in one transaction; a failing row is
    // undone alone and the others are still written. Returns the IDs of the
    // rows not written (a refusal, or no such row any more).
    QList<int> modifyFillCheckInfo(QList<FillCheckInfo*> infos);
    // Blocking: appends the person's stored corrections (new records, the
    // caller's) to the list.
    void getFillCheckInfos(QList<FillCheckInfo*>& list, int personId);
    // Blocking: deletes each row by ID; a failing row does not keep the
    // others. Returns the IDs of the rows not deleted.
    QList<int> deleteFillCheckInfo(QList<FillCheckInfo*> infos);
};
