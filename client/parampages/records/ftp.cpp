#include "ftp.h"

#include "ZTNet.h"

#include <cstring>

using namespace parampage;

namespace {

constexpr int kType = 549, kSize = 8800, kEntry = 12;

const Field kFtp[] = {
    {"FtpIpAddr", 4, Kind::Text, Save::Write, 16},
    {"FtpLoginName", 20, Kind::Text, Save::Write, 64},
    {"FtpLoginPwd", 84, Kind::Text, Save::Write, 64},
    {"FtpPort", 148, Kind::U32},
    {"UseFtp", 152, Kind::I8},
    {"VideoSwitch", 153, Kind::I8},
    {"useFtpIpAddr2", 155, Kind::I8, Save::ReadOnly},
    {"SendFileSize", 156, Kind::U32},
    {"FilePath", 160, Kind::Text, Save::Write, 96},
    {"FtpServer2", 288, Kind::Text, Save::Write, 64},
    {"FtpIpAddr2", 352, Kind::Text, Save::Write, 64},
    {"CertPem", 416, Kind::Text, Save::Write, 4096},
    {"CertPwd", 4512, Kind::Text, Save::Write, 64},
    {"PrivateKey", 4576, Kind::Text, Save::Write, 4096},
    {"PrivateKeyPwd", 8672, Kind::Text, Save::Write, 64},
    {"EncMode", 8736, Kind::I8},
    {"PicResolution", 8737, Kind::I8},
    {"PicQulity", 8738, Kind::I8},
    {"VideoStreamType", 8739, Kind::I8},
    {"EnNormalVideo", 8740, Kind::I8},
    {"MaxPackInterval", 8741, Kind::I8},
    {"NormalVideoSwitch", 8742, Kind::I8, Save::Zeroed, 32},
    {"VideoFormat", 8774, Kind::I8},
    {"FileMode", 8775, Kind::I8, Save::WhenPresent},
    {"FileName", 8776, Kind::Text, Save::WhenPresent, 16},
    {"PhotoSize", 8792, Kind::I8, Save::WhenPresent},
};

struct Sink {
    Record* rec;
    Record* entry;
};

void copy_record(void* record, void* user, uint32_t size)
{
    auto* s = static_cast<Sink*>(user);
    std::memcpy(s->rec->data(), record, size < s->rec->size() ? size : s->rec->size());
}

// The slot keeps the reply's last entry.
void copy_entry(void* item, void* user)
{
    auto* s = static_cast<Sink*>(user);
    std::memcpy(s->entry->data(), item, kEntry);
}

} // namespace

FTP::FTP() : CStructPage(kType, kSize, table(kFtp), Read::CallbackMask, true) {}

void FTP::forgetDevice(const void* key)
{
    CStructPage::forgetDevice(key);
    m_entries.erase(key);
}

std::string FTP::QueryAll(bool defaults)
{
    Record rec(kSize, 0);
    auto it = m_entries.find(m_dev.key);
    Record entry = it == m_entries.end() ? Record(kEntry, 0) : it->second;
    uint8_t input[36];
    const uint32_t len = 36;
    std::memcpy(input, &len, 4);
    std::memset(input + 4, 0xFF, 32);
    Sink sink{&rec, &entry};
    ZTNetQueryParamParam p{};
    p.type = kType;
    p.input = input;
    p.struct_size = kSize;
    p.struct_callback = copy_record;
    p.list_size = kEntry;
    p.list_callback = copy_entry;
    p.user = &sink;
    int r = 0;
    if (m_dev.handle)
        r = defaults ? ZTNetQueryDefaultParam(m_dev.handle, &p, 217) : ZTNetQueryParam(m_dev.handle, &p);
    if (r == 0)
        return "err";
    if (r == 2 && !defaults)
        return "no_right";
    if (r == 2)
        std::fill(rec.begin(), rec.end(), 0);
    wr(rec, 0, 4, kSize);
    m_json = Json::Value(Json::objectValue);
    toJson(m_table, rec, m_json);
    m_json["ReqTypeMask"] = Json::Int(int8_t(entry[9]));
    m_records[m_dev.key] = rec;
    m_entries[m_dev.key] = entry;
    return write(m_json);
}

int FTP::SaveAll(std::string data)
{
    Json::Value v;
    Record rec;
    if (!takeText(data, v, rec))
        return 0;
    Record entry = m_entries[m_dev.key];
    if (entry.size() != size_t(kEntry))
        entry.assign(kEntry, 0);
    if (!fromJson(m_table, v, rec) || !putNumber(entry, v, "ReqTypeMask", 9, 1))
        return 0;
    m_records[m_dev.key] = rec;
    m_entries[m_dev.key] = entry;
    std::vector<Record> list{entry};
    return sendRecord(m_dev.handle, kType, m_records[m_dev.key], &list);
}
