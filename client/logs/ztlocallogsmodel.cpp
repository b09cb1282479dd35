#include "ztlocallogsmodel.h"

#include "ztuser.h"

#include <QThreadPool>

namespace {

QStringList texts(std::initializer_list<int> ids)
{
    QStringList out;
    for (int id : ids)
        out << LoadStringFromID(id);
    return out;
}

} // namespace

ZTLocalLogsModel::ZTLocalLogsModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers = texts({157, 489, 490, 492, 493, 494});
}

ZTLocalLogsModel::~ZTLocalLogsModel()
{
    dropMadePage();
    qDeleteAll(m_all);
}

void ZTLocalLogsModel::updateHeaderData(int mainType, bool local)
{
    m_local = local;
    if (local) {
        m_mainType = mainType;
        m_headers = mainType == 2 ? texts({157, 492, 493, 494}) : texts({157, 489, 490, 492, 493, 494});
    } else {
        m_headers = texts({157, 491, 490, 492, 493, 494});
    }
}

void ZTLocalLogsModel::dropMadePage()
{
    if (m_rows)
        qDeleteAll(m_page);
    m_page.clear();
    m_other.reset();
}

void ZTLocalLogsModel::dropResult()
{
    dropMadePage();
    qDeleteAll(m_all);
    m_all.clear();
    m_first = 0;
    // Freeing a large result took as long as the next narrow search itself:
    // the last owner goes on a pool thread.
    if (m_rows)
        QThreadPool::globalInstance()->start([old = std::move(m_rows)]() mutable { old.reset(); });
    m_rows.reset();
}

void ZTLocalLogsModel::setLogs(QList<ZTLogBaseClass*> logs)
{
    beginResetModel();
    dropResult();
    m_all = logs;
    endResetModel();
}

void ZTLocalLogsModel::resetLogModel(QList<ZTLogBaseClass*> logs)
{
    setLogs(logs);
}

void ZTLocalLogsModel::setRows(ZtLogRowsPtr rows)
{
    beginResetModel();
    dropResult();
    m_rows = std::move(rows);
    endResetModel();
}

void ZTLocalLogsModel::onePageLogs(int page)
{
    beginResetModel();
    dropMadePage();
    const int n = itemCount();
    const int first = m_pageSize * (page - 1);
    m_first = 0;
    if (n > 0 && page >= 1 && first < n) {
        m_first = first;
        const int count = qMin(m_pageSize, n - first);
        if (m_rows) {
            m_page.reserve(count);
            for (int i = first; i < first + count; ++i)
                m_page << m_rows->make(i);
        } else {
            m_page = m_all.mid(first, count);
        }
    }
    endResetModel();
}

ZTLogBaseClass* ZTLocalLogsModel::getLogForIndex(int i) const
{
    if (!m_rows)
        return m_all.value(i, nullptr);
    if (i < 0 || i >= m_rows->size())
        return nullptr;
    if (i >= m_first && i < m_first + m_page.size())
        return m_page.at(i - m_first);
    m_other.reset(m_rows->make(i));
    return m_other.get();
}

int ZTLocalLogsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_page.size();
}

int ZTLocalLogsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QModelIndex ZTLocalLogsModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_page.size() || column < 0 || column >= m_headers.size())
        return QModelIndex();
    return createIndex(row, column, m_page.at(row));
}

QVariant ZTLocalLogsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_page.size())
        return QVariant();
    const ZTLogBaseClass* r = m_page.at(index.row());
    if (index.column() == 0)
        return index.row() + 1;
    if (m_local && m_mainType == 2) {
        switch (index.column()) {
        case 1: return r->typeText;
        case 2: return r->happenTime;
        case 3: return r->contentText;
        default: return QVariant();
        }
    }
    switch (index.column()) {
    case 1: return m_local ? r->groupName : r->deviceName;
    case 2: return r->channelName;
    case 3: return r->typeText;
    case 4: return r->happenTime;
    case 5: return r->contentText;
    default: return QVariant();
    }
}

QVariant ZTLocalLogsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headers.size())
        return QVariant();
    return m_headers.at(section);
}
