#include "ztpush.h"

#include "paramcodec.h"

#include "ZTNet.h"

using namespace parampage;

namespace {

constexpr int kType = 596, kSize = 1824;

const Field kPush[] = {
    {"msg type", 4, Kind::I32},
    {"device type", 8, Kind::I32},
    {"push flag", 12, Kind::I32},
    {"push type", 16, Kind::I32},
    {"status", 20, Kind::I32},
    {"device token", 32, Kind::Text, Save::Write, 256},
    {"channel id", 288, Kind::Text, Save::Write, 256},
    {"api key", 544, Kind::Text, Save::Write, 256},
    {"secret key", 800, Kind::Text, Save::Write, 256},
    {"deviece name", 1056, Kind::Text, Save::Write, 256},
    {"phone name", 1312, Kind::Text, Save::Write, 256},
    {"phone type", 1568, Kind::Text, Save::Write, 256},
};

} // namespace

int ZTPush::SaveAll(std::string data)
{
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    Record rec(kSize, 0);
    int64_t timeout = 0;
    if (!fromJson(table(kPush), v, rec) || !toInt(member(v, "time out"), timeout) || timeout < 0)
        return 0;
    wr(rec, 0, 4, kSize);
    if (!m_dev.handle)
        return 0;
    ZTNetSetParamParam p{};
    p.type = kType;
    p.record = rec.data();
    p.timeout_ms = uint32_t(timeout > 0xFFFFFFFFll ? 0xFFFFFFFFll : timeout);
    const int r = ZTNetSetParam(m_dev.handle, &p);
    // A refused registration is no registration.
    return r == 2 ? 2 : r ? 1 : 0;
}
