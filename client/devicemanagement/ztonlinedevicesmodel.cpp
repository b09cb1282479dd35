/*
 * Keeps the devices found by a search and serves them to the table from one shared instance.
 * Devices are first appended one by one; updateModel() then sorts them, counts the ticks and
 * resets the views, which is when the new rows show up. Ticks come in from a single cell or from
 * the header box, and both ways end in analyseDataChange(), which reports the number of ticked
 * devices and the state for the header.
 */
#include "ztonlinedevicesmodel.h"

#include "cxmllanguage.h"
#include "devinceinfo.h"
#include "model_servicelocator.h"
#include "ztequipment.h"
#include "ztequipmentmodel.h"

#include <QBrush>
#include <QCoreApplication>
#include <QMutex>

#include <algorithm>

namespace {
constexpr int kColumns = 11;
ZTOnlineDevicesModel* s_model = nullptr;
} // namespace

ZTOnlineDevicesModel* ZTOnlineDevicesModel::getOnlineDeviceModel()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    // Without an application object nothing is created and the caller gets null, so the result
    // needs a check at start-up and shutdown.
    if (!s_model && QCoreApplication::instance()) {
        s_model = new ZTOnlineDevicesModel;
        // Goes with the application, before the language table does.
        QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
            delete s_model;
            s_model = nullptr;
        });
    }
    return s_model;
}

ZTOnlineDevicesModel::ZTOnlineDevicesModel()
{
    init();
}

ZTOnlineDevicesModel::~ZTOnlineDevicesModel()
{
    qDeleteAll(m_rows);
}

void ZTOnlineDevicesModel::init()
{
    for (int n : {157, 746, 788, 747, 773, 748, 749, 906, 580, 817})
        m_headers << LoadStringFromID(n);
    // The ten texts above and this blank for the check box column make up the eleven of kColumns.
    m_headers << QStringLiteral(" ");
}

QString ZTOnlineDevicesModel::deviceTypeText(quint64 type)
{
    if (type == 0)
        return QStringLiteral("Unknown");
    // Bits 40 to 43 hold the kind: 0x40000000000 shifted right by 40 is 4, an IPC. A type that is
    // not zero but has another kind there counts as a DVR.
    switch ((type >> 40) & 0xF) {
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 7: return QStringLiteral("SWITCH");
    default: return QStringLiteral("DVR");
    }
}

int ZTOnlineDevicesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTOnlineDevicesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QModelIndex ZTOnlineDevicesModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent) || parent.isValid())
        return QModelIndex();
    // The device pointer is stored in the index, but data() and setData() go by the row number.
    return createIndex(row, column, row < m_rows.size() ? m_rows.at(row) : nullptr);
}

QVariant ZTOnlineDevicesModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before the list shrank may point past its end, so the row is tested too.
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ZTEquipment* e = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1:
            // A device of no known kind (an ONVIF camera) goes by the name it gave.
            if (e->m_DevType == 0 && !e->m_DevName.isEmpty())
                return e->m_DevName;
            return deviceTypeText(e->m_DevType);
        case 2: return e->m_Address;
        case 3: return int(e->m_WebPort);
        case 4: return int(e->m_MediaPort);
        case 5: return uint(e->m_ChannelNum);
        case 6: return e->m_MacAddr;
        case 7: return e->m_DevVersion;
        default: return QVariant();
        }
    case Qt::TextAlignmentRole:
        // 132 is 128 + 4, Qt::AlignVCenter together with Qt::AlignHCenter.
        return 132;
    case Qt::BackgroundRole:
        return index.row() == m_nHoverRow ? QVariant(QBrush(QColor(251, 251, 194))) : QVariant();
    case Qt::CheckStateRole:
        // An invalid value, unlike 0, means that the cell has no check box at all.
        if (index.column() == 10 && !e->m_bAdded)
            return e->m_bChecked ? 2 : 0;
        return QVariant();
    case 257: return e->m_bAdded;
    case 258: return !e->m_P2PID.isEmpty();
    case 259: return e->m_Vendor;
    default: return QVariant();
    }
}

bool ZTOnlineDevicesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // Any value other than 2 is stored as not ticked, a partial state of 1 included.
    m_rows.at(index.row())->m_bChecked = value.toInt() == 2;
    emit dataChanged(index, index);
    analyseDataChange();
    return true;
}

