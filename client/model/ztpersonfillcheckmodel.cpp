/*
 * Shows a list of records as a table with a check box column and keeps it in step with one state
 * for the whole table. A tick arrives in setData() and goes straight into the shared record, then
 * the state worked out from the rows leaves through checkstatetoheadview(). In the other
 * direction, oncheckstatechange() writes one state into each row. getCheckPersonInfo() reads the
 * outcome back from the same records.
 */
#include "ztpersonfillcheckmodel.h"

#include "cxmllanguage.h"
#include "ztcheckabletable.h"
#include "ztpersonelfillchecktable.h"

namespace {
enum Text {
    TextNo = 9500,
    TextLeaveType = 9507,
    TextEdit = 9526,
    TextLeaveGroup = 9527,
    TextStart = 9528,
    TextEnd = 9529,
    TextRemark = 9530
};
} // namespace

ZTPersonFillCheckModel::ZTPersonFillCheckModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers << QStringLiteral(" ");
    // This order has to match the column numbers in data(): the blank header is column 0, TextNo
    // column 1 and TextRemark column 7. A text added here also raises columnCount().
    for (int n : {TextNo, TextEdit, TextLeaveGroup, TextLeaveType, TextStart, TextEnd, TextRemark})
        m_headers << LoadStringFromID(n);
}

ZTPersonFillCheckModel::~ZTPersonFillCheckModel() = default;

int ZTPersonFillCheckModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ZTPersonFillCheckModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant ZTPersonFillCheckModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (index.row() >= m_rows.size() || !m_rows.at(index.row()))
        return QVariant();
    const FillCheckInfo* c = m_rows.at(index.row());
    if (role == Qt::CheckStateRole)
        return index.column() == 0 ? QVariant(c->checkState) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    // Rows are numbered from 1. Column 2 has no case, so it shows no text.
    case 1: return index.row() + 1;
    case 3: return c->MainType;
    case 4: return c->SubType;
    case 5: return c->StartTime;
    case 6: return c->EndTime;
    case 7: return c->Remark;
    default: return QVariant();
    }
}

bool ZTPersonFillCheckModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role == Qt::CheckStateRole && value.isValid() && index.isValid() && index.row() < m_rows.size() &&
        m_rows.at(index.row())) {
        m_rows.at(index.row())->checkState = value.toInt();
        analyseDataChange();
    }
    return true;
}

QVariant ZTPersonFillCheckModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QVariant();
}

Qt::ItemFlags ZTPersonFillCheckModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTPersonFillCheckModel::getFillCheckInfo(QList<FillCheckInfo*> list)
{
    beginResetModel();
    m_rows = list;
    // Later loops over m_rows use the pointers untested, so null entries must go before the views
    // read the rows again.
    m_rows.removeAll(nullptr);
    endResetModel();
}

QList<FillCheckInfo*> ZTPersonFillCheckModel::getCheckPersonInfo() const
{
    QList<FillCheckInfo*> checked;
    // 2 is Qt::Checked; a partial state (1) is left out.
    for (FillCheckInfo* c : m_rows)
        if (c->checkState == 2)
            checked.append(c);
    return checked;
}

void ZTPersonFillCheckModel::analyseDataChange()
{
    emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
}

void ZTPersonFillCheckModel::oncheckstatechange(int state)
{
    // Each row may change, so a reset makes the views read them all again. No signal goes back to
    // the header from here.
    beginResetModel();
    for (FillCheckInfo* c : qAsConst(m_rows))
        c->checkState = state;
    endResetModel();
}
