// The two-step indicator above both pages of the registration: two marks
// joined by dotted segments, with the captions of the steps below.
#pragma once

#include <QWidget>

class Widget_Register_Wizard : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Register_Wizard(QWidget* parent = nullptr);

    // 0: the first step is current; 1: the second.
    void setStep(int step);
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_step = -1;
};
