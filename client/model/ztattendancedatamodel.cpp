/*
 * Turns device records into checkable table rows and keeps track of which are checked.
 * SetAttendanceRecord appends rows, ClearCurRecord drops them, and a caller that wants a fresh
 * list has to clear first. Checks arrive one at a time through setData, which reports the new
 * overall state to the header, or for the whole table through oncheckstatechange. Both update the
 * rows and the list of checked records together.
 */
#include "ztattendancedatamodel.h"

#include "cxmllanguage.h"
#include "ztcheckabletable.h"

namespace {
enum Text { TextNo = 9500, TextName = 9501, TextStart = 9528, TextEnd = 9529, TextReplay = 9531 };
} // namespace

ZTAttendanceDataModel::ZTAttendanceDataModel(QObject* parent) : QAbstractTableModel(parent)
{
    // The blank first header belongs to the check mark column. The column count is the length of
    // this list, 6, so a header added here adds a column that data must also fill.
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextName, TextStart, TextEnd, TextReplay})
        m_headers << LoadStringFromID(n);
}

ZTAttendanceDataModel::~ZTAttendanceDataModel()
{
    // The rows have no QObject parent, so the model deletes them itself; m_checked only borrows
    // the same pointers.
    qDeleteAll(m_rows);
}

int ZTAttendanceDataModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTAttendanceDataModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ZTAttendanceDataModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (index.row() >= m_rows.size())
        return QVariant();
    const ZTAttendanceRecordObj* r = m_rows.at(index.row());
    if (role == Qt::CheckStateRole)
        return index.column() == 0 ? QVariant(r->checkState) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    // The number is the row's position, not stored data, so it starts again at 1 after a clear.
    case 1: return index.row() + 1;
    case 2: return r->name;
    case 3: return r->start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 4: return r->end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default: return QVariant();
    }
}

bool ZTAttendanceDataModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < m_rows.size()) {
        ZTAttendanceRecordObj* r = m_rows.at(index.row());
        r->checkState = value.toInt();
        // 2 is Qt::Checked and 0 Qt::Unchecked. The contains test keeps a row that is checked
        // twice from being listed twice.
        if (r->checkState == 2 && !m_checked.contains(r))
            m_checked.append(r);
        else if (r->checkState == 0)
            m_checked.removeAll(r);
        emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
    }
    return true;
}

QVariant ZTAttendanceDataModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags ZTAttendanceDataModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTAttendanceDataModel::SetAttendanceRecord(const QList<QJsonObject>& records, const QMap<qint64, QString>& names)
{
    beginResetModel();
    for (const QJsonObject& record : records) {
        const qint64 id = record.value(QLatin1String("MatchedFaceId")).toVariant().toLongLong();
        auto name = names.find(id);
        // Id 0, which a missing or unreadable "MatchedFaceId" also gives, is skipped even if the
        // map has a name for it. A person matched in several records gets a row for each.
        if (id == 0 || name == names.end())
            continue;
        auto* r = new ZTAttendanceRecordObj;
        r->name = name.value();
        // Going through QVariant accepts the seconds as a JSON number or as text; they are then
        // cut to 32 bits. 1700000000 reads as 2023-11-14 22:13:20, and a missing time as the start
        // of 1970.
        r->start = QDateTime::fromSecsSinceEpoch(
            qint64(quint32(record.value(QLatin1String("StartTime")).toVariant().toULongLong())), Qt::UTC);
        r->end = QDateTime::fromSecsSinceEpoch(
            qint64(quint32(record.value(QLatin1String("EndTime")).toVariant().toULongLong())), Qt::UTC);
        r->channel = record.value(QLatin1String("Chn")).toInt();
        m_rows.append(r);
    }
    endResetModel();
}

void ZTAttendanceDataModel::ClearCurRecord()
{
    beginResetModel();
    qDeleteAll(m_rows);
    m_rows.clear();
    // These pointers refer to the rows just deleted, so the list must be emptied in the same step.
    m_checked.clear();
    endResetModel();
}

// Applies the header's state to all rows and sends no checkstatetoheadview back, so the header is
// not answered with its own change.
void ZTAttendanceDataModel::oncheckstatechange(int state)
{
    beginResetModel();
    for (ZTAttendanceRecordObj* r : qAsConst(m_rows))
        r->checkState = state;
    // Checking everything lists the records in row order, replacing the order in which they were
    // checked before.
    m_checked = state == 2 ? m_rows : QList<ZTAttendanceRecordObj*>();
    endResetModel();
}
