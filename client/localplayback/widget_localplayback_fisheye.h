// One local playback window shown large beside the fisheye display-mode
// panel, with a control bar and a one-row time line of its own. It takes
// over the current window's files, play time and sound, plays them in the
// chosen dewarped layout, and hands the play time back when it closes.
#pragma once

#include "widget_dialogbase.h"

#include "ZTPlay.h"

class QFrame;
class QLabel;
class SSToolButton;
class Widget_LocalPlayback_TimeCtrl;
class Widget_LocalPlayback_Video;
class ZTFisheyeModeWidget;

class Widget_LocalPlayback_Fisheye : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Fisheye(QWidget* parent);
    ~Widget_LocalPlayback_Fisheye() override;

    void SetCurPlayVideoInfo(Widget_LocalPlayback_Video* src);
    void setPlayOrPauseState(bool playing);
    void updateSpeed(unsigned step);
    void closeView();

    Widget_LocalPlayback_Video* video() const { return m_pVideo; }
    Widget_LocalPlayback_TimeCtrl* timeLine() const { return m_pTimeCtrl; }
    ZTFisheyeModeWidget* modePanel() const { return m_pModePanel; }
    int fisheyeMode() const { return int(m_fisheyeMode); }
    QString speedImage() const { return m_speedImage; }
    QString playImage() const { return m_playImage; }
    SSToolButton* button(const char* name) const;

signals:
    void restoreRequest();
    void setCurTime(QString time);

public slots:
    void playOrPause();

private:
    void setImage(SSToolButton* b, const QString& image, int states = 6);

    ztFISHEYE_COMB_TYPE_E m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(0);
    Widget_LocalPlayback_Video* m_pVideo = nullptr;
    Widget_LocalPlayback_TimeCtrl* m_pTimeCtrl = nullptr;
    ZTFisheyeModeWidget* m_pModePanel = nullptr;
    QFrame* m_pControlBar = nullptr;
    QString m_speedImage;
    QString m_playImage;
};
