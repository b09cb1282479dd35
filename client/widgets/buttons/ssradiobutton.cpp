/*
 * Styles a radio button's indicator through one style sheet, replaced as a whole by each call that
 * sets a look. setBorderImage stores the path and the size rule that setSSText then puts together
 * with the slices, while setImage builds its sheet from its arguments alone.
 */
#include "ssradiobutton.h"

#include "ssstrip.h"
#include "ztdebuglog.h"

#include <QtDebug>

namespace {
QString sizeRule(int size)
{
    return QStringLiteral("QRadioButton::indicator { width: %1px;height: %2px; }").arg(size).arg(size);
}
} // namespace

SSRadioButton::SSRadioButton(QWidget* parent) : QRadioButton(parent) {}

SSRadioButton::~SSRadioButton() = default;

void SSRadioButton::setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                                   const int& indicatorSize, const int& firstSlice)
{
    m_imagePath = path;
    // Kept in a member because setSSText starts its sheet afresh; a size of 0 drops the rule of an
    // earlier call.
    m_sizeRule = indicatorSize != 0 ? sizeRule(indicatorSize) : QString();
    setSSText(SSStrip::slices(path, direction, sliceSize), kind, firstSlice);
}

void SSRadioButton::setSSText(const QString& slices, const int& kind, const int& firstSlice)
{
    const SSStrip::KindRules rules = SSStrip::radioKind(kind);
    // A kind without rules leaves the old sheet in place, although setBorderImage has already
    // stored the new path and size rule.
    if (!rules.count)
        return;
    QString css = m_sizeRule;
    for (int i = 0; i < rules.count; ++i) {
        const char* tmpl = nullptr;
        switch (rules.entries[i].letter) {
        case 'U': tmpl = "QRadioButton::indicator:unchecked{image:url(%1) %2;}"; break;
        case 'H': tmpl = "QRadioButton::indicator:hover{image:url(%1) %2;}"; break;
        case 'P': tmpl = "QRadioButton::indicator:pressed{image:url(%1) %2;}"; break;
        case 'C': tmpl = "QRadioButton::indicator:checked{image:url(%1) %2;}"; break;
        default: tmpl = "QRadioButton::indicator:disabled{image:url(%1) %2;}"; break;
        }
        css += SSStrip::rule(tmpl, m_imagePath, SSStrip::slice(slices, firstSlice + rules.entries[i].offset));
    }
    if (kind == 7)
        qCDebug(ztDebugLog) << css;
    setStyleSheet(css);
}

// Leaves m_imagePath and m_sizeRule alone, so a later direct setSSText still works with the values
// of the last setBorderImage.
void SSRadioButton::setImage(const QString& unchecked, const QString& hover, const QString& pressed,
                             const QString& disabled, int indicatorSize)
{
    QString css = indicatorSize != 0 ? sizeRule(indicatorSize) : QString();
    if (!unchecked.isEmpty())
        css += QStringLiteral("QRadioButton::indicator:unchecked{image: url(%1);}").arg(unchecked);
    if (!hover.isEmpty())
        css += QStringLiteral("QRadioButton::indicator:hover{image: url(%1);}").arg(hover);
    if (pressed.isEmpty()) {
        css += QStringLiteral("QRadioButton::indicator:pressed{padding: 1px; margin: 1px;}");
    } else {
        css += QStringLiteral("QRadioButton::indicator:pressed{image: url(%1);padding: 1px; margin: 1px;}").arg(pressed);
        // The checked state reuses the pressed picture, so the indicator keeps it after the mouse
        // is released; without a pressed picture there is no checked rule.
        css += QStringLiteral("QRadioButton::indicator:checked{image: url(%1);}").arg(pressed);
    }
    if (!disabled.isEmpty())
        css += QStringLiteral("QRadioButton::indicator:disabled{image: url(%1);}").arg(disabled);
    setStyleSheet(css);
}
