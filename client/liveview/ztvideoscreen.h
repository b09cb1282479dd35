// The grid of live video windows of the live page: an ordered list of tiles
// (PreviewVideoFrame, each holding one PreviewVideo) laid out page by page in
// the cells of a split-screen layout, one of them selected. Tiles are made
// on demand and live as long as the grid. Everything runs on the GUI thread.
#pragma once

#include <QList>
#include <QPointer>
#include <QMap>
#include <QModelIndex>
#include <QWidget>

#include "widget_status.h"

class PreviewVideo;
class PreviewVideoFrame;
class QGridLayout;
class QHBoxLayout;
class QStackedWidget;
class QTimer;
class VideoControlBarManager;
struct ViewChInfo;
class ZTFaceAlarmReport;
class ZTVideoScreenLayout;
class ZTWidgetAction;
class ztChannelData;
class ztItemData;
class ztPopMenuWidget;
class QMimeData;

class ZTVideoScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ZTVideoScreen(QWidget* parent = nullptr);
    ~ZTVideoScreen() override;

    // --- layout, selection, pages ---
    void setLayout(ZTVideoScreenLayout& layout);
    // Places the current layout's windows from tile `first` on; returns the
    // index after the last placed tile.
    int restoreLayout(int first);
    void updatePageInfo();
    void turnToPage(int page);
    // (page, position in the page) of a tile; a tile not in the list counts
    // as index -1.
    QPair<int, int> videoAtPage(PreviewVideoFrame* tile) const;
    int maxVideoIndex() const;
    int screenPageCount() const;
    bool isAllPreviewStop() const;

    // --- opening ---
    void openChannel(ztChannelData* channel);
    void openChannels(QList<ztChannelData*> channels, int layout = -1, bool askLayout = true);
    void getCanPlayChs(QList<ztChannelData*>& channels, int& refused, bool unused);
    void openGroupRequest(ztItemData* node);
    void openRootRequest(ztItemData* root);
    void openDevAllPreview(bool unused = false, bool askLayout = false);
    void openAllPreview();
    void openChannelsForView(const QMap<ztChannelData*, qint64>& view);
    void getOpenChAndVideoIndex(QMap<qint64, ViewChInfo>& view) const;
    // The model index a "grouptree-drag" payload carries (invalid when short).
    static QModelIndex readTreeDragIndex(const QMimeData* data, const QString& format);

    // --- commands ---
    void switchStreamType(int type);
    void OnSwitchVideoScale(int scale);
    bool getCurPreviewFastStatus() const;
    void SetCuriseStatus(bool running);
    void setHideOrShowRecordLogo(bool hide);
    void SetFaceAlarmPos();
    int getFaceAlarmWidgetxPos() const;

    // --- reading ---
    const QList<PreviewVideoFrame*>& videoList() const { return m_videoList; }
    PreviewVideoFrame* curVideo() const { return m_curVideo; }
    ZTVideoScreenLayout* chosenLayout() const { return m_layout; }
    ZTVideoScreenLayout* currentLayout() const { return m_curLayout; }
    int beginIndex() const { return m_nBeginIndex; }
    bool isFullScreenGrid() const { return m_bFullScreen; }
    bool isMaximised() const { return m_curLayout && m_curLayout != m_layout; }
    ztPopMenuWidget* popMenu() const { return m_popMenu; }
    QList<ZTWidgetAction*> menuActions() const { return m_actions; }
    ZTFaceAlarmReport* faceReport() const { return m_faceReport; }
    VideoControlBarManager* controlBarManager() const { return m_pControlBar; }
    // Whether the saved view's paced binding is still under way.
    bool isViewOpening() const { return !m_viewQueue.isEmpty(); }
    // The tile that holds the given video, when that video is one of ours.
    PreviewVideoFrame* tileOfVideo(const PreviewVideo* video) const;
    // A tile of this grid at that address (drops name tiles by address).
    bool ownsTile(const PreviewVideoFrame* tile) const;

    // --- saving and restoring ---
    // Fills the grid's fields and appends one entry per tile with a channel.
    void getLastStatus(MainViewStatus& status) const;
    // Keeps a copy and replays it once the grid is visible (setting on).
    void restoreLayoutStatus(MainViewStatus& status);
    int restoreChannelStatus(StreamStatus& entry);
    bool isRestorePending() const;

    // The delayed restore; the tiles stop it before they stop or replace a
    // stream.
    QTimer* m_restoreTimer = nullptr;
    MainViewStatus m_restoreStatus;
    QList<StreamStatus> m_restoreStreams;

    // Tile limits of the opening paths.
    static int tileLimit();

    // Tools of the tile, set by the live tiles
    // (PreviewVideoTools::installBuiltIn); while null (tests of the screen
    // alone) their menu entries stay disabled. Each acts on one video.
    struct TileTools {
        void (*openTalk)(PreviewVideo*) = nullptr;
        void (*openFisheye)(PreviewVideo*) = nullptr;
        void (*openLightAndRGBSetting)(PreviewVideo*) = nullptr;
    };
    static TileTools s_tools;

