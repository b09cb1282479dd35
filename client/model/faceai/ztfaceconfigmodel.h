// One page of the faces of a device's face library as a five-column table,
// with the rows the user checked, in the order they were checked. Shared by
// the process (Model_ServiceLocator::getFaceConfigModel).
#pragma once

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class ZTFaceConfigModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The check marks of column 0.
    static constexpr int kCheckRole = 2304;

    explicit ZTFaceConfigModel(QObject* parent = nullptr);
    ~ZTFaceConfigModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setInfo(const QList<QJsonObject>& faces);
    QList<int> getChkLs() const { return m_chkRows; }
    void updateHeaderView();

    // Rows as given to setInfo; the owner may empty both lists.
    QList<QJsonObject*> m_rows;
    QList<int> m_chkRows;

signals:
    void checkStateToHeaderView(int state);

public slots:
    void headerViewStateToTable(int state);

private:
    void setHorizontalHeaderList();
    int headerState() const;
    void releaseRows();

    QStringList m_headers;
};
