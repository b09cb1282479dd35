/*
 * Answers yes-or-no questions by turning a term into a bit or field and testing it. A JSON request
 * is first reduced to a term and a channel. Rights are then looked up in the channel masks of the
 * login reply. Abilities come from the ability record for device HTTP API logins, and otherwise
 * from the login reply and the channel's status report, where a recorder often answers per channel
 * and a camera for the whole device. Nothing is kept between calls, so an answer follows what the
 * device object holds at that moment.
 */
#include "authority_ability.h"

#include "zt_connection.h"
#include "zt_device.h"

#include <json/json.h>

#include <cstring>
#include <limits>

namespace ztbackend {

namespace {

// Unsigned is tried first so that values above the signed 64-bit range survive. A negative value
// keeps its two's complement bits, so -1 reads as all 64 bits set. Text, booleans and absent
// members give 0.
uint64_t number(const Json::Value& v)
{
    if (v.isUInt64())
        return v.asUInt64();
    if (v.isInt64())
        return uint64_t(v.asInt64());
    return 0;
}

// Word i of an eight-word member.
uint32_t word(const Json::Value& reply, const char* key, unsigned i)
{
    const Json::Value& a = reply[key];
    // A short or missing array yields 0 instead of an access past its end, so a bit the reply does
    // not carry reads as clear.
    return a.isArray() && i < a.size() ? uint32_t(number(a[i])) : 0;
}

// The range test must come first: shifting a 64-bit value by 64 or more is undefined in C++.
bool bit(uint64_t v, unsigned n) { return n < 64 && ((v >> n) & 1u) != 0; }

// Bit n of the 256 bits of an eight-word member.
bool array_bit(const Json::Value& reply, const char* key, unsigned n)
{
    // Bit 40 is bit 8 of word 1, from 40 / 32 = 1 and 40 % 32 = 8.
    return n < 256 && bit(word(reply, key, n / 32), n % 32);
}

bool read_request(const char* json, std::string& term, uint64_t& channel)
{
    Json::Value req;
    if (!json_parse(json, req) || !req.isObject())
        return false;
    const Json::Value& t = req["term"];
    if (!t.isString())
        return false;
    term = t.asString();
    // An absent or null channel stands for channel 0. Negative, fractional and text values become
    // the largest 64-bit number, which fails the channel range tests later, while terms about the
    // whole device can still be answered.
    const Json::Value& c = req["channel"];
    // A negative channel is no channel of the device.
    channel = c.isUInt64() ? c.asUInt64() : c.isNull() ? 0 : std::numeric_limits<uint64_t>::max();
    return true;
}

Json::Value login_reply_of(CZTDevice& device)
{
    uint8_t info[kDevInfoSize];
    device.context().copy_dev_info(info);
    return connection::login_reply(info);
}

} // namespace

// The first row with exactly this term decides. JSON member names are case-sensitive, so the _Ex
// ending of the last row must stay different from the _EX of the others.
bool authority(CZTDevice& device, const std::string& term, uint64_t channel)
{
    static const struct { const char* term; const char* mask; const char* ext; } table[] = {
        {"preview", "PreviewChannel", "PreviewChannel_EX"},
        {"remote playback", "PlayBackChannel", "PlayBackChannel_EX"},
        {"download", "BackupChannel", "BackupChannel_EX"},
        {"ptz", "PtzControlChannel", "PtzControlChannel_Ex"},
    };
    for (const auto& e : table) {
        if (term != e.term)
            continue;
        // The limit is the 32 channels of the plain mask plus the 256 bits of the eight-word
        // member.
        if (channel >= 288)
            return false;
        const Json::Value reply = login_reply_of(device);
        if (channel < 32)
            return bit(number(reply[e.mask]), unsigned(channel));
        // The array starts at channel 32: channel 100 is bit 68, found as bit 4 of word 2.
        return array_bit(reply, e.ext, unsigned(channel - 32));
    }
    return false;
}

namespace {

// Device HTTP API logins: the ability record decides.
bool http_ability(const AbilityRecord& r, const std::string& term, uint64_t channel, bool& known)
{
    // Tells a term answered with no apart from one that is not in the list; both return false.
    known = true;
    const bool in_range = channel < 256;
    // The record may hold fewer channels than 256, so both limits are tested before the index is
    // used.
    auto flag = [&](HttpChannelAbility k) {
        return in_range && channel < r.channels.size() && r.channels[size_t(channel)][k];
    };
    if (term == "main stream") return flag(kMainStream);
    if (term == "sub stream") return flag(kSubStream);
    if (term == "mobile stream") return flag(kMobileStream);
    if (term == "ptz") return flag(kPtz);
    if (term == "talk to device") return r.talk_half || r.talk_full;
    if (term == "talk to channel half duplex") return flag(kTalkHalf);
    if (term == "talk to channel full duplex") return flag(kTalkFull);
    if (term == "fisheye") return flag(kFisheye);
    if (term == "human face alarm") return r.ai_picture;
    if (term == "new ptz") return flag(kNewPtz);
    if (term == "new record search") return r.new_record_detail;
    if (term == "new record download") return r.new_record_download;
    if (term == "talk to device analogue audio" || term == "reverse playback" || term == "human face param" ||
        term == "device wireless" || term == "channel wireless" || term == "json hdd")
        return false;
    known = false;
    return false;
}

} // namespace

bool ability(CZTDevice& device, const std::string& term, uint64_t channel)
{
    const AbilityRecord rec = device.context().ability_record();
    if (rec.kind == 1 || rec.kind == 2) {
        bool known = false;
        return http_ability(rec, term, channel, known);
    }
    const Json::Value reply = login_reply_of(device);
    // Bits 8 to 11 give the type: a HighType of 0x0300 yields 3, a recorder, and 0x0400 yields 4,
    // a camera. Other types take the last branch of the choices below.
    const unsigned type = unsigned((number(reply["HighType"]) >> 8) & 0x0F);
    const bool recorder = type == 3 || type == 6;
    const bool camera = type == 4;
    // The channel's status report: all zero when the device has none yet or
    // the channel is beyond the device's channels.
    RemoteChnStatusRpt status;
    device.get_channel_status_rpt(channel <= 255 ? int(channel) : -1, status);
    uint32_t w = 0;
    // The four bytes at offset 52 carry the channel's ability bits. Copying them avoids an
    // unaligned read and takes them in the host's byte order.
    std::memcpy(&w, status.bytes + 52, 4);
    const uint64_t talk_mode = number(reply["TalkMode"]);
    const uint64_t control2 = number(reply["ControlBit2"]);
    const bool talk_shown = number(reply["DualtalkShowTag"]) != 0;

    if (term == "main stream") return recorder ? bit(w, 0) : true;
    if (term == "sub stream") return recorder ? bit(w, 1) : true;
    if (term == "mobile stream")
        return recorder ? bit(w, 2) : camera ? bit(number(reply["PageControl2"]), 6) : true;
    // For a camera a missing PtzHiddenFlag reads as 0 and so means yes, unlike the other members,
    // where 0 means no.
    if (term == "ptz") return recorder ? bit(w, 10) : camera ? number(reply["PtzHiddenFlag"]) == 0 : false;
    if (term == "talk to device") return talk_shown;
    if (term == "talk to device analogue audio") return talk_shown && talk_mode == 4;
    // On a camera TalkMode 1 passes only this test, 2 only the full duplex one below, and 3 both.
    if (term == "talk to channel half duplex")
        return recorder ? bit(w, 28) : camera ? (talk_mode == 1 || talk_mode == 3) : false;
    if (term == "talk to channel full duplex")
        return recorder ? bit(w, 29) : camera ? (talk_mode == 2 || talk_mode == 3) : false;
    if (term == "fisheye")
        return recorder ? bit(w, 19) : camera ? number(reply["FishEye"]["isFishEye"]) != 0 : false;
    if (term == "reverse playback") return bit(control2, 1);
    if (term == "human face alarm")
        return camera ? (bit(rec.all_status_340, 7) || bit(rec.all_status_340, 8))
                      : array_bit(reply, "ControlBitArray", 6);
    if (term == "human face param") return camera ? false : array_bit(reply, "ControlBitArray", 7);
    if (term == "new ptz") return camera ? number(reply["autoFocus"]["PTZVersion"]) != 0 : false;
    if (term == "device wireless") return bit(control2, 3);
    if (term == "channel wireless") return bit(w, 25);
    if (term == "json hdd") return camera ? false : array_bit(reply, "ControlBitArray", 24);
    if (term == "new record search") return bit(control2, 7);
    if (term == "new record download") return bit(control2, 8);
    return false;
}

int has_authority(CZTDevice& device, const char* json)
{
    std::string term;
    uint64_t channel = 0;
    return read_request(json, term, channel) && authority(device, term, channel) ? 1 : 0;
}

int has_ability(CZTDevice& device, const char* json)
{
    std::string term;
    uint64_t channel = 0;
    return read_request(json, term, channel) && ability(device, term, channel) ? 1 : 0;
}

} // namespace ztbackend
