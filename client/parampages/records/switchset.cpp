#include "switchset.h"

using namespace parampage;

namespace {

constexpr int kType = 713, kSize = 48;

const Field kSwitch[] = {
    {"IPAddr", 4, Kind::U8, Save::Zeroed, 4},
    {"NetMask", 8, Kind::U8, Save::Zeroed, 4},
    {"GateWay", 12, Kind::U8, Save::Zeroed, 4},
    {"TransmissionMode", 16, Kind::U8, Save::ReadOnly, 16},
    {"SwitchMode", 32, Kind::U8},
};

} // namespace

SwitchSet::SwitchSet() : CStructPage(kType, kSize, table(kSwitch), Read::Callback, false) {}

std::string SwitchSet::QueryAll(bool)
{
    Record rec(kSize, 0);
    wr(rec, 0, 4, kSize);
    // The device reads the zeroed record as the request: copied before the
    // reply overwrites the record.
    const Record input = rec;
    const int r = readRecordWith(m_dev.handle, kType, rec, input.data());
    if (!answered(r))
        return answerOf(r, m_json);
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, rec, m_json);
    m_records[m_dev.key] = rec;
    return write(m_json);
}
