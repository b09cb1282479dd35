#include "zttransformwidget.h"

#include "zttimescale.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QTransform>

#include <cmath>

namespace {
constexpr int kFlipWidth = 350;
constexpr int kFlipHeight = 510;
constexpr int kFlipTurnMs = 2000;
} // namespace

ztTransformWidget::ztTransformWidget(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kFlipWidth, kFlipHeight);
    m_pAnimation = new QPropertyAnimation(this, "tranformY", this);
    m_pAnimation->setDuration(int(ZtTimeScale::ms(kFlipTurnMs)));
    m_pAnimation->setStartValue(0);
    m_pAnimation->setEndValue(360);
    m_pAnimation->setEasingCurve(QEasingCurve::InCurve);
    connect(m_pAnimation, &QPropertyAnimation::finished, this, [this] {
        m_pAnimation->setDirection(m_pAnimation->direction() == QAbstractAnimation::Forward
                                       ? QAbstractAnimation::Backward
                                       : QAbstractAnimation::Forward);
    });
}

ztTransformWidget::~ztTransformWidget() = default;

void ztTransformWidget::setFront(QWidget* page)
{
    if (page)
        m_pages.insert(QStringLiteral("front"), page);
}

void ztTransformWidget::setBack(QWidget* page)
{
    if (page)
        m_pages.insert(QStringLiteral("back"), page);
}

void ztTransformWidget::start()
{
    // A page that holds the flip would render the flip into itself: it is
    // taken as a picture now (the flip draws nothing into it while no
    // picture is held).
    m_shots.clear();
    QMap<QString, QPixmap> shots;
    for (auto it = m_pages.constBegin(); it != m_pages.constEnd(); ++it)
        if (it.value() && it.value()->isAncestorOf(this))
            shots.insert(it.key(), it.value()->grab());
    m_shots = shots;
    m_pAnimation->start();
}

void ztTransformWidget::setTranformY(double angle)
{
    if (angle != m_angle)
        emit tranformYChanged();
    m_angle = angle;
    update();
}

bool ztTransformWidget::showsBack(double a)
{
    return (a > 90 && a < 180) || (a > 270 && a < 360);
}

void ztTransformWidget::paintEvent(QPaintEvent* event)
{
    const bool backPage = showsBack(m_angle);
    QWidget* page = backPage ? back() : front();
    // Without its page the flip draws nothing of its own.
    if (page) {
        QPainter painter(this);
        painter.setWindow(0, 0, kFlipWidth, kFlipHeight);
        const int w = page->width();
        QTransform t;
        t.translate(w / 2, 0);
        t.rotate(m_angle, Qt::YAxis);
        t.translate(std::floor(-w / 2.0), 0);
        painter.setTransform(t, false);
        if (page->isAncestorOf(this)) {
            const QPixmap shot = m_shots.value(backPage ? QStringLiteral("back") : QStringLiteral("front"));
            if (!shot.isNull())
                painter.drawPixmap(QRect(QPoint(0, 0), page->size()), shot);
        } else {
            page->render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        painter.end();
    }
    QWidget::paintEvent(event);
}
