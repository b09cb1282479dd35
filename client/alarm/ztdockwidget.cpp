/*
 * Stacks a title widget above a content widget in a layout without margins, gives the content all
 * the stretch, and turns mouse enter and leave into the hide signal.
 */
#include "ztdockwidget.h"

#include <QVBoxLayout>

ZtDockWidget::ZtDockWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("ZtDockWidget"));
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->setSpacing(0);
}

void ZtDockWidget::setTitleBarWidget(QWidget* w)
{
    // removeWidget() neither hides nor deletes the replaced title, which stays a child of the
    // dock.
    if (m_pTitle)
        m_pLayout->removeWidget(m_pTitle);
    m_pTitle = w;
    if (w) {
        w->setParent(this);
        m_pLayout->insertWidget(0, w);
    }
}

void ZtDockWidget::setWidget(QWidget* w)
{
    if (m_pContent)
        m_pLayout->removeWidget(m_pContent);
    m_pContent = w;
    if (w) {
        w->setParent(this);
        m_pLayout->addWidget(w, 1);
    }
}

void ZtDockWidget::enterEvent(QEvent* event)
{
    emit hide(false);
    QFrame::enterEvent(event);
}

void ZtDockWidget::leaveEvent(QEvent* event)
{
    emit hide(true);
    QFrame::leaveEvent(event);
}
