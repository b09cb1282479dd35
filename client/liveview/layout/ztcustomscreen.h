// The canvas of the custom layout editor: a square grid of cells over which
// the user drags a rectangle and merges it into one window. The stored user
// layouts are objects of the same class used as plain data holders.
#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class ztCustomScreen : public QWidget
{
    Q_OBJECT
public:
    struct ScreenInfo {
        qint32 value = 1;       // non-zero where a window starts; 0 covered
        qint32 rowSpan = 1;
        qint32 columnSpan = 1;
        qint32 right_line = 0;  // 1: the border to the right lies inside a window
        qint32 buttom_line = 0; // 1: the border below lies inside a window
        QRect rect;             // on the editor's canvas only
    };

    // One merged group of cells, in the order the groups were made.
    struct selScreenInfo {
        QRect rect;
        QVector<int> cells;
        int SelRect_left_top = 0;
        int SelRect_right_bottom = 0;
    };

    static constexpr int kWidth = 670;
    static constexpr int kHeight = 450;
    static constexpr int kMinGrid = 3;
    static constexpr int kMaxGrid = 8;

    explicit ztCustomScreen(QWidget* parent = nullptr);

    void initLayout();
    // A plain square grid of n + 3 rows and columns.
    void setLayout(int n);
    void loadLayout(const QVector<ScreenInfo>& entries, const QString& name, int rows, int columns,
                    const QList<selScreenInfo>& groups, const QPixmap& picture = QPixmap());
    void getdimension(int& rows, int& columns) const;
    void mergeLayout();
    void unmergeLayout();
    void removeIntersects(const QRect& r);
    void refreshCell(int index);
    void calculatCellSize();
    ScreenInfo cellValue(int row, int column) const;

    // The selected cell range, snapped to cell borders; empty when nothing is
    // selected.
    QRect selection() const { return m_selRect; }
    bool hasSelection() const { return m_selFirst >= 0 && m_selLast >= 0; }
    // The cell rectangle of (row, column) on the canvas for a rows x columns grid.
    static QRect cellRect(int row, int column, int rows, int columns);

    QPoint m_pressPoint;
    QPoint m_movePoint;
    QRect m_selRect;
    int m_nColumns = 3;
    int m_nRows = 3;
    bool m_bPressing = false;
    QString m_name;
    QVector<ScreenInfo> m_screens;
    QList<selScreenInfo> m_selScreens;
    QPixmap m_pixmap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The cell holding p; a point in the frame or in a pixel no cell covers
    // takes the nearest cell, so every drag selects whole cells. The last
    // holding cell in index order wins where neighbours overlap by a pixel.
    int cellAt(const QPoint& p, int stopAt = -1) const;
    void clearSelection();
    void drawGrid(bool dashed);
    void dissolve(int group);

    // Cell indices of the selection's top-left and bottom-right cells.
    int m_selFirst = -1;
    int m_selLast = -1;
};
