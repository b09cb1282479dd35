// The live view page (least form until it is built: the window grid with
// its layout button and picker, opening the tree's channels once when the
// page is first shown; the calls other windows make are counted).
#pragma once

#include <QList>
#include <QWidget>

class QStackedWidget;
class QTimer;
class QToolButton;
class ZTVideoScreen;
class ZTVideoScreenLayoutMenu;
class ztChannelData;

class ZTPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ZTPreview(QWidget* parent);

    // The stream type of device-login mode, and whether a whole-device talk
    // is open.
    static inline int s_streamType = 1;
    static inline bool s_bOpenDevTalk = false;

    ZTVideoScreen* videoScreen() const { return m_pVideoScreen; }
    ZTVideoScreenLayoutMenu* layoutMenu() const { return m_pLayoutMenu; }
    QToolButton* layoutButton() const { return m_pBtnLayout; }
    int curLayoutIndex() const { return m_nCurLayout; }
    void switchScreenLayout(int index);
    // Whether the first opening of the tree's channels has run.
    bool openedOnce() const { return m_bOpened; }

    // Calls the window frame makes, counted until the page is built.
    void setWindStick(bool stick) { m_bWindStick = stick; }
    void doStopAllClicked() { ++m_nStopAll; }
    void openOrCloseSoundForPageChange(bool leaving) { m_soundCalls.append(leaving); }
    void openOrClosePreviewForPageChange(bool leaving) { m_previewCalls.append(leaving); }
    int getFaceWidgetXPos() const { return m_nFaceX; }
    void updataListChnName(const QList<ztChannelData*>& channels) { m_nNamesUpdated += channels.size() + 1; }

    bool m_bWindStick = false;
    int m_nStopAll = 0;
    int m_nFaceX = 0;
    int m_nNamesUpdated = 0;
    QList<bool> m_soundCalls;
    QList<bool> m_previewCalls;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showLayoutMenu();
    void onChangeLayoutRequest(int windows);
    void tryFirstOpening();

    QToolButton* m_pBtnLayout = nullptr;
    QStackedWidget* m_pStack = nullptr;
    ZTVideoScreen* m_pVideoScreen = nullptr;
    ZTVideoScreenLayoutMenu* m_pLayoutMenu = nullptr;
    QTimer* m_pOpenTimer = nullptr;
    int m_nCurLayout = 1;
    int m_nOpenTicks = 0;
    bool m_bOpened = false;
};
