// The translucent overlay of one remote-playback window in smart-search mode:
// the user marks cells of a 22 x 15 grid by dragging rectangles. It is also
// the drop target over the picture: a channel dragged from a device tree
// becomes the channel that window searches and plays.
#pragma once

#include <QFrame>
#include <QPoint>

#include <array>

class ztChannelData;

// What the overlay asks of the playback window it lies over.
class SmartRectHost
{
public:
    virtual ~SmartRectHost() = default;
    virtual void setSelected(bool selected) = 0;
    // The channel the window shows, or null.
    virtual ztChannelData* channelOfWindow() const = 0;
};

class widget_playback_SmartRect : public QFrame
{
    Q_OBJECT
public:
    // window: the playback window (a SmartRectHost when it is one).
    explicit widget_playback_SmartRect(QWidget* window);

    // Records the size and the grid's cells; the caller resizes the window.
    void resize(QSize size);
    void mousePress(QPoint p);
    void mouseMove(QPoint p);
    void mouseRelease();

    // Words 0-14 are grid rows, bits 0-21 columns; 18 words go to the search.
    const std::array<quint32, 18>& region() const { return m_region; }
    void setDrawMode(bool on) { m_drawMode = on; }
    bool drawMode() const { return m_drawMode; }
    QSize cellSize() const { return QSize(m_cellW, m_cellH); }
    // The rectangle of cell (row, column).
    QRect cellRect(int row, int column) const;

public slots:
    void fullRect();
    void clearRect();

signals:
    void systree();
    void SendSearchVideoSig(ztChannelData* channel);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void endPress();

    QWidget* m_window = nullptr;
    std::array<quint32, 18> m_region{};
    QSize m_size = QSize(-1, -1);
    int m_cellW = 0;
    int m_cellH = 0;
    int m_extraW = 0;
    int m_extraH = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
    QPoint m_curPoint;
    bool m_drawMode = false;
};
