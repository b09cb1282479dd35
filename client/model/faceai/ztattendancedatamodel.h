// The attendance records of the report page: one checkable row per snapped
// face of a device matched with a named person, with the snap's start and
// end as the UTC reading of the device's seconds.
#pragma once

#include "ztcheckabletable.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

class ZTAttendanceRecordObj : public QObject
{
    Q_OBJECT
public:
    explicit ZTAttendanceRecordObj(QObject* parent = nullptr) : QObject(parent) {}

    QString name;
    QDateTime start; // UTC
    QDateTime end;   // UTC
    int checkState = 0;
    int channel = 0; // "Chn"
};

class ZTAttendanceDataModel : public ZtCheckableTableModel<ZTAttendanceRecordObj>
{
    Q_OBJECT
public:
    explicit ZTAttendanceDataModel(QObject* parent = nullptr);
    ~ZTAttendanceDataModel() override;


    // Appends a row for every record whose "MatchedFaceId" has a name.
    void SetAttendanceRecord(const QList<QJsonObject>& records, const QMap<qint64, QString>& names);
    void ClearCurRecord();

    const QList<ZTAttendanceRecordObj*>& rows() const { return m_rows; }
    // In the order they were checked.
    const QList<ZTAttendanceRecordObj*>& checkedRecords() const { return m_checked; }

protected:
    QVariant cell(const ZTAttendanceRecordObj& row, int column) const override;

private:
};
