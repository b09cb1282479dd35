// Key cell editor of the hot-key table: only the keys the client can bind
// get through (F1 to F12 with any modifiers, Control with a letter and
// nothing else); the text becomes the key's name and ModifyHot(row, index)
// reports it. Every other key is swallowed.
#pragma once

#include <QLineEdit>

class HotkeyLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    HotkeyLineEdit(int row, QWidget* parent);

    int row() const { return m_row; }

signals:
    void ModifyHot(int row, int keyIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int m_row = 0;
};
