// What the attendance pages share about their devices: the device box of
// the online face devices, the face groups a request names, and the one
// transport rule of their requests.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class DeviceIteminfo;
class QComboBox;
class QWidget;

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
// Moves w so that its centre lies on the primary screen's.
void centreOnScreen(QWidget* w);

} // namespace ztattendance
