// The live page and whole devices: two-way talk with a device, its USB
// port and a fresh read of its channel names.
#include "ztpreview.h"

#include "sound/alarmsoundplayer.h"
#include "checkcurrentpassword.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewtree.h"
#include "sstoolbutton.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include <QJsonDocument>
#include <QJsonObject>

DeviceIteminfo* ZTPreview::deviceOfCurrentGroup() const
{
    ztItemData* group = currentGroup();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return group && devices ? devices->getDevItemByGrpID(group->m_id) : nullptr;
}

void ZTPreview::closeDevTalk(DeviceIteminfo* device)
{
    if (device->facade() && device->m_pDevTalk)
        device->facade()->stopTalk(device->m_pDevTalk);
    device->m_pDevTalk = nullptr;
    s_bOpenDevTalk = false;
    setStrip(m_pBtnDevTalk, QStringLiteral("preview/DevTalkOff"));
}

void ZTPreview::openDevTalkForDev(DeviceIteminfo* device)
{
    if (!device)
        return;
    if (device->m_pDevTalk) {
        closeDevTalk(device);
        return;
    }
    int kind = 0;
    const QString mode = device->m_pParamWrap ? device->m_pParamWrap->getDevTalkMode(kind, -1) : QString();
    QJsonObject request{{QStringLiteral("talk mode"), mode}, {QStringLiteral("sample rate"), 8000}};
    if (device->isIPCDevice())
        request.insert(QStringLiteral("channel"), 0);
    // Keys in ascending order (QJsonObject keeps them sorted), then a newline.
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
    void* handle = nullptr;
    if (device->facade()) {
        _Stream_Params_ params;
        params.receiver = this;
        params.user = device;
        params.json = text.constData();
        handle = device->facade()->startTalkToDev(params);
    }
    device->m_pDevTalk = handle;
    s_bOpenDevTalk = handle != nullptr;
    if (handle) {
        setStrip(m_pBtnDevTalk, QStringLiteral("preview/DevTalkOn"));
        // The device is still heard; it only hears nothing.
        if (!microphoneAvailable())
            Msg().warning(LoadStringFromID(10154));
    } else {
        Msg().error(LoadStringFromID(169));
    }
}

void ZTPreview::onTreeDevTalk()
{
    if (DeviceIteminfo* d = deviceOfCurrentGroup())
        openDevTalkForDev(d);
}

void ZTPreview::refreshChannelNames()
{
    if (DeviceIteminfo* d = deviceOfCurrentGroup())
        d->queryChName(true);
}

void ZTPreview::devUSBControl()
{
    DeviceIteminfo* d = deviceOfCurrentGroup();
    if (!d)
        return;
    // One notification per request: the connection is made once.
    connect(d, &DeviceIteminfo::SetUsbJsonData, this, &ZTPreview::setUsbJsonRes, Qt::UniqueConnection);
    auto* content = new CheckCurrentPassword(nullptr, d->m_Password);
    Dialog_Base dialog(content, LoadStringFromID(912), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != ResultType_Done)
        return;
    m_usbValue = m_pGroupTree->usbState() ? QStringLiteral("0") : QStringLiteral("1");
    const QJsonObject request{{QStringLiteral("msgType"), QStringLiteral("setMobileDevInfo")},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("MobileDevEnable"), m_usbValue}}}};
    const QByteArray text = QJsonDocument(request).toJson(QJsonDocument::Compact);
    if (!d->facade())
        return;
    async_set_json_param param{};
    param.json = text.constData();
    param.length = int32_t(text.size());
    param.callback = &DeviceIteminfo::UsbSetCallBack;
    param.user = d;
    d->facade()->startAsyncSetJson(&param);
}

void ZTPreview::setUsbJsonRes(bool ok)
{
    const bool on = m_usbValue == QLatin1String("1");
    const bool off = m_usbValue == QLatin1String("0");
    Msg().outcome(ok, LoadStringFromID(on ? 1259 : 1260), LoadStringFromID(off ? 1261 : 1262));
}
