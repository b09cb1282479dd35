// The small panel over a map: four arrows and full screen between them, a
// zoom slider (the zoom factor times 100, 33 to 330) between zoom in and zoom
// out. No logic of its own: each control becomes one signal for its owner.
#pragma once

#include <QWidget>

class QSlider;
class SSToolButton;

class Widget_emap_movePanel : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_emap_movePanel(QWidget* parent = nullptr);

    QSlider* getSlider() const { return m_pSlider; }
    // Up, left, full screen, right, down, zoom in, zoom out (they all share
    // one object name for the style sheet).
    QList<SSToolButton*> buttons() const
    {
        return {m_pButtonTop, m_pButtonLtft, m_pButtonFull, m_pButtonRight, m_pButtonBottom, m_pSliderBarAdd,
                m_pSliderbaReduce};
    }
    // zoom x 100, cut toward zero; the slider keeps it within its range.
    void setSliderValue(double zoom);

signals:
    void forwordToLeft();
    void forwordToUp();
    void forwordToDown();
    void forwordToRight();
    void fullScreen();
    void larger();
    void smaller();
    void valueChangedReq(int value);

private:
    void init();
    void createConnect();
    void setSTyle();

    SSToolButton* m_pButtonTop = nullptr;
    SSToolButton* m_pButtonLtft = nullptr;
    SSToolButton* m_pButtonFull = nullptr;
    SSToolButton* m_pButtonRight = nullptr;
    SSToolButton* m_pButtonBottom = nullptr;
    SSToolButton* m_pSliderBarAdd = nullptr;
    SSToolButton* m_pSliderbaReduce = nullptr;
    QSlider* m_pSlider = nullptr;
};
