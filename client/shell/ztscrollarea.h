// The scroll area inside page windows: no behaviour of its own, so the style
// sheet can address it by class.
#pragma once

#include <QScrollArea>

class ZtScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit ZtScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) {}
};
