// The week-schedule editor of the parameter forms: 7 day rows (Sunday
// first) by 48 half-hour cells, one bit per kind. A drag over cells paints
// the chosen kind, or clears it when the drag starts on a cell that has it;
// a press on a day name or an hour column's heading does the same to the
// whole row or column; a day is copied to another day or to all of them.
// With exclusive kinds a half hour holds at most one of them.
#pragma once

#include <QColor>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <array>

class QButtonGroup;
class QComboBox;

class ZtWeekSchedule : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDays = 7, kCells = 48;
    using Week = std::array<quint64, kDays>; // bit k of day d: cell k

    ZtWeekSchedule(const QStringList& kinds, bool exclusive, QWidget* parent);

    void setWeek(int kind, const Week& week);
    Week week(int kind) const { return m_weeks.value(kind); }
    bool changed(int kind) const { return m_changed.value(kind); }
    int kindCount() const { return m_weeks.size(); }
    void chooseKind(int kind);
    int chosenKind() const { return m_kind; }
    static QColor colourOf(int kind);
    // The grid, and where the middle of a cell, a day name and an hour heading lie on it.
    QWidget* grid() const { return m_grid; }
    QPoint cellCentre(int day, int cell) const;
    QPoint dayHeading(int day) const;
    QPoint cellHeading(int cell) const;
    // Copies day `from` to day `to`, or to every other day when `to` is -1.
    void copyDay(int from, int to);

signals:
    void edited();

private:
    friend class WeekGrid;
    bool has(int kind, int day, int cell) const { return (m_weeks.at(kind)[size_t(day)] >> cell) & 1u; }
    void set(int kind, int day, int cell, bool on);
    void press(QPoint at);
    void drag(QPoint at);
    void release();
    // The cell under a point of the grid: day (-1 the heading row), cell (-1 the day names).
    QPoint cellAt(QPoint at) const;
    QRectF cellRect(int day, int cell) const;

    QVector<Week> m_weeks;
    QVector<bool> m_changed;
    QStringList m_names;
    bool m_exclusive;
    int m_kind = 0;
    QWidget* m_grid = nullptr;
    QButtonGroup* m_choice = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    // The drag: its first cell, whether it paints, the weeks before it.
    QPoint m_start{-2, -2};
    bool m_paint = true;
    QVector<Week> m_before;
    QVector<bool> m_changedBefore;
};
