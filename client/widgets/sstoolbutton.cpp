#include "sstoolbutton.h"

#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QStringList>

SSToolButton::SSToolButton(QWidget* parent, bool hoverSignals)
    : QToolButton(parent)
    , m_hoverSignals(hoverSignals)
{
}

SSToolButton::~SSToolButton() = default;

void SSToolButton::setBorderImage(const QString& path, const int& direction, const int& sliceSize, const int& kind,
                                  const int& firstSlice)
{
    const QSize read = QImageReader(path).size();
    const QSize size = read.isValid() ? read : QSize(0, 0);
    m_imagePath = path;
    const int w = size.width();
    const int h = size.height();
    const bool along = direction >= 1 && direction <= 4;
    int n = 1;
    if (direction == 3 || direction == 4)
        n = sliceSize > 0 ? w / sliceSize : 0;
    else if (direction == 1 || direction == 2)
        n = sliceSize > 0 ? h / sliceSize : 0;
    QStringList slices;
    if (!along || n >= 1) {
        for (int i = 0; i < n; ++i) {
            int top = 0, right = 0, bottom = 0, left = 0;
            const int s = sliceSize;
            switch (direction) {
            case 1: top = i * s; bottom = h - (i + 1) * s; break;
            case 2: top = h - (i + 1) * s; bottom = i * s; break;
            case 3: left = i * s; right = w - (i + 1) * s; break;
            case 4: right = i * s; left = w - (i + 1) * s; break;
            default: break;
            }
            slices << QStringLiteral("%1 %2 %3 %4").arg(top).arg(right).arg(bottom).arg(left);
        }
    }
    setSSText(slices.join(QLatin1Char(':')), kind, firstSlice);
}

void SSToolButton::setSSText(const QString& slices, const int& kind, const int& firstSlice)
{
    const QStringList list = slices.split(QLatin1Char(':'));
    auto slice = [&](int k) { return k >= 0 && k < list.size() ? list.at(k) : QString(); };
    auto rule = [&](const char* tmpl, int k) { return QString::fromLatin1(tmpl).arg(m_imagePath, slice(k)); };
    const char* N = "QToolButton{border-image:url(%1) %2;}";
    const char* U = "QToolButton:unchecked{border-image:url(%1) %2;}";
    const char* H = "QToolButton:hover{border-image:url(%1) %2;}";
    const char* P = "QToolButton:pressed{border-image:url(%1) %2; padding: 1px; margin: 1px;}";
    const char* C = "QToolButton:checked{border-image:url(%1) %2;}";
    const char* D = "QToolButton:disabled{border-image:url(%1) %2;}";
    const int a = firstSlice;
    QString css;
    switch (kind) {
    case 0: css = rule(N, a); break;
    case 1: css = rule(H, a); break;
    case 2: css = rule(P, a); break;
    case 3: css = rule(N, a) + rule(H, a + 1); break;
    case 4: css = rule(N, a) + rule(H, a + 1) + rule(P, a + 2); break;
    case 5: css = rule(N, a) + rule(H, a + 1) + rule(D, a + 2); break;
    case 6: css = rule(N, a) + rule(H, a + 1) + rule(P, a + 2) + rule(D, a + 3); break;
    case 7: css = rule(N, a) + rule(U, a) + rule(H, a + 1) + rule(P, a + 2) + rule(C, a + 2) + rule(D, a + 3); break;
    case 8: css = rule(N, a) + rule(D, a + 1); break;
    case 10: css = rule(N, a + 2) + rule(D, a + 3); break;
    default: return;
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
    // Hover enter and leave reach the filter only with this attribute.
    setAttribute(Qt::WA_Hover, true);
    if (!m_filterInstalled) {
        installEventFilter(this);
        m_filterInstalled = true;
    }
}

void SSToolButton::switchStatusIcon()
{
    qSwap(m_imagePath, m_hoverPath);
}

void SSToolButton::Init()
{
    m_pressed = false;
}

void SSToolButton::setListButtonHidden(bool hidden, QWidget* container)
{
    setVisible(!hidden);
    if (container)
        container->setFixedHeight(container->height() + (hidden ? -height() : height()));
}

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
    if (t == QEvent::HoverEnter && enabled && !isChecked()) {
        showIcon(m_hoverPath, false);
        if (m_hoverSignals && !m_hoverPath.isEmpty())
            emit MouseEnter();
        return false;
    }
    if (t == QEvent::HoverLeave && enabled && !isChecked()) {
        showIcon(m_imagePath, false);
        if (m_hoverSignals && !m_hoverPath.isEmpty())
            emit MouseLeave();
        return false;
    }
    if (enabled && ((isChecked() && !m_pressed) || t == QEvent::MouseButtonPress)) {
        showIcon(m_pressedPath, false);
        m_pressed = true;
        return false;
    }
    if (t == QEvent::EnabledChange) {
        showIcon(enabled ? m_imagePath : m_disabledPath, true);
        return false;
    }
    if (isCheckable() && !isChecked() && m_pressed) {
        showIcon(m_imagePath, true);
        m_pressed = false;
    }
    return false;
}
