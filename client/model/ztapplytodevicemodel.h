// The apply-to-devices table: one row per registered device that does face
// operations, with a check mark, its name, whether it can take a face
// request now and a status text the face dialogs write as their requests go.
// One shared model (Model_ServiceLocator::getApplyToDeviceModel); each dialog
// names its own device and reloads it when it opens.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

class DeviceIteminfo;

struct ApplyToDevice {
    QString name;
    QString state;
    // 1 when the device is online and has its face request hub.
    int online = 0;
    // The device a request of the row went to; null after a reload (and
    // once that device is gone).
    QPointer<DeviceIteminfo> device;
};

class ZTApplyToDeviceModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Check marks live in column 0 under this role (the dialogs read it), with
    // Qt's check-state values.
    static constexpr int kCheckRole = 0x500;

    explicit ZTApplyToDeviceModel(QObject* parent = nullptr);
    ~ZTApplyToDeviceModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Reloads the rows from the registry's face devices and checks the row
    // of m_strCurDevName.
    void init();
    QList<int> getChkLs() const { return m_chkRows; }
    void clearChk() { m_chkRows.clear(); }
    void updateHeaderView();

    QList<ApplyToDevice*> m_listDev;
    QString m_strCurDevName;

signals:
    // 0 no row checked, 2 every row, 1 some.
    void checkStateToHeaderView(int state);

public slots:
    void headerViewStateToTable(int state);

private:
    int headerState() const;
    void dropRows();

    QList<int> m_chkRows;
};
