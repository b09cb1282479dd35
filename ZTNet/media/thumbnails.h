// Thumbnails of recorded time points and of channels, and the timing
// exchange: each runs on the SDK pool over a second socket to the device.
#pragma once
#include "ZTNet.h"
#include "conn/side_session.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class CThumbnailsConn : public SideSession {
public:
    explicit CThumbnailsConn(SessionHost* host) : SideSession(host, "thumbnail") {}
    bool Start(const ZTNetThumbnailsParam& p);
    static void RecvFun(void* self);
    static void DecodeFun(void* self);

private:
    struct Item {
        bool end = false;
        uint8_t info[112] = {};
        bool picture = false;
        std::vector<uint8_t> frame; // 40-byte head and payload
    };
    void Receive();
    void Decode();
    void Queue(Item&& it);

    std::vector<uint8_t> entries_;
    uint32_t count_ = 0;
    uint32_t next_ = 0;
    std::string folder_;
    ZTNetThumbnailsCallback callback_ = nullptr;
    void* user_ = nullptr;
    std::mutex queue_mutex_;
    std::deque<Item> queue_;
    ztnet::Event data_event_{false, false};
    ztnet::Event decode_done_{true, true};

public:
    void Stop() override;
};

class CChannelThumbnailsConn : public SideSession {
public:
    explicit CChannelThumbnailsConn(SessionHost* host) : SideSession(host, "channel_thumbnail") {}
    bool Start(const ZTNetThumbnailsParam& p);
    static void RecvFun(void* self);

private:
    void Receive();
    void Report(const uint8_t* info, uint32_t status, const char* file);

    std::vector<uint8_t> entries_;
    uint32_t count_ = 0;
    uint32_t next_ = 0;
    std::string folder_;
    ZTNetThumbnailsCallback callback_ = nullptr;
    void* user_ = nullptr;
};

class CTimingConn : public SideSession {
public:
    explicit CTimingConn(SessionHost* host) : SideSession(host, "timing") {}
    bool Start(const ZTNetTimingParam& p);
    static void RecvFun(void* self);

private:
    void Receive();
    std::vector<uint8_t> request_;
    ZTNetTimingCallback callback_ = nullptr;
    void* user_ = nullptr;
};

// Folder creation: every missing directory along the path; trailing
// slashes ignored.
bool make_folders(const std::string& path);
// A file name for a channel thumbnail: milliseconds since 1970, the next
// free one when a file of that name exists already.
std::string channel_thumbnail_path(const std::string& folder, const char* ext);
