/*
 * Turns a key press into a key index by the same arithmetic as HotkeyItemModel::keyIndexOf (Ctrl+D
 * is 68 - 53 = 15), shows its name and emits ModifyHot; the base class is not called, so no
 * character is typed.
 */
#include "hotkeylineedit.h"

#include "hotkeyitemmodel.h"

#include <QKeyEvent>

HotkeyLineEdit::HotkeyLineEdit(int row, QWidget* parent) : QLineEdit(parent), m_row(row) {}

void HotkeyLineEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    int index = -1;
    if (key >= Qt::Key_A && key <= Qt::Key_Z && event->modifiers() == Qt::ControlModifier)
        index = key - 53;
    else if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        index = key - Qt::Key_F1;
    if (index < 0 || index >= HotkeyItemModel::m_KeyList.size())
        return;
    setText(HotkeyItemModel::m_KeyList.at(index));
    emit ModifyHot(m_row, index);
}
