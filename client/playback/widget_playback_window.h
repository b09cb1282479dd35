// What the playback windows of the local and the remote page share: the
// title bar with the window's number, play time and speed above the video,
// the selection frame, the speed ladder, dragging one window onto another,
// dropping channels and groups of the device tree, and the pending index
// row of a clip. Each edition plays through its own session. GUI thread only.
#pragma once

#include <QFrame>
#include <QString>

#include <functional>

class QDateTime;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMimeData;
class Widget_Video;
class ZTLocalManualRecordFileInfoTable;
class ZTLocalRecordFileInfo;
class ztChannelData;
class ztGroupData;
struct _Stream_Params_;

class Widget_Playback_Window : public QFrame
{
    Q_OBJECT
public:
    void setWndIndex(int index);
    int getWndIndex() const { return m_nWndIndex; }
    void selected(bool on);

    virtual ztChannelData* getChannel() const = 0;
    // The window holds a search's records to play.
    virtual bool holdsRecords() const = 0;
    // A paused window may not start a clip.
    virtual bool pausesRecording() const { return false; }
    // The grid menu's play.
    virtual void playFromMenu() = 0;
    virtual void stop() = 0;

    // The speed ladder: 1 to 4 slower, 5 normal, 6 to 9 faster.
    static QString stepLabel(int step);
    // The player's operation of a step; empty outside the ladder.
    static QString stepOperation(int step);

    // The synchronous session's ladder: `next` is the step `apply` sends;
    // after a return to normal the first step is the one next to normal.
    // A step the session refuses does not move the ladder.
    static void stepSyncSpeed(bool faster, int& next, bool& restart, const std::function<int()>& apply);

    // What a window drag carries: its format and the window's address.
    static QString windowDragFormat();
    static QByteArray windowDragData(const Widget_Playback_Window* window);

    bool m_bPlaying = false;
    bool m_bRecording = false;
    bool m_bSoundOn = false;
    bool m_bSyncPlay = false;

signals:
    void fisheyeModeFrameChanged();

protected:
    struct TitleLook {
        // Margin of the frame around title bar and video.
        int margin;
        // The play time sits mid-bar (else beside the speed, at the right).
        bool timeCentred;
    };
    Widget_Playback_Window(QWidget* parent, const char* objectName);
    // Lays the title bar and the video (filtered by this window) into the frame.
    void buildTitleBar(const TitleLook& look);

    // One step along the ladder from `step` (a single frame or a return to
    // normal starts next to normal); `apply` sends it, a refusal keeps the old step.
    static int stepSpeed(bool faster, int& step, bool& single, bool& restart, const std::function<int()>& apply);
    void fillStreamParams(_Stream_Params_& params, const char* json, void (*draw)(void*, void*));
    // A "normal frame" or "fisheye frame" status: the fisheye window hears
    // when the stream turns fisheye.
    void followFrameKind(const QString& status, bool hosted);

    // --- drag and drop
    void startWindowDrag();
    static bool isPlaybackDrag(const QMimeData* data);
    static bool isTreeDrag(const QMimeData* data);
    // A window drag dropped here: true when the drop was one (the live
    // window it names then swaps with this one through windowDropped).
    bool dropWindow(QDropEvent* event);
    virtual Widget_Playback_Window* liveWindowOf(quintptr address) const = 0;
    virtual void windowDropped(Widget_Playback_Window* dragged) = 0;
    // A device-tree drag from a tree view: its node kind and address.
    static bool treeNode(const QDropEvent* event, qint32& kind, qint64& node);
    // Only nodes the registry holds now: a stale or forged address is never used.
    static ztChannelData* liveChannel(qint64 address);
    static ztGroupData* liveGroup(qint64 address);
    // The tree's playback mark (role) moves from one channel to another.
    static void moveChannelMark(ztChannelData* from, ztChannelData* to, int role);

    // The pending manual index row of a clip that starts now (none without the table).
    static ZTLocalRecordFileInfo* addPendingClip(ZTLocalManualRecordFileInfoTable* manual, ztChannelData* channel,
                                                 const QString& file, const QDateTime& start);

    int m_nWndIndex = -1;
    QWidget* m_pTitleBar = nullptr;
    QLabel* m_pWindowLabel = nullptr;
    QLabel* m_pTimeLabel = nullptr;
    QLabel* m_pSpeedLabel = nullptr;
    Widget_Video* m_pVideo = nullptr;
    QString m_lastFrameKind = QStringLiteral("normal frame");
};
