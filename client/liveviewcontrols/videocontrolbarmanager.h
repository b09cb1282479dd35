// The control bar over the selected live tile (least form until the live
// view controls are built: it records its grid and the tour flag, filters
// the tiles' events without taking any, and counts the refreshes and hides
// it is asked for).
#pragma once

#include <QObject>

class PreviewVideoFrame;
class QWidget;

class VideoControlBarManager : public QObject
{
    Q_OBJECT
public:
    explicit VideoControlBarManager(QWidget* parent = nullptr);

    void setVideoScreen(QWidget* grid) { m_pScreen = grid; }
    QWidget* videoScreen() const { return m_pScreen; }
    void updateButtonStatus() { ++m_nUpdates; }
    void hideControlBar() { ++m_nHides; }
    void SetCuriseStatus(bool running) { m_bCruise = running; }
    bool cruiseRunning() const { return m_bCruise; }

    int m_nUpdates = 0;
    int m_nHides = 0;

signals:
    void setVideoSelRequest(PreviewVideoFrame* tile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pScreen = nullptr;
    bool m_bCruise = false;
};
