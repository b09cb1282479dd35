// What the layers below the shell (services, models, the registry) and the
// pages ask of the main window and the composition root, the way
// DeviceObjectHost serves the device object: neither includes the shell. The
// shell installs the one host at start-up; without a host the others keep to
// themselves (no main window, no pop-up window, no device host).
#pragma once

#include <QtGlobal>

class DeviceObjectHost;
class QByteArray;
class QString;
class QWidget;
class ZTPopupWindow;
class ZtSplashScreen;
class ztChannelData;

class ZTShellHost
{
public:
    virtual ~ZTShellHost() = default;

    static ZTShellHost* instance();
    // The last installation holds; null removes the host.
    static void install(ZTShellHost* host);

    // --- the composition root
    // The device objects' host (null: none).
    virtual DeviceObjectHost* deviceObjectHost() = 0;
    // A new window for the message service (null: the messages are only logged).
    virtual ZTPopupWindow* newPopupWindow() = 0;
    // The splash screen of the start (the registry keeps it; null: none).
    virtual ZtSplashScreen* newStartSplashScreen() = 0;

    // --- the main window (the widget the registry was given)
    // Whether the widget is the main window.
    virtual bool isMainWindow(QWidget* widget) const = 0;
    // The loading chain has ended: the live page opens unless it is open.
    virtual void openLivePage(QWidget* mainWindow) = 0;

    enum class OnlineSearch { Run, Skip, Postpone };
    // Whether the device list model's periodic online search runs now: it is
    // skipped while the main window has no device management page, and
    // postponed while that page's online list may not be closed.
    virtual OnlineSearch onlineSearchGate() = 0;

    // --- the live page
    // Whether a live window shows the channel.
    virtual bool channelShownLive(ztChannelData* channel) = 0;
    // The live windows that show the channel mark its alarm of that kind on
    // (status nonzero) or off.
    virtual void showChannelAlarm(ztChannelData* channel, int kind, int status) = 0;
    // The live windows of the device's channel show its video lost or back.
    virtual void showVideoLoss(qint64 deviceId, int channel, bool lost) = 0;
    // The live windows that show the channel stop (and forget it).
    virtual void stopLiveWindows(ztChannelData* channel) = 0;

    // --- the dialogs
    // Asks the operator, in a modal confirm box over the main window, to
    // confirm the text; false when refused or without a main window.
    virtual bool confirm(const QString& title, const QString& text) = 0;

    // --- the pages
    // Opens the page of that kind (0 live view, 1 remote playback, ...: the
    // main window's openSubWindow), preferably in the main window; nothing
    // without a main window.
    virtual void openPage(int kind) = 0;
    // The open page of that object name (null: none, or no main window).
    virtual QWidget* openedPage(const QString& name) = 0;
    // The picture a live window hands the player while its stream loads: 0
    // for a device that is slow to answer (battery, P2P), 1 for any other;
    // empty without a main window.
    virtual QByteArray loadingPicture(int which) = 0;
    // Plays the file in the local record player, raised to the front.
    virtual void openLocalVideo(const QString& file) = 0;
};
