// Records of an ONVIF device session: profiles, capabilities, preview start.
#pragma once

#include <cstdint>
#include <string>

// One media profile; texts zero-terminated in their fields.
struct Profile_info_s {
    char token[64];
    char name[64];
    char token2[64];        // media2 profile token
    char name2[64];
    char vs_token[64];      // video source configuration
    char vs_name[64];
    char vs_source_token[64];
    char as_token[64];      // audio source configuration
    char as_name[64];
    char as_source_token[64];
    char ve_token[64];      // video encoder configuration
    char ve_name[64];
    char ve_encoding[64];   // media2 only
    uint16_t width;
    uint16_t height;
    uint8_t audio_encoding; // media service code
    uint8_t video_encoding; // 0 JPEG, 1 MPEG-4, 2 H.264
    float frame_rate_limit;
    int32_t bitrate_limit;  // media2 only
    char ae_token[64];      // audio encoder configuration
    char ae_name[64];
    char ae_encoding[64];   // media2 only
    char va_token[64];      // video analytics configuration
    char va_name[64];
    uint8_t reserved[256];
    char ptz_token[64];
    char ptz_name[64];
    char ptz_node_token[64];
    char md_token[64];      // metadata configuration
    char md_name[64];
};

struct Analytics_capa_s {
    char xaddr[256];
    uint8_t rule_support;
    uint8_t module_support;
};
struct Device_capa_s {
    char xaddr[256];
    uint8_t ip_filter, zero_configuration, ipv6, dyn_dns;
    uint8_t discovery_resolve, discovery_bye, remote_discovery, system_backup, system_logging, firmware_upgrade;
};
struct Events_capa_s {
    char xaddr[256];
    uint8_t ws_subscription_policy;
    uint8_t ws_pull_point;
    uint8_t ws_pausable_subscription_manager;
};
struct Imaging_capa_s {
    char xaddr[256];
};
struct Media_capa_s {
    char xaddr[256];
    uint8_t rtp_multicast, rtp_tcp, rtp_rtsp_tcp;
};
struct PTZ_capa_s {
    char xaddr[256];
};
struct Media2_capa_s {
    char xaddr[256];
};
struct General_capa_s {
    uint8_t unused;
};

struct NVC_capa_s {
    General_capa_s* general;
    Analytics_capa_s* analytics;
    Device_capa_s* device;
    Events_capa_s* events;
    Imaging_capa_s* imaging;
    Media_capa_s* media;
    PTZ_capa_s* ptz;
    Media2_capa_s* media2;
};

// What a preview start hands to its stream.
struct streamInfo {
    std::string serviceUrl;
    std::string rtspUrl;
    Profile_info_s profile{};
    bool media2 = false;
};

// A parsed snapshot address.
struct _ZT_MEDIAINFO_ {
    int32_t port;
    char address[32];
    char path[128];
};

// The system-time mapper's record (96 bytes).
#pragma pack(push, 1)
struct ZTNet_SysTemDateAndTime_s {
    char TimeZone[16];
    uint8_t DateTimeType;
    uint8_t DaylightSavings;
    uint16_t SyncTime;
    uint32_t Year;
    uint8_t Month, Day, Hour, Second, Minute;
    uint8_t reply_marker;
    uint8_t HostMode;
    uint8_t unused;
    char NTPServer[64];
};
#pragma pack(pop)
static_assert(sizeof(ZTNet_SysTemDateAndTime_s) == 96, "date-and-time record");
