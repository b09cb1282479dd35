// The common procedures of a page of per-channel records: the query of all
// channels (or the factory defaults), the one-channel query and the save,
// with the records of each device kept apart.
//
// A save applies its JSON to the records of the last query for the same
// device, so a save never sends one device's records (with whatever secrets
// they hold) to another; a save for a device the page never queried fails
// unsent, and so does a save array longer than the cached records.
#pragma once

#include "cparambase.h"
#include "paramcodec.h"

#include <cstdint>
#include <map>
#include <vector>

namespace parampage {

using Records = std::vector<Record>;

// One query of the network SDK: list records of `size` bytes appended to
// `out`; a null mask sends no input block. Returns the SDK's result (1 success, 2 refused, 0 failure).
int queryList(void* handle, int type, int size, const uint8_t* mask32, bool defaults, Records& out);
// The same with a device-wide struct of `structSize` bytes before the list,
// copied into `head` (left as it is when the device sends none).
int queryStructList(void* handle, int type, Record& head, int size, const uint8_t* mask32, bool defaults,
                    Records& out);
// Sends the records (each first written its size) as the list of one set.
int setList(void* handle, int type, Records& records);
// Sends one device-wide record as the struct of a set (no list).
int setStruct(void* handle, int type, Record& record);
// Sends a device-wide record as the struct and the records as the list of one set.
int setStructList(void* handle, int type, Record& head, Records& records);
// The all-channels mask and a one-channel mask of the query input block.
void allChannels(uint8_t mask[32]);
void oneChannel(uint8_t mask[32], int channel);
// The channel field of a record saved for one channel: bit `channel` below
// 32, otherwise the channel in the low 16 bits with the high 16 bits set.
uint32_t channelField(int channel);
// A device-wide record queried with the record itself as the input block;
// the reply's struct is copied over it.
int queryStruct(void* handle, int type, Record& record);
// Array element j as an object, or null past the end.
const Json::Value& elementAt(const Json::Value& a, Json::ArrayIndex j);

class CRecordPage : public CParamBase {
public:
    CRecordPage(int type, int size, Table table) : m_type(type), m_size(size), m_table(table) {}

    std::string QueryAll(bool defaults) override;
    std::string QueryOne(int channel) override;
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override { m_cache.erase(key); }

    // The cached records of the current device (created empty).
    Records& records() { return m_cache[m_dev.key]; }
    bool hasRecords() const { return m_cache.count(m_dev.key) != 0; }

protected:
    // The object of record i; pages add what the table cannot say.
    virtual void StructToJson(int i);
    virtual void extraToJson(const Record& rec, Json::Value& obj) { (void)rec; (void)obj; }
    // False fails the save.
    virtual bool extraFromJson(const Json::Value& obj, Record& rec) { (void)obj; (void)rec; return true; }
    // The answer of the cached records: an array of their objects.
    std::string answerAll();
    // Applies the array to copies of the cached records; false (nothing
    // changed) for a text that is not an array of objects, a wrong member,
    // or more elements than cached records.
    bool applyArray(const std::string& data, Records& out);

    // The single-channel record of the live page's one-channel operations,
    // one per device. readSingle answers 1, 2 (refused) or 0 (failed or no
    // record); only an answered record is kept, a refused or failed read
    // drops the one kept before. querySingle answers it as an object with
    // "chn"; saveSingle sends it back with the data applied, only while
    // this device's last read answered one.
    int readSingle(std::map<const void*, Record>& single, int channel);
    std::string querySingle(std::map<const void*, Record>& single, int channel);
    int saveSingle(std::map<const void*, Record>& single, int channel, const std::string& data);

    // Pages of one device-wide struct. takeStruct: the data applied by the
    // table to a copy of the struct this device's last query cached; false
    // (nothing to send) without one or for data that is not such an object.
    // storeStruct: the struct cached and sent.
    bool takeStruct(const std::string& data, Json::Value& v, Record& rec);
    int storeStruct(const Record& rec);

    int m_type;
    int m_size;
    Table m_table;
    std::map<const void*, Records> m_cache;
};

} // namespace parampage
