// What the attendance table models with a check box per row share: the
// header's tri-state value from the rows' check states.
#pragma once

#include <QList>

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
