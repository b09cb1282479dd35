// The hover strip of one remote playback window: snapshot, clip recording,
// digital zoom, two tag buttons and region snapshot along the window's bottom
// edge. The object itself is never shown; it owns the buttons, takes their
// state from the bound window each time the strip shows, and moves the strip
// into the window. GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

class SSToolButton;
class Widget_Playback_Video;
class Widget_Video_Controlbar;

class Widget_Playback_Controlbar : public QWidget
{
    Q_OBJECT
public:
    enum Button { Snapshot, ClipRecord, Zoom, QuickTag, NamedTag, RegionShot, ButtonCount };

    explicit Widget_Playback_Controlbar(QWidget* parent = nullptr);
    ~Widget_Playback_Controlbar() override;

    void setCurVideoWidget(Widget_Playback_Video* window) { m_pWindow = window; }
    Widget_Playback_Video* curVideoWidget() const { return m_pWindow; }
    void setParent1(QWidget* widget) { m_pReference = widget; }
    void locateControlBar(Widget_Playback_Video* window);
    void hideControlbar(bool hide);
    void updateControlBar(Widget_Playback_Video* window);
    void updateBtnZoomState();
    void updateRecordState(bool recording);
    void setSyncPlay(bool on) { m_bSyncPlay = on; }
    bool syncPlay() const { return m_bSyncPlay; }
    void concealControlbar();
    void setControlbarhide();
    Widget_Video_Controlbar* getVideoControlbar() const;
    SSToolButton* button(Button which) const { return m_buttons[which]; }

public slots:
    void updateButtonStatus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void onSnapshot();
    void onClipRecord();
    void onZoom();
    void onQuickTag();
    void onNamedTag();
    void onRegionShot();
    bool tagButtonsShown() const;

    Widget_Playback_Video* m_pWindow = nullptr;
    QWidget* m_pReference = nullptr;
    bool m_bSyncPlay = false;
    QPointer<Widget_Video_Controlbar> m_pStrip;
    SSToolButton* m_buttons[ButtonCount] = {};
};
