// A flat push button whose face is the first three slices of one picture
// strip: normal, hover and pressed. A state machine driven by the button's
// own mouse events sets the opacities o1, o2, o3 of the three slices; the
// new state shows at the next repaint.
#pragma once

#include <QPushButton>
#include <QSize>

class QState;
class QStateMachine;

class ZtPushButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(double o1 MEMBER m_o1)
    Q_PROPERTY(double o2 MEMBER m_o2)
    Q_PROPERTY(double o3 MEMBER m_o3)
public:
    explicit ZtPushButton(QWidget* parent = nullptr);
    ZtPushButton(const QString& resName, const QSize& size, QWidget* parent = nullptr);

    void setResName(const QString& resName, const QSize& size, const QString& toolTip);
    // The slice width is the picture's width divided by sliceCount.
    void setResName(const QString& resName, int sliceCount);

    QString resName() const { return m_resName; }
    QSize sliceSize() const { return m_sliceSize; }
    double o1() const { return m_o1; }
    double o2() const { return m_o2; }
    double o3() const { return m_o3; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildStateMachine();

    double m_o1 = 1;
    double m_o2 = 0;
    double m_o3 = 0;
    QString m_resName;
    QSize m_sliceSize{-1, -1};
    QStateMachine* m_pMachine = nullptr;
};
