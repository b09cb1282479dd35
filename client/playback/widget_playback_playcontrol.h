// The pop-up bar of the nine playback speed steps (1/16 to 16 times). The
// playback pages show it under their speed button, apply the step the user
// picks and set the checked step when the selected window's speed changes.
#pragma once

#include <QWidget>

class QButtonGroup;
class QCloseEvent;
class SSToolButton;

class Widget_Playback_PlayControl : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Playback_PlayControl(QWidget* parent = nullptr);

    // Checks the step's button without a signal; anything but 1-4 and 6-9
    // checks normal speed.
    void SetCurPlaySpeed(unsigned char step);
    // The checked step (1 to 9).
    int checkedStep() const;
    SSToolButton* stepButton(int step) const;

signals:
    void updatePlaySpeed(unsigned char step);

public slots:
    void onBtnClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SSToolButton* m_pButtons[9] = {};
    QButtonGroup* m_pGroup = nullptr;
};