QVariant ZTOnlineDevicesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return 132;
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags ZTOnlineDevicesModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 10)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTOnlineDevicesModel::sort(int column, Qt::SortOrder order)
{
    // For any other column the order stays as it is, and the views are not reset.
    if (!m_sortEnabled || (column != 1 && column != 2 && column != 9))
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // The comparison functions receive just two devices, so the column reaches them through this
    // static member and must be set before the sort.
    ZTEquipment::Sortline = column;
    std::sort(m_rows.begin(), m_rows.end(),
              order == Qt::AscendingOrder ? &ZTEquipment::AscendingtoData : &ZTEquipment::DescendingtoData);
    analyseDataChange();
    // The reset makes the views read all rows again in the new order. It also drops their
    // selection.
    beginResetModel();
    endResetModel();
}

void ZTOnlineDevicesModel::addDevice(const DevinceInfo* info)
{
    if (!info)
        return;
    auto* e = new ZTEquipment;
    e->m_WebPort = info->m_WebPort;
    e->m_MediaPort = info->m_MediaPort;
    e->m_ChannelNum = quint32(info->m_ChannelNum);
    e->m_AnalogNum = quint32(info->m_AnalogNum);
    e->m_Address = info->m_Address;
    e->m_P2PID = info->m_P2PID;
    e->m_DevName = info->m_DevName;
    e->m_MacAddr = info->m_MacAddr;
    e->m_DevVersion = info->m_DevVersion;
    e->m_NetMode = info->m_NetMode;
    e->m_DevType = info->m_DevType;
    e->m_Vendor = info->m_Vendor;
    e->m_bHttpAnswered = info->m_bHttpAnswered;
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    // The status is asked once, when the device enters the list. Without a devices model it counts
    // as not added.
    e->m_bAdded = devices && devices->getDeviceAddStatus(e->m_P2PID, e->m_Address, e->m_MediaPort, e->m_WebPort);
    m_rows.append(e);
}

void ZTOnlineDevicesModel::clearModel()
{
    // The deletion lies between the two reset calls, so that views do not read rows that are
    // already gone.
    beginResetModel();
    for (int i = m_rows.size() - 1; i >= 0; --i)
        delete m_rows.at(i);
    m_rows.clear();
    endResetModel();
    emit checkStateToHeaderView(0);
}

void ZTOnlineDevicesModel::getCheckDevices(QList<ZTEquipment*>& out) const
{
    // A tick on an added device is ignored, since such a device needs no adding.
    for (ZTEquipment* e : m_rows)
        if (e->m_bChecked && !e->m_bAdded)
            out << e;
}

QString ZTOnlineDevicesModel::getDeviceP2PID(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row)->m_P2PID : QString();
}

void ZTOnlineDevicesModel::updateModel()
{
    // Sorting may have been switched off through setSortEnabled(). Left off, sort() would return
    // at once, without count or reset.
    m_sortEnabled = true;
    sort(m_sortColumn, m_sortOrder);
}

void ZTOnlineDevicesModel::afterAddOnlineDevice()
{
    // The ticks are used up by the adding; left set, a device that could not be added would be
    // picked again next time.
    for (ZTEquipment* e : m_rows)
        e->m_bChecked = false;
    m_sortEnabled = true;
    sort(m_sortColumn, m_sortOrder);
}

void ZTOnlineDevicesModel::analyseDataChange()
{
    int added = 0;
    int selected = 0;
    for (const ZTEquipment* e : m_rows) {
        // An added device counts as added even when its tick is still set.
        if (e->m_bAdded)
            ++added;
        else if (e->m_bChecked)
            ++selected;
    }
    // All ticked only when there is a row to tick: an empty list, or one of
    // added devices only, leaves the header box clear.
    const int open = m_rows.size() - added;
    // With 5 rows, 2 of them added, open is 3: three ticks give 2, one or two give 1, and none
    // gives 0.
    emit checkStateToHeaderView(open > 0 && selected == open ? 2 : (selected != 0 ? 1 : 0));
    emit selectedCount(selected);
}

void ZTOnlineDevicesModel::onCheckStateChange(int state)
{
    beginResetModel();
    // Added devices are ticked as well, which has no effect on the count or on getCheckDevices().
    for (ZTEquipment* e : m_rows)
        e->m_bChecked = state == 2;
    endResetModel();
    // The header box then shows what the rows hold, not the click.
    analyseDataChange();
}
