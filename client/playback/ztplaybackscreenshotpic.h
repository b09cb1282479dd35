// The content of the dialog that shows a picture just grabbed from a
// playback window: Save confirms (the window then saves it), Exit discards.
#pragma once

#include "widget_dialogbase.h"

#include <QPixmap>

class QLabel;
class QPushButton;

class ZtPlayBackScreenShotPic : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZtPlayBackScreenShotPic(QWidget* parent = nullptr);

    // Scaled once to the picture label's size, aspect ratio ignored.
    void showshotPic(QPixmap picture);

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QLabel* m_pshotimage = nullptr;
    QPushButton* m_btnSave = nullptr;
    QPushButton* m_btnExit = nullptr;
};
