/*
 * Gives a tool button its look from strip slices, whole pictures or swapped icons. The first two
 * each replace the whole style sheet; the third stores four paths and lets the button filter its
 * own events. From then on eventFilter picks the icon by hover, press, check and enabled state,
 * with m_bPressed remembering that the pressed state was entered.
 */
#include "sstoolbutton.h"

#include "ssstrip.h"

#include <QEvent>
#include <QIcon>

SSToolButton::SSToolButton(QWidget* parent, bool hoverSignals) : QToolButton(parent), m_hoverSignals(hoverSignals) {}

SSToolButton::~SSToolButton() = default;

void SSToolButton::setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                                  const int& firstSlice)
{
    m_imagePath = path;
    setSSText(SSStrip::slices(path, direction, sliceSize), kind, firstSlice);
}

// Works on the path in m_imagePath, which setBorderImage stores first. Kind 10 with firstSlice 0
// uses slice 2 for normal and slice 3 for disabled.
void SSToolButton::setSSText(const QString& slices, const int& kind, const int& firstSlice)
{
    const SSStrip::KindRules rules = SSStrip::toolKind(kind);
    if (!rules.count)
        return;
    QString css;
    for (int i = 0; i < rules.count; ++i) {
        const char* tmpl = nullptr;
        switch (rules.entries[i].letter) {
        case 'N': tmpl = "QToolButton{border-image:url(%1) %2;}"; break;
        case 'U': tmpl = "QToolButton:unchecked{border-image:url(%1) %2;}"; break;
        case 'H': tmpl = "QToolButton:hover{border-image:url(%1) %2;}"; break;
        case 'P': tmpl = "QToolButton:pressed{border-image:url(%1) %2; padding: 1px; margin: 1px;}"; break;
        case 'C': tmpl = "QToolButton:checked{border-image:url(%1) %2;}"; break;
        default: tmpl = "QToolButton:disabled{border-image:url(%1) %2;}"; break;
        }
        css += SSStrip::rule(tmpl, m_imagePath, SSStrip::slice(slices, firstSlice + rules.entries[i].offset));
    }
    setStyleSheet(css);
}

void SSToolButton::setImage(const QString& normal, const QString& hover, const QString& pressed,
                            const QString& disabled)
{
    QString css;
    if (!normal.isEmpty())
        css += QStringLiteral("QToolButton{image: url(%1);}").arg(normal);
    if (!hover.isEmpty())
        css += QStringLiteral("QToolButton:hover{image: url(%1);}").arg(hover);
    // Without a pressed picture the padding and margin alone mark the press.
    if (pressed.isEmpty())
        css += QStringLiteral("QToolButton:pressed{padding: 1px; margin: 1px;}");
    else
        css += QStringLiteral("QToolButton:pressed{image: url(%1);padding: 1px; margin: 1px;}").arg(pressed);
    if (!disabled.isEmpty())
        css += QStringLiteral("QToolButton:disabled{image: url(%1);}").arg(disabled);
    setStyleSheet(css);
}

void SSToolButton::setStatusIcon(const QString& normal, const QString& hover, const QString& pressed,
                                 const QString& disabled)
{
    m_imagePath = normal;
    m_hoverPath = hover;
    m_pressedPath = pressed;
    m_disabledPath = disabled;
    setIcon(QIcon(normal));
    // The filter is installed once, however often the icons are replaced.
    if (!m_bFilter) {
        installEventFilter(this);
        m_bFilter = true;
    }
}

void SSToolButton::switchStatusIcon()
{
    std::swap(m_imagePath, m_hoverPath);
}

void SSToolButton::setListButtonHidden(bool hidden, QWidget* container)
{
    setHidden(hidden);
    if (container)
        container->setFixedHeight(container->height() + (hidden ? -height() : height()));
}

// An empty path normally keeps the present icon, so a state without a picture changes nothing;
// evenEmpty lets it clear the icon instead.
void SSToolButton::showIcon(const QString& path, bool evenEmpty)
{
    if (!path.isEmpty() || evenEmpty)
        setIcon(QIcon(path));
}

bool SSToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this)
        return QToolButton::eventFilter(watched, event);
    const bool enabled = isEnabled();
    const QEvent::Type t = event->type();
    // A checked button skips the hover icons, so the mouse passing over it does not wipe out the
    // pressed icon.
    if (t == QEvent::Enter && enabled && !isChecked()) {
        showIcon(m_hoverPath);
        if (m_hoverSignals && !m_hoverPath.isEmpty())
            emit MouseEnter();
        return false;
    }
    if (t == QEvent::Leave && enabled && !isChecked()) {
        showIcon(m_imagePath);
        if (m_hoverSignals && !m_hoverPath.isEmpty())
            emit MouseLeave();
        return false;
    }
    // The isChecked test also catches a button checked from code: the next event to get here shows
    // the pressed icon. Returning false, here as elsewhere, lets the button still handle the event
    // itself.
    if (enabled && ((isChecked() && !m_bPressed) || t == QEvent::MouseButtonPress)) {
        showIcon(m_pressedPath);
        m_bPressed = true;
        return false;
    }
    // isEnabled already gives the new state when this event arrives, so it tells which way the
    // change went.
    if (t == QEvent::EnabledChange) {
        if (enabled)
            showIcon(m_imagePath, true);
        else
            showIcon(m_disabledPath);
        return false;
    }
    // Follows an uncheck: the normal icon comes back, and clearing m_bPressed lets the next check
    // show the pressed icon again.
    if (isCheckable() && !isChecked() && m_bPressed) {
        showIcon(m_imagePath, true);
        m_bPressed = false;
    }
    return false;
}
