// The week grid of the AI schedule page: seven day bands, one row per AI
// function kind in each, 48 half hours per row, each kind in its colour.
// A left-button rectangle inverts the cells of the chosen kind only. The
// grid keeps its own copy of the week and hands it back after each drag.
#pragma once

#include <QColor>
#include <QFrame>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <vector>

class ztSetupScheduleFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ztSetupScheduleFrame(QWidget* parent = nullptr);

    // Copies 7 x rowsPerDay x 48 bytes; null data or rowsPerDay <= 0 holds none.
    void setData(unsigned char* data, bool* modified, int rowsPerDay);
    unsigned char* getDataPointer() { return m_data.empty() ? nullptr : m_data.data(); }
    void SetType(QString kind) { m_kind = kind; }
    // The bit of a byte that marks its half hour as on (0 to 7).
    void SetRecType(int bit);

    int rowsPerDay() const { return m_rows; }
    int labelWidth() const { return m_labelWidth; }
    float cellWidth() const { return m_cellWidth; }
    float rowHeight() const { return m_rowHeight; }
    static int kindIndex(const QString& kind);
    static QColor kindColor(int row);

signals:
    void ChangeSchedule(quint8* data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updatePaintInfo();
    void DrawLines();
    void UpdateScheduleView();
    void DrawCell(QPainter& p, int bit);
    void DrawScale(QPainter& p);
    void UpdateScheduleData();

    QStringList m_days;
    int m_labelWidth = 0;
    QString m_kind = QStringLiteral("fd");
    int m_kindIndex = 0;
    std::vector<unsigned char> m_data;
    int m_rows = 0;
    bool* m_modified = nullptr;
    int m_recType = 0;
    float m_cellWidth = 0;
    float m_rowHeight = 0;
    float m_cellHeight = 0;
    QPixmap m_scale;
    QPixmap m_cells;
    QPoint m_start;
    QPoint m_current;
    bool m_dragging = false;
};
