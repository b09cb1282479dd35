// The attendance table: one row per person chosen for a face attendance
// search that has an attendance object (in the order chosen), one column per
// searched date with the day's code under role 257, then the person's late,
// leave-early and absence totals. One model lives in the process (the
// registry's getAttendModel). The live attendance board feeds it through an
// entry of its own, kept apart from the search's rows and judgements.
#pragma once

#include "ztattendanceobj.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTime>

class ZTAttendanceTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct PersonInfos {
        QString name;
        QString groupName;
        qint64 groupId = 0;
    };

    static constexpr int CodeRole = Qt::UserRole + 1;

    explicit ZTAttendanceTableModel(QObject* parent);
    ~ZTAttendanceTableModel() override;

    int maxColumnCount = 38;
    QTime onDutyTime{8, 30};
    QTime offDutyTime{17, 30};
    QStringList headerList;
    QList<int> restDays;
    QList<QDate> dates;
    QList<qint64> personIds;
    QMap<qint64, PersonInfos> personInfos;
    // Owned. A page that clears it deletes the objects first (clearAttendances).
    QMap<qint64, ZTAttendanceObj*> attendances;

    void setHorizontalHeaderList();
    void updateHeaderData(QList<QDate> dates);
    void setInitTime(QTime onDuty, QTime offDuty, QList<int> restDays);
    void setPersonInfo(QList<QJsonObject> persons, QMap<long long, QJsonObject> groups);
    bool isHave(long long id) const;
    bool isWorkDay(QDate date) const;
    // One page of snapped faces of the search; re-judges every person.
    void setInfo(QJsonArray records);
    // Persons without records: absent on every working day up to today.
    void setFailInfo(QList<long long> ids);
    int itemCount() const { return attendances.size(); }
    // The object of a row (see rowKeys), null outside.
    ZTAttendanceObj* getAttendanceForIndex(int row) const;
    void getPersonInfo(QMap<long long, PersonInfos>& out) const;
    // Deletes the search's objects and resets the views.
    void clearAttendances();
    // Drops one person's row and object; false when it had no object.
    bool removePerson(qint64 id);
    // The person ids of the rows, in row order: those of personIds that have
    // an object.
    QList<qint64> rowKeys() const;

    // The board's entry: today's snapshots ("SnapId" or "UUId" as snapshot
    // id) kept per person apart from the search; a snapshot a person holds
    // already is dropped, so repeated cycles do not grow it.
    void setBoardInfo(const QJsonArray& records);
    // One of the board's records, made from its snapshot once for both.
    void addBoardRecord(qint64 person, const ZTAttendanceObj::HumanType& record);
    const QMap<qint64, ZTAttendanceObj*>& boardAttendances() const { return m_board; }
    void clearBoardInfo();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;

private:
    ZTAttendanceObj* objectFor(qint64 id);
    void keysChanged() { m_keysValid = false; }
    QMap<qint64, ZTAttendanceObj*> m_board;
    // rowKeys() as last built: every painted cell asks for its row's object.
    // Rebuilt after a change here, or when either public list changed size.
    mutable QList<qint64> m_rowKeys;
    mutable bool m_keysValid = false;
    mutable int m_keysPersons = 0, m_keysObjects = 0;
};
