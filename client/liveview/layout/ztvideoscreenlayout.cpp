/*
 * Keeps split-screen grids in an indexed list and finds one for a wanted number of windows. A grid
 * describes its windows in one of two ways: as bytes, where expandCell grows square blocks, or,
 * after SetScreens, as ScreenInfo cells with free spans; count() follows whichever is active. The
 * manager builds the list from a fixed table on the first call of instance() and is deleted at
 * program exit, after which instance() returns null.
 */
#include "ztvideoscreenlayout.h"

#include <QMutex>

#include <cstdlib>

// Every cell starts as a window of its own. Later a byte of 0 means covered, and n above 1 marks
// the top-left cell of an n x n block.
ZTVideoScreenLayout::ZTVideoScreenLayout(quint8 rows, quint8 columns, QObject* parent)
    : QObject(parent), m_nRows(rows), m_nColumns(columns), m_cells(int(rows) * columns, 1), m_nCellRows(rows),
      m_nCellColumns(columns)
{
}

int ZTVideoScreenLayout::count() const
{
    int n = 0;
    if (m_bCustom) {
        for (const auto& s : m_screens)
            if (s.value != 0)
                ++n;
        return n;
    }
    for (quint8 c : m_cells)
        if (c != 0)
            ++n;
    return n;
}

void ZTVideoScreenLayout::dimension(quint8& rows, quint8& columns) const
{
    rows = m_nRows;
    columns = m_nColumns;
}

quint8 ZTVideoScreenLayout::cellSize(quint8 row, quint8 column) const
{
    // After SetScreens the bytes still describe the grid the slot was made with.
    if (row >= m_nCellRows || column >= m_nCellColumns)
        return 0;
    return m_cells.at(int(row) * m_nCellColumns + column);
}

// Works on a copy and stores it only when the whole block could be taken, so a collision with
// another block leaves the layout unchanged. A covered cell, a size not above the current one or a
// block leaving the grid is ignored.
void ZTVideoScreenLayout::expandCell(quint8 row, quint8 column, quint8 size)
{
    if (row >= m_nCellRows || column >= m_nCellColumns)
        return;
    const int cols = m_nCellColumns;
    const quint8 current = m_cells.at(int(row) * cols + column);
    if (current == 0 || current >= size || row + size > m_nCellRows || column + size > m_nCellColumns)
        return;
    QVector<quint8> cells = m_cells;
    auto take = [&](int r, int c) {
        quint8& cell = cells[r * cols + c];
        if (cell != 1)
            return false;
        cell = 0;
        return true;
    };
    // Each pass adds one ring to the right and below: growing from 1 to 3 takes 3 cells, then 5.
    // Starting at current skips the cells the block already covers, which are 0 and would make
    // take fail.
    for (int i = current; i < size; ++i) {
        for (int j = 0; j < i; ++j)
            if (!take(row + j, column + i) || !take(row + i, column + j))
                return;
        if (!take(row + i, column + i))
            return;
    }
    cells[int(row) * cols + column] = size;
    m_cells = cells;
}

void ZTVideoScreenLayout::ClearCell()
{
    m_cells.fill(1);
}

const ztCustomScreen::ScreenInfo* ZTVideoScreenLayout::screen(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_nRows || column >= m_nColumns)
        return nullptr;
    const int index = row * m_nColumns + column;
    return index < m_screens.size() ? &m_screens.at(index) : nullptr;
}

int ZTVideoScreenLayout::getScreenValue(int row, int column) const
{
    const auto* s = screen(row, column);
    return s ? s->value : 0;
}

int ZTVideoScreenLayout::getScreenRowSize(int row, int column) const
{
    const auto* s = screen(row, column);
    return s ? s->rowSpan : 0;
}

int ZTVideoScreenLayout::getScreencolumnSize(int row, int column) const
{
    const auto* s = screen(row, column);
    return s ? s->columnSpan : 0;
}

