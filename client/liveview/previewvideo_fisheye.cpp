// The tile's fisheye dialog: the tile pauses while the dialog shows the
// channel with a stream of its own, and keeps the dialog's buttons.
#include "previewvideo.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "fisheyewidget.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "qt_vendor_type.h"
#include "ztchanneldata.h"

void PreviewVideo::openFisheye()
{
    if (!m_pChannel)
        return;
    if (Model_ServiceLocator::getChFactoryType(m_pChannel) != VendorType_ZT) {
        Msg().warning(LoadStringFromID(1147));
        return;
    }
    const bool sound = m_bSound;
    m_pChannel->m_streamType = 0;
    auto* dialog = new FisheyeWidget(m_pChannel, nullptr);
    dialog->setBtnStatus(m_btnStatus);
    stopVideo(true);
    Dialog_Base frame(dialog, LoadStringFromID(88), nullptr, true, 0);
    frame.setMaxOrMinEnable(true);
    frame.activateWindow();
    frame.raise();
    frame.exec();
    dialog->stopPreview();
    dialog->getBtnStatus(m_btnStatus);
    startPreview();
    if (sound)
        openSound();
}
