// A slider that reports where the mouse was released, in percent of its
// width (not limited to 0..100); the release does not move the slider.
#pragma once

#include <QSlider>

class ztSlider : public QSlider
{
    Q_OBJECT
public:
    explicit ztSlider(QWidget* parent = nullptr) : QSlider(parent) {}

signals:
    void sliderClickSig(int percent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
