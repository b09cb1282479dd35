#include "recplansmart.h"

#include "weekschedule.h"

using namespace parampage;

namespace {

const ScheduleKind kSmart = {"Smart", "SmartLo", "SmartHi", 0};
constexpr WeekCells kWeek{8, 1};

} // namespace

RecPlanSmart::RecPlanSmart() : CRecordPage(585, 392, Table{nullptr, 0}) {}

void RecPlanSmart::extraToJson(const Record& rec, Json::Value& obj) { weekToJson(rec, kWeek, kSmart, obj); }

bool RecPlanSmart::extraFromJson(const Json::Value& obj, Record& rec)
{
    uint64_t masks[kWeekDays];
    if (!weekMasks(obj, kSmart, masks))
        return false;
    for (int d = 0; d < kWeekDays; ++d)
        for (int j = 0; j < kDayCells; ++j)
            wr(rec, kWeek.offset + d * kDayCells + j, 1, ((masks[d] >> j) & 1u) ? 0x3F : 0);
    return true;
}
