/*
 * Backs the table of save folders with two parallel lists: m_records holds the folders in effect,
 * m_rows the copies shown and edited. Edits stay in the rows until SaveDiskChangeState copies them
 * into the records and writes the settings, while SwitchPath and UpdataDiskFreesize carry changes
 * from the records to the rows. Status 0 is a folder not in use, 1 one in use, 2 the current one,
 * and 3 a picture or video folder that has no row. The lists are matched by index, so the records
 * of status 3 must stay at the end.
 */
#include "ztlocalrecdiskmodel.h"

#include "cxmllanguage.h"
#include "globalarg.h"
#include "localrecoperatmodel.h"
#include "model_msghelper.h"
#include "ztappsettings.h"
#include "ztlocaldiskinfo.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecordoperator.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

// None of the functions below locks it. Adding a lock to one that is called by a holder would
// deadlock, since a QMutex is not recursive by default.
QMutex ztLocalRecDiskModel::s_localSaveMutex;

ztLocalRecDiskModel* ztLocalRecDiskModel::getInstance()
{
    // Made on first use and not destroyed. The model belongs to the thread of that first call, and
    // queued calls to it run there.
    static ztLocalRecDiskModel* model = new ztLocalRecDiskModel;
    return model;
}

ztLocalRecDiskModel::ztLocalRecDiskModel() : QAbstractTableModel(nullptr)
{
    // The empty title is for the check box column; with the seven texts it makes the 8 columns
    // that columnCount reports.
    m_headers << QString();
    for (int id : {107, 1115, 1116, 1117, 1118, 1119, 1174})
        m_headers << LoadStringFromID(id);
    // Made on the GUI thread before any disk scan runs, often by a caller
    // that holds s_localSaveMutex already (the page opening): no lock here.
    InitSavePath();
    LocalRecOperatModel::getLocalReModel()->setSavePath(m_curPath);
    // When the signal is emitted from another thread, Qt queues the slot to the model's own
    // thread, where the rows may be touched.
    connect(this, &ztLocalRecDiskModel::UpdataFreesize, this, &ztLocalRecDiskModel::UpdataDiskFreesize);
}

ztLocalRecDiskModel::~ztLocalRecDiskModel()
{
    qDeleteAll(m_records);
    qDeleteAll(m_rows);
}

QString ztLocalRecDiskModel::defaultFolder()
{
    return QDir::homePath() + QLatin1Char('/') + GlobalArg::programName() + QStringLiteral("/localRecordFile");
}

// Gives the MB to keep free out of avail. 20000 gives 9216 and leaves 10784 for recordings; 5000
// gives 3976 and leaves 1024; 800 gives 800 and leaves nothing.
quint64 ztLocalRecDiskModel::defaultReserve(quint64 avail)
{
    if (avail >= 12288)
        return 9216;
    // Too small a volume for 1 GB of records: all of it is reserve, full at once.
    return avail > 1024 ? avail - 1024 : avail;
}

QString ztLocalRecDiskModel::reserveText(quint64 reserveMb)
{
    return QStringLiteral("%1.%2").arg(reserveMb / 1024).arg(reserveMb % 1024);
}

ZTSavePathInfo* ztLocalRecDiskModel::makeRecord(const QString& path, int status)
{
    auto* r = new ZTSavePathInfo;
    r->path = path;
    r->status = status;
    return r;
}

void ztLocalRecDiskModel::initSaveVideoPath()
{
    // Pointers to the former records are invalid from here on. The rows are left alone until
    // rebuildRows runs.
    qDeleteAll(m_records);
    m_records.clear();
    for (const ZtSavePathSetting& e : ZTAppSettings::instance()->localRecordSavePaths()) {
        // A drive that is gone takes its folder out of the list.
        if (!QFileInfo::exists(ZTLocalDiskInfo::volumePrefix(e.path) + QStringLiteral("//")))
            continue;
        // A folder in use that is missing is made here, so that its volume
        // is what the table shows.
        if (e.status == 1 || e.status == 2)
            ZTLocalDiskInfo::makeFolder(e.path);
        ZTSavePathInfo* r = makeRecord(e.path, e.status);
        r->reserve = e.reservedSize;
        r->reserveText = e.retainSize;
        r->systemDisk = ZTLocalDiskInfo::isSystemDisk(e.path);
        quint64 total = 0, free = 0;
        // If the size cannot be read, the folder stays in the list with the record's initial sizes
        // and hasSpace.
        if (ZTLocalDiskInfo::getDiskSizeInfo(e.path, total, free)) {
            r->total = total;
            r->free = free;
            // A folder whose free space just equals its reserve counts as full: 9216 against 9216
            // gives false.
            r->hasSpace = r->reserve < free;
        }
        m_records.append(r);
    }
}

