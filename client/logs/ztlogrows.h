// A search's result as it was read from its table: the columns each row
// needs, kept compactly. The record of a row (a ZTLogBaseClass with its
// texts) is made only when asked for, so a search of a hundred thousand rows
// makes the thirty records a page shows. Immutable once handed over: any
// thread may read it or drop its last owner.
#pragma once

#include "ztlogbaseclass.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ZtLogRows
{
public:
    virtual ~ZtLogRows() = default;
    virtual int size() const = 0;
    // A new record of row i (0 <= i < size()), the caller's.
    virtual ZTLogBaseClass* make(int i) const = 0;
};

using ZtLogRowsPtr = std::shared_ptr<const ZtLogRows>;

// Rows of one kind: what the search read per row, and how a record is made
// from one (with what the search copied for all rows, such as names).
template <class Row>
class ZtLogRowsOf : public ZtLogRows
{
public:
    using Maker = std::function<ZTLogBaseClass*(const Row&)>;
    explicit ZtLogRowsOf(Maker maker) : m_maker(std::move(maker)) {}

    std::vector<Row> rows;

    int size() const override { return int(rows.size()); }
    ZTLogBaseClass* make(int i) const override { return m_maker(rows[size_t(i)]); }

private:
    Maker m_maker;
};
