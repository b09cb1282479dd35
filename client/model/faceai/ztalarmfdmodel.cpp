/*
 * Serves and edits a table whose rows are key-value maps, with the column number choosing the key.
 * setAlarmInfo() replaces the rows, data() and setData() read and change single values, and rows()
 * hands the maps back with the edits in them. Rows are found by map key while rowCount() is the
 * map's size, so the keys have to run from 0 without gaps.
 */
#include "ztalarmfdmodel.h"

#include "cxmllanguage.h"

// The headers are copied, so later changes to the caller's list do not reach the table. The names
// are in policy order: policy 0 takes text 1021, policy 2 takes 1023.
ztalarmFDmodel::ztalarmFDmodel(QStringList& headers)
    : m_headers(headers),
      m_policyNames{LoadStringFromID(1021), LoadStringFromID(1022), LoadStringFromID(1023)}
{
}

void ztalarmFDmodel::setAlarmInfo(const Rows& rows)
{
    // An empty answer keeps what the table shows.
    if (rows.isEmpty())
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QString ztalarmFDmodel::policyName(int policy) const
{
    return policy >= 0 && policy < m_policyNames.size() ? m_policyNames.at(policy) : QString();
}

// Changes no data; the reset makes attached views read every cell again.
void ztalarmFDmodel::ShowGroupinfo()
{
    beginResetModel();
    endResetModel();
}

int ztalarmFDmodel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ztalarmFDmodel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ztalarmFDmodel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // value() gives an empty map for a missing row instead of inserting one. CanDel then reads as
    // 0, which is why the display branch also asks contains().
    const QMap<QString, QVariant> row = m_rows.value(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        // Groups that cannot be deleted show their policy as fixed text; a
        // policy without a name shows nothing.
        if (column == 3 && m_rows.contains(index.row()) && row.value(QStringLiteral("CanDel")).toInt() == 0)
            return policyName(row.value(QStringLiteral("Policy")).toInt()).isEmpty()
                       ? QVariant()
                       : QVariant(policyName(row.value(QStringLiteral("Policy")).toInt()));
        return {};
    }
    if (role == AlarmOutRole)
        return column == 5 ? row.value(QStringLiteral("AlarmOut")) : QVariant();
    // Raw values go out under the edit role only, so the display role stays blank everywhere but
    // in column 3.
    if (role != Qt::EditRole)
        return {};
    switch (column) {
    case 0:
        return row.value(QStringLiteral("Policy")).toInt();
    case 1:
        return row.value(QStringLiteral("Name")).toString();
    case 2:
        return row.value(QStringLiteral("EnableAlarm")).toInt();
    case 3:
        // The counterpart of the display branch: a fixed group has text but no edit value, a
        // deletable group an edit value but no text.
        if (row.value(QStringLiteral("CanDel")).toInt() == 0)
            return {};
        return row.value(QStringLiteral("Policy")).toInt();
    case 4:
        return row.value(QStringLiteral("Similarity")).toInt();
    case 5:
    case 6:
        return row.value(QStringLiteral("PolicyConfigs"));
    case 7:
        return row.value(QStringLiteral("EnableChnAlarm"));
    default:
        return {};
    }
}

bool ztalarmFDmodel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The contains() test comes before operator[] below, which would otherwise add a row for an
    // unknown number.
    if (role != Qt::EditRole || !value.isValid() || !index.isValid() || !m_rows.contains(index.row()))
        return false;
    QMap<QString, QVariant>& row = m_rows[index.row()];
    switch (index.column()) {
    case 0:
        row.insert(QStringLiteral("Policy"), value.toInt());
        // Column 3 shows the same Policy value, so the change is announced from column 0 through
        // 3.
        emit dataChanged(index, this->index(index.row(), 3));
        return true;
    case 1:
        row.insert(QStringLiteral("Name"), value.toString());
        return true;
    case 3:
        row.insert(QStringLiteral("Policy"), value.toInt());
        return true;
    case 5:
    case 6:
        row.insert(QStringLiteral("PolicyConfigs"), value);
        return true;
    case 7:
        row.insert(QStringLiteral("EnableChnAlarm"), value);
        return true;
    default:
        return false;
    }
}

QVariant ztalarmFDmodel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return {};
}

Qt::ItemFlags ztalarmFDmodel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() >= 1 && index.column() <= 4)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// The row has to exist already: operator[] would add a missing one and rowCount() would grow
// without the views being told.
void ztalarmFDmodel::Setsimilaritydata(int row, int value)
{
    m_rows[row].insert(QStringLiteral("Similarity"), value);
}

void ztalarmFDmodel::SetEnabledata(int row, int value)
{
    m_rows[row].insert(QStringLiteral("EnableAlarm"), value);
}