void ztLocalRecDiskModel::InitSavePath()
{
    initSaveVideoPath();
    // Also the case when settings exist but the drives of all their folders are gone.
    if (m_records.isEmpty()) {
        const QString folder = defaultFolder();
        // mkdir makes one level only, so the parent comes first. A folder that exists already
        // makes it return false, which does not matter here.
        QDir().mkdir(QFileInfo(folder).path());
        QDir().mkdir(folder);
        quint64 total = 0, avail = 0;
        if (ZTLocalDiskInfo::getDiskSizeInfo(folder, total, avail)) {
            // Status 0 lists the default folder unchecked, so there is no current folder until one
            // is checked and saved.
            ZTSavePathInfo* r = makeRecord(folder, 0);
            r->total = total;
            r->reserve = defaultReserve(avail);
            r->free = avail > r->reserve ? avail - r->reserve : 0;
            r->hasSpace = avail > r->reserve;
            r->reserveText = reserveText(r->reserve);
            m_records.append(r);
        }
    }
    // These must come after the save folders: SaveDiskChangeState and SwitchPath stop at the first
    // status 3 and pair records with rows by index.
    ZTAppSettings* s = ZTAppSettings::instance();
    for (const QString& other :
         {s->picturePath.value(), s->videoPath.value(), s->devicePicturePath.value(), s->deviceVideoPath.value()})
        m_records.append(makeRecord(other, 3));
    rebuildRows();
}

// Builds the rows anew from the records, so edits not yet saved are lost.
void ztLocalRecDiskModel::rebuildRows()
{
    // The reset begins before the rows are deleted because model indexes carry pointers to them.
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    m_curPath.clear();
    for (const ZTSavePathInfo* r : m_records) {
        if (r->status == 3)
            continue;
        auto* row = new ZTSavePathRow;
        row->path = r->path;
        row->total = r->total;
        row->free = r->free;
        row->reserve = r->reserve;
        row->systemDisk = r->systemDisk;
        row->reserveText = r->reserveText;
        row->current = r->status == 2 ? 1 : 0;
        // Should several records have status 2, the first one gives the current path.
        if (r->status == 2 && m_curPath.isEmpty())
            m_curPath = r->path;
        // 2 and 0 are the values of Qt::Checked and Qt::Unchecked, which data() returns as they
        // are.
        row->checkState = r->status != 0 ? 2 : 0;
        m_rows.append(row);
    }
    endResetModel();
}

void ztLocalRecDiskModel::WriteSaveVideoPath()
{
    QList<ZtSavePathSetting> entries;
    int cur = -1;
    for (const ZTSavePathInfo* r : m_records) {
        if (r->status == 3)
            continue;
        // cur counts within entries, not within m_records, and stays -1 without a current folder.
        // Statuses 1 and 2 followed by four of 3 give two entries and cur 1.
        if (r->status == 2 && cur < 0)
            cur = entries.size();
        ZtSavePathSetting e;
        e.path = r->path;
        e.status = r->status;
        e.reservedSize = r->reserve;
        e.retainSize = r->reserveText;
        entries.append(e);
    }
    ZTAppSettings::instance()->setLocalRecordSavePaths(entries, cur);
}

int ztLocalRecDiskModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ztLocalRecDiskModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 8;
}

QModelIndex ztLocalRecDiskModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= 8)
        return QModelIndex();
    // The row pointer travels in the index, and data() and setData() use it without a lookup; an
    // index kept across rebuildRows would point to a deleted row.
    return createIndex(row, column, m_rows.at(row));
}

