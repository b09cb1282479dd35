// The base of the device parameter pages. Each device has one page object
// per page id, made on its first use (param_page_registry.h); it converts one
// kind of the device's binary parameter records to and from JSON. The bridge
// (zt_query_param, zt_set_param) points the page at its device before every
// operation and holds the device's page lock until the answer is taken, so a
// page never serves two requests at once.
//
// Queries answer a JSON text, "err" on failure or "no_right" without the
// right; saves answer 1 on success, 2 without the right, anything else on
// failure. What a page does not override answers "err" or 1.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

class CZTDevice;

// What a page may know of the device it serves: its connection and a few
// values of its login reply. The key tells devices apart for the pages'
// per-device records.
struct ParamDeviceView {
    const void* key = nullptr;
    void* handle = nullptr; // network SDK connection handle
    int channelNum = 0;
    int alarmInNum = 0;
    int alarmOutNum = 0;
    int tvSystem = 0; // 0 PAL, 1 NTSC
    int deviceKind = 0; // bits 8 to 11 of "HighType": 4 an IP camera
    uint32_t pageControl = 0;
    int analogChNum = 0; // analog inputs of a hybrid recorder
    int uiType = 0;      // "UiType": the generation of the device's own interface
};

class CParamBase {
public:
    CParamBase() = default;
    virtual ~CParamBase() = default;
    CParamBase(const CParamBase&) = delete;
    CParamBase& operator=(const CParamBase&) = delete;

    virtual std::string QueryAll(bool defaults) { (void)defaults; return "err"; }
    virtual std::string QueryAll(std::string data) { (void)data; return "err"; }
    virtual std::string GetAll() { return "err"; }
    virtual std::string QueryOne(int channel) { (void)channel; return "err"; }
    // No page overrides it; kept in its slot.
    virtual std::string QueryByType(int type) { (void)type; return "err"; }
    virtual std::string QueryAll2() { return "err"; }
    virtual int SaveAll(std::string data) { (void)data; return 1; }
    virtual int SaveOne(int channel, std::string data) { (void)channel; (void)data; return 1; }
    virtual int ModifyPassword(std::string data) { (void)data; return 1; }
    // No page overrides it; kept in its slot.
    virtual int SaveAll2(std::string data) { (void)data; return 1; }

    // The device's backend object is going: its records go with it.
    virtual void forgetDevice(const void* key) { (void)key; }

    CZTDevice* m_pDevice = nullptr; // the device of the request being served; not owned
    ParamDeviceView m_dev;          // what the page reads of it
    Json::Value m_json;             // scratch document of the page
};
