// The visit records of one repeat visitor: one row per snapped record (row
// number, channel name, begin, end, a play column the delegate draws). One
// model in the process (Model_ServiceLocator); every repeat-visitor page shows it.
#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class DeviceIteminfo;

// One visit record, one row.
class ZTRepeatVisitorsBaseObj
{
public:
    QVariant m_UUId = -1;
    QString m_strChName;
    QDateTime m_StartTime; // UTC
    QDateTime m_EndTime;
};

class ZTRepeatVisitorsTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTRepeatVisitorsTableModel(QObject* parent = nullptr);
    ~ZTRepeatVisitorsTableModel() override;

    void setHorizontalHeaderList();
    void setInfo(QList<QJsonObject> records, DeviceIteminfo* device);
    void ClearModel();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;

    // A record's time: its low 32 bits as unsigned seconds since 1970, UTC.
    static QDateTime timeOf(const QJsonObject& record, const QString& key);

    QStringList headerList;
    QList<QJsonObject> records;
    QList<ZTRepeatVisitorsBaseObj*> rows;
};
