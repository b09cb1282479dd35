// One window cell of a live grid: owns its live tile, keeps the channel
// bound to the cell, opens and closes its stream with the operation log,
// keeps a channel in one window of a grid, checks rights before snapshots,
// recordings and instant replay, and swaps windows of a grid by drag.
#pragma once

#include <QFrame>
#include <QPoint>
#include <QPointer>

class PreviewVideo;
class PreviewVideoTools;
class ZTCurUserRight;
class QDropEvent;
class QMimeData;
class simpPlayback;
class ztChannelData;

class PreviewVideoFrame : public QFrame
{
    Q_OBJECT
public:
    explicit PreviewVideoFrame(QWidget* parent = nullptr, bool flag = false);
    ~PreviewVideoFrame() override;

    void startPreview();
    // Stops the live video and writes the operation log of a stopped live
    // view; with forget the frame also forgets its channel.
    void stopPreview(bool forget);
    void setChannel(ztChannelData* channel, bool start);
    void startPlayback();
    QString getLastPrevTime() const;
    void startCapture();
    void startOrStopRecord();
    void openSoundSwitchVideo(bool open);
    void openOrCloseSound(bool on);
    void setVolume(int volume);
    void switchDispalyScale(int mode);
    void AddCustomTagRecord();
    bool isPlayback(bool thisFrame) const;
    void controlBarEnter(bool hover, int index);

    PreviewVideo* video() const { return m_pVideo; }
    ztChannelData* channel() const { return m_pChannel; }
    bool isPreviewing() const;
    // The tile area: the frame less one pixel on every side.
    QRect tileArea() const;
    // The live-view statuses with which a stream may start.
    static bool canStart(const ztChannelData* channel);
    // The tile a drop's payload names, when the drag came from a frame of
    // this process (source) and names that frame's live tile; else null.
    static PreviewVideo* droppedTile(const QMimeData* mime, QObject* source);
    // A window dropped here: asks the grid to swap when it names another
    // live tile of this process. False when the drop does not count.
    bool dropWindow(const QMimeData* mime, QObject* source);

    bool m_bDragArmed = false;
    PreviewVideo* m_pVideo = nullptr;
    ztChannelData* m_pChannel = nullptr;
    QPoint m_pressPos;
    bool m_bControlBarHover = false;
    int m_nControlBarIndex = 30;
    QPointer<QWidget> m_pScreen; // gone when the grid is
    bool m_bDropHover = false;
    static simpPlayback* m_simpePlayback;

signals:
    void videoStatusChanged();
    void ChNStalkStatusChangedreq();
    void switchVideoFrame(PreviewVideoFrame* source, PreviewVideoFrame* target);
    void previewStoped(PreviewVideoFrame* frame);
    void switchCh4kResolutionreq();

public slots:
    void restorePreviewSlot();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void stopGridTimer();
    // A snapshot or recording request: only while playing, only with the right.
    void runWithRight(bool (ZTCurUserRight::*allowed)(ztChannelData*) const,
                      void (PreviewVideoTools::*tool)(PreviewVideo*));
    void startStream(ztChannelData* channel);
    void stopStream();
};
