// The face groups of one device as a table, one group object per row as the
// device sent it: the delegate edits name, policy and enable switch, and the
// edited objects go back whole (members the table does not know included).
#pragma once

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class ZTFaceGroupsConfigModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPolicyRole = Qt::UserRole + 1024;
    static constexpr int kCanDelRole = Qt::UserRole + 1025;
    static constexpr int kEditPolicyRole = Qt::UserRole + 1026;
    static constexpr int kEnabledRole = Qt::UserRole + 1027;
    static constexpr int kIdRole = Qt::UserRole + 1028;
    // A device keeps at most this many groups as far as the table goes.
    static constexpr int kMaxGroups = 15;

    explicit ZTFaceGroupsConfigModel(QObject* parent = nullptr);
    ~ZTFaceGroupsConfigModel() override;

    void initData(QList<QJsonObject> groups);
    void GetCurGroupsInfo(QJsonArray& array) const;
    void DeleteCurGroupInfo(int row);
    bool isArrivalslimit() const { return m_rows.size() > kMaxGroups; }
    int getGroupinfoCout() const { return m_rows.size(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    // An enable switch (its "row" and "on" properties) of a row: the row's
    // "Enabled" becomes its state; a switch without a row in range changes nothing.
    void setdataChange(QObject* sw);

private:
    QStringList m_header;
    QList<QJsonObject*> m_rows;
};
