// The list of split-screen layouts: window counts, grids, merged windows and
// the order windows are numbered in, and how squares merge.
#include "ztvideoscreenlayout.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace {

// The span bytes row by row, rows separated by "/".
QString spans(const ZTVideoScreenLayout& l)
{
    // The corner cell of a merged window carries its size and the cells it covers carry 0. A 3 x 3
    // grid with a 2 x 2 window at the corner reads "2 0 1 / 0 0 1 / 1 1 1".
    QStringList rows;
    for (int r = 0; r < l.m_nRows; ++r) {
        QStringList cells;
        for (int c = 0; c < l.m_nColumns; ++c)
            cells << QString::number(l.cellSize(quint8(r), quint8(c)));
        rows << cells.join(QLatin1Char(' '));
    }
    return rows.join(QStringLiteral(" / "));
}

// The windows in their numbering order as "row,column xspan".
QStringList windows(const ZTVideoScreenLayout& l)
{
    // Walks the grid row by row, which is the numbering order. The same 3 x 3 grid gives "0,0x2",
    // "0,2x1", "1,2x1", "2,0x1" and so on.
    QStringList out;
    for (int r = 0; r < l.m_nRows; ++r)
        for (int c = 0; c < l.m_nColumns; ++c)
            if (const int n = l.cellSize(quint8(r), quint8(c)))
                out << QStringLiteral("%1,%2x%3").arg(r).arg(c).arg(n);
    return out;
}

} // namespace

TEST(ScreenLayouts, TheListGivesEachNumberItsGridAndWindows)
{
    struct Row {
        int number;
        int rows, columns, windows;
        // The merged windows, in numbering order ("row,column xsize").
        QStringList merged;
        // The first windows of the numbering, where their order matters.
        QStringList first;
    };
    // A square of size s replaces s * s cells by one window. Number 15 has 49 cells, three squares
    // of 2 and one of 3: 49 - 3 * 3 - 8 = 32. Numbers 21 to 25 are plain grids from 3 x 3 to 7 x 7
    // until a user layout is put into them.
    const Row table[] = {
        {0, 1, 1, 1, {}, {"0,0x1"}},
        {1, 2, 2, 4, {}, {"0,0x1", "0,1x1", "1,0x1", "1,1x1"}},
        {2, 3, 3, 6, {"0,0x2"}, {"0,0x2", "0,2x1", "1,2x1", "2,0x1", "2,1x1", "2,2x1"}},
        {3, 4, 4, 8, {"0,0x3"}, {"0,0x3", "0,3x1", "1,3x1", "2,3x1", "3,0x1"}},
        {4, 3, 3, 9, {}, {}},
        {5, 4, 4, 10, {"0,0x2", "0,2x2"}, {"0,0x2", "0,2x2", "2,0x1"}},
        {6, 5, 5, 10, {"0,0x4"}, {"0,0x4", "0,4x1", "1,4x1", "2,4x1", "3,4x1", "4,0x1"}},
        {7, 4, 4, 13, {"1,1x2"}, {"0,0x1", "0,1x1", "0,2x1", "0,3x1", "1,0x1", "1,1x2", "1,3x1"}},
        {8, 5, 5, 13, {"0,0x2", "0,2x2", "2,0x2", "2,2x2"}, {"0,0x2", "0,2x2", "0,4x1", "1,4x1", "2,0x2"}},
        {9, 5, 5, 14, {"0,0x3", "0,3x2"}, {"0,0x3", "0,3x2", "2,3x1"}},
        {10, 4, 4, 16, {}, {}},
        {11, 5, 5, 17, {"0,0x3"}, {}},
        {12, 5, 5, 19, {"0,0x2", "0,2x2"}, {}},
        {13, 5, 5, 22, {"0,0x2"}, {}},
        {14, 5, 5, 25, {}, {}},
        {15, 7, 7, 32, {"0,0x2", "0,2x2", "2,0x2", "2,2x3"}, {}},
        {16, 6, 8, 48, {}, {}},
        {17, 8, 8, 64, {}, {}},
        {18, 12, 12, 128, {"0,0x3", "0,3x3"}, {}},
        {19, 5, 7, 35, {}, {}},
        {20, 7, 8, 56, {}, {}},
        {21, 3, 3, 9, {}, {}},
        {22, 4, 4, 16, {}, {}},
        {23, 5, 5, 25, {}, {}},
        {24, 6, 6, 36, {}, {}},
        {25, 7, 7, 49, {}, {}},
    };
    ZTVideoScreenLayoutManager manager;
    // Valid numbers run from 0 to 25. The lookups after the loop check that the neighbours on both
    // sides give null.
    ASSERT_EQ(manager.count(), 26);
    for (const Row& r : table) {
        SCOPED_TRACE(r.number);
        const ZTVideoScreenLayout* l = manager.getLayout(r.number);
        ASSERT_TRUE(l);
        quint8 rows = 0, columns = 0;
        l->dimension(rows, columns);
        EXPECT_EQ(rows, r.rows);
        EXPECT_EQ(columns, r.columns);
        EXPECT_EQ(l->count(), r.windows);
        EXPECT_FALSE(l->m_bCustom);
        QStringList merged;
        // Only single cells end in "x1", so what remains are the merged windows, still in
        // numbering order.
        for (const QString& w : windows(*l))
            if (!w.endsWith(QLatin1String("x1")))
                merged << w;
        EXPECT_EQ(merged, r.merged);
        const QStringList all = windows(*l);
        // A row with an empty `first` compares two empty lists, so it makes no statement about the
        // order.
        EXPECT_EQ(all.mid(0, r.first.size()), r.first);
        EXPECT_EQ(l->parent(), &manager) << "the manager owns its layouts";
    }
    EXPECT_EQ(manager.getLayout(26), nullptr);
    EXPECT_EQ(manager.getLayout(-1), nullptr);
}

