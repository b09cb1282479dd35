// Draws a page turning about its vertical centre axis in perspective, like a
// card being turned over: the front page from 0 to 90 and from 180 to 270
// degrees, the back page between. The pages are rendered, never shown,
// hidden or resized by the flip.
#pragma once

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPropertyAnimation;

class ztTransformWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double tranformY READ tranformY WRITE setTranformY NOTIFY tranformYChanged)
public:
    explicit ztTransformWidget(QWidget* parent = nullptr);
    ~ztTransformWidget() override;

    void setFront(QWidget* page);
    void setBack(QWidget* page);
    QWidget* front() const { return m_pages.value(QStringLiteral("front")); }
    QWidget* back() const { return m_pages.value(QStringLiteral("back")); }

    // One turn in the current direction; every finished turn reverses it.
    void start();

    double tranformY() const { return m_angle; }
    void setTranformY(double angle);

    // The page drawn at an angle: true for the back page.
    static bool showsBack(double angle);
    QPropertyAnimation* animation() const { return m_pAnimation; }

signals:
    void tranformYChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_angle = 0;
    QPropertyAnimation* m_pAnimation = nullptr;
    QMap<QString, QWidget*> m_pages;
    // Pictures of the pages that hold the flip, taken at start.
    QMap<QString, QPixmap> m_shots;
};
