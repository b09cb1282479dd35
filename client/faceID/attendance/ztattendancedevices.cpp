#include "ztattendancedevices.h"

#include "deviceiteminfo.h"
#include "faceoperateobj.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "cxmllanguage.h"
#include "ztpersonmanagementmodel.h"
#include "ztequipmentmodel.h"
#include "ztjsontext.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ztattendance {

void fillFaceDeviceBox(QComboBox* box)
{
    const bool blocked = box->blockSignals(true);
    box->clear();
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        for (auto it = devices->devices().constBegin(); it != devices->devices().constEnd(); ++it) {
            DeviceIteminfo* d = it.value();
            if (d && d->isOnlineDev() && d->m_SupportFaceOP)
                box->addItem(d->m_Name, QVariant::fromValue<quint64>(it.key()));
        }
    box->blockSignals(blocked);
}

int entryOf(const QComboBox* box, quint64 id)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toULongLong() == id)
            return i;
    return -1;
}

DeviceIteminfo* deviceById(quint64 id)
{
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    return devices ? devices->getDevItemByID(id) : nullptr;
}

QJsonArray faceGroupIds(const DeviceIteminfo* device)
{
    // As text: a Qt 5 array keeps a 64-bit id put into it only as a double.
    return ztJsonIds(device ? device->m_FaceGroups.keys() : QList<qint64>());
}

bool send(DeviceIteminfo* device, const QString& path, const QJsonObject& body, int index)
{
    if (!device)
        return false;
    auto* hub = qobject_cast<FaceOperateObj*>(device->m_pFaceObj);
    if (device->m_IsHttps == 2 && !hub)
        return false;
    if (hub && (device->m_IsHttps == 2 || device->httpClient())) {
        // Through the device's hub, which numbers the request: its reply is
        // taken once, and a failure names the request that failed.
        hub->sendFaceRequest(device, path, body, index);
        return true;
    }
    httpObj* http = device->httpClient();
    if (!http)
        return false;
    http->postAPI(path, body, index, 20, -1);
    return true;
}

QJsonObject request(const QString& msgType, const QString& msgId, QJsonObject data, bool versioned)
{
    data.insert(QStringLiteral("MsgId"), msgId);
    QJsonObject body{{QStringLiteral("msgType"), msgType}, {QStringLiteral("data"), data}};
    if (versioned)
        body.insert(QStringLiteral("version"), QStringLiteral("1.0"));
    return body;
}

QJsonObject faceIdsRequest(const DeviceIteminfo* device, const QString& msgId)
{
    return request(QStringLiteral("AI_getAddedFacesId"), msgId,
                   QJsonObject{{QStringLiteral("GrpId"), faceGroupIds(device)}});
}

QJsonArray takeFaceIds(const QJsonObject& data)
{
    const QJsonArray ids = data.value(QStringLiteral("FaceIds")).toArray();
    if (ids.isEmpty())
        Msg().error(LoadStringFromID(1312));
    return ids;
}

QJsonObject facesRequest(const QJsonArray& faceIds, const QString& msgId, bool withImage, bool versioned)
{
    return request(QStringLiteral("AI_getAddedFacesById"), msgId,
                   QJsonObject{{QStringLiteral("FacesId"), faceIds},
                               {QStringLiteral("SimpleInfo"), 0},
                               {QStringLiteral("WithImage"), withImage ? 1 : 0},
                               {QStringLiteral("WithFeature"), 1}},
                   versioned);
}

bool addPersons(ZTPersonManagementModel* model, DeviceIteminfo* device, const QJsonObject& data)
{
    const QJsonArray faces = data.value(QStringLiteral("FaceInfo")).toArray();
    if (faces.isEmpty() || !model || !device)
        return false;
    QList<QJsonObject> objects;
    for (const QJsonValue& v : faces)
        objects.append(v.toObject());
    model->setCurDevice(device);
    model->AddPersonInfo(objects, quint64(device->m_ID));
    return true;
}

void centreOnScreen(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

} // namespace ztattendance
