// The attendance records of the report page: one checkable row per snapped
// face of a device matched with a named person, with the snap's start and
// end as the UTC reading of the device's seconds.
#pragma once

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

class ZTAttendanceDataModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTAttendanceDataModel(QObject* parent = nullptr);
    ~ZTAttendanceDataModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Appends a row for every record whose "MatchedFaceId" has a name.
    void SetAttendanceRecord(const QList<QJsonObject>& records, const QMap<qint64, QString>& names);
    void ClearCurRecord();

    const QList<ZTAttendanceRecordObj*>& rows() const { return m_rows; }
    // In the order they were checked.
    const QList<ZTAttendanceRecordObj*>& checkedRecords() const { return m_checked; }

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);

private:
    QList<ZTAttendanceRecordObj*> m_rows;
    QList<ZTAttendanceRecordObj*> m_checked;
    QStringList m_headers;
};
