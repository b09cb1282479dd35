// The split-screen layouts every window grid lays its windows out by. A
// layout number indexes one ordered list; the numbers are stored by views,
// tours and the window status, so the list's order never changes.
#pragma once

#include "ztcustomscreen.h"

#include <QObject>
#include <QVector>

class ZTVideoScreenLayout : public QObject
{
public:
    // rows x columns plain cells (every span byte 1).
    ZTVideoScreenLayout(quint8 rows, quint8 columns, QObject* parent = nullptr);

    // Windows of the layout: non-zero span bytes, or for a user-defined
    // layout the cells whose value is non-zero.
    int count() const;
    void dimension(quint8& rows, quint8& columns) const;
    // 1 plain, n >= 2 the top-left cell of an n x n window, 0 covered; 0
    // outside the grid.
    quint8 cellSize(quint8 row, quint8 column) const;
    // Grows the square at (row, column) ring by ring to size x size,
    // swallowing only plain cells; on any conflict nothing changes.
    void expandCell(quint8 row, quint8 column, quint8 size);
    void ClearCell();

    // The cells of a user-defined layout; 0 outside it.
    int getScreenValue(int row, int column) const;
    int getScreenRowSize(int row, int column) const;
    int getScreencolumnSize(int row, int column) const;
    void SetScreens(const QVector<ztCustomScreen::ScreenInfo>& cells, int rows, int columns);

    bool isCustom() const { return m_bCustom; }

    quint8 m_nRows = 0;
    quint8 m_nColumns = 0;
    QVector<quint8> m_cells;
    QVector<ztCustomScreen::ScreenInfo> m_screens;
    bool m_bCustom = false;

private:
    const ztCustomScreen::ScreenInfo* screen(int row, int column) const;

    // The grid the span bytes describe (the one the layout was made with).
    quint8 m_nCellRows = 0;
    quint8 m_nCellColumns = 0;
};

class ZTVideoScreenLayoutManager : public QObject
{
public:
    // The playback pages build managers of their own, into which no user
    // layout is installed; everything else uses instance().
    explicit ZTVideoScreenLayoutManager(QObject* parent = nullptr);
    ~ZTVideoScreenLayoutManager() override;

    // Created on first use; null once destroyed at process exit.
    static ZTVideoScreenLayoutManager* instance();

    int count() const;
    ZTVideoScreenLayout* getLayout(int index) const;
    // The first layout with exactly that many windows among the menu's
    // standard layouts (0 to 18), else the smallest one that holds them;
    // -1 when none does.
    int indexForWindows(int windows) const;

    // Layout numbers of the user-defined layout slots.
    static constexpr int kFirstCustomSlot = 21;
    static constexpr int kCustomSlots = 5;
    static constexpr int kMenuLayouts = 19;

private:
    QList<ZTVideoScreenLayout*> m_layouts;
};
