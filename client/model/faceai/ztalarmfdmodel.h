// The face-detection alarm policy table: one row per face group of a
// device, held as the group's values by key; the AI alarm linkage page fills
// it from the device's groups and reads the rows back to save them.
#pragma once

#include <QAbstractTableModel>
#include <QMap>
#include <QStringList>
#include <QVariant>

class ztalarmFDmodel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using Rows = QMap<int, QMap<QString, QVariant>>;
    // The linkage cell's alarm outputs of the device.
    static constexpr int AlarmOutRole = Qt::UserRole + 8;

    explicit ztalarmFDmodel(QStringList& headers);

    void setAlarmInfo(const Rows& rows);
    const Rows& rows() const { return m_rows; }
    QString policyName(int policy) const;
    void ShowGroupinfo();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void Setsimilaritydata(int row, int value);
    void SetEnabledata(int row, int value);

private:
    Rows m_rows;
    QStringList m_headers;
    QStringList m_policyNames;
};
