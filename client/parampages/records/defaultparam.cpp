#include "defaultparam.h"

#include "cstructpage.h"
#include "paramcodec.h"

using namespace parampage;

namespace {

const std::pair<const char*, int> kFlags[] = {
    {"DisplaySet_flag", 4}, {"RecordSet_flag", 5}, {"NetworkSet_flag", 6},     {"AlarmSet_flag", 7}, {"DeviceSet_flag", 8},
    {"SystemSet_flag", 9},  {"AdvanceSet_flag", 10}, {"IntelligentSet_flag", 11}, {"Pairing_flag", 12},
};

} // namespace

int Defaultparam::SaveAll(std::string data)
{
    Json::Value v;
    if (data == "null" || !parse(data, v) || !v.isObject())
        return 0;
    // Fresh each time: nothing of an earlier exchange goes with it.
    Record rec(24, 0);
    for (const auto& f : kFlags)
        if (!putNumber(rec, v, f.first, f.second, 1))
            return 0;
    return sendRecord(m_dev.handle, 521, rec);
}