public slots:
    void setSelectedVideo(PreviewVideoFrame* tile);
    void lastScreenPage();
    void nextScreenPage();
    void maxmizeOrRestoreVideo(bool unused = false);
    void doSwitchVideoFrame(PreviewVideoFrame* a, PreviewVideoFrame* b);
    void doPreviewStoped(PreviewVideoFrame* tile);
    void syncGroupTree();
    void stopAllPreview();
    void dofullOrRestoreScreen();
    void AdjustFaceLayout(int docked);
    void ShowOrHideFaceWidget(bool show);
    void stopCurPreview();
    void startCapture();
    void startOrStopRecord();
    void OpenOrCloseTalk();
    void OpenFisheyeMode();
    void lightAndRGBSetting();
    void mainStreamOfCurrent();
    void subStreamOfCurrent();
    void doRestorePreview();

signals:
    void curVideoStatusChanged(PreviewVideoFrame* tile);
    void updatePageInfoRequest(int page, int pageCount);
    void syncGroupTreeRequest(QModelIndex index);
    void syncChannelReq(int channel);
    void ChangeScreenLayoutRequest(int windows);
    void changeCurLayoutIndex(int index);
    void updateStreamBtnStatusReq(bool maximised);
    void UpdataStrip(bool hidden);
    void updateDevStalkStatus();
    void updata4kStreamType();
    void sendHideFinished();
    void RestoreSwitchScaleScreen();
    void stopAllPreviewClicked();
    void ActivatePreview();
    // The tile menu's stream choice for the selected tile's channel
    // (0 main, 1 sub): the page keeps it with the channel.
    void channelStreamRequest(ztChannelData* channel, int type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The stream entries come last in the list but stand above the page entries.
    enum MenuEntry { Stop, Snapshot, Record, Talk, Fisheye, LightColour, PreviousPage, NextPage, FullScreen,
                     MainStream, SubStream };

    void createMenu();
    // The one rule for a new tile; layoutPass adds the extra connections of
    // tiles made by the layout pass and hides the tile.
    PreviewVideoFrame* createTile(bool layoutPass);
    void keepVisibleSelection();
    void placeFaceStrip();
    bool prepareMenu(const QPoint& pos);
    void onRecordLogoTimer();
    void bindNextViewChannel();
    PreviewVideoFrame* tileUnderCursor() const;
    void openDroppedChannel(ztChannelData* channel);
    bool isShownHere(ztChannelData* channel) const;
    int curCount() const;

    QList<PreviewVideoFrame*> m_videoList;
    PreviewVideoFrame* m_curVideo = nullptr;
    ZTVideoScreenLayout* m_layout = nullptr;
    ZTVideoScreenLayout* m_curLayout = nullptr;
    ZTVideoScreenLayout* m_oneLayout = nullptr;
    VideoControlBarManager* m_pControlBar = nullptr;
    int m_nBeginIndex = 0;
    bool m_bFullScreen = false;
    ztPopMenuWidget* m_popMenu = nullptr;
    QList<ZTWidgetAction*> m_actions;
    ZTFaceAlarmReport* m_faceReport = nullptr;
    QStackedWidget* m_stackWidget = nullptr;
    QHBoxLayout* m_pBox = nullptr;
    QGridLayout* m_pGrid = nullptr;

    QTimer* m_recordLogoTimer = nullptr;
    int m_nLogoIndex = 0;
    bool m_bHideRecordLogo = false;

    // The saved view's bindings still to make, in order, with the pause
    // before every 8th. A channel deleted during a pause is skipped at its
    // turn: the entry is looked up again by id.
    struct ViewBinding {
        QPointer<ztChannelData> channel;
        quint64 id;
        int tile;
    };
    QList<ViewBinding> m_viewQueue;
    int m_nViewBound = 0;
    QTimer* m_viewTimer = nullptr;
};