QVariant ztLocalRecDiskModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

QVariant ztLocalRecDiskModel::data(const QModelIndex& index, int role) const
{
    const auto* row = index.isValid() ? static_cast<ZTSavePathRow*>(index.internalPointer()) : nullptr;
    if (!row)
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    // Sizes are held in MB and shown in GB with three decimals: 1536 becomes "1.500".
    const auto gb = [](quint64 mb) { return QString::number(double(mb) / 1024.0, 'f', 3); };
    if (role == Qt::CheckStateRole && index.column() == 0)
        return row->checkState;
    if (role == Qt::EditRole && index.column() == 6)
        return row->reserveText;
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1: return index.row() + 1;
    case 2: return row->path;
    case 4: return gb(row->total);
    case 5: return gb(row->free);
    case 6: return row->reserveText;
    // The text appears only in the current folder's row and only while recording runs.
    case 7: return row->current == 1 && m_bRecording ? LoadStringFromID(1120) : QString();
    default: return QVariant();
    }
}

Qt::ItemFlags ztLocalRecDiskModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == 6)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ztLocalRecDiskModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    auto* row = index.isValid() ? static_cast<ZTSavePathRow*>(index.internalPointer()) : nullptr;
    if (!row)
        return false;
    if (role == Qt::EditRole) {
        bool ok = false;
        const double gb = value.toString().trimmed().toDouble(&ok);
        // The reserve in GB may not exceed the row's free space, and on the system disk it must be
        // at least 3. With 51200 MB free, 50 is accepted and 50.1 refused; 2.5 passes on a data
        // disk only. The column is not checked here, since flags() makes column 6 alone editable.
        if (!ok || gb > double(row->free) / 1024.0 || gb < (row->systemDisk ? 3.0 : 0.0))
            return false;
        row->reserveText = QString::number(gb, 'f', 3);
        // Stored as whole MB with the fraction cut off: 2.5 gives 2560 and the text "2.500".
        row->reserve = quint64(gb * 1024.0);
        emit dataChanged(index, index);
        return true;
    }
    if (role == Qt::CheckStateRole) {
        row->checkState = value.toInt();
        // Keeps the header's check box in step with the rows.
        analyseDataChange();
        emit dataChanged(index, index);
        return true;
    }
    return false;
}

// Changes the shown path only; the record keeps the old one until SaveDiskChangeState.
void ztLocalRecDiskModel::setRowPath(int i, const QString& path)
{
    if (ZTSavePathRow* r = row(i)) {
        r->path = path;
        emit dataChanged(createIndex(i, 2, r), createIndex(i, 2, r));
    }
}

void ztLocalRecDiskModel::setRecording(bool on)
{
    // exchange swaps and returns the old value in one step, so repeated calls with the same state
    // do not queue further repaints.
    if (m_bRecording.exchange(on) == on)
        return;
    // The rows belong to the GUI thread; the scan only flips the flag.
    QMetaObject::invokeMethod(this, [this] {
        // Tested when the queued call runs, because the rows may have changed since it was queued.
        if (!m_rows.isEmpty())
            emit dataChanged(index(0, 7), index(m_rows.size() - 1, 7));
    }, Qt::QueuedConnection);
}

// Gives all rows the same state. It does not call analyseDataChange, so no checkStateToHeaderView
// comes back from here.
void ztLocalRecDiskModel::onCheckStateChange(int state)
{
    beginResetModel();
    for (ZTSavePathRow* r : m_rows)
        r->checkState = state;
    endResetModel();
}

void ztLocalRecDiskModel::analyseDataChange()
{
    int checked = 0;
    for (const ZTSavePathRow* r : m_rows)
        checked += r->checkState == 2 ? 1 : 0;
    // 0 for none checked, 2 for all, 1 for some: one of three rows gives 1. Zero is tested first,
    // so an empty table gives 0 and not "all".
    emit checkStateToHeaderView(checked == 0 ? 0 : checked == m_rows.size() ? 2 : 1);
}

void ztLocalRecDiskModel::updataCheck()
{
    analyseDataChange();
    // An empty reset makes attached views read everything again, at the price of their selection.
    beginResetModel();
    endResetModel();
}

