// The shell's host of the layers below it, installed when the program (or a
// test program) starts: the client library's users are made to link this
// file (client/shell/CMakeLists.txt), so the installation never drops out
// of a static link.
#include "ztshellhost.h"

#include "mainwindow.h"
#include "model_servicelocator.h"
#include "dialog_base.h"
#include "previewmap.h"
#include "previewvideo.h"
#include "previewvideoframe.h"
#include "widget_confirmbox.h"
#include "widget_device_online.h"
#include "widget_popup.h"
#include "ztequipmentmanagement.h"
#include "ztsplashscreen.h"

#include <QBuffer>

// Defined in ztdevicehost.cpp and declared here by hand, so a change of its signature there must
// be repeated here.
DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {
// Keeps no pointer to the main window: the methods that need it look it up on each call, as it may
// be absent, and then do nothing or return a default.
class ShellHost final : public ZTShellHost
{
public:
    DeviceObjectHost* deviceObjectHost() override { return registryDeviceHost(); }

    ZTPopupWindow* newPopupWindow() override { return new Widget_Popup(nullptr, 3000, false, 0); }

    ZtSplashScreen* newStartSplashScreen() override { return new ZtSplashScreen(nullptr); }

    bool isMainWindow(QWidget* widget) const override { return qobject_cast<MainWindow*>(widget) != nullptr; }

    void openLivePage(QWidget* mainWindow) override
    {
        // The cast gives null both for a null pointer and for a widget of another class, so such a
        // call opens nothing.
        auto* main = qobject_cast<MainWindow*>(mainWindow);
        if (main && !MainWindow::s_bOpenPreview)
            main->openSubWindow(0, true);
    }

    // Decides in order: no main window gives Run, a main window without the device page gives
    // Skip, a page whose online panel refuses to close gives Postpone, and the rest, a page
    // without that panel included, gives Run.
    OnlineSearch onlineSearchGate() override
    {
        auto* main = qobject_cast<MainWindow*>(Model_ServiceLocator::getMainWnd());
        if (!main)
            return OnlineSearch::Run;
        auto* page = qobject_cast<ZTEquipmentmanagement*>(main->isPageExist(QStringLiteral("Device_Management")));
        if (!page)
            return OnlineSearch::Skip;
        if (page->onlineDevice() && !page->onlineDevice()->canBeCloseOrNot())
            return OnlineSearch::Postpone;
        return OnlineSearch::Run;
    }

    bool channelShownLive(ztChannelData* channel) override { return !PreviewMap::getPreviewVideo(channel).isEmpty(); }

    void showChannelAlarm(ztChannelData* channel, int kind, int status) override
    {
        for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel))
            v->updatePreviewPic(kind, status);
    }

    void showVideoLoss(qint64 deviceId, int channel, bool lost) override
    {
        // The caller has only numbers, so the lookup key is built here; the cast keeps the low 16
        // bits, so 65537 would look up channel 1.
        devch_index key{deviceId, quint16(channel)};
        for (PreviewVideo* v : PreviewMap::getPreviewVideo(key))
            v->videoLostForVideoScreen(lost);
    }

    void stopLiveWindows(ztChannelData* channel) override
    {
        for (PreviewVideo* v : PreviewMap::getPreviewVideo(channel))
            if (PreviewVideoFrame* f = v->frame())
                f->stopPreview(true);
    }

    bool confirm(const QString& title, const QString& text) override
    {
        auto* box = new Widget_ConfirmBox(text, nullptr, false, QString());
        Dialog_Base frame(box, title, nullptr, true, 0);
        // Blocks in a nested event loop until the dialog ends; any result but the confirming one
        // counts as a refusal.
        return frame.exec() == ResultType_Confirm;
    }

    void openPage(int kind) override
    {
        if (auto* main = qobject_cast<MainWindow*>(Model_ServiceLocator::getMainWnd()))
            main->openSubWindow(kind, true);
    }

    QWidget* openedPage(const QString& name) override
    {
        auto* main = qobject_cast<MainWindow*>(Model_ServiceLocator::getMainWnd());
        return main ? main->isPageExist(name) : nullptr;
    }

    QByteArray loadingPicture(int which) override
    {
        // Without a main window, or without a buffer for this picture, the result is the empty
        // array below.
        if (MainWindow* main = ZTWindBase::s_mainwindow)
            if (QBuffer* b = main->getImage(which))
                return b->data();
        return {};
    }

    void openLocalVideo(const QString& file) override { MainWindow::openVideo(file); }
};

// Never destroyed: the layers below may ask while the program's statics go.
struct Install {
    Install() { ZTShellHost::install(new ShellHost); }
} s_install;
} // namespace

// Named by the link option that keeps this file in every program.
extern "C" {
// A const at namespace scope has internal linkage in C++, so this extern declaration must come
// first: without it the linker would find no such symbol.
extern const int ztShellHostAnchor;
const int ztShellHostAnchor = 1;
}
