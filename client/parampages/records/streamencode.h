// The stream encoding record (132 bytes) the four encoding pages share, and
// the field tables of each page's members.
#pragma once

#include "crecordpage.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace parampage {

constexpr int kStreamRecordSize = 132;

// The fields of the members named, `shift` bytes into the record (20 in the
// area record). Members in `written` are saved; the others only reported.
std::vector<Field> streamFields(int shift, const std::vector<const char*>& reported,
                                const std::vector<const char*>& written);

// A record page of stream encoding records; keeps the "AudioEncType" byte
// when a save's text lacks the member.
class StreamEncodePage : public CRecordPage {
public:
    StreamEncodePage(int type, std::vector<Field> fields);

protected:
    void extraToJson(const Record& rec, Json::Value& obj) override;
    bool extraFromJson(const Json::Value& obj, Record& rec) override;
    bool m_tvSystem = false;  // reports "TvSystem"
    bool m_reserved = true;   // "reserver0" to "reserver6"
    std::vector<Field> m_fields;
};

} // namespace parampage
