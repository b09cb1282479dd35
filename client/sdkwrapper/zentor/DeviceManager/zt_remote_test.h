// Remote tests: the device tries something on its own side (a test e-mail,
// a DDNS or FTP server, disks, wireless networks, bandwidth, its analysis
// algorithms ...) and answers later. CParamRemoteTest turns the request JSON
// into the command's binary request, sends it through the network SDK and
// turns each binary reply into JSON for the device's stored result callback
// (CZTDevice::SendMsgToWeb, kind 7).
//
// The requests carry mail, DDNS, FTP and wireless passwords: nothing of a
// request's payload is ever logged.
//
// CParamRemoteUpgrade sends a firmware file through the network SDK's upgrade
// session and reports its progress as web messages of kind 6.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <mutex>
#include <vector>

class CZTDevice;

class CParamRemoteTest {
public:
    explicit CParamRemoteTest(CZTDevice* device);
    virtual ~CParamRemoteTest();

    // Sends the command's request: 1 for the sent e-mail tests and their
    // stop, otherwise the network SDK's answer as a signed 8-bit number; -1
    // without device or for a command outside the table (nothing is sent).
    int ParamRemoteTest(unsigned command, const Json::Value& request);
    static void ZTRemoteTestCallback(uint32_t command, void* reply, uint32_t length, void* user);
    // 0 when the reply was ignored, else 1.
    int RemoteTestEventProcess(unsigned command, const uint8_t* reply, uint32_t length);

    // The request payload of a command and its time-out; false for a command
    // outside the table.
    static bool build_request(unsigned command, const Json::Value& request, std::vector<uint8_t>& payload,
                              uint32_t& timeout_ms);
    // The JSON of a reply; false when the reply is ignored.
    static bool convert_reply(unsigned command, const uint8_t* reply, uint32_t length, Json::Value& out);

private:
    CZTDevice* device_;
    uint32_t mail_test_id_ = 0; // the running extended e-mail test
    std::mutex mutex_;
};

class CParamRemoteUpgrade {
public:
    explicit CParamRemoteUpgrade(CZTDevice* device);
    virtual ~CParamRemoteUpgrade();

    // -1 with a session already running or without device; 0 when started.
    int StartRemoteUpgrade(const char* path, uint32_t value, int mode, uint32_t extra, const uint8_t block[32]);
    int StopRemoteUpgrade();
    static void RemoteUpgradeCallback(uint32_t status, uint64_t data, void* user);
    int RemoteUpgradeEventProcess(uint32_t status, int32_t value);

    // The reported status of a network SDK status: kept, replaced by the
    // progress value, or -1.
    static int32_t reported_status(uint32_t status, int32_t value);
    int kind() const { return kind_; }

private:
    CZTDevice* device_;
    void* session_ = nullptr;
    int kind_ = 0;
    std::mutex mutex_;
};