// The first loop only checks, so a refusal leaves the records and settings unchanged and the edits
// still in the rows.
void ztLocalRecDiskModel::SaveDiskChangeState()
{
    const int n = qMin(m_records.size(), m_rows.size());
    for (int i = 0; i < n; ++i) {
        const ZTSavePathInfo* r = m_records.at(i);
        const ZTSavePathRow* row = m_rows.at(i);
        if (r->status != 2)
            continue;
        // While recording, the current folder must keep its path, its reserve and its check.
        // Checking a row above it passes this test although it makes that row current; the folder
        // change sent at the end covers that case.
        const bool harmless = row->path == r->path && row->reserve == r->reserve && row->checkState != 0;
        ZTLocalRecordOperator* recorder = ZTLocalRecordOperator::getLocalRecOperator();
        if (!harmless && recorder && recorder->isRecord()) {
            Msg().warning(LoadStringFromID(1121));
            return;
        }
    }
    // Must be read before the loop below overwrites the statuses and paths.
    QString before;
    for (const ZTSavePathInfo* r : m_records)
        if (r->status == 2 && before.isEmpty())
            before = r->path;
    bool first = true;
    QString after;
    for (int i = 0; i < m_records.size() && i < m_rows.size(); ++i) {
        ZTSavePathInfo* r = m_records.at(i);
        ZTSavePathRow* row = m_rows.at(i);
        if (r->status == 3)
            break;
        if (row->checkState != 0) {
            // The first checked row becomes the current folder and the other checked ones stand
            // by: unchecked, checked, checked gives 0, 2, 1. With none checked, after stays empty
            // and no folder change is sent.
            r->status = first ? 2 : 1;
            row->current = first ? 1 : 0;
            if (first)
                after = row->path;
            first = false;
        } else {
            r->status = 0;
            row->current = 0;
        }
        r->path = row->path;
        r->reserve = row->reserve;
        r->reserveText = row->reserveText;
        r->systemDisk = row->systemDisk = ZTLocalDiskInfo::isSystemDisk(row->path);
        r->hasSpace = r->reserve < r->free;
    }
    m_curPath = after;
    // Writes from m_records, so it has to follow the loop that updates them.
    WriteSaveVideoPath();
    analyseDataChange();
    beginResetModel();
    endResetModel();
    Msg().success(LoadStringFromID(1122));
    // Another current folder reaches the recorder as a folder change: its
    // channels go on in the new folder instead of filling the old one unwatched.
    if (!after.isEmpty() && after != before)
        emit ztLocalDiskMng::getInstance()->diskPathChange(after);
}

// Shows a current folder that was changed in the records. Unsaved paths, reserves and checks in
// the rows are kept, and m_curPath keeps its value when no record has status 2.
void ztLocalRecDiskModel::SwitchPath()
{
    for (int i = 0; i < m_records.size() && i < m_rows.size(); ++i) {
        if (m_records.at(i)->status == 3)
            break;
        m_rows.at(i)->current = m_records.at(i)->status == 2 ? 1 : 0;
        if (m_records.at(i)->status == 2)
            m_curPath = m_records.at(i)->path;
    }
    analyseDataChange();
    beginResetModel();
    endResetModel();
}

void ztLocalRecDiskModel::UpdataDiskFreesize()
{
    // Bounded by the rows as well, so the records of status 3 behind them are not reached.
    for (int i = 0; i < m_records.size() && i < m_rows.size(); ++i)
        m_rows.at(i)->free = m_records.at(i)->free;
    beginResetModel();
    endResetModel();
}

// Measures the records only; the table shows the new values after UpdataDiskFreesize has copied
// them to the rows.
void ztLocalRecDiskModel::updateDiskSizeRsp()
{
    for (ZTSavePathInfo* r : m_records) {
        quint64 total = 0, free = 0;
        // A failed reading or a volume below 100 MB keeps the last free and hasSpace values
        // instead of replacing them.
        if (ZTLocalDiskInfo::getDiskSizeInfo(r->path, total, free) && total >= 100) {
            r->free = free;
            r->hasSpace = r->reserve < free;
        }
    }
}
