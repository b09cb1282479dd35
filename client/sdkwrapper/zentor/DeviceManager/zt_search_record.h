// A record search of one device: the month outline (which days have
// recordings) or the day list of one channel. Results come on the network
// SDK's search task and go to the client as one JSON text per day or
// segment, then a null text; day results also refill the channel's record
// cache, whose indexes the texts carry.
#pragma once

#include "base_instance.h"
#include "qt_sdk_wrapper.h"
#include "zt_record_cache.h"

#include "ZTNet.h"

#include <array>
#include <memory>

class search_record : public base_instance {
public:
    using Caches = std::array<std::unique_ptr<RecordCache>, 256>;
    search_record(CZTDevice* device, const char* ip_or_id, Caches* caches, std::mutex* caches_mutex,
                  const std::string& address, uint32_t media_port);
    ~search_record() override;

    int stop() override;
    // 0 started, -3 not JSON, -1 refused (month outside 1..12, no handle).
    int start_month(const char* json, qt_status_callback callback, void* user);
    int start_day(const char* json, qt_status_callback callback, void* user, bool new_search);

    static void ZTNetQueryRecordDayOutlineCallbackFunEx(const RecordDayOutlineRsp* entries, int32_t count, void* user);
    static void ZTNetQueryRecordDetailCallbackFunEx(const RecordDetailRsp* entries, int32_t count, void* user);
    static void ZTNetNewQueryRecordDetailCallbackFunEx(const NewRecordDetailRsp* entries, int32_t count, void* user);
    static void ZTNetQueryRecordStatusCallbackFun(const QueryStatusCallbackInfo* info, void* user);

    // 29 for February of a leap year; 0 for a month outside 1..12.
    static int last_day(int year, int month);
    // The cache of a channel, made on first use (null above 255).
    static RecordCache* cache_of(Caches& caches, std::mutex& mu, int channel, const std::string& address,
                                 uint32_t media_port);

private:
    void day_answer(const void* entries, int32_t count, bool wide);
    void send(qt_status_callback cb, const char* text);

    void* search_handle_ = nullptr;
    std::atomic<qt_status_callback> month_callback_{nullptr}, day_callback_{nullptr};
    std::atomic<void*> user_{nullptr};
    int channel_ = 0;
    int stream_code_ = 0;
    Caches* caches_;
    std::mutex* caches_mutex_;
    std::string address_;
    uint32_t media_port_ = 0;
};
