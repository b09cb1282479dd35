#include "gb28181.h"

using namespace parampage;

namespace {

constexpr int kChannels = 64, kIdAt = 168, kIdWidth = 64;

const Field kSip[] = {
    {"server_port", 4, Kind::U32},
    {"server_ip", 8, Kind::Text, Save::Write, 32},
    {"server_id", 40, Kind::Text, Save::Write, 64},
    {"device_id", 104, Kind::Text, Save::Write, 64},
    {"pwd", 4264, Kind::Text, Save::Write, 32},
    {"alarm_id", 4296, Kind::Text, Save::Write, 32},
    {"enableflag", 4328, Kind::I8},
    {"transprotocol", 4329, Kind::I8},
    {"local_port", 4332, Kind::U32},
};

} // namespace

GB28181::GB28181() : CStructPage(722, 4348, table(kSip), Read::Buffer, true) {}

// Every channel's id, an empty text where the channel has none.
void GB28181::extraToJson(const Record& rec, Json::Value& obj)
{
    Json::Value& ids = obj["channel_nvr_id"] = Json::Value(Json::arrayValue);
    for (int n = 0; n < kChannels; ++n)
        ids.append(readText(rec, kIdAt + kIdWidth * n, kIdWidth));
}

// Elements by channel; a missing element (or array) empties its channel's id.
bool GB28181::extraFromJson(const Json::Value& obj, Record& rec)
{
    const Json::Value& ids = member(obj, "channel_nvr_id");
    if (!ids.isNull() && !ids.isArray())
        return false;
    for (int n = 0; n < kChannels; ++n) {
        const Json::ArrayIndex i = Json::ArrayIndex(n);
        const Json::Value& id = ids.isArray() && i < ids.size() ? ids[i] : Json::Value::nullSingleton();
        if (!id.isNull() && !id.isString())
            return false;
        storeText(rec, kIdAt + kIdWidth * n, kIdWidth, id.isString() ? id.asString() : std::string());
    }
    return true;
}
