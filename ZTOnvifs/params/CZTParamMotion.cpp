#include "params/CZTParamMotion.h"

#include "params/param_call.h"
#include "params/param_helpers.h"
#include "soapRuleEngineBindingProxy.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <vector>

namespace {
enum : std::size_t { kLevel = 8, kMarker = 9, kDim1 = 52, kDim2 = 53, kMask = 72, kMaskBytes = 200 };
const int kWritten[8] = {100, 87, 75, 62, 50, 37, 25, 12};

std::vector<uint8_t> base64_decode(const std::string& text)
{
    std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return {};
    std::size_t pad = 0;
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        ++pad;
    out.resize(static_cast<std::size_t>(n) - (pad > 2 ? 2 : pad));
    return out;
}

std::string base64_encode(const uint8_t* data, int length)
{
    std::vector<unsigned char> out(static_cast<std::size_t>(4 * ((length + 2) / 3) + 1));
    int n = EVP_EncodeBlock(out.data(), data, length);
    return std::string(reinterpret_cast<char*>(out.data()), static_cast<std::size_t>(n));
}

bool contains(const std::string& name, const char* key) { return name.find(key) != std::string::npos; }
} // namespace

// Each level reads back as itself: a value above the next level's written
// value belongs to the level (87 is level 1, 75 level 2, 90 level 0).
int CZTParamMotion::level_of(int s)
{
    for (int level = 0; level < 7; ++level)
        if (s > kWritten[level + 1])
            return level;
    return 7;
}

int CZTParamMotion::sensitivity_of(int level) { return level >= 0 && level <= 7 ? kWritten[level] : 0; }

bool CZTParamMotion::QueryParamEx(const ZTNetQueryParamParamEx* param)
{
    t_Motion_alarm_s state{};
    param_client<RuleEngineBindingProxy> rules(*this);
    rules.hand_over(20);
    _tan__GetRules rreq;
    rreq.ConfigurationToken = analytics_token();
    _tan__GetRulesResponse rresp;
    if (rules->GetRules(m_url.c_str(), nullptr, &rreq, rresp) != SOAP_OK || rresp.Rule.empty())
        return false;
    for (const tt__Config* rule : rresp.Rule) {
        if (!rule || !rule->Parameters)
            continue;
        for (const _tt__ItemList_SimpleItem* item : rule->Parameters->SimpleItem) {
            if (!item || !contains(item->Name, "ActiveCells"))
                continue;
            std::vector<uint8_t> packed = base64_decode(item->Value.substr(0, 340));
            if (packed.size() > 255)
                packed.resize(255);
            std::memset(state.mask, 0, sizeof state.mask);
            tiff6_unPackBits(packed.data(), static_cast<int>(packed.size()), state.mask, sizeof state.mask);
        }
    }
    param_client<RuleEngineBindingProxy> modules(*this);
    modules.hand_over(20);
    _tan__GetAnalyticsModules mreq;
    mreq.ConfigurationToken = analytics_token();
    _tan__GetAnalyticsModulesResponse mresp;
    if (modules->GetAnalyticsModules(m_url.c_str(), nullptr, &mreq, mresp) != SOAP_OK || mresp.AnalyticsModule.empty() ||
        !mresp.AnalyticsModule[0])
        return false;
    if (const tt__ItemList* p = mresp.AnalyticsModule[0]->Parameters)
        for (const _tt__ItemList_SimpleItem* item : p->SimpleItem)
            if (item && contains(item->Name, "Sensitivity"))
                state.sensitivity = std::atoi(item->Value.c_str());
    uint8_t rec[kRecordSize] = {0};
    put_u32(rec, 0, kRecordSize);
    for (std::size_t i = 0; i < kMaskBytes; ++i)
        rec[kMask + i] = Byte_Change(state.mask[i]);
    rec[kLevel] = static_cast<uint8_t>(level_of(state.sensitivity));
    rec[kMarker] = 1;
    copy_list(param, rec, kRecordSize);
    return true;
}

bool CZTParamMotion::SetParam(const ZTNetSetParamParam* param)
{
    if (!param || !param->list || param->list_count == 0)
        return false;
    const uint8_t* rec = static_cast<const uint8_t*>(param->list);
    t_Motion_alarm_s state{};
    for (std::size_t i = 0; i < kMaskBytes; ++i)
        state.mask[i] = Byte_Change(rec[kMask + i]);
    state.d1 = rec[kDim1];
    state.d2 = rec[kDim2];
    state.sensitivity = sensitivity_of(rec[kLevel]);

    param_client<RuleEngineBindingProxy> dev(*this);
    _tan__GetRules rreq;
    rreq.ConfigurationToken = analytics_token();
    _tan__GetRulesResponse rresp;
    if (dev->GetRules(m_url.c_str(), nullptr, &rreq, rresp) != SOAP_OK || rresp.Rule.empty() || !rresp.Rule[0] ||
        !rresp.Rule[0]->Parameters)
        return false;
    std::size_t bytes = (static_cast<std::size_t>(state.d1) * state.d2 + 8) / 8;
    if (bytes > sizeof state.mask)
        bytes = sizeof state.mask;
    // Sent whole, however long the packed mask is.
    std::vector<uint8_t> packed(bytes + bytes / 128 + 2);
    int n = tiff6_PackBits(state.mask, static_cast<int>(bytes), packed.data());
    std::string cells = base64_encode(packed.data(), n);
    tt__Config* rule = rresp.Rule[0];
    for (_tt__ItemList_SimpleItem* item : rule->Parameters->SimpleItem)
        if (item && contains(item->Name, "ActiveCells"))
            item->Value = cells;
    _tan__ModifyRules mreq;
    mreq.ConfigurationToken = analytics_token();
    mreq.Rule.push_back(rule);
    _tan__ModifyRulesResponse mresp;
    if (dev->ModifyRules(m_url.c_str(), nullptr, &mreq, mresp) != SOAP_OK)
        return false;

    _tan__GetAnalyticsModules greq;
    greq.ConfigurationToken = analytics_token();
    _tan__GetAnalyticsModulesResponse gresp;
    if (dev->GetAnalyticsModules(m_url.c_str(), nullptr, &greq, gresp) != SOAP_OK || gresp.AnalyticsModule.empty() ||
        !gresp.AnalyticsModule[0] || !gresp.AnalyticsModule[0]->Parameters)
        return false;
    tt__Config* module = gresp.AnalyticsModule[0];
    for (_tt__ItemList_SimpleItem* item : module->Parameters->SimpleItem)
        if (item && contains(item->Name, "Sensitivity"))
            item->Value = std::to_string(state.sensitivity);
    _tan__ModifyAnalyticsModules sreq;
    sreq.ConfigurationToken = analytics_token();
    sreq.AnalyticsModule.push_back(module);
    _tan__ModifyAnalyticsModulesResponse sresp;
    return dev->ModifyAnalyticsModules(m_url.c_str(), nullptr, &sreq, sresp) == SOAP_OK;
}
