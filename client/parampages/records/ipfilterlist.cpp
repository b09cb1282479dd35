#include "ipfilterlist.h"

using namespace parampage;

namespace {

constexpr int kEntries = 64, kEntrySize = 40;
const struct {
    const char* key;
    int at;
} kLists[] = {{"Blacklist", 16}, {"Whitelist", 2576}};

// The counts are their own keys, never derived from the lists.
const Field kList[] = {
    {"EnableIPFilter", 4, Kind::U8},
    {"ChooseIPFilter", 5, Kind::U8},
    {"RestrictedType", 6, Kind::U8},
    {"BlacklistCount", 8, Kind::U32},
    {"WhitelistCount", 12, Kind::U32},
};

} // namespace

IPFilterList::IPFilterList() : CStructPage(863, 5136, table(kList), Read::Buffer, true) {}

void IPFilterList::extraToJson(const Record& rec, Json::Value& obj)
{
    for (const auto& l : kLists) {
        Json::Value& list = obj[l.key];
        list = Json::Value(Json::arrayValue);
        for (int i = 0; i < kEntries; ++i) {
            const int at = l.at + kEntrySize * i;
            Json::Value e(Json::objectValue);
            Json::Value& start = e["StartIPAddress"];
            Json::Value& end = e["EndIPAddress"];
            start = end = Json::Value(Json::arrayValue);
            for (int k = 0; k < 16; ++k) {
                start.append(Json::UInt(rd(rec, at + k, 1)));
                end.append(Json::UInt(rd(rec, at + 16 + k, 1)));
            }
            e["IPType"] = Json::UInt(rd(rec, at + 32, 1));
            list.append(e);
        }
    }
}

bool IPFilterList::extraFromJson(const Json::Value& obj, Record& rec)
{
    for (const auto& l : kLists) {
        const Json::Value& list = member(obj, l.key);
        if (!list.isNull() && !list.isArray())
            return false;
        for (int i = 0; i < kEntries; ++i) {
            const Json::Value& e = elementAt(list, Json::ArrayIndex(i));
            if (!e.isNull() && !e.isObject())
                return false;
            const int at = l.at + kEntrySize * i;
            const char* addrs[] = {"StartIPAddress", "EndIPAddress"};
            for (int a = 0; a < 2; ++a) {
                const Json::Value& bytes = member(e, addrs[a]);
                if (!bytes.isNull() && !bytes.isArray())
                    return false;
                for (int k = 0; k < 16; ++k) {
                    int64_t b = 0;
                    if (!toInt(elementAt(bytes, Json::ArrayIndex(k)), b))
                        return false;
                    wr(rec, at + 16 * a + k, 1, uint64_t(b));
                }
            }
            if (!putNumber(rec, e, "IPType", at + 32, 1))
                return false;
        }
    }
    return true;
}
