#include "hometoolbutton.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QVBoxLayout>

HomeToolButton::HomeToolButton(QWidget* parent) : QWidget(parent)
{
    m_pCaption = new QLabel(this);
    m_pCaption->setWordWrap(true);
    m_pCaption->setAlignment(Qt::AlignHCenter);
    // Presses on the caption reach the tile.
    m_pCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    installEventFilter(this);
}

QString HomeToolButton::text() const
{
    return m_pCaption->text();
}

void HomeToolButton::setTextAndID(const QString& text, int id)
{
    m_nID = id;
    m_pCaption->setText(text);
}

void HomeToolButton::setStatusIcon(const QString& normal, const QString& hover, const QString& pressed,
                                   const QString& disabled)
{
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_disabled = disabled;
    if (normal.contains(QLatin1String(".svg")) && !m_pRenderer)
        m_pRenderer = new QSvgRenderer(this);
    QSize size;
    if (m_pRenderer)
        size = QSvgRenderer(normal).defaultSize();
    else
        size = QPixmap(normal).size();
    setFixedSize(size);

    delete layout();
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    if (height() - m_pCaption->height() > 60) {
        box->addSpacing(60);
        box->addWidget(m_pCaption);
    } else {
        // Small tiles: the caption near the lower edge.
        box->addStretch();
        box->addWidget(m_pCaption);
        box->addSpacing(5);
    }
}

bool HomeToolButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && !m_bDisable) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: emit mouseClicked(m_nID); break;
        case QEvent::Enter:
            m_bHover = true;
            emit mouseEnter(m_nID);
            update();
            break;
        case QEvent::Leave:
            m_bHover = false;
            emit mouseLeave(m_nID);
            update();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeToolButton::paintEvent(QPaintEvent*)
{
    const QString& path = m_bHover ? m_hover : m_normal;
    if (path.isEmpty())
        return;
    QPainter p(this);
    if (m_pRenderer) {
        m_pRenderer->load(path);
        m_pRenderer->render(&p, QRectF(rect()));
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(0, 0, width(), height()), QPixmap(path));
    }
}
