// The weekly schedule editor: 7 day rows (Sunday first) by 48 half-hour
// cells, painted or erased with the mouse, hour scale above and day names to
// the left. It edits one record type (one bit of each cell byte) at a time
// and leaves the other bits as they are.
#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

enum LocalScheduleType {
    LocalSchedule_Normal = 0,
    LocalSchedule_Alarm = 1,
};

// The grid proper: owns the 336 cells, draws them and handles the mouse.
class ztScheduleBoard : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kCells = 48;
    static constexpr int kBytes = kDays * kCells;

    explicit ztScheduleBoard(QWidget* parent = nullptr);
    ~ztScheduleBoard() override;

    void setData(const quint8* cells);
    quint8* getDataPointer() { return m_cells; }
    void SetRecType(int type);
    int recType() const { return m_type; }
    void UpdateScheduleView();
    void UpdateScheduleData();
    float columnWidth() const { return m_colWidth; }
    float rowHeight() const { return m_rowHeight; }
    const QPixmap& picture() const { return m_picture; }

signals:
    void ChangeSchedule(quint8* cells);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawCell(QPainter& painter);
    void DrawScale(QPainter& painter);

    quint8* m_cells = nullptr;
    int m_type = 0;
    QPoint m_press;
    QPoint m_current;
    float m_colWidth = 0;
    float m_rowHeight = 0;
    float m_cellHeight = 0;
    int m_width = 0;
    int m_height = 0;
    QPixmap m_picture;
};

class ztScheduleFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ztScheduleFrame(QWidget* parent = nullptr);

    // Copies 336 bytes; the caller keeps its buffer.
    void setData(const quint8* cells);
    // The board's own buffer, valid while the frame lives.
    quint8* getData();
    void SetRecordType(int type);
    ztScheduleBoard* board() const { return m_pBoard; }

signals:
    void ChangeScheduleReq(quint8* cells);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ztScheduleBoard* m_pBoard = nullptr;
    QStringList m_days;
    float m_colWidth = 0;
    float m_rowHeight = 0;
};
