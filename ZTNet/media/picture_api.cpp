// The C functions of fetching one device picture.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "media/media_handles.h"
#include "media/get_device_picture.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(sizeof(ZTNetGetPictureParam) == 32, "picture request record is 32 bytes");
static_assert(sizeof(DevicePictureInfo) == 88, "picture information is 88 bytes");

extern "C" {

void* ZTNetStartGetPicture(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetGetPictureParam rec;
    memcpy(&rec, param, sizeof rec);
    GetDevicePicture* s = new (std::nothrow) GetDevicePicture(c, &c->sessions());
    if (!s)
        return nullptr;
    if (!s->Start(rec)) {
        delete s;
        return nullptr;
    }
    SessionRegistry::Scope(c->sessions()).join(s);
    media_handles::add(s);
    return s;
}

void ZTNetStopGetPicture(void** handle)
{
    if (!handle || !*handle)
        return;
    if (!media_handles::take(*handle))
        return; // stopped already, or freed with its connection
    GetDevicePicture* s = static_cast<GetDevicePicture*>(*handle);
    SessionRegistry::Scope(*s->registry()).leave(s);
    s->Stop();
    delete s;
    *handle = nullptr;
}

} // extern "C"