TEST(ScreenLayouts, SquaresGrowRingByRingOverPlainCellsOnly)
{
    struct Merge {
        quint8 row, column, size;
    };
    struct Row {
        const char* what;
        quint8 rows, columns;
        QList<Merge> merges;
        const char* spans;
    };
    // The merges of a row are applied in turn to one grid, and a refused merge must leave the grid
    // exactly as it was. In the last row the 3 x 3 at (1,1) needs (2,2) already for its first
    // ring. That cell holds another window, so (1,1) stays 1 and no part of the square is kept.
    const Row table[] = {
        {"2 x 2 at the corner", 3, 3, {{0, 0, 2}}, "2 0 1 / 0 0 1 / 1 1 1"},
        {"grown from 2 to 3 by the third column and row", 4, 4, {{0, 0, 2}, {0, 0, 3}},
         "3 0 0 1 / 0 0 0 1 / 0 0 0 1 / 1 1 1 1"},
        {"a square reaching a covered cell changes nothing", 4, 4, {{1, 1, 2}, {0, 0, 2}},
         "1 1 1 1 / 1 2 0 1 / 1 0 0 1 / 1 1 1 1"},
        {"a square reaching another window's corner changes nothing", 4, 4, {{0, 2, 2}, {0, 1, 2}},
         "1 1 2 0 / 1 1 0 0 / 1 1 1 1 / 1 1 1 1"},
        {"beyond the bottom edge", 3, 3, {{2, 0, 2}}, "1 1 1 / 1 1 1 / 1 1 1"},
        {"beyond the right edge", 3, 3, {{0, 2, 2}}, "1 1 1 / 1 1 1 / 1 1 1"},
        {"start outside the grid", 3, 3, {{3, 0, 2}}, "1 1 1 / 1 1 1 / 1 1 1"},
        {"a size not larger than the current one", 3, 3, {{0, 0, 2}, {0, 0, 2}, {0, 0, 1}}, "2 0 1 / 0 0 1 / 1 1 1"},
        {"on a covered cell", 3, 3, {{0, 0, 2}, {1, 1, 2}}, "2 0 1 / 0 0 1 / 1 1 1"},
        {"the later of two overlapping squares is refused whole", 5, 5, {{2, 2, 2}, {1, 1, 3}},
         "1 1 1 1 1 / 1 1 1 1 1 / 1 1 2 0 1 / 1 1 0 0 1 / 1 1 1 1 1"},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // A new layout starts with every cell at 1, the state ClearCell() brings back further
        // down.
        ZTVideoScreenLayout l(r.rows, r.columns);
        for (const Merge& m : r.merges)
            l.expandCell(m.row, m.column, m.size);
        EXPECT_EQ(spans(l), QString::fromLatin1(r.spans));
    }
    ZTVideoScreenLayout l(3, 3);
    l.expandCell(0, 0, 2);
    l.ClearCell();
    EXPECT_EQ(spans(l), QStringLiteral("1 1 1 / 1 1 1 / 1 1 1"));
    // Cells outside the grid read 0, the same value as a covered cell, so a caller cannot tell the
    // two apart by the size.
    EXPECT_EQ(l.cellSize(3, 0), 0) << "outside the grid";
    EXPECT_EQ(l.cellSize(0, 3), 0);
}

