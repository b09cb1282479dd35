// What the attendance table models with a check box per row share: a check
// box in column 0, the row number in column 1, centred cells, the header's
// tri-state value from the rows' check states and its select-all slot.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

namespace ztCheckableTable {

// 0 when no row is checked (or there are none), 2 when all are, 1 otherwise.
template <class Row>
int headerState(const QList<Row*>& rows)
{
    int checked = 0;
    for (const Row* r : rows)
        if (r->checkState == 2)
            ++checked;
    if (checked == 0)
        return 0;
    return checked == rows.size() ? 2 : 1;
}

} // namespace ztCheckableTable

class ZtCheckableTableBase : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZtCheckableTableBase(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_headers.size();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The header's state after a row's check changed (0, 1 or 2).
    void checkstatetoheadview(int state);

public slots:
    // The header's select-all box: every row takes its state.
    virtual void oncheckstatechange(int state) = 0;

protected:
    QStringList m_headers;
};

// Rows are pointers with a `checkState`; `cell` gives the display text of the
// columns from 2 on. With `m_keepsCheckOrder` the checked rows are also kept
// in the order they were checked.
template <class Row>
class ZtCheckableTableModel : public ZtCheckableTableBase
{
public:
    explicit ZtCheckableTableModel(QObject* parent = nullptr) : ZtCheckableTableBase(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (index.row() >= m_rows.size() || !m_rows.at(index.row()))
            return QVariant();
        const Row* r = m_rows.at(index.row());
        if (role == Qt::CheckStateRole)
            return index.column() == 0 ? QVariant(r->checkState) : QVariant();
        if (role != Qt::DisplayRole)
            return QVariant();
        if (index.column() == 1)
            return index.row() + 1;
        return cell(*r, index.column());
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < m_rows.size()
            && m_rows.at(index.row())) {
            Row* r = m_rows.at(index.row());
            r->checkState = value.toInt();
            if (m_keepsCheckOrder) {
                if (r->checkState == 2 && !m_checked.contains(r))
                    m_checked.append(r);
                else if (r->checkState == 0)
                    m_checked.removeAll(r);
            }
            emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
        }
        return true;
    }

    void oncheckstatechange(int state) override
    {
        beginResetModel();
        for (Row* r : qAsConst(m_rows))
            r->checkState = state;
        if (m_keepsCheckOrder)
            m_checked = state == 2 ? m_rows : QList<Row*>();
        endResetModel();
    }

protected:
    virtual QVariant cell(const Row& row, int column) const = 0;

    QList<Row*> m_rows;
    QList<Row*> m_checked;
    bool m_keepsCheckOrder = false;
};
