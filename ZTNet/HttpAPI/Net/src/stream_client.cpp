#include "stream_client.h"
#include "flat_json.h"
#include "crypto/zt_crypto.h"
#include "zt_assert.h"
#include "zt_net_log.h"
#include "util/json.h"
#include "util/net_log.h"

#include "zt_frame.h"

#include <json/json.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace zt {

namespace {

std::atomic<std::uint32_t> g_stream_seq{0};

const char* status_text(int kind)
{
    switch (kind) {
    case 2: return "start open stream";
    case 4: return "network closed";
    case 6: return "open stream success";
    case 7: return "open stream failed";
    case 8: return "network frame arrieved";
    case 9: return "file net end";
    case 10: return "record no data";
    case 11: case 12: case 13: return "id not found";
    case 14: return "json format invalid";
    case 15: return "get frame error";
    case 16: return "decrypt faild";
    case 17: return "msg type error";
    case 19: return "no authority";
    case 20: return "no resource";
    case 21: return "close direct";
    case 22: return "talk busy";
    case 23: return "talk fail";
    case 24: return "not enough bandwidth";
    case 25: return "device playback";
    default: return nullptr;
    }
}

// UTC, microseconds rounded to the nearest second.
std::string format_frame_time(std::uint64_t us)
{
    std::time_t t = static_cast<std::time_t>((us + 500000) / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[80]; // room for any int the compiler cannot rule out
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

std::string write_json(const Json::Value& v)
{
    Json::StreamWriterBuilder builder; // default settings: indented
    return Json::writeString(builder, v);
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const __ZT_FRAME_S__* frame_head(const char* frame) { return reinterpret_cast<const __ZT_FRAME_S__*>(frame); }

} // namespace

void stream_session_param::wipe_key()
{
    volatile unsigned char* p = session_key.data();
    for (std::size_t i = 0; i < session_key.size(); ++i)
        p[i] = 0;
    session_key.clear();
}

bool session_json_valid(const Json::Value& v)
{
    if (!v.isObject())
        return false;
    auto is_text = [&](const char* k) { return !v.isMember(k) || v[k].isString(); };
    // An integer of [lo, hi]: the range check comes before any accessor,
    // which would throw on a value it cannot convert.
    auto in_range = [&](const char* k, std::int64_t lo, std::int64_t hi) {
        if (!v.isMember(k))
            return true;
        const Json::Value& m = v[k];
        return m.isInt64() && m.asInt64() >= lo && m.asInt64() <= hi;
    };
    auto is_bool = [&](const char* k) { return !v.isMember(k) || v[k].isBool() || v[k].isIntegral(); };
    if (!is_text("ip") || !is_text("dbg_msg") || !in_range("media port", 0, 65535) || !is_text("id") ||
        !is_text("key") || !in_range("channel", 0, INT_MAX) || !is_text("version") ||
        !in_range("session_index", 0, UINT_MAX) || !is_bool("login_type_zt_p2p"))
        return false;
    if (v.isMember("key")) {
        const char* begin = nullptr;
        const char* end = nullptr;
        v["key"].getString(&begin, &end);
        for (const char* c = begin; c && c != end; ++c)
            if (hex_value(*c) < 0)
                return false;
    }
    return true;
}

int apply_session_json(base_client_wrapper& w, const Json::Value& v, bool read_channel)
{
    // Check every value first: a refused JSON must change nothing.
    if (!session_json_valid(v))
        return -3;
    const char* key_begin = nullptr;
    const char* key_end = nullptr;
    if (v.isMember("key"))
        v["key"].getString(&key_begin, &key_end);

    stream_session_param& p = w.params;
    if (v.isMember("ip")) {
        p.ip = v["ip"].asString();
        p.log_tag = p.ip;
    }
    if (v.isMember("dbg_msg"))
        p.log_tag = v["dbg_msg"].asString();
    if (v.isMember("media port"))
        p.media_port = v["media port"].asInt();
    if (v.isMember("id"))
        p.id = v["id"].asString();
    if (v.isMember("key")) {
        p.wipe_key();
        const std::size_t digits = static_cast<std::size_t>(key_end - key_begin);
        p.session_key.reserve(digits / 2);
        for (std::size_t i = 0; i + 1 < digits; i += 2)
            p.session_key.push_back(
                static_cast<unsigned char>(hex_value(key_begin[i]) << 4 | hex_value(key_begin[i + 1])));
        // The parsed copy of the key text dies with the JSON value; clear it now.
        volatile char* text = const_cast<char*>(key_begin);
        for (std::size_t i = 0; i < digits; ++i)
            text[i] = 0;
    }
    if (read_channel && v.isMember("channel"))
        p.channel = static_cast<int>(v["channel"].asUInt());
    if (v.isMember("version"))
        p.version_v1 = v["version"].asString() == "v1" ? 1 : 0;
    if (v.isMember("session_index"))
        p.session_index = v["session_index"].asUInt();
    if (v.isMember("login_type_zt_p2p"))
        p.relay = v["login_type_zt_p2p"].asBool();
    return 0;
}

stream_client::stream_client(int client_kind, base_client_wrapper* wrapper)
    : tcp_client(client_kind), wrapper_(wrapper), seq_(g_stream_seq.fetch_add(1))
{
}

net_error_code stream_client::build(buffer& out, const Json::Value& head_json,
                                    const Json::Value& body_json, const void* payload,
                                    std::size_t length, bool relay_prefix)
{
    const std::string head = write_json(head_json);
    const std::string body = write_json(body_json);
    if (head.empty() || body.empty())
        return NET_FAIL;
    const stream_session_param& p = wrapper_->params;
    const bool clear = p.version_v1 != 0;

    char relay[8 + 4 + 47];
    std::size_t relay_len = 0;
    if (relay_prefix) {
        char name[47];
        const char* fmt;
        switch (client_kind_) {
        case 2: fmt = "preview_ch_%d"; break;
        case 3: fmt = "playback_ch_%d"; break;
        case 5: fmt = "download_ch_%d"; break;
        case 6: fmt = "talk_ch_%d"; break;
        default: fmt = "unknown_%d"; break;
        }
        int n = std::snprintf(name, sizeof name, fmt, p.channel);
        if (n < 0)
            return NET_FAIL;
        const std::size_t name_len = std::strlen(name) + 1;
        std::memcpy(relay, "ZTP2PMSG", 8);
        put_le32(relay + 8, static_cast<std::uint32_t>(name_len));
        std::memcpy(relay + 12, name, name_len);
        relay_len = 12 + name_len;
    }

    const std::uint32_t h = static_cast<std::uint32_t>(head.size());
    std::uint32_t b = static_cast<std::uint32_t>(body.size());
    char prefix[kPrefixLen];
    std::memcpy(prefix, kPacketMagic, 4);
    put_le32(prefix + 4, h);
    put_le32(prefix + 8, b);
    put_le32(prefix + 12, h + b);

    int r = out.reserve(relay_len + kPrefixLen + h + b + kGcmOverhead);
    if (r == 0 && relay_len)
        r = out.append(relay, relay_len);
    const std::size_t packet_at = out.write_index();
    if (r == 0)
        r = out.append(prefix, kPrefixLen);
    if (r == 0)
        r = out.append(head.data(), h);
    if (r == 0)
        r = out.append(body.data(), b);
    if (r != 0)
        return static_cast<net_error_code>(r);

    char* packet = out.data() + packet_at;
    const zt_aad_piece aad = {packet + kPrefixLen, h};
    const unsigned char* key = p.session_key.data();
    const std::size_t key_len = p.session_key.size();
    if (!clear) {
        ZT_ASSERT(std::memcmp(packet, kPacketMagic, 4) == 0 && out.writable() >= kGcmOverhead);
        unsigned char* plain = reinterpret_cast<unsigned char*>(packet + kPrefixLen + h);
        if (zt_aes256gcm_encrypt(key, key_len, plain, b, plain, b + kGcmOverhead, &aad, 1) == 0)
            return NET_ENCRIPT_ERROR;
        out.update_write_index(kGcmOverhead);
        b += kGcmOverhead;
        put_le32(packet + 8, b);
    }

    std::uint64_t total = std::uint64_t(h) + b;
    if (payload && length) {
        std::size_t enc = 0;
        if (payload_limit_ != 0) {
            if (clear)
                return NET_DEVICE_VERSION_ERROR;
            enc = length < payload_limit_ ? length : payload_limit_;
        }
        r = out.reserve(length + (enc ? kGcmOverhead : 0));
        if (r != 0)
            return static_cast<net_error_code>(r);
        packet = out.data() + packet_at; // the block may have moved
        const zt_aad_piece aad2 = {packet + kPrefixLen, h};
        if (enc) {
            unsigned char* front = reinterpret_cast<unsigned char*>(out.write_ptr());
            out.append(payload, enc);
            if (zt_aes256gcm_encrypt(key, key_len, front, enc, front, enc + kGcmOverhead, &aad2, 1) == 0)
                return NET_ENCRIPT_ERROR;
            out.update_write_index(kGcmOverhead);
            total += kGcmOverhead;
        }
        out.append(static_cast<const char*>(payload) + enc, length - enc);
        total += length;
    }
    if (total + kPrefixLen > kMaxPacketLen)
        return NET_HEAD_SIZE_TOO_BIG;
    put_le32(packet + 12, static_cast<std::uint32_t>(total));
    return NET_SUCCESS;
}

net_error_code stream_client::packer(buffer& out)
{
    base_client_wrapper& w = *wrapper_;
    if (!opened_) {
        opened_ = true;
        if ((client_kind_ == 3 || client_kind_ == 5) && w.last_frame_no != 0 && w.last_key_time != 0) {
            w.synced = false;
        } else {
            w.synced = true;
            w.last_frame_type = '0';
            w.last_frame_time = 0;
            w.last_frame_no = 0;
        }
        dropped_ = 0;
        if (w.session_id.empty() && w.params.id.empty()) {
            log(ZT_LOG_ERR, "<packer> first err, id or session_id is empty\n");
            return NET_FAIL;
        }
        const bool use_session_id = !w.session_id.empty();
        Json::Value head(Json::objectValue), body(Json::objectValue);
        if (use_session_id)
            head["session_id"] = w.session_id;
        else
            head["key_id"] = w.params.id;
        head["msg_type"] = 10;
        body["seq"] = ++seq_;
        net_error_code r = build(out, head, body, nullptr, 0, w.params.relay);
        if (r == NET_SUCCESS)
            log(ZT_LOG_INFO, "<packer> first success, use_session_id:%d, version:%d\n", use_session_id ? 1 : 0,
                static_cast<int>(w.params.version_v1));
        else if (r == NET_FAIL)
            log(ZT_LOG_ERR, "<packer> first err, json_head or json_body is empty\n");
        else
            log(ZT_LOG_ERR, "<packer> first err, %s, use_session_id:%d, version:%d\n", net_error_text(r),
                use_session_id ? 1 : 0, static_cast<int>(w.params.version_v1));
        return r;
    }
    if (w.session_id.empty() || w.check_id.empty()) {
        log(ZT_LOG_ERR, "<packer> second err, session_id or check_id is empty\n");
        return NET_FAIL;
    }
    Json::Value head(Json::objectValue), body(Json::objectValue);
    head["session_id"] = w.session_id;
    packer_json_head(head);
    body["check_id"] = w.check_id;
    body["seq"] = ++seq_;
    packer_json_body(body);
    net_error_code r = build(out, head, body, nullptr, 0, false);
    if (r == NET_SUCCESS)
        log(ZT_LOG_INFO, "<packer> second success\n");
    else if (r == NET_FAIL)
        log(ZT_LOG_ERR, "<packer> second err, json_head or json_body is empty\n");
    else
        log(ZT_LOG_ERR, "<packer> second err, %s\n", net_error_text(r));
    return r;
}

net_error_code stream_client::send_small_msg(buffer& out, int msg_type, const void* payload, int length)
{
    // Nothing goes out before the device has opened the stream.
    if (!open_reported_)
        return NET_SUCCESS;
    base_client_wrapper& w = *wrapper_;
    if (w.session_id.empty() || w.check_id.empty()) {
        log(ZT_LOG_ERR, "<send_small_msg> err, session_id or check_id is empty\n");
        return NET_FAIL;
    }
    const bool has_payload = payload && length > 0;
    Json::Value head(Json::objectValue), body(Json::objectValue);
    head["session_id"] = w.session_id;
    head["msg_type"] = msg_type;
    body["check_id"] = w.check_id;
    body["seq"] = ++seq_;
    if (has_payload) {
        std::uint32_t enc = 0;
        if (payload_limit_ != 0)
            enc = (static_cast<std::uint32_t>(length) < payload_limit_ ? static_cast<std::uint32_t>(length)
                                                                       : payload_limit_) +
                  static_cast<std::uint32_t>(kGcmOverhead);
        body["encrypt_length"] = enc;
    }
    net_error_code r = build(out, head, body, has_payload ? payload : nullptr,
                             has_payload ? static_cast<std::size_t>(length) : 0, false);
    if (r == NET_FAIL)
        log(ZT_LOG_ERR, "<send_small_msg> err, json_head or json_body is empty\n");
    else if (r != NET_SUCCESS)
        log(ZT_LOG_ERR, "<send_small_msg> err, %s\n", net_error_text(r));
    if (msg_type == 9) {
        out.expects_reply = true;
        if (gEnableHttpStreamHeartBeatStatus && r == NET_SUCCESS)
            log(ZT_LOG_INFO, "<send_heat_beat>, type:%d, head size:%d, body size:%d\n", msg_type,
                static_cast<int>(get_le32(out.read_ptr() + 4)), static_cast<int>(get_le32(out.read_ptr() + 8)));
    }
    return r;
}

net_error_code stream_client::heat_beat_packer(buffer& out) { return send_small_msg(out, 9, nullptr, 0); }

net_error_code stream_client::send_data(buffer payload)
{
    buffer out;
    net_error_code r = send_small_msg(out, 8, payload.read_ptr(), static_cast<int>(payload.readable()));
    if (r == NET_SUCCESS && out.readable())
        send(std::move(out));
    return r;
}

net_error_code stream_client::unpacker(buffer& in)
{
    net_error_code r = NET_SUCCESS;
    while (in.readable() >= kPrefixLen) {
        char* p = in.read_ptr();
        // Sizes in 64 bits: a total near 2^32 must not wrap past the limit.
        const std::uint64_t t = get_le32(p + 12);
        const std::uint64_t h = get_le32(p + 4);
        const std::uint64_t b = get_le32(p + 8);
        if (std::memcmp(p, kPacketMagic, 4) != 0)
            r = NET_FRAME_TAG_ERROR_OR_SIZE_TOO_BIG;
        else if (t + kPrefixLen > kMaxPacketLen)
            r = NET_HEAD_SIZE_TOO_BIG;
        else if (h == 0 || b == 0 || h + b > t)
            r = NET_FRAME_HEAD_SIZE_INCORRECT;
        if (r != NET_SUCCESS)
            break;
        if (in.readable() < t + kPrefixLen) {
            // The prefix gives the packet's length: room for all of it now,
            // in one step, instead of growing (and copying) chunk by chunk.
            // Room for more than the low water mark beyond it too, or the
            // read before the packet's last bytes would grow the buffer
            // again and copy the whole packet over.
            const std::size_t rest = static_cast<std::size_t>(t + kPrefixLen) - in.readable();
            if (in.writable() < rest) {
                const int grown = in.reserve(rest + kRecvLowWater + 1);
                if (grown != 0)
                    r = static_cast<net_error_code>(grown);
            }
            if (r == NET_SUCCESS)
                return NET_SUCCESS;
            break;
        }
        try {
            r = dispatch_msg(p, static_cast<std::uint32_t>(h), static_cast<std::uint32_t>(b),
                             static_cast<std::uint32_t>(t));
        } catch (const Json::Exception& e) {
            // A value of the wrong type in a device message.
            log(ZT_LOG_ERR, "<unpacker> err, bad json value: %s\n", e.what());
            r = NET_PARSE_JSON_BODY_ERROR;
        }
        if (r != NET_SUCCESS)
            break;
        in.update_read_index(static_cast<std::size_t>(t + kPrefixLen));
    }
    // A local failure (a wrong key or tag included) only closes the
    // connection: "decrypt faild" is reserved for the device's result 405.
    if (r != NET_SUCCESS)
        log(ZT_LOG_ERR, "<unpacker> err, %s\n", net_error_text(r));
    return r;
}

void stream_client::report_open(int result)
{
    if (open_reported_)
        return;
    open_reported_ = true;
    handle_connect_status(result == 200 ? 6 : 7);
}

net_error_code stream_client::parse_json(const char* text, std::size_t len, bool is_body, int& type,
                                         int& result, std::uint32_t& encrypt_length)
{
    // Media packets: a flat head and body read without jsoncpp. Whatever the
    // scan cannot answer exactly (other shapes, values jsoncpp would refuse
    // to convert, session ids) takes the full parse below.
    flat_json fast;
    if (fast.scan(text, len) && !fast.find("check_id")) {
        const flat_json_member* t = fast.find("msg_type");
        const flat_json_member* r = fast.find("result");
        const flat_json_member* e = fast.find("encrypt_length");
        auto fits = [](const flat_json_member* m, std::int64_t lo, std::int64_t hi) {
            return !m || (m->is_int && m->num >= lo && m->num <= hi);
        };
        if (fits(t, INT_MIN, INT_MAX) && fits(r, INT_MIN, INT_MAX) && fits(e, 0, UINT_MAX)) {
            if (t) {
                type = static_cast<int>(t->num);
                result = r ? static_cast<int>(r->num) : 200;
            } else if (e) {
                encrypt_length = static_cast<std::uint32_t>(e->num);
                result = r ? static_cast<int>(r->num) : 200;
                if (r && is_body)
                    report_open(result);
            } else if (r) {
                result = static_cast<int>(r->num);
                if (is_body)
                    report_open(result);
            } else {
                log(ZT_LOG_ERR, "<parse_json> err, not found \"msg_type\" or \"check_id\" or \"result\"\n");
                return NET_FAIL;
            }
            return NET_SUCCESS;
        }
    }
    Json::Value v;
    if (!ztnet::json_parse(text, len, v))
        return NET_UNKNOWN_5;
    base_client_wrapper& w = *wrapper_;
    if (v.isMember("msg_type")) {
        type = v["msg_type"].asInt();
        result = v.isMember("result") ? v["result"].asInt() : 200;
    } else if (v.isMember("encrypt_length")) {
        encrypt_length = v["encrypt_length"].asUInt();
        if (v.isMember("result")) {
            result = v["result"].asInt();
            if (is_body)
                report_open(result);
        } else {
            result = 200;
        }
    } else if (v.isMember("check_id")) {
        const std::string check_id = v["check_id"].asString();
        std::string session_id;
        if (v.isMember("session_id"))
            session_id = v["session_id"].asString();
        w.check_id = check_id;
        if (v.isMember("session_id"))
            w.session_id = session_id;
        result = 200;
    } else if (v.isMember("result")) {
        result = v["result"].asInt();
        if (is_body)
            report_open(result);
    } else {
        log(ZT_LOG_ERR, "<parse_json> err, not found \"msg_type\" or \"check_id\" or \"result\"\n");
        return NET_FAIL;
    }
    return NET_SUCCESS;
}

net_error_code stream_client::decript_frame(std::uint32_t e, char* head, std::uint32_t h, char* payload,
                                            std::uint32_t p, char*& frame, std::uint32_t& frame_len)
{
    if (e == 0) {
        frame = payload;
        frame_len = p;
    } else {
        if (wrapper_->params.version_v1)
            return NET_DEVICE_VERSION_ERROR;
        // The encrypted block may never reach past the packet.
        if (e > p || e <= kGcmOverhead)
            return NET_DECRIPT_ERROR;
        const zt_aad_piece aad = {head, h};
        unsigned char* block = reinterpret_cast<unsigned char*>(payload);
        const auto& key = wrapper_->params.session_key;
        if (zt_aes256gcm_decrypt(key.data(), key.size(), block, e, block, e, &aad, 1) == 0)
            return NET_DECRIPT_ERROR;
        if (e < p) {
            // Close the gap left by IV and tag so the frame is contiguous.
            std::memmove(payload + kGcmOverhead, payload, e - kGcmOverhead);
            frame = payload + kGcmOverhead;
            frame_len = p - static_cast<std::uint32_t>(kGcmOverhead);
        } else {
            frame = payload;
            frame_len = e - static_cast<std::uint32_t>(kGcmOverhead);
        }
    }
    if (frame_len < ZT_FRAME_HEAD_LEN + 1)
        return NET_FRAME_BODY_SIZE_ERROR;
    if (std::memcmp(frame, ZT_FRAME_MAGIC, 4) != 0 || get_le32(frame + 12) > kMaxFrameLen)
        return NET_FRAME_TAG_ERROR_OR_SIZE_TOO_BIG;
    return NET_SUCCESS;
}

net_error_code stream_client::dispatch_msg(char* packet, std::uint32_t h, std::uint32_t b, std::uint32_t t)
{
    char* head = packet + kPrefixLen;
    char* body = head + h;
    char* payload = body + b;
    const std::uint32_t p = t - h - b;
    std::size_t plain_len = b;
    if (!wrapper_->params.version_v1) {
        if (b <= kGcmOverhead)
            return NET_DECRIPT_ERROR;
        const zt_aad_piece aad = {head, h};
        unsigned char* block = reinterpret_cast<unsigned char*>(body);
        const auto& key = wrapper_->params.session_key;
        if (zt_aes256gcm_decrypt(key.data(), key.size(), block, b, block, b, &aad, 1) == 0)
            return NET_DECRIPT_ERROR;
        plain_len = b - kGcmOverhead;
    }
    int type = 0, result = 200;
    std::uint32_t encrypt_length = 0;
    net_error_code r = parse_json(head, h, false, type, result, encrypt_length);
    if (r == NET_SUCCESS)
        r = parse_json(body, plain_len, true, type, result, encrypt_length);
    if (r != NET_SUCCESS)
        return r;

    char* frame = nullptr;
    std::uint32_t frame_len = 0;
    if (type == 8) {
        r = decript_frame(encrypt_length, head, h, payload, p, frame, frame_len);
        if (r != NET_SUCCESS)
            return r;
    }
    if (result != 200) {
        report_result_status(result);
        log(ZT_LOG_ERR, "<parse_json> err, result(%d) is not equal to 200\n", result);
        if (client_kind_ == 6)
            auto_reconnect_ = false;
        return NET_FAIL;
    }
    base_client_wrapper& w = *wrapper_;
    switch (type) {
    case 4:
        device_ready_ = true;
        handle_request_more(false);
        break;
    case 6:
    case 7:
        handle_connect_status(type == 7 ? 9 : 10);
        w.last_frame_time = 0;
        w.last_frame_no = 0;
        if (w.data_callback && !w.data_callback(nullptr, 0, w.user))
            consumer_paused_ = true;
        break;
    case 8:
        handle_media_frame(frame, frame_len);
        break;
    case 9:
        handle_request_more(false);
        break;
    case 10: {
        buffer open;
        r = packer(open);
        if (r != NET_SUCCESS)
            return r;
        if (open.readable())
            send(std::move(open));
        break;
    }
    case 11:
        payload_limit_ = encrypt_length != 0 ? 0x7FFFFFFF : 0;
        break;
    default:
        break;
    }
    if (type == 9) {
        if (gEnableHttpStreamHeartBeatStatus)
            log(ZT_LOG_INFO, "<recv_heat_beat>, type:%d, head size:%d, body size:%d, result:%d\n", type,
                static_cast<int>(h), static_cast<int>(b), result);
    } else if (type != 8) {
        log(ZT_LOG_INFO, "<dispatch_msg>, type:%d, head size:%d, body size:%d, result:%d\n", type,
            static_cast<int>(h), static_cast<int>(b), result);
    }
    return NET_SUCCESS;
}

void stream_client::remember(const char* frame)
{
    base_client_wrapper& w = *wrapper_;
    const __ZT_FRAME_S__* f = frame_head(frame);
    if (f->FrameType != 'P')
        w.last_key_time = f->Time;
    w.last_frame_type = static_cast<char>(f->FrameType);
    w.last_frame_time = f->Time;
    w.last_frame_no = static_cast<std::uint32_t>(f->FrameNo);
}

void stream_client::deliver(const char* frame, std::uint32_t len)
{
    base_client_wrapper& w = *wrapper_;
    if (frame_head(frame)->FrameType != 'A')
        remember(frame);
    if (w.data_callback && !w.data_callback(frame, static_cast<int>(len), w.user))
        consumer_paused_ = true;
}

void stream_client::handle_media_frame(const char* frame, std::uint32_t len)
{
    base_client_wrapper& w = *wrapper_;
    const __ZT_FRAME_S__* f = frame_head(frame);
    device_ready_ = false;
    if (!first_frame_seen_) {
        first_frame_seen_ = true;
        handle_connect_status(8);
        log(ZT_LOG_INFO, "<dispatch_msg>, receive first cur_type:%c, cur_time:%s, cur_no:%d\n", f->FrameType,
            format_frame_time(f->Time).c_str(), f->FrameNo);
        if (w.first_frame_flag_a || w.first_frame_flag_b) {
            char control[ZT_FRAME_HEAD_LEN] = {};
            std::memcpy(control, frame, 8);
            if (!w.first_frame_flag_a) {
                std::int32_t one = 1;
                std::memcpy(control + 8, &one, 4);
            }
            if (w.first_frame_flag_a)
                w.first_frame_flag_a = false;
            else
                w.first_frame_flag_b = false;
            if (w.data_callback)
                w.data_callback(control, 0, w.user);
        }
    }
    if (w.synced) {
        deliver(frame, len);
        return;
    }
    // Resuming a recorded stream: skip what was delivered before the reconnect.
    ++dropped_;
    bool take = false;
    const char kind = static_cast<char>(f->FrameType);
    if (w.last_frame_no == 0 || w.last_frame_time == 0) {
        take = true;
    } else if (client_kind_ == 5) {
        take = (kind == 'I' || kind == 'P' || kind == 'V') &&
               static_cast<std::uint32_t>(f->FrameNo) > w.last_frame_no && f->Time > w.last_key_time;
    } else if (client_kind_ == 3) {
        const bool forward = w.speed_control >= 0;
        take = (kind == 'I' || kind == 'V') &&
               (forward ? f->Time > w.last_frame_time : f->Time < w.last_frame_time);
    } else {
        log(ZT_LOG_ERR, "<dispatch_msg> err, need check last frame but type is not right\n");
        return;
    }
    if (!take)
        return;
    w.synced = true;
    --dropped_;
    log(ZT_LOG_INFO,
        "<dispatch_msg>, receive right cur_type:%c, cur_time:%s, cur_no:%d, last_type:%c, last_time:%s, "
        "last_no:%d, drop:%d\n",
        kind, format_frame_time(f->Time).c_str(), f->FrameNo, w.last_frame_type,
        format_frame_time(w.last_frame_time).c_str(), static_cast<int>(w.last_frame_no), dropped_);
    deliver(frame, len);
}

void stream_client::handle_request_more(bool more_requested)
{
    if (more_requested)
        more_requested_ = true;
    if (device_ready_ && (more_requested_ || !consumer_paused_)) {
        buffer out;
        net_error_code r = send_small_msg(out, 5, nullptr, 0);
        log(ZT_LOG_INFO, "<handle_request_more>, result:%s\n", net_error_text(r));
        if (r == NET_SUCCESS && out.readable())
            send(std::move(out));
        device_ready_ = more_requested_ = consumer_paused_ = false;
    }
}

void stream_client::report_result_status(int result)
{
    if (result < 400 || result > 414 || result == 407)
        return;
    handle_connect_status(result - 400 + 11);
}

void stream_client::handle_connect_status(int kind)
{
    base_client_wrapper& w = *wrapper_;
    const char* text = status_text(kind);
    if (!w.status_callback || !text)
        return;
    char status[32];
    std::snprintf(status, sizeof status, "%s", text);
    char json[128];
    if (w.params.session_index != 0)
        std::snprintf(json, sizeof json, "{\"status\":\"%s\",\"session_index\":%d}", status,
                      static_cast<int>(w.params.session_index));
    else
        std::snprintf(json, sizeof json, "{\"status\":\"%s\"}", status);
    w.status_callback(json, w.user);
    log(ZT_LOG_INFO, "<handle_connect_status>, %s\n", json);
}

void stream_client::reset()
{
    opened_ = open_reported_ = first_frame_seen_ = false;
    device_ready_ = more_requested_ = consumer_paused_ = false;
    payload_limit_ = 0;
}

} // namespace zt
