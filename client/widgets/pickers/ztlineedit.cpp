#include "ztlineedit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>

namespace {
const QRegularExpression& forbidden()
{
    static const QRegularExpression re(QStringLiteral("[:;'\"&+\\s]"));
    return re;
}
} // namespace

ztLineEdit::ztLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &ztLineEdit::checkText);
}

void ztLineEdit::SetLength(int length)
{
    m_maxLength = length;
    checkText(text());
}

void ztLineEdit::checkText(const QString& text)
{
    if (text.contains(forbidden()) || text.size() > m_maxLength) {
        // Setting the shortened text runs this check again, so characters
        // go from the end until the text passes.
        QString shorter = text;
        shorter.chop(1);
        setText(shorter);
    }
    emit pwdChanged(this->text());
}

void ztLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Select-all stays (to replace a whole password); nothing of a password
    // leaves or enters the field through the clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Home:
        setCursorPosition(0);
        event->accept();
        return;
    case Qt::Key_End:
        setCursorPosition(text().size());
        event->accept();
        return;
    case Qt::Key_Left:
        setCursorPosition(qMax(0, cursorPosition() - 1));
        event->accept();
        return;
    case Qt::Key_Right:
        setCursorPosition(qMin(text().size(), cursorPosition() + 1));
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void ztLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    deselect();
    setCursorPosition(cursorPositionAt(event->pos()));
    event->accept();
}

void ztLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ztLineEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
