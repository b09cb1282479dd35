// The parameter pages' texts, as the built-in web client hands them to the
// bridge's dispatch: every landed page, the operation the request's type
// picks, and a device whose records are fuzzed bytes too (the network SDK's
// parameter calls are answered here). Whatever a page makes of a text, no
// exception leaves the dispatch and the process goes on.
//
// Input: u24 page (a landed page id, else an index into them), u8
// operation, u16 length of the device's bytes, those bytes, then the page
// text.
#include "ZTNet.h"
#include "cparambase.h"
#include "fuzz_support.h"
#include "param_dispatch.h"
#include "param_pages.h"
#include "zt_device.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the simulated device answers every query with, for one input.
std::string g_device;

// A record of size bytes from the device's bytes (repeated), its first u32
// its size as the SDK writes it.
std::vector<uint8_t> record(uint32_t size, uint32_t salt)
{
    std::vector<uint8_t> r(size ? size : 4, 0);
    for (size_t i = 0; i < r.size() && !g_device.empty(); ++i)
        r[i] = uint8_t(g_device[(i + salt) % g_device.size()]);
    if (r.size() >= 4)
        std::memcpy(r.data(), &size, 4);
    return r;
}

// How many list items the device sends: at most 64.
uint32_t items() { return g_device.empty() ? 0 : uint8_t(g_device[0]) % 65; }

int32_t answer(const ZTNetQueryParamParam* p)
{
    if (!p)
        return 0;
    if (p->struct_callback) {
        std::vector<uint8_t> r = record(p->struct_size, 0);
        p->struct_callback(r.data(), p->user, p->struct_size);
    }
    if (p->list_callback && p->list_size)
        for (uint32_t i = 0; i < items(); ++i) {
            std::vector<uint8_t> item = record(p->list_size, i * 7 + 1);
            p->list_callback(item.data(), p->user);
        }
    return 1;
}

int32_t answer(const ZTNetQueryParamParamEx* p)
{
    if (!p)
        return 0;
    if (p->struct_buffer && p->struct_size) {
        std::vector<uint8_t> r = record(p->struct_size, 0);
        std::memcpy(p->struct_buffer, r.data(), p->struct_size);
    }
    if (p->list_buffer && p->list_item_size)
        for (uint32_t i = 0; i < items() && i < p->list_capacity; ++i) {
            std::vector<uint8_t> item = record(p->list_item_size, i * 7 + 1);
            std::memcpy(static_cast<uint8_t*>(p->list_buffer) + size_t(i) * p->list_item_size, item.data(),
                        p->list_item_size);
        }
    return 1;
}

} // namespace

