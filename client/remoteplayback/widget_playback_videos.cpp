#include "widget_playback_videos.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "widget_confirmbox.h"
#include "widget_playback_video.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"
#include "ztpopmenuwidget.h"
#include "ztwidgetaction.h"

#include <QCloseEvent>

Widget_Playback_Videos::Widget_Playback_Videos(QWidget* parent)
    : Widget_Playback_WindowGrid({"Widget_Playback_Videos", false, true, true}, parent)
{
}

// The window's own tools, as its control bar runs them.
void Widget_Playback_Videos::snapshotSelected()
{
    auto* w = qobject_cast<Widget_Playback_Video*>(m_pSelected);
    if (w && w->m_bPlaying)
        w->capture();
}

void Widget_Playback_Videos::recordSelected()
{
    auto* w = qobject_cast<Widget_Playback_Video*>(m_pSelected);
    if (w && (w->m_bRecording || w->m_bPlaying))
        w->record();
    menu()->hide();
}

void Widget_Playback_Videos::updateFisheyeState(bool enable)
{
    action(Fisheye)->setEnabled(enable && !isFullScreen_());
}

void Widget_Playback_Videos::closeEvent(QCloseEvent* event)
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(108), nullptr, false, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != 0) {
        event->ignore();
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        if (DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin())
            device->logout();
    } else if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
        const QList<DeviceIteminfo*> list = devices->devices().values();
        for (DeviceIteminfo* device : list)
            device->logout();
    }
    event->accept();
}