// The caller must pass a complete grid whose sizes fit 8 bits; ImportInfo hands over only grids of
// 3 to 8 that tilesGrid accepted. The byte cells stay as they were.
void ZTVideoScreenLayout::SetScreens(const QVector<ztCustomScreen::ScreenInfo>& cells, int rows, int columns)
{
    m_screens = cells;
    m_nRows = quint8(rows);
    m_nColumns = quint8(columns);
    m_bCustom = true;
}

// --- the list -------------------------------------------------------------------------------

namespace {

struct Merge {
    quint8 row, column, size;
};

struct FixedLayout {
    quint8 rows, columns;
    std::initializer_list<Merge> merges;
};

// In list order; the merges in the order they are applied.
const FixedLayout kFixed[] = {
    {1, 1, {}},
    {2, 2, {}},
    {3, 3, {{0, 0, 2}}},
    {4, 4, {{0, 0, 3}}},
    {3, 3, {}},
    {4, 4, {{0, 0, 2}, {0, 2, 2}}},
    {5, 5, {{0, 0, 4}}},
    {4, 4, {{1, 1, 2}}},
    {5, 5, {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 2}}},
    {5, 5, {{0, 0, 3}, {0, 3, 2}}},
    {4, 4, {}},
    {5, 5, {{0, 0, 3}}},
    {5, 5, {{0, 0, 2}, {0, 2, 2}}},
    {5, 5, {{0, 0, 2}}},
    {5, 5, {}},
    {7, 7, {{0, 0, 2}, {0, 2, 2}, {2, 0, 2}, {2, 2, 3}}},
    {6, 8, {}},
    {8, 8, {}},
    {12, 12, {{0, 0, 3}, {0, 3, 3}}},
    {5, 7, {}},
    {7, 8, {}},
    {3, 3, {}},
    {4, 4, {}},
    {5, 5, {}},
    {6, 6, {}},
    {7, 7, {}},
};

QMutex g_createLock;
ZTVideoScreenLayoutManager* g_instance = nullptr;
// Keeps instance() from building a new manager after the exit handler has deleted the old one.
bool g_destroyed = false;

void destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
    g_destroyed = true;
}

} // namespace

ZTVideoScreenLayoutManager::ZTVideoScreenLayoutManager(QObject* parent) : QObject(parent)
{
    // The merges run in table order. For the 5 x 5 entry with blocks of 3 and 2, count() gives 25
    // - 8 - 3 = 14.
    for (const FixedLayout& f : kFixed) {
        auto* layout = new ZTVideoScreenLayout(f.rows, f.columns, this);
        for (const Merge& m : f.merges)
            layout->expandCell(m.row, m.column, m.size);
        m_layouts << layout;
    }
}

ZTVideoScreenLayoutManager::~ZTVideoScreenLayoutManager() = default;

ZTVideoScreenLayoutManager* ZTVideoScreenLayoutManager::instance()
{
    if (g_instance || g_destroyed)
        return g_instance;
    QMutexLocker lock(&g_createLock);
    if (!g_instance && !g_destroyed) {
        g_instance = new ZTVideoScreenLayoutManager(nullptr);
        std::atexit(destroyInstance);
    }
    return g_instance;
}

int ZTVideoScreenLayoutManager::count() const
{
    return m_layouts.size();
}

ZTVideoScreenLayout* ZTVideoScreenLayoutManager::getLayout(int index) const
{
    return index >= 0 && index < m_layouts.size() ? m_layouts.at(index) : nullptr;
}

// The first exact match wins, else the layout with the fewest windows above the request, else -1.
// A request for 3 finds no equal in the table and takes the 2 x 2 grid with 4 rather than the next
// entry with 6.
int ZTVideoScreenLayoutManager::indexForWindows(int windows) const
{
    int best = -1;
    for (int i = 0; i < kMenuLayouts && i < m_layouts.size(); ++i) {
        const int n = m_layouts.at(i)->count();
        if (n == windows)
            return i;
        if (n > windows && (best < 0 || n < m_layouts.at(best)->count()))
            best = i;
    }
    return best;
}
