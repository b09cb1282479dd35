/*
 * Draws a button from a picture strip whose first three slices, side by side, are the normal,
 * hover and pressed looks. A state machine driven by the button's own mouse events sets three
 * opacities, and paintEvent() lays the slices over each other with them. Until a resource name is
 * set, only the plain QPushButton painting is done.
 */
#include "ztpushbutton.h"

#include <QEventTransition>
#include <QPainter>
#include <QPixmap>
#include <QState>
#include <QStateMachine>

ZtPushButton::ZtPushButton(QWidget* parent) : QPushButton(parent)
{
    setFlat(true);
    setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    buildStateMachine();
}

ZtPushButton::ZtPushButton(const QString& resName, const QSize& size, QWidget* parent) : QPushButton(parent)
{
    setFixedSize(size);
    m_sliceSize = size;
    m_resName = resName;
    setFlat(true);
    setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    buildStateMachine();
    setCursor(Qt::PointingHandCursor);
}

void ZtPushButton::buildStateMachine()
{
    // QStateMachine::start() takes effect only once the event loop runs, so the normal look is set
    // by hand for any paint before that.
    m_o1 = 1;
    m_o2 = 0;
    m_o3 = 0;
    m_pMachine = new QStateMachine(this);
    auto state = [this](double a, double b, double c) {
        auto* s = new QState(m_pMachine);
        s->assignProperty(this, "o1", a);
        s->assignProperty(this, "o2", b);
        s->assignProperty(this, "o3", c);
        return s;
    };
    QState* normal = state(1, 0, 0);
    QState* hover = state(0, 1, 0);
    QState* pressed = state(0, 0, 1);
    auto transition = [this](QState* from, QEvent::Type type, QState* to) {
        auto* t = new QEventTransition(this, type);
        t->setTargetState(to);
        from->addTransition(t);
    };
    transition(normal, QEvent::Enter, hover);
    transition(hover, QEvent::Leave, normal);
    transition(hover, QEvent::MouseButtonPress, pressed);
    // The pressed state has no Leave transition, so dragging off the button keeps the pressed look
    // until the release.
    transition(pressed, QEvent::MouseButtonRelease, hover);
    m_pMachine->setInitialState(normal);
    m_pMachine->start();
}

void ZtPushButton::setResName(const QString& resName, const QSize& size, const QString& toolTip)
{
    setFixedSize(size);
    m_sliceSize = size;
    m_resName = resName;
    // An empty tip leaves the previous one in place.
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    update();
}

void ZtPushButton::setResName(const QString& resName, int sliceCount)
{
    const QPixmap strip(resName);
    // A strip 120 wide with 4 slices gives slices of 30, and a remainder is dropped: 100 by 3
    // gives 33. The test avoids dividing by zero.
    const int w = sliceCount > 0 ? strip.width() / sliceCount : 0;
    m_sliceSize = QSize(w, strip.height());
    setFixedSize(m_sliceSize);
    m_resName = resName;
    update();
}

void ZtPushButton::paintEvent(QPaintEvent* event)
{
    if (!m_resName.isEmpty() && m_sliceSize.isValid()) {
        // The painter lives only in this block, so it is finished before the base class paints on
        // the same widget. The base draws last, putting text and icon over the picture, and the
        // transparent style sheet background keeps the picture visible.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double opacity[3] = {m_o1, m_o2, m_o3};
        for (int i = 0; i < 3; ++i) {
            // In the hover state the opacities are 0, 1, 0, so with slices 30 wide only the part
            // starting at x = 30 shows, scaled to the button's size.
            p.setOpacity(opacity[i]);
            const QPixmap strip(m_resName);
            p.drawPixmap(QRect(0, 0, width(), height()), strip,
                         QRect(i * m_sliceSize.width(), 0, m_sliceSize.width(), m_sliceSize.height()));
        }
    }
    QPushButton::paintEvent(event);
}
