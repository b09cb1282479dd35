// The recorders whose face database can be backed up or replaced: one row per
// registered device with face operations that is not an IP camera. Shared by
// the process (Model_ServiceLocator::getFaceConfigDataBaseModel); its host
// reloads it with initData.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

struct DataBaseDevice {
    QString name;
    int online = 0; // 1: online and with a face request hub
};

class ZTFaceConfigDateBaseModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTFaceConfigDateBaseModel(QObject* parent = nullptr);
    ~ZTFaceConfigDateBaseModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void initData();
    // Empties the rows (the tab that shows them is gone).
    void clearRows();
    const DataBaseDevice* row(int r) const { return r >= 0 && r < m_rows.size() ? m_rows.at(r) : nullptr; }

private:
    QList<DataBaseDevice*> m_rows;
    QStringList m_headers;
};
