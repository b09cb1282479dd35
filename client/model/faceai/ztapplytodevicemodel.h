// The apply-to-devices table: one row per registered device that does face
// operations, with a check mark, its name, whether it can take a face
// request now and a status text the face dialogs write as their requests go.
// One shared model (Model_ServiceLocator::getApplyToDeviceModel); each dialog
// names its own device and reloads it when it opens.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

class DeviceIteminfo;

struct ApplyToDevice {
    // The device's id: requests go to the device of this id, never to
    // another that shares its name.
    quint64 id = 0;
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

    // Rows a request waits on. A ticked row of the device takes the state
    // (and the device); the device's ticked rows that show `waiting` take
    // `result` (true when one did); anyWaiting says whether a ticked row
    // still shows one of the texts; failWaiting ends every such row with
    // the result paired with its text, as when the wait is given up.
    void setRowState(DeviceIteminfo* device, const QString& state);
    bool settleRow(const DeviceIteminfo* device, const QString& waiting, const QString& result);
    bool anyWaiting(const QStringList& waiting) const;
    void failWaiting(const QList<QPair<QString, QString>>& waitingToResult);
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
