/*
 * Gives a push button its look in one of three ways: strip slices or whole pictures written as
 * style sheet rules, or icons swapped as events arrive. setBorderImage cuts the strip and hands
 * the slice list to setSSText, which builds the sheet. setStatusIcon makes the button filter its
 * own events, so eventFilter can change the icon before the button handles them. Strip and icon
 * modes share m_imagePath, so a call to one replaces the path the other uses.
 */
#include "sspushbutton.h"

#include "ssstrip.h"

#include <QEvent>
#include <QIcon>

SSPushButton::SSPushButton(QWidget* parent) : QPushButton(parent) {}

SSPushButton::~SSPushButton() = default;

void SSPushButton::setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                                  const int& firstSlice)
{
    m_imagePath = path;
    setSSText(SSStrip::slices(path, direction, sliceSize), kind, firstSlice);
}

// The picture is taken from m_imagePath, so a direct call needs that path set beforehand. With
// kind 4 and firstSlice 3, normal, hover and pressed use slices 3, 4 and 5.
void SSPushButton::setSSText(const QString& slices, const int& kind, const int& firstSlice)
{
    const SSStrip::KindRules rules = SSStrip::pushKind(kind);
    if (!rules.count)
        return;
    QString css;
    for (int i = 0; i < rules.count; ++i) {
        const char* tmpl = nullptr;
        switch (rules.entries[i].letter) {
        case 'N': tmpl = "QPushButton{border-image:url(%1) %2;}"; break;
        case 'H': tmpl = "QPushButton:hover{border-image:url(%1) %2;}"; break;
        case 'P': tmpl = "QPushButton:pressed{border-image:url(%1) %2; padding: 1px; margin: 1px;}"; break;
        default: tmpl = "QPushButton:disabled{border-image:url(%1) %2;}"; break;
        }
        css += SSStrip::rule(tmpl, m_imagePath, SSStrip::slice(slices, firstSlice + rules.entries[i].offset));
    }
    setStyleSheet(css);
}

void SSPushButton::setImage(const QString& normal, const QString& hover, const QString& pressed,
                            const QString& disabled, int noPressedRule)
{
    QString css;
    if (!normal.isEmpty())
        css += QStringLiteral("QPushButton{image: url(%1);}").arg(normal);
    if (!hover.isEmpty())
        css += QStringLiteral("QPushButton:hover{image: url(%1);}").arg(hover);
    if (!noPressedRule) {
        if (pressed.isEmpty())
            css += QStringLiteral("QPushButton:pressed{padding: 1px; margin: 1px;}");
        else
            css += QStringLiteral("QPushButton:pressed{image: url(%1);padding: 1px; margin: 1px;}").arg(pressed);
    }
    if (!disabled.isEmpty())
        css += QStringLiteral("QPushButton:disabled{image: url(%1);}").arg(disabled);
    setStyleSheet(css);
}

void SSPushButton::setStatusIcon(const QString& normal, const QString& hover, const QString& pressed,
                                 const QString& disabled)
{
    m_imagePath = normal;
    m_hoverPath = hover;
    m_pressedPath = pressed;
    m_disabledPath = disabled;
    setIcon(QIcon(normal));
    if (!m_bFilter) {
        installEventFilter(this);
        m_bFilter = true;
    }
}

// Swaps the stored paths only; the icon on show stays until a later event sets one.
void SSPushButton::switchStatusIcon()
{
    std::swap(m_imagePath, m_hoverPath);
}

void SSPushButton::setListButtonHidden(bool hidden, QWidget* container)
{
    // With a container 100 high and a button 30 high, hiding gives 70 and showing gives 100 again.
    // The height moves on every call, so call this only when the state really changes.
    setHidden(hidden);
    if (container)
        container->setFixedHeight(container->height() + (hidden ? -height() : height()));
}

void SSPushButton::showIcon(const QString& path, bool evenEmpty)
{
    if (!path.isEmpty() || evenEmpty)
        setIcon(QIcon(path));
}

bool SSPushButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QPushButton::eventFilter(watched, event);
    const bool enabled = isEnabled();
    const QEvent::Type t = event->type();
    if (t == QEvent::Enter && enabled && !isChecked()) {
        showIcon(m_hoverPath);
        return false;
    }
    if (t == QEvent::Leave && enabled && !isChecked()) {
        showIcon(m_imagePath);
        return false;
    }
    // Once m_bPressed is set, a checked button no longer sets its icon again on each later event.
    if (enabled && ((isChecked() && !m_bPressed) || t == QEvent::MouseButtonPress)) {
        showIcon(m_pressedPath.isEmpty() ? m_hoverPath : m_pressedPath);
        m_bPressed = true;
        return false;
    }
    if (isCheckable() && !isChecked() && m_bPressed) {
        showIcon(m_imagePath, true);
        m_bPressed = false;
    }
    return false;
}
