#include "alarmlinkage.h"

namespace parampage {

int outputCount(int alarmOutNum) { return alarmOutNum < 0 ? 0 : alarmOutNum > 16 ? 16 : alarmOutNum; }

void alarmOutManagerToJson(const Record& rec, int offset, int alarmOutNum, Json::Value& obj)
{
    const int n = outputCount(alarmOutNum);
    if (n <= 0)
        return;
    Json::Value& a = obj["AlarmOutManager"];
    a = Json::Value(Json::arrayValue);
    for (int k = 0; k < n; ++k)
        a.append(Json::UInt(rd(rec, offset + k, 1)));
}

bool alarmOutManagerFromJson(const Json::Value& obj, int offset, int alarmOutNum, Record& rec)
{
    const int n = outputCount(alarmOutNum);
    if (n <= 0)
        return true;
    const Json::Value& a = member(obj, "AlarmOutManager");
    if (!a.isNull() && !a.isArray())
        return false;
    for (int k = 0; k < n; ++k) {
        int64_t v = 0;
        if (!toInt(a.isArray() && Json::ArrayIndex(k) < a.size() ? a[k] : Json::Value::nullSingleton(), v))
            return false;
        wr(rec, offset + k, 1, uint64_t(v));
    }
    return true;
}

void rectsToJson(const Record& rec, int offset, Json::Value& out)
{
    out = Json::Value(Json::arrayValue);
    for (int k = 0; k < 4; ++k) {
        Json::Value r(Json::objectValue);
        const int at = offset + 8 * k;
        r["x"] = Json::Int(int16_t(rd(rec, at, 2)));
        r["y"] = Json::Int(int16_t(rd(rec, at + 2, 2)));
        r["w"] = Json::Int(int16_t(rd(rec, at + 4, 2)));
        r["h"] = Json::Int(int16_t(rd(rec, at + 6, 2)));
        out.append(r);
    }
}

bool rectsFromJson(const Json::Value& rects, int offset, Record& rec)
{
    if (!rects.isNull() && !rects.isArray())
        return false;
    static const char* const keys[] = {"x", "y", "w", "h"};
    for (int k = 0; k < 4; ++k) {
        const Json::Value& r = rects.isArray() && Json::ArrayIndex(k) < rects.size() ? rects[k] : Json::Value::nullSingleton();
        if (!r.isNull() && !r.isObject())
            return false;
        for (int m = 0; m < 4; ++m) {
            int64_t v = 0;
            if (!toInt(r.isObject() ? r[keys[m]] : Json::Value::nullSingleton(), v))
                return false;
            wr(rec, offset + 8 * k + 2 * m, 2, uint64_t(v));
        }
    }
    return true;
}

} // namespace parampage
