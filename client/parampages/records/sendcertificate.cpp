#include "sendcertificate.h"

#include "localfile.h"

#include <algorithm>

using namespace parampage;

namespace {

constexpr int kType = 823, kSize = 5144, kArea = 8, kAreaSize = 5120, kLengthAt = 5128;

} // namespace

SendCertificate::SendCertificate() : CStructPage(kType, kSize, Table{nullptr, 0}, Read::Buffer, false) {}

int SendCertificate::SaveAll(std::string data)
{
    if (data == "null")
        return 0;
    Json::Value v;
    if (!parse(data, v) || !v.isObject())
        return 0;
    // Each device's record starts zeroed: nothing of another device's upload goes along.
    auto it = m_records.find(m_dev.key);
    if (it == m_records.end()) {
        Record fresh(kSize, 0);
        wr(fresh, 0, 4, kSize);
        it = m_records.emplace(m_dev.key, fresh).first;
    }
    Record& rec = it->second;
    int64_t type = 0;
    const Json::Value& install = member(v, "bInstall");
    const Json::Value& path = member(v, "filePath");
    if (!takeInt(v, "CerType", type) || (!install.isNull() && !install.isBool() && !install.isIntegral()) ||
        (!path.isNull() && !path.isString()))
        return 0;
    const bool on = install.isBool() ? install.asBool() : install.isIntegral() && install.asLargestInt() != 0;
    if (on) {
        LocalFile f;
        if (!f.open(path.isString() ? path.asString() : std::string()))
            return 0;
        wr(rec, 4, 4, uint64_t(type));
        wr(rec, kLengthAt, 4, f.size());
        if (f.size() > size_t(kAreaSize))
            return 0;
        std::fill(rec.begin() + kArea, rec.begin() + kArea + kAreaSize, 0);
        f.read(rec.data() + kArea, f.size(), 1024);
    } else {
        wr(rec, 4, 4, uint64_t(type));
        std::fill(rec.begin() + kArea, rec.begin() + kArea + kAreaSize, 0);
        wr(rec, kLengthAt, 4, 0);
    }
    return sendRecord(m_dev.handle, kType, rec);
}
