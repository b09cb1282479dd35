/*
 * Pairs a menu action with a widget that shows its icon and text. A click on either part raises
 * the widget's signal, which triggers the action, and setters on the action update both sides.
 */
#include "ztwidgetaction.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

ZTWidgetActionWidget::ZTWidgetActionWidget(QWidget* parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZTWidgetActionWidget"));
    resize(240, 40);
    // Set at once so that style rules testing for "false" match before the first hover.
    setProperty("hover", false);
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLayout->setSpacing(16);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnIcon = new QPushButton(this);
    m_pBtnIcon->setObjectName(QStringLiteral("m_pBtnIcon"));
    m_pBtnIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pBtnIcon->setIconSize(QSize(40, 40));
    m_pLabText = new QLabel(this);
    m_pLabText->setObjectName(QStringLiteral("m_pLabText"));
    m_pLayout->addWidget(m_pBtnIcon);
    m_pLayout->addWidget(m_pLabText);
    connect(m_pBtnIcon, &QPushButton::clicked, this, &ZTWidgetActionWidget::triggered);
}

void ZTWidgetActionWidget::setActionSize(const QSize& size)
{
    // The icon is a square of the full height and the text gets the rest: 240 by 40 gives 40 and
    // 200. The button's size is fixed first because its width is read for the label.
    const int h = size.height();
    m_pBtnIcon->setIconSize(QSize(h, h));
    m_pBtnIcon->setFixedSize(h, h);
    m_pLabText->setFixedSize(size.width() - m_pBtnIcon->width(), h);
}

void ZTWidgetActionWidget::setIcon(const QIcon& icon)
{
    m_pBtnIcon->setIcon(icon);
}

void ZTWidgetActionWidget::setText(const QString& text)
{
    m_pLabText->setText(text);
}

void ZTWidgetActionWidget::setHover(bool hover)
{
    setProperty("hover", hover);
    // Property selectors of the style sheet are read at polish time.
    style()->unpolish(this);
    style()->polish(this);
    repaint();
}

void ZTWidgetActionWidget::enterEvent(QEvent* event)
{
    // An unchanged state is not polished again, which would restyle and repaint for nothing.
    if (property("hover").toBool())
        return;
    setHover(true);
    QFrame::enterEvent(event);
}

void ZTWidgetActionWidget::leaveEvent(QEvent* event)
{
    if (!property("hover").toBool())
        return;
    setHover(false);
    QFrame::leaveEvent(event);
}

void ZTWidgetActionWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // A click on the text triggers the entry as well as one on the icon.
    if (event->button() == Qt::LeftButton && rect().contains(event->pos()))
        emit triggered();
    QFrame::mouseReleaseEvent(event);
}

ZTWidgetAction::ZTWidgetAction(QObject* parent) : QWidgetAction(parent)
{
    m_pWidget = new ZTWidgetActionWidget;
    // The action takes ownership of the widget, so it is not deleted here.
    setDefaultWidget(m_pWidget);
    connect(m_pWidget, &ZTWidgetActionWidget::triggered, this, &QAction::trigger);
}

// QAction's setter is not virtual: a call through a QAction pointer changes the action but not the
// widget. The same holds for setText.
void ZTWidgetAction::setIcon(const QIcon& icon)
{
    QWidgetAction::setIcon(icon);
    m_pWidget->setIcon(icon);
}

void ZTWidgetAction::setText(const QString& text)
{
    QWidgetAction::setText(text);
    m_pWidget->setText(text);
}

void ZTWidgetAction::setActionSize(const QSize& size)
{
    m_size = size;
    m_pWidget->setActionSize(size);
}