// The network SDK's parameter calls the pages make, answered from the input.
extern "C" {
int32_t ZTNetQueryParam(void*, const ZTNetQueryParamParam* p) { return answer(p); }
int32_t ZTNetQueryParamEx(void*, const ZTNetQueryParamParamEx* p) { return answer(p); }
int32_t ZTNetQueryDefaultParam(void*, const ZTNetQueryParamParam* p, int32_t) { return answer(p); }
int32_t ZTNetQueryDefaultParamEx(void*, const ZTNetQueryParamParamEx* p, int32_t) { return answer(p); }
int32_t ZTNetQueryTemporaryParam(void*, const ZTNetQueryTemporaryParamParam* p)
{
    if (!p)
        return 0;
    std::vector<uint8_t> r = record(p->struct_size, 0);
    if (p->destination && p->struct_size)
        std::memcpy(p->destination, r.data(), p->struct_size);
    else if (p->struct_callback)
        p->struct_callback(r.data(), p->user);
    if (p->list_callback && p->list_size)
        for (uint32_t i = 0; i < items(); ++i) {
            std::vector<uint8_t> item = record(p->list_size, i * 7 + 1);
            p->list_callback(item.data(), p->user);
        }
    return 1;
}
int32_t ZTNetSetParam(void*, const ZTNetSetParamParam* p)
{
    if (p && p->record) {
        uint32_t n = 0;
        std::memcpy(&n, p->record, 4);
        zt_fuzz::touch(p->record, n);
    }
    return 1;
}
int32_t ZTNetQueryParamJson(void*, const ZTNetParamJsonParam* p)
{
    if (!p || !p->callback)
        return 0;
    reinterpret_cast<ZTNetParamJsonCallback>(p->callback)(g_device.data(), uint32_t(g_device.size()), p->user);
    return 1;
}
int32_t ZTNetSetParamJson(void*, const ZTNetParamJsonParam* p)
{
    if (p && p->text)
        zt_fuzz::touch(p->text, p->text_length);
    return 1;
}
uint32_t ZTNetAsyncStartSetParamJson(void*, const ZTNetParamJsonParam*) { return 0; }
void ZTNetAsyncStopSetParamJson(void*, uint32_t) {}
int32_t ZTNetQueryLog(void*, const ZTNetQueryLogParam* p)
{
    if (!p || !p->callback)
        return 0;
    p->callback(g_device.data(), uint32_t(g_device.size()), p->user);
    return 1;
}
int32_t ZTNetExportBackupNew(void*, const void*) { return 0; }
int32_t ZTNetRemoteParamImportNew(void*, const void*) { return 0; }
}

// Only the JSON relay page reports to a device object, and it is left out.
void CZTDevice::SendMsgToWeb(unsigned, unsigned, const Json::Value&, void*) { __builtin_trap(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::map<int, std::unique_ptr<CParamBase>> pages = [] {
        std::map<int, std::unique_ptr<CParamBase>> made;
        for (const parampage::PageMaker& m : parampage::pageMakers())
            if (m.id != 429) // the JSON relay: its text goes to the device as it is, on a thread of its own
                made.emplace(m.id, std::unique_ptr<CParamBase>(m.make()));
        return made;
    }();
    constexpr size_t kHead = 6;
    if (size < kHead || size > (1u << 20) || pages.empty())
        return 0;
    static const int kQueries[] = {0, 1, 3, 255, 300, 900, 1000, 1100, 1200, 1300};
    static const int kSaves[] = {0, 1, 3, 800, 801, 2000};
    const int selector = int(data[0] | data[1] << 8 | data[2] << 16);
    auto at = pages.find(selector);
    if (at == pages.end())
        at = std::next(pages.begin(), long(size_t(selector) % pages.size()));
    CParamBase& page = *at->second;
    const uint8_t op = data[3];
    const size_t deviceBytes = std::min<size_t>(size - kHead, size_t(data[4]) | size_t(data[5]) << 8);
    g_device.assign(reinterpret_cast<const char*>(data) + kHead, deviceBytes);
    const std::string text(reinterpret_cast<const char*>(data) + kHead + deviceBytes, size - kHead - deviceBytes);

    static int device;
    page.m_pDevice = nullptr;
    page.m_dev = ParamDeviceView();
    page.m_dev.key = &device;
    page.m_dev.handle = &device;
    page.m_dev.channelNum = 1 + op % 8;
    page.m_dev.alarmInNum = 4;
    page.m_dev.alarmOutNum = 2;
    page.m_dev.deviceKind = (op >> 4) % 8;
    page.m_dev.analogChNum = op % 3;
    std::string answer;
    if (op & 8) {
        // A save edits the records of the last query, as the client does.
        parampage::dispatchQuery(page, 1000, std::string(), answer);
        int result = 0;
        parampage::dispatchSave(page, kSaves[op % (sizeof kSaves / sizeof *kSaves)], text, result);
    } else {
        parampage::dispatchQuery(page, kQueries[op % (sizeof kQueries / sizeof *kQueries)], text, answer);
        zt_fuzz::touch(answer.data(), answer.size());
    }
    return 0;
}
