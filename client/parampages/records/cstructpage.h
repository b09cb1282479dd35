// Pages of one record for the whole device (the network and system pages):
// read in buffer form or in callback form, saved as one set. Each device has
// its own record: a save applies its JSON to the record of this device's last
// query, so one device's bytes (secrets among them) never go to another, and a
// save for a device the page never queried fails unsent.
#pragma once

#include "cparambase.h"
#include "crecordpage.h"
#include "paramcodec.h"

#include <map>

namespace parampage {

// How a page reads its record.
enum class Read : uint8_t {
    Buffer,       // into the page's buffer
    Callback,     // copied by a callback, no input; no right answers "no_right"
    CallbackMask, // the same with the all-channels mask as input
    Self,         // copied by a callback, the zeroed record with its size as input
};

// The record of `type` read into `rec` (zeroed, its size word written first).
// Returns the SDK's result: 1 done, 2 no right, 0 failure.
int readRecord(void* handle, int type, Record& rec, Read how, bool defaults);
// A callback-form read whose input block is `input` (its first word its length).
int readRecordWith(void* handle, int type, Record& rec, const uint8_t* input);
// One set of the record (its size word written first), with an optional list
// of equal entries. Returns 1, 2 or 0.
int sendRecord(void* handle, int type, Record& rec, std::vector<Record>* list = nullptr);
// True when the device sent the record: a refusal (2) or a failure (0)
// leaves the zeroed record, which is never shown, cached or sent.
inline bool answered(int result) { return result != 0 && result != 2; }
// The answer of "err", "no_right" or the object for a read's result.
std::string answerOf(int result, const Json::Value& obj);

class CStructPage : public CParamBase {
public:
    // `defaults`: the page reads the factory defaults when asked.
    CStructPage(int type, int size, Table table, Read how, bool defaults)
        : m_type(type), m_size(size), m_table(table), m_how(how), m_defaults(defaults) {}

    std::string QueryAll(bool defaults) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_records.erase(key); }

protected:
    // The object of the record; pages add what the table cannot say.
    virtual void extraToJson(const Record& rec, Json::Value& obj) { (void)rec; (void)obj; }
    // False fails the save (nothing sent).
    virtual bool extraFromJson(const Json::Value& obj, Record& rec) { (void)obj; (void)rec; return true; }
    // The save text parsed into an object and this device's record copied;
    // false when the text is "null", not an object, or the device never answered.
    bool takeText(const std::string& data, Json::Value& v, Record& rec) const;
    Record* recordOf() { auto it = m_records.find(m_dev.key); return it == m_records.end() ? nullptr : &it->second; }

    int m_type;
    int m_size;
    Table m_table;
    Read m_how;
    bool m_defaults;
    std::map<const void*, Record> m_records;
};

// Small readers of save texts: false when the member has the wrong type.
bool takeInt(const Json::Value& obj, const char* key, int64_t& out);
bool putNumber(Record& rec, const Json::Value& obj, const char* key, int at, int width, bool whenPresent = false);
bool putText(Record& rec, const Json::Value& obj, const char* key, int at, int width, bool whenPresent = false);

} // namespace parampage
