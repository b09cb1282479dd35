#include "netfilter.h"

using namespace parampage;

namespace {

constexpr int kRows = 16, kRowAt = 8, kRowSize = 16, kTypeAt = 264;

const Field kFilter[] = {
    {"RowNum", 4, Kind::I32, Save::ReadOnly},
    {"FilterEnable", 280, Kind::U8},
    {"FilterMode", 281, Kind::U8},
};

} // namespace

NetFilter::NetFilter() : CStructPage(809, 304, table(kFilter), Read::Buffer, false) {}

void NetFilter::extraToJson(const Record& rec, Json::Value& obj)
{
    // The record holds 16 rows, whatever count the device states.
    const int32_t n = int32_t(rd(rec, 4, 4));
    const int rows = n < 0 ? 0 : n > kRows ? kRows : int(n);
    Json::Value& list = obj["RowsData"];
    list = Json::Value(Json::arrayValue);
    for (int i = 0; i < rows; ++i) {
        Json::Value row(Json::objectValue);
        row["Type"] = Json::UInt(rd(rec, kTypeAt + i, 1));
        Json::Value& a = row["AddressArr"];
        a = Json::Value(Json::arrayValue);
        for (int k = 0; k < 8; ++k)
            a.append(Json::UInt(rd(rec, kRowAt + kRowSize * i + k, 1)));
        list.append(row);
    }
}

bool NetFilter::extraFromJson(const Json::Value& obj, Record& rec)
{
    const Json::Value& list = member(obj, "RowsData");
    if (!list.isNull() && !list.isArray())
        return false;
    // Rows past the sixteenth have no place in the record.
    const int n = list.isArray() ? int(list.size() < kRows ? list.size() : kRows) : 0;
    wr(rec, 4, 4, uint64_t(n));
    for (int i = 0; i < n; ++i) {
        const Json::Value& row = list[Json::ArrayIndex(i)];
        if (!row.isObject())
            return false;
        int64_t type = 0;
        if (!toInt(member(row, "Type"), type))
            return false;
        wr(rec, kTypeAt + i, 1, uint64_t(type));
        const Json::Value& a = member(row, "AddressArr");
        if (!a.isNull() && !a.isArray())
            return false;
        for (int k = 0; k < 8; ++k) {
            int64_t b = 0;
            if (!toInt(elementAt(a, Json::ArrayIndex(k)), b))
                return false;
            wr(rec, kRowAt + kRowSize * i + k, 1, uint64_t(b));
        }
    }
    return true;
}
