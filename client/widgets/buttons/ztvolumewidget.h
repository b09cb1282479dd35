// The sound button and volume slider beside a player: shows the on or off
// state and the level, and reports the operator's changes; the owner
// applies them (a player's sound, a camera's floodlight or siren).
#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QSlider;
class SSToolButton;

class ZtVolumeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZtVolumeWidget(QWidget* parent = nullptr);

    // 0 sound, 1 floodlight, 2 siren (other values keep the pictures).
    void init(int mode = 0);
    void setStatus(bool playbackStyle);
    void setBtnStatus(bool on);
    void Reset(bool on, int value, int min, int max);
    void recvHttpAlarmInfo(bool on, int value);
    void closeSound();

    bool isOn() const { return m_on; }
    int volume() const { return m_volume; }
    int mode() const { return m_mode; }
    bool shownMark() const { return m_shown; }
    void setShownMark(bool shown) { m_shown = shown; }
    // The page's sound button: opens the slider (only beside a playing
    // window) or closes it, and remembers which.
    void toggleShown(bool playing);
    // Sound off at the first level (25 of 0 to 100), slider hidden.
    void resetOff();

    bool m_playbackStyle = false;
    bool m_on = false;
    int m_volume = 25;
    bool m_shown = false;
    int m_mode = 0;
    QString m_onImage = QStringLiteral("preview/soundOn");
    QString m_offImage = QStringLiteral("preview/soundOff");

signals:
    void setVolumeReq(int value);
    void SoundControlReq(bool on);

public slots:
    void openOrCloseSound();
    void valueChangedResp(int value);

private:
    void showState(bool on);
    // Reset and the HTTP report always show the off strip in playback style.
    void showResetState(bool on);

    QHBoxLayout* m_layout = nullptr;
    SSToolButton* m_btnSound = nullptr;
    QSlider* m_sldVolume = nullptr;
    QLabel* m_LabValue = nullptr;
};
