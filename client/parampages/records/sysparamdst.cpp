#include "sysparamdst.h"

#include "ZTNet.h"

using namespace parampage;

namespace {

const Field kDst[] = {
    {"DSTSet.Year", 8, Kind::I16},
    {"DSTSet.Month", 10, Kind::I8},
    {"DSTSet.Day", 11, Kind::I8},
    {"DSTSet.Hour", 12, Kind::I8},
    {"DSTSet.Minute", 13, Kind::I8},
    {"DSTSet.Second", 14, Kind::I8},
    {"DSTSet.TimeMode", 16, Kind::I8},
    {"DSTSet.DateMode", 17, Kind::I8},
    {"DSTSet.Dst", 18, Kind::I8},
    {"DSTSet.Offset", 19, Kind::I8},
    {"DSTSet.DstMode", 20, Kind::I8},
    {"DSTSet.StartMonth", 21, Kind::I8},
    {"DSTSet.StartWeek", 22, Kind::I8},
    {"DSTSet.StartWeekDay", 23, Kind::I8},
    {"DSTSet.EndMonth", 24, Kind::I8},
    {"DSTSet.EndWeek", 25, Kind::I8},
    {"DSTSet.EndWeekDay", 26, Kind::I8},
    {"DSTSet.StartSecond", 27, Kind::I8},
    {"DSTSet.EndSecond", 28, Kind::I8},
    // The dates carry full years in a save: written by the page.
    {"DSTSet.StartDate", 32, Kind::I8, Save::ReadOnly, 3},
    {"DSTSet.StartHour", 36, Kind::I8, Save::Zeroed, 3},
    {"DSTSet.EndDate", 40, Kind::I8, Save::ReadOnly, 3},
    {"DSTSet.EndHour", 44, Kind::I8, Save::Zeroed, 3},
    {"NtpSet.NtpIPAddr", 52, Kind::I8},
    {"NtpSet.UseNtp", 56, Kind::I8},
    {"NtpSet.TimeZone", 57, Kind::I8},
    {"NtpSet.SyncPeriod", 64, Kind::U32},
    {"LanguageMask", 68, Kind::U32},
    {"Language", 72, Kind::I8},
    {"VideoFormat", 73, Kind::I8},
    {"AutoLogout", 74, Kind::I8},
    {"DateMode", 76, Kind::I8},
    {"TimeMode", 77, Kind::I8},
    {"ShowWizard", 79, Kind::I8},
    {"hybirdEnable", 80, Kind::I8, Save::ReadOnly},
    {"vgaresolution", 81, Kind::I8},
    {"bIEChangeTime", 82, Kind::U8, Save::Hidden},
    {"PageBit", 83, Kind::I8, Save::WhenPresent},
    {"ExtendLanguageMask", 84, Kind::U32, Save::ReadOnly},
    {"NtpServAddr", 88, Kind::Text, Save::Write, 64},
    {"TimeZone_EX", 152, Kind::I16},
    {"WaterMark", 154, Kind::I8},
    {"FishOrFace", 155, Kind::I8},
    {"ClientAutoLogoutTime", 156, Kind::U32},
    // Written together, only when "SiteNumber" is present.
    {"SiteNumber", 160, Kind::U32, Save::ReadOnly},
    {"ServiceUrl", 164, Kind::Text, Save::ReadOnly, 128},
};

constexpr int kSize = 292;

// A date element: a full year (more than 255) becomes the year counted from 2000.
bool putDate(Record& rec, const Json::Value& obj, const char* key, int at)
{
    const Json::Value& a = member(obj, key);
    if (!a.isNull() && !a.isArray())
        return false;
    for (int k = 0; k < 3; ++k) {
        int64_t v = 0;
        if (a.isArray() && a.size() > unsigned(k) && !toInt(a[k], v))
            return false;
        wr(rec, at + k, 1, uint64_t(v > 255 ? (v + 48) % 256 : v));
    }
    return true;
}

} // namespace

SysParamDst::SysParamDst() : CStructPage(524, kSize, table(kDst), Read::Buffer, true) {}

bool SysParamDst::extraFromJson(const Json::Value& obj, Record& rec)
{
    const Json::Value& dst = member(obj, "DSTSet");
    const Json::Value& ntp = member(obj, "NtpSet");
    if ((!dst.isNull() && !dst.isObject()) || (!ntp.isNull() && !ntp.isObject()))
        return false;
    if (!putDate(rec, obj, "DSTSet.StartDate", 32) || !putDate(rec, obj, "DSTSet.EndDate", 40))
        return false;
    if (!member(obj, "SiteNumber").isNull()) {
        if (!putText(rec, obj, "ServiceUrl", 164, 128) || !putNumber(rec, obj, "SiteNumber", 160, 4))
            return false;
    }
    wr(rec, 4, 4, 44);
    wr(rec, 48, 4, 20);
    return true;
}

// The size word stays as the device sent it: an older device gets back a
// record of its own length.
int SysParamDst::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeText(data, v, rec))
        return 0;
    if (!fromJson(m_table, v, rec) || !extraFromJson(v, rec))
        return 0;
    const uint32_t size = rd(rec, 0, 4);
    if (size < 8 || size > uint32_t(kSize))
        wr(rec, 0, 4, kSize);
    m_records[m_dev.key] = rec;
    if (!m_dev.handle)
        return 0;
    ZTNetSetParamParam p{};
    p.type = 524;
    p.record = m_records[m_dev.key].data();
    const int r = ZTNetSetParam(m_dev.handle, &p);
    return r == 2 ? 2 : r ? 1 : 0;
}
