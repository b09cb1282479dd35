#include "sxhttps.h"

#include "localfile.h"

#include <algorithm>

using namespace parampage;

namespace {

constexpr int kType = 827, kSize = 10296, kArea = 56, kAreaSize = 10240;

// In the device's answer the two areas are texts.
const Field kHttps[] = {
    {"HttpsEnable", 4, Kind::U8},
    {"FileType", 5, Kind::U8},
    {"FileExist", 6, Kind::U8, Save::WhenPresent},
    {"FileSize", 16, Kind::Text, Save::ReadOnly, 40},
    {"Filebuff", 56, Kind::Text, Save::ReadOnly, 10240},
};

bool path_of(const Json::Value& v, const char* key, std::string& out)
{
    const Json::Value& p = member(v, key);
    if (!p.isString())
        return false;
    out = p.asString();
    return true;
}

} // namespace

SXHTTPS::SXHTTPS() : CStructPage(kType, kSize, table(kHttps), Read::CallbackMask, false) {}

int SXHTTPS::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeText(data, v, rec) || !fromJson(m_table, v, rec))
        return 0;
    std::fill(rec.begin() + 16, rec.end(), 0);
    std::string cert, key;
    const bool hasCert = !member(v, "CerFile").isNull(), hasKey = !member(v, "KeyFile").isNull();
    // One file without the other would be saved as if nothing were chosen.
    if (hasCert != hasKey)
        return kOneFile;
    if (hasCert && hasKey) {
        LocalFile c, k;
        if (!path_of(v, "CerFile", cert) || !path_of(v, "KeyFile", key) || !c.open(cert) || !k.open(key))
            return kUnopenable;
        if (c.size() + k.size() > size_t(kAreaSize))
            return kTooLong;
        wr(rec, 16, 4, c.size());
        wr(rec, 20, 4, k.size());
        const size_t first = c.read(rec.data() + kArea, c.size(), 1024);
        k.read(rec.data() + kArea + first, k.size(), 1024);
    }
    m_records[m_dev.key] = rec;
    return sendRecord(m_dev.handle, kType, m_records[m_dev.key]);
}
