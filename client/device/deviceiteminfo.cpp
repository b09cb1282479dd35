#include "deviceiteminfo.h"

#include "ztdevwrap.h"

DeviceIteminfo::DeviceIteminfo(bool wire, QObject* parent)
    : QObject(parent)
{
    if (wire)
        CreateConnection();
}

DeviceIteminfo::~DeviceIteminfo()
{
    // Replies still queued for this object are dropped.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
}

void DeviceIteminfo::CreateConnection()
{
    // The capability wrapper and the device's timers come with the device
    // object; until then there is nothing to wire.
}
