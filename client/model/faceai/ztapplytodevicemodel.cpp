/*
 * Lists the devices that support face operations, keeps which rows are ticked and carries a status
 * text for each. init() rebuilds the rows; after that setRowState() puts a text on a device's
 * ticked rows, settleRow() swaps it for a result and failWaiting() ends those still open. Ticks
 * are stored as row numbers, so they hold only for the current m_listDev and are cleared whenever
 * it is reloaded. The header's check state is derived from the ticks and sent by signal.
 */
#include "ztapplytodevicemodel.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztequipmentmodel.h"

namespace {
// No., device name, status, result.
const int kHeaderTexts[] = {157, 1440, 268, 1441};
} // namespace

ZTApplyToDeviceModel::ZTApplyToDeviceModel(QObject* parent) : QAbstractTableModel(parent) {}

ZTApplyToDeviceModel::~ZTApplyToDeviceModel() { dropRows(); }

// Frees the rows the model owns. It sends no model signals, so a caller with views attached wraps
// it in a reset, as init() does.
void ZTApplyToDeviceModel::dropRows()
{
    qDeleteAll(m_listDev);
    m_listDev.clear();
}

QModelIndex ZTApplyToDeviceModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= m_listDev.size() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int ZTApplyToDeviceModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_listDev.size(); }

// The 4 matches the entries of kHeaderTexts and the bound in headerData(); a new column changes
// all three.
int ZTApplyToDeviceModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 4; }

QVariant ZTApplyToDeviceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_listDev.size())
        return QVariant();
    const ApplyToDevice* row = m_listDev.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 1: return row->name;
        case 2: return row->online;
        case 3: return row->state;
        default: return QVariant();
        }
    case kCheckRole:
        if (index.column() == 0)
            return m_chkRows.contains(index.row());
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

bool ZTApplyToDeviceModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != kCheckRole || !index.isValid() || index.row() >= m_listDev.size())
        return true;
    // A row is checked once, or the header would count it twice.
    if (value.toInt() == Qt::Checked) {
        if (!m_chkRows.contains(index.row()))
            m_chkRows.append(index.row());
    } else {
        // Values other than Qt::Checked, 1 included, clear the mark; clearing a row that has none
        // does nothing.
        m_chkRows.removeOne(index.row());
    }
    emit dataChanged(index, index);
    // Sent after the list has changed: with three rows, the second tick still gives 1 and the
    // third gives 2.
    emit checkStateToHeaderView(headerState());
    return true;
}

QVariant ZTApplyToDeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < 4)
        return LoadStringFromID(kHeaderTexts[section]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags ZTApplyToDeviceModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTApplyToDeviceModel::init()
{
    beginResetModel();
    dropRows();
    m_chkRows.clear();
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (DeviceIteminfo* d : devices->devices()) {
            // Skipped devices take no row, so a row number is not a position in the registry.
            if (!d || !d->m_SupportFaceOP)
                continue;
            auto* row = new ApplyToDevice;
            row->id = quint64(d->m_ID);
            row->name = d->m_Name;
            // The && binds before the ?:, so 1 needs both an online device and its face object.
            row->online = d->isOnlineDev() && d->m_pFaceObj ? 1 : 0;
            m_listDev.append(row);
        }
    // Names may repeat, so each row with that name is ticked, not just the first.
    for (int i = 0; i < m_listDev.size(); ++i)
        if (m_listDev.at(i)->name == m_strCurDevName) {
            m_chkRows.append(i);
            emit checkStateToHeaderView(headerState());
        }
    endResetModel();
}

int ZTApplyToDeviceModel::headerState() const
{
    // Tested first, because in an empty table the two sizes below are equal and would read as all
    // checked.
    if (m_chkRows.isEmpty())
        return Qt::Unchecked;
    return m_chkRows.size() == m_listDev.size() ? Qt::Checked : Qt::PartiallyChecked;
}

void ZTApplyToDeviceModel::updateHeaderView() { emit checkStateToHeaderView(headerState()); }

// Only Qt::Checked ticks the rows; a partial state clears them like an unchecked one. Nothing is
// emitted back to the header.
void ZTApplyToDeviceModel::headerViewStateToTable(int state)
{
    beginResetModel();
    m_chkRows.clear();
    if (state == Qt::Checked)
        for (int i = 0; i < m_listDev.size(); ++i)
            m_chkRows.append(i);
    endResetModel();
}

void ZTApplyToDeviceModel::setRowState(DeviceIteminfo* device, const QString& state)
{
    if (!device)
        return;
    for (int r : m_chkRows) {
        // Matched by id, since two devices can share a name; the range test guards the access by
        // stored row number.
        if (r < 0 || r >= m_listDev.size() || m_listDev.at(r)->id != quint64(device->m_ID))
            continue;
        m_listDev.at(r)->state = state;
        m_listDev.at(r)->device = device;
        emit dataChanged(index(r, 3), index(r, 3));
    }
}

bool ZTApplyToDeviceModel::settleRow(const DeviceIteminfo* device, const QString& waiting, const QString& result)
{
    if (!device)
        return false;
    bool settled = false;
    for (int r : m_chkRows) {
        if (r < 0 || r >= m_listDev.size())
            continue;
        ApplyToDevice* row = m_listDev.at(r);
        // The text itself marks the stage of a request. A row that has already moved on no longer
        // shows the waiting text, so a repeated answer leaves it alone and the method returns
        // false.
        if (row->id != quint64(device->m_ID) || row->state != waiting)
            continue;
        row->state = result;
        settled = true;
        emit dataChanged(index(r, 3), index(r, 3));
    }
    return settled;
}

bool ZTApplyToDeviceModel::anyWaiting(const QStringList& waiting) const
{
    for (int r : m_chkRows)
        if (r >= 0 && r < m_listDev.size() && waiting.contains(m_listDev.at(r)->state))
            return true;
    return false;
}

void ZTApplyToDeviceModel::failWaiting(const QList<QPair<QString, QString>>& waitingToResult)
{
    for (int r : m_chkRows) {
        if (r < 0 || r >= m_listDev.size())
            continue;
        ApplyToDevice* row = m_listDev.at(r);
        for (const auto& p : waitingToResult)
            if (row->state == p.first) {
                row->state = p.second;
                emit dataChanged(index(r, 3), index(r, 3));
                // One replacement per row: with the pairs (A, B) and (B, C), a row showing A ends
                // at B and is not carried on to C.
                break;
            }
    }
}
