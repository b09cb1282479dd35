// The styled drop-down list (least form until the shell's styled widgets
// are built: a plain combo box whose items carry a text and user data).
#pragma once

#include <QComboBox>

class ZTXPComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZTXPComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}
};
