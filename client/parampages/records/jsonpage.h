// JSON pass-through, page 429: the caller's JSON text goes to the device
// unchanged and its reply comes back. A save whose "Async" member is true
// returns at once; its outcome reaches the embedded web client through the
// web report of the device that started it (message 35, kind 5).
#pragma once

#include "cparambase.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class JsonPage : public CParamBase {
public:
    // An asynchronous save unanswered this long (shortened by ZT_TIME_SCALE)
    // ends as failed.
    static constexpr long long kAsyncSaveTimeoutMs = 30000;

    JsonPage() = default;
    ~JsonPage() override;

    std::string QueryAll(std::string data) override;
    // 1 done, 0 failed, -1 asynchronous save started, -2 it failed to
    // start, -3 one of the device is still pending.
    int SaveAll(std::string data) override;
    void forgetDevice(const void* key) override;

private:
    static void onQueryReply(const void* body, uint32_t length, void* user);
    static void onSaveDone(int32_t ok, const void* body, uint32_t length, void* user);
    void watch();
    uintptr_t registerSave();
    void unregisterSave(uintptr_t n);

    std::string m_answer = "err";

    // The pending asynchronous save. The completion runs on the connection's
    // thread, the time-out on the page's own; both report to the device
    // that started the save while holding m_mutex, which forgetDevice takes
    // before that device goes.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stopping = false; // timed out, its request being withdrawn
    uint32_t m_pendingId = 0;
    uintptr_t m_pendingSave = 0; // the number its reply carries
    CZTDevice* m_pendingDevice = nullptr;
    const void* m_pendingKey = nullptr;
    void* m_pendingHandle = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_quit = false;
    std::thread m_watcher;
};