TEST(ScreenLayouts, AUserLayoutReplacesTheSlotsGrid)
{
    ZTVideoScreenLayoutManager manager;
    ZTVideoScreenLayout* slot = manager.getLayout(21);
    ASSERT_TRUE(slot);
    // A 7 x 7 grid whose top-left 2 x 3 is one window.
    QVector<ztCustomScreen::ScreenInfo> cells(49);
    cells[0].rowSpan = 2;
    cells[0].columnSpan = 3;
    // With seven columns, row 1 starts at index 7. The 2 x 3 window therefore covers 1 and 2 in
    // its first row and 7, 8 and 9 in its second.
    for (int i : {1, 2, 7, 8, 9})
        cells[i].value = 0;
    // Unlike expandCell(), this takes windows that are not square, with the row and column spans
    // held separately.
    slot->SetScreens(cells, 7, 7);
    quint8 rows = 0, columns = 0;
    slot->dimension(rows, columns);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(columns, 7);
    EXPECT_TRUE(slot->m_bCustom);
    // 49 cells less the 5 covered ones.
    EXPECT_EQ(slot->count(), 44);
    EXPECT_EQ(slot->getScreenValue(0, 0), 1);
    EXPECT_EQ(slot->getScreenRowSize(0, 0), 2);
    EXPECT_EQ(slot->getScreencolumnSize(0, 0), 3);
    // Row 1, column 2 is index 1 * 7 + 2 = 9, the last of the covered cells.
    EXPECT_EQ(slot->getScreenValue(1, 2), 0);
    EXPECT_EQ(slot->getScreenValue(7, 0), 0) << "outside the grid";
    EXPECT_EQ(slot->getScreenRowSize(0, -1), 0);
    // The span bytes still describe the 3 x 3 the slot was made with.
    EXPECT_EQ(slot->cellSize(2, 2), 1);
    // (5,5) lies inside the new 7 x 7 grid but outside the 3 x 3 that cellSize() still answers
    // for.
    EXPECT_EQ(slot->cellSize(5, 5), 0);
    // Another manager's slot is untouched.
    ZTVideoScreenLayoutManager other;
    // Each manager has its own layouts, so a user layout in one does not show up in another. Code
    // that wants to see it must use the same manager.
    EXPECT_FALSE(other.getLayout(21)->m_bCustom);
    EXPECT_EQ(other.getLayout(21)->count(), 9);
}

TEST(ScreenLayouts, ThePageFindsALayoutForAWindowCount)
{
    struct Row {
        int windows, index;
    };
    // The result is the first layout with enough windows: 5 windows get the 6 of number 2, and 11
    // get number 7, the first of the two with 13. Asking for 33 gives number 16 with 48 windows
    // although number 19 has 35, so the numbers after 18 are not considered. More than 128 gives
    // -1.
    const Row table[] = {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {10, 5}, {11, 7}, {13, 7}, {20, 13}, {33, 16}, {64, 17},
                         {65, 18}, {128, 18}, {129, -1}};
    ZTVideoScreenLayoutManager manager;
    for (const Row& r : table) {
        SCOPED_TRACE(r.windows);
        EXPECT_EQ(manager.indexForWindows(r.windows), r.index);
    }
}

TEST(ScreenLayouts, TheSharedListIsOneObject)
{
    ZTVideoScreenLayoutManager* a = ZTVideoScreenLayoutManager::instance();
    ASSERT_TRUE(a);
    // A user layout installed through one pointer is seen by all users of instance(), because they
    // share the same object.
    EXPECT_EQ(ZTVideoScreenLayoutManager::instance(), a);
    EXPECT_EQ(a->count(), 26);
}
