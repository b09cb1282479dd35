// The C functions of the device's stored pictures: their search and
// deletion (pending requests of the connection, as the record search) and
// fetching one picture.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "media/media_session_api.h"
#include "media/get_device_picture.h"
#include "private_proto/msg_types.h"
#include "record/record_search.h"

#include <cstddef>
#include <cstring>
#include <new>

static_assert(sizeof(ZTNetGetPictureParam) == 32, "picture request record is 32 bytes");
static_assert(sizeof(DevicePictureInfo) == 88, "picture information is 88 bytes");

extern "C" {

// A ZTNetQueryRecordParam: query type 104 hands the found pictures to the
// file callback as RecordDetailRsp entries, then NULL; 105 calls the
// callback in the outline field once as (uint16_t result, const void*
// payload), without user data, and as (0xFFFF, NULL) when the connection
// ends first.
uint32_t ZTNetQueryOrDelPicture(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return 0;
    ZTNetQueryRecordParam rec;
    memcpy(&rec, param, sizeof rec);
    // Only the picture forms: a record search through here would be read
    // by a kind its caller did not ask for.
    if (rec.query_type == ztnet::msg::kPictureSearch)
        return ztnet::async_search(*c, ztnet::msg::kRecordSearch, ztnet::msg::kPictureSearch, rec.condition, 1,
                                   reinterpret_cast<void*>(rec.file_callback), rec.user, nullptr);
    if (rec.query_type == ztnet::msg::kPictureDelete)
        return ztnet::async_search(*c, ztnet::msg::kRecordSearch, ztnet::msg::kPictureDelete, rec.condition, 3,
                                   reinterpret_cast<void*>(rec.outline_callback), rec.user, nullptr);
    return 0;
}

void ZTNetQueryOrDelPictureStop(void* connection, uint32_t id)
{
    DevConnection* c = connection_of(connection);
    if (c && id)
        c->RemoveAsyncRequest(id, true);
}

void* ZTNetStartGetPicture(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    if (!c || !param)
        return nullptr;
    ZTNetGetPictureParam rec;
    memcpy(&rec, param, sizeof rec);
    return media_sessions::start<GetDevicePicture>(c, [&](GetDevicePicture& s) { return s.Start(rec); });
}

void ZTNetStopGetPicture(void** handle) { media_sessions::stop<GetDevicePicture>(handle); }

} // extern "C"
