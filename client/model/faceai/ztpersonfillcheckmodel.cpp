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

ZTPersonFillCheckModel::ZTPersonFillCheckModel(QObject* parent) : ZtCheckableTableModel(parent)
{
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextEdit, TextLeaveGroup, TextLeaveType, TextStart, TextEnd, TextRemark})
        m_headers << LoadStringFromID(n);
}

ZTPersonFillCheckModel::~ZTPersonFillCheckModel() = default;

QVariant ZTPersonFillCheckModel::cell(const FillCheckInfo& row, int column) const
{
    const FillCheckInfo* c = &row;
    switch (column) {
    case 3: return c->MainType;
    case 4: return c->SubType;
    case 5: return c->StartTime;
    case 6: return c->EndTime;
    case 7: return c->Remark;
    default: return QVariant();
    }
}

void ZTPersonFillCheckModel::getFillCheckInfo(QList<FillCheckInfo*> list)
{
    beginResetModel();
    m_rows = list;
    m_rows.removeAll(nullptr);
    endResetModel();
}

QList<FillCheckInfo*> ZTPersonFillCheckModel::getCheckPersonInfo() const
{
    QList<FillCheckInfo*> checked;
    for (FillCheckInfo* c : m_rows)
        if (c->checkState == 2)
            checked.append(c);
    return checked;
}

void ZTPersonFillCheckModel::analyseDataChange()
{
    emit checkstatetoheadview(ztCheckableTable::headerState(m_rows));
}

