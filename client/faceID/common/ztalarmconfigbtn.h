// The small animated on/off slider of the face and AI pages: a left press
// slides the knob to the other end in 100 ms; at the slide's end the track is
// recoloured and statusChange(bool) announces the new state.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QPropertyAnimation;

class ZTAlarmConfigBtn : public QFrame
{
    Q_OBJECT
    // For table models that see the switch only as an object.
    Q_PROPERTY(int row MEMBER m_nRow)
    Q_PROPERTY(bool on READ getBtnStatus)
public:
    explicit ZTAlarmConfigBtn(QWidget* parent = nullptr);
    ~ZTAlarmConfigBtn() override;

    bool getBtnStatus() const { return m_bOn; }
    void setBtnStatus(bool on);
    void setEnable(bool enabled);
    void animationMove();
    QLabel* knob() const { return m_pKnob; }

    // Free for the host (a delegate's row, first-signal guard and group key).
    int m_nRow = 0;
    bool m_bInit = true;
    QString m_strKey;

public slots:
    void changeStatus();

signals:
    void statusChange(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString trackRule(bool enabledLook) const;

    bool m_bOn = false;
    QString m_strBaseStyle;
    QPropertyAnimation* m_pAnimation = nullptr;
    QLabel* m_pKnob = nullptr;
};
