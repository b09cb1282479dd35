/*
 * Cuts unwanted text back after each change and handles the cursor keys and the mouse itself, so
 * that neither can start a selection.
 */
#include "ztlineedit.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QRegularExpression>

ztLineEdit::ztLineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &ztLineEdit::checkText);
}

void ztLineEdit::checkText(const QString& text)
{
    static const QRegularExpression forbidden(QStringLiteral("[:;'\"&+\\s]"));
    // One character goes per pass, from the end: "a:b" becomes "a:" and then "a".
    if (text.contains(forbidden) || text.size() > m_nMaxLength) {
        QString shorter = text;
        shorter.chop(1);
        // Runs this check again (textChanged) before going on below.
        setText(shorter);
    }
    // Each nested pass emits as well, so "a:b" reports "a" three times. The text is read afresh
    // because the parameter still holds the uncut one.
    emit pwdChanged(QLineEdit::text());
}

void ztLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::SelectAll) || event->matches(QKeySequence::Copy)
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut))
        return;
    switch (event->key()) {
    // These keys move the cursor without looking at Shift, so Shift with an arrow does not select.
    case Qt::Key_Home: setCursorPosition(0); return;
    case Qt::Key_End: setCursorPosition(text().size()); return;
    case Qt::Key_Left: setCursorPosition(qMax(0, cursorPosition() - 1)); return;
    case Qt::Key_Right: setCursorPosition(qMin(text().size(), cursorPosition() + 1)); return;
    default: break;
    }
    QLineEdit::keyPressEvent(event);
}

void ztLineEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, as it would begin a selection; focus and cursor are therefore
    // set here.
    setFocus(Qt::MouseFocusReason);
    setCursorPosition(cursorPositionAt(event->pos()));
}

void ztLineEdit::mouseMoveEvent(QMouseEvent*) {}

void ztLineEdit::mouseDoubleClickEvent(QMouseEvent*) {}
