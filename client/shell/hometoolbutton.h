// One tile of the home page: a picture with a caption, standing for one
// feature page. It paints the hover picture while the mouse is over it and
// reports enter, leave and press with its feature id, unless disabled.
#pragma once

#include <QWidget>

class QLabel;
class QSvgRenderer;

class HomeToolButton : public QWidget
{
    Q_OBJECT
public:
    explicit HomeToolButton(QWidget* parent = nullptr);

    void setTextAndID(const QString& text, int id);
    // Stores the pictures and fixes the tile to the normal picture's size; a
    // path containing ".svg" is drawn by an SVG renderer.
    void setStatusIcon(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    void setDisable(bool disable) { m_bDisable = disable; }

    int id() const { return m_nID; }
    QString text() const;
    bool isHovered() const { return m_bHover; }
    bool isDisable() const { return m_bDisable; }
    bool hasSvgRenderer() const { return m_pRenderer != nullptr; }
    QString normalPath() const { return m_normal; }
    QString hoverPath() const { return m_hover; }
    QLabel* caption() const { return m_pCaption; }

signals:
    void mouseClicked(int id);
    void mouseEnter(int id);
    void mouseLeave(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_pCaption = nullptr;
    int m_nID = 0;
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
    bool m_bHover = false;
    bool m_bDisable = false;
    QSvgRenderer* m_pRenderer = nullptr;
};
