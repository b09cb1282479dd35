#include "ztclearlineedit.h"

#include "resfun.h"

#include <QAction>
#include <QIcon>

ztClearLineEdit::ztClearLineEdit(QWidget* parent) : QLineEdit(parent)
{
    m_pClearAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/close"), true)), QString(), this);
    m_pClearAction->setObjectName(QStringLiteral("clearAction"));
    addAction(m_pClearAction, QLineEdit::TrailingPosition);
    m_pClearAction->setVisible(false);
    connect(m_pClearAction, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, &ztClearLineEdit::onTextChanged);
}

void ztClearLineEdit::onTextChanged(const QString& text)
{
    if (text.isEmpty()) {
        m_pClearAction->setVisible(false);
        m_bEmpty = true;
        return;
    }
    if (m_bFirst)
        m_bFirst = false;
    else
        m_pClearAction->setVisible(true);
    m_bEmpty = false;
}

void ztClearLineEdit::enterEvent(QEvent* event)
{
    if (!m_bEmpty)
        m_pClearAction->setVisible(true);
    QLineEdit::enterEvent(event);
}

void ztClearLineEdit::leaveEvent(QEvent* event)
{
    m_pClearAction->setVisible(false);
    QLineEdit::leaveEvent(event);
}
