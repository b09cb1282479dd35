// What the scene tables' two delegates share: the setting button's look, the
// pressed and hover state of the one button the mouse is over, the hand
// cursor over an active control, and the capacity editor.
#pragma once

#include <QPoint>
#include <QStyledItemDelegate>

class SSPushButton;
class QSpinBox;

class ztSceneButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ztSceneButtonDelegate();
    ~ztSceneButtonDelegate() override;

    QRect buttonRect(const QRect& cell) const;
    int pressState = -1;
    QPoint mousePoint;
    int buttonWidth = 25;
    int buttonHeight = 25;

protected:
    void paintButton(QPainter* painter, const QRect& cell, bool active) const;
    // The press, release and move rule of a button cell; true when a
    // release over an active button should report the row.
    bool buttonEvent(QEvent* event, const QRect& cell, bool active);
    // Undoes the hand cursor this delegate set, and no one else's.
    void restoreCursor();
    void setHandCursor();
    static QSpinBox* capacityEditor(QWidget* parent);

    SSPushButton* setupButton = nullptr;

private:
    bool m_cursorSet = false;
};
