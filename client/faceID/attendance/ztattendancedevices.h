// What the attendance pages share about their devices: the device box of
// the online face devices, the face groups a request names, the one
// transport rule of their requests, and the loading of a device's library
// persons into the personnel model (its face ids, then their records).
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DeviceIteminfo;
class QComboBox;
class QWidget;
class ZTPersonManagementModel;

namespace ztattendance {

// Refills box (signals blocked) with the online devices that do face
// operations, by device id: the name as text, the id (quint64) as user data.
void fillFaceDeviceBox(QComboBox* box);
// The box's entry of a device id; -1 when none.
int entryOf(const QComboBox* box, quint64 id);
// The device of the registry's list with that id, or null.
DeviceIteminfo* deviceById(quint64 id);
// The keys of the device's face groups, ascending.
QJsonArray faceGroupIds(const DeviceIteminfo* device);
// A device without an HTTP API gets the body over its face-parameter session
// through its own hub, any other posts it to path under index (20 s).
// False when it could not go out.
bool send(DeviceIteminfo* device, const QString& path, const QJsonObject& body, int index);
// {"msgType": msgType, "data": data with "MsgId"}, with "version" "1.0" on top
// when versioned.
QJsonObject request(const QString& msgType, const QString& msgId, QJsonObject data, bool versioned = false);
// The first step of a persons load: the ids of the device's faces in its groups.
QJsonObject faceIdsRequest(const DeviceIteminfo* device, const QString& msgId);
// The ids of that step's reply; none is told to the user (1312).
QJsonArray takeFaceIds(const QJsonObject& data);
// The second step: the records of those faces, with or without pictures.
QJsonObject facesRequest(const QJsonArray& faceIds, const QString& msgId, bool withImage, bool versioned);
// Puts the records of the second step's reply into model as device's;
// false when there are none, or no model or device.
bool addPersons(ZTPersonManagementModel* model, DeviceIteminfo* device, const QJsonObject& data);
// Moves w so that its centre lies on the primary screen's.
void centreOnScreen(QWidget* w);

} // namespace ztattendance
