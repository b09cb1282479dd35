// The records of one person on one date, for the attendance detail dialog:
// a check box with the row number, the channel's name, start and end, a play
// button. One model lives in the process (the registry's
// getAttendanceDetailModel); the dialog refills it for every person and date.
#pragma once

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QVariant>

class DeviceIteminfo;

// One row: a snapped record of the person, on the shown date.
class ZTAttendanceDetailObj
{
public:
    qint64 personId = -1;
    QVariant snapId = QVariant(-1);
    int checked = 0;
    int kind = 0;
    QString channelName;
    QDateTime startDateTime;
    QDateTime endDateTime;
};

class ZTAttendanceDetailTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int CheckRole = Qt::UserRole + 1024;

    explicit ZTAttendanceDetailTableModel(QObject* parent);
    ~ZTAttendanceDetailTableModel() override;

    QStringList headerList;
    // Row numbers checked, in the order they were checked; each at most once.
    QList<int> checkedRows;
    QList<ZTAttendanceDetailObj*> rows;

    void setHorizontalHeaderList();
    // The person's records of the date from the attendance table, in the order
    // they arrived; the device's channels name them. The checks are cleared.
    void setInfo(long long personId, QDate date, DeviceIteminfo* device);
    QList<int> getChkLs() const { return checkedRows; }
    void updateHeaderView();
    ZTAttendanceDetailObj* rowObject(int row) const { return rows.value(row, nullptr); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);

private:
    int overallState() const;
};
