// The CPU meter's load bar: a track, the value from the left edge and a
// grid line every tenth of the width.
#pragma once

#include <QColor>
#include <QFrame>

class myProgressBar1 : public QFrame
{
    Q_OBJECT
public:
    explicit myProgressBar1(QWidget* parent = nullptr);

    void setRange(double minimum, double maximum);
    void setValue(double value);
    void initVariables();
    double value() const { return m_value; }
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    // The edition's track colour (the standard edition's by default).
    void setTrackColor(const QColor& c) { m_track = c; }

    QSize sizeHint() const override { return QSize(70, 8); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_min = 0;
    double m_max = 100;
    double m_value = 0;
    QColor m_track{80, 183, 250};
};
