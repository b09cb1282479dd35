#include "ztpersonfillcheckmodel.h"

#include "cxmllanguage.h"
#include "ztcheckabletable.h"
#include "ztpersonelfillchecktable.h"

namespace {
// The editor's own words for the two kinds and the span.
enum Text {
    TextNo = 157,
    TextEdit = 1010,
    TextMainType = 1789,
    TextSubType = 1790,
    TextStart = 798,
    TextEnd = 799,
    TextRemark = 1044
};
} // namespace

ZTPersonFillCheckModel::ZTPersonFillCheckModel(QObject* parent) : ZtCheckableTableModel(parent)
{
    m_headers << QStringLiteral(" ");
    for (int n : {TextNo, TextEdit, TextMainType, TextSubType, TextStart, TextEnd, TextRemark})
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

