// The plain surface a player draws a video on. While the player draws into
// its native window Qt must not paint it at all; otherwise it shows a solid
// dark fill.
#pragma once

#include <QWidget>

class Widget_Video : public QWidget
{
public:
    explicit Widget_Video(QWidget* parent = nullptr);

    // Set while the player renders into the native surface.
    void setPlayerDraws(bool on);
    bool playerDraws() const { return m_bPlayerDraws; }
    // The playback windows' form: also keeps Qt's background fill out of the
    // player's view and says so in the debug log.
    void setRender(bool on);
    // rgb(18, 27, 35), black in the edition with the second look.
    static QColor fillColour();

    QPaintEngine* paintEngine() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_bPlayerDraws = false;
};
