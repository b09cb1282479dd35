// The pop-up's picture line: a press asks to open the file the message
// names, and still reaches the parent.
#pragma once

#include <QLabel>

class Picture_label : public QLabel
{
    Q_OBJECT
public:
    explicit Picture_label(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void openFileReq();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
