// A small frame filled with one record type's colour, beside the type's name
// in the playback page's legend.
#pragma once

#include <QColor>
#include <QFrame>

class Widget_Record_color : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_Record_color(QWidget* parent = nullptr);

    // Shown at the next repaint.
    void setBackground(QColor colour) { m_colour = colour; }
    QColor background() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};
