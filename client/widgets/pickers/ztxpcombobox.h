// The combo box of every themed page: black highlighted text and a list
// view as drop-down, which the style sheet styles item by item.
#pragma once

#include <QComboBox>

class ZTXPComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZTXPComboBox(QWidget* parent = nullptr);
};
