// The rows of the LAN search: one per found device (owned here), sortable by
// name (columns 1 and 9) and numerically by address (column 2).
#pragma once

#include "zttableview.h"

#include <QList>
#include <QStringList>

class ZTEquipment;
struct DevinceInfo;

class ZTOnlineDevicesModel : public ZtTableModel
{
    Q_OBJECT
public:
    // Belongs to the model itself and goes with the application, so callers must not delete it.
    static ZTOnlineDevicesModel* getOnlineDeviceModel();
    ~ZTOnlineDevicesModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Copies the fields into a new device, so the caller keeps info. Null is ignored.
    void addDevice(const DevinceInfo* info);
    // Deletes the devices, which leaves pointers taken earlier from toList() or getCheckDevices()
    // dangling.
    void clearModel();
    // Appends to out without emptying it first.
    void getCheckDevices(QList<ZTEquipment*>& out) const;
    // The list is a copy, but the devices in it still belong to the model.
    QList<ZTEquipment*> toList() const { return m_rows; }
    QString getDeviceP2PID(int row) const;
    int getDevCount() const { return m_rows.size(); }
    void updateModel();
    void afterAddOnlineDevice();
    void analyseDataChange();
    int getCurrentSortColumn() const { return m_sortColumn; }
    Qt::SortOrder getCurrentSortOrder() const { return m_sortOrder; }
    // While off, a click on a header sorts nothing. updateModel() and afterAddOnlineDevice()
    // switch it on again.
    void setSortEnabled(bool on) { m_sortEnabled = on; }
    static QString deviceTypeText(quint64 type);

public slots:
    void onCheckStateChange(int state);

signals:
    void selectedCount(int count);
    // Carries 0 for no ticks, 1 for some and 2 for all devices that can still be added.
    void checkStateToHeaderView(int state);

private:
    ZTOnlineDevicesModel();
    void init();

    bool m_sortEnabled = true;
    QList<ZTEquipment*> m_rows;
    QStringList m_headers;
    // Must be 1, 2 or 9, the columns sort() accepts, or updateModel() would have no effect.
    int m_sortColumn = 9;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
