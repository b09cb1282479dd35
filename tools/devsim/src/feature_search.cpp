// Record search of the simulated device over its recordings: month outlines
// and file lists over the private protocol (111 and 112) and the two search
// paths of the HTTP API.
#include "features_io.h"
#include "json_text.h"

#include "zt_devsim/recordings.h"

#include <json/json.h>

#include <cstdio>
#include <ctime>
#include <set>
#include <thread>

namespace zt_devsim {

namespace {

// Recordings are searched by time range, record type and motion region, and the hits are returned
// as binary entries or as JSON. Both ways in share the same helpers: calendar stamps are turned
// into UTC microseconds, compared with the files' begin and end, and turned back for the answer. A
// month search reduces the files to the days they touch, while a day search lists the files
// themselves. The private protocol then lets scripts delay, replace or withhold its answer, and
// the HTTP side can be set to a fixed error or fixed month flags. Settings and the search log
// belong to Features::Impl and are accessed under f.mu, held for short blocks so that sleeping and
// replying happen without it.
struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

Stamp stamp_of(uint64_t us)
{
    // Fractions of a second are dropped: 86399999999 becomes second 86399, which is 1970-01-01
    // 23:59:59 in UTC.
    time_t t = time_t(us / 1000000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return Stamp{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

uint64_t us_of(const Stamp& s)
{
    // The inverse of stamp_of for whole seconds. tm counts years from 1900 and months from 0, and
    // timegm reads the fields as UTC, so the host's time zone has no influence.
    std::tm tm{};
    tm.tm_year = s.year - 1900;
    tm.tm_mon = s.month - 1;
    tm.tm_mday = s.day;
    tm.tm_hour = s.hour;
    tm.tm_min = s.minute;
    tm.tm_sec = s.second;
    return uint64_t(timegm(&tm)) * 1000000ull;
}

// DateTime on the wire: u16 year, month, day, hour, minute, second, 0.
Stamp read_datetime(const uint8_t* p)
{
    // The caller must provide at least seven readable bytes; the eighth byte of the field is not
    // looked at.
    return Stamp{get_u16(p), p[2], p[3], p[4], p[5], p[6]};
}

void put_datetime(uint8_t* p, const Stamp& s)
{
    // Writes eight bytes at p, so the entry must already have its full size before this is called.
    put_u16(p, uint16_t(s.year));
    p[2] = uint8_t(s.month);
    p[3] = uint8_t(s.day);
    p[4] = uint8_t(s.hour);
    p[5] = uint8_t(s.minute);
    p[6] = uint8_t(s.second);
    p[7] = 0;
}

int days_in(int year, int month)
{
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table; callers check that first. February has
    // 29 days in 2024 and 2000 but 28 in 1900.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : d[month - 1];
}

// Both ends are inclusive: a file that ends exactly when the range begins still counts.
bool overlaps(const RecordedFile& f, uint64_t b, uint64_t e) { return f.begin_us <= e && f.end_us >= b; }

// Entries of `natural` bytes, each announcing `size` (the test's hostile
// sizes when they are odd) and cut or padded to it when it is sane.
void add_entry(Bytes& out, Bytes entry, uint32_t size)
{
    const uint32_t natural = uint32_t(entry.size());
    // A size of 0 means the entry's natural length, which is why announcing a real zero needs the
    // separate kAnnounceZero. A 12 byte entry with size 20 gains eight zero bytes and announces
    // 20; with size 5000 it announces 5000 but stays 12 bytes long.
    const uint32_t want = size == Features::kAnnounceZero ? 0 : size ? size : natural;
    if (want >= 4 && want <= 4096)
        entry.resize(want, 0);
    // The announced size takes the first four bytes, so callers leave them free and start their
    // own fields at offset 4.
    put_u32(entry.data(), want);
    out.insert(out.end(), entry.begin(), entry.end());
}

// Recorded days of a month: day -> OR of the record types.
std::map<int, uint32_t> month_days(Recordings& rec, const std::vector<int>& channels, int year, int month)
{
    std::map<int, uint32_t> days;
    for (int ch : channels)
        for (const RecordedFile& f : rec.files(ch))
            for (int d = 1; d <= days_in(year, month); ++d) {
                // Each day is tested on its own, so a file that runs past midnight marks both
                // days. Types of several files and channels on one day are merged: types 1 and 4
                // give 5.
                const uint64_t b = us_of(Stamp{year, month, d, 0, 0, 0});
                const uint64_t e = us_of(Stamp{year, month, d, 23, 59, 59});
                if (overlaps(f, b, e))
                    days[d] |= f.record_type;
            }
    return days;
}

std::string http_date(const Stamp& s)
{
    char b[32];
    // Month comes first: 7 March 2024 is written 03/07/2024, the same order in which
    // read_http_stamp reads it.
    snprintf(b, sizeof b, "%02d/%02d/%04d", s.month, s.day, s.year);
    return b;
}

std::string http_time(const Stamp& s)
{
    char b[32];
    snprintf(b, sizeof b, "%02d:%02d:%02d", s.hour, s.minute, s.second);
    return b;
}

bool read_http_stamp(const Json::Value& date, const Json::Value& time, Stamp& s)
{
    if (!date.isString() || !time.isString())
        return false;
    // Checks that three numbers are present in each text, not that they form a real date. On
    // failure s may be partly filled and must not be used.
    return sscanf(date.asCString(), "%d/%d/%d", &s.month, &s.day, &s.year) == 3 &&
           sscanf(time.asCString(), "%d:%d:%d", &s.hour, &s.minute, &s.second) == 3;
}

int channel_of_id(const DeviceConfig& cfg, const std::string& id)
{
    // When the device has its own ids they are the sole names accepted, and "CH1" is refused
    // unless it is listed. Without them "CH5" gives 4.
    if (!cfg.http_channel_ids.empty()) {
        for (size_t i = 0; i < cfg.http_channel_ids.size(); ++i)
            if (cfg.http_channel_ids[i] == id)
                return int(i);
        return -1;
    }
    int n = 0;
    return sscanf(id.c_str(), "CH%d", &n) == 1 && n >= 1 ? n - 1 : -1;
}

HttpFeatureAnswer refusal(const std::string& code)
{
    // Unlike the PTZ answers, a refused search also has a failing HTTP status, 400, next to the
    // code in the JSON.
    Json::Value e(Json::objectValue);
    e["version"] = "1.0";
    e["result"] = "failed";
    e["error_code"] = code;
    return HttpFeatureAnswer{400, json_text(e)};
}

} // namespace

// Returns true for any request it recognises, including one left without an answer by a script, so
// true does not mean that a reply was sent.
bool handle_record_search(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if ((m.type != 111 && m.type != 112) || (m.sub != 101 && m.sub != 102 && m.sub != 106))
        return false;
    uint16_t ack = 0;
    Bytes out;
    std::vector<int> asked; // the channels of the request
    // 136 bytes is where the motion region ends: 18 words of 4 bytes from offset 64. With this
    // check the fixed offsets used below stay within the payload.
    if (m.payload.size() >= 136) {
        const uint8_t* q = m.payload.data();
        if (m.sub == 102) {
            for (int w = 0; w < 8; ++w) {
                // The channel mask is split: its first word is at offset 0 and the other seven
                // follow from offset 24, after the dates and type bits. Bit 3 of the word at
                // offset 24 has w = 1 and means channel 1 * 32 + 3 = 35.
                const uint32_t word = w == 0 ? get_u32(q) : get_u32(q + 24 + 4 * (w - 1));
                for (int bit = 0; bit < 32; ++bit)
                    if (word & (1u << bit))
                        asked.push_back(w * 32 + bit);
            }
        } else {
            asked.push_back(int(get_u32(q)));
        }
    }
    std::optional<Script> by_channel;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        // The first asked channel that has a script decides for the whole request. The script is
        // copied, so its delay can be slept through below without the lock.
        for (int ch : asked) {
            auto it = f.search_scripts.find(ch);
            if (it != f.search_scripts.end()) {
                by_channel = it->second;
                break;
            }
        }
    }
    // A short request or a device without recordings is refused with code 1, though a script may
    // still change the outcome.
    if (m.payload.size() < 136 || !f.recordings) {
        ack = 1;
    } else {
        const uint8_t* q = m.payload.data();
        const Stamp b = read_datetime(q + 4), e = read_datetime(q + 12);
        const uint32_t type_bits = get_u32(q + 20);
        uint32_t detail, new_detail, outline;
        {
            std::lock_guard<std::mutex> lk(f.mu);
            detail = f.detail_size;
            new_detail = f.new_detail_size;
            outline = f.outline_size;
        }
        if (m.sub == 102) {
            // A month outside 1 to 12 yields no entries; it must not reach days_in, where it would
            // index past the table.
            if (b.month >= 1 && b.month <= 12)
                for (const auto& kv : month_days(*f.recordings, asked, b.year, b.month)) {
                    Bytes entry(12, 0);
                    put_u16(entry.data() + 4, uint16_t(b.year));
                    entry[6] = uint8_t(b.month);
                    entry[7] = uint8_t(kv.first);
                    entry[11] = uint8_t(kv.second);
                    add_entry(out, entry, outline);
                }
        } else {
            const int channel = int(get_u32(q));
            const uint64_t from = us_of(b), to = us_of(e);
            {
                // The inner block releases the lock before the smart search takes it again;
                // holding it on would deadlock, as std::mutex is not recursive.
                char bits[64];
                snprintf(bits, sizeof bits, "search types ch=%d bits=0x%x", channel, type_bits);
                std::lock_guard<std::mutex> lk(f.mu);
                f.search_log.push_back(bits);
            }
            // A smart search: only files with motion in a cell of the region.
            const bool smart = q[57] != 0;
            uint32_t region[18];
            for (int i = 0; i < 18; ++i)
                region[i] = get_u32(q + 64 + 4 * i);
            if (smart) {
                std::string cells;
                for (int i = 0; i < 18; ++i)
                    cells += (i ? "," : "") + std::to_string(region[i]);
                std::lock_guard<std::mutex> lk(f.mu);
                f.search_log.push_back("smart region ch=" + std::to_string(channel) + " " + cells);
            }
            for (const RecordedFile& rf : f.recordings->files(channel)) {
                // Type bits of 0 accept all types; otherwise one bit in common is enough, so bits
                // 0x6 match a file of type 0x2.
                if (!overlaps(rf, from, to) || (type_bits && !(rf.record_type & type_bits)))
                    continue;
                if (smart) {
                    bool moved = false;
                    // Region and motion are compared word by word, and a single shared bit in any
                    // of the 18 words keeps the file.
                    for (int i = 0; i < 18; ++i)
                        moved = moved || (rf.motion[size_t(i)] & region[i]) != 0;
                    if (!moved)
                        continue;
                }
                // The 112 entry extends the 111 entry: the first 28 bytes have the same layout,
                // then come the two ids, and the rest stays zero.
                Bytes entry(m.type == 112 ? 48 : 28, 0);
                put_datetime(entry.data() + 4, stamp_of(rf.begin_us));
                put_datetime(entry.data() + 12, stamp_of(rf.end_us));
                put_u32(entry.data() + 20, rf.record_type);
                put_u32(entry.data() + 24, uint32_t(rf.size));
                if (m.type == 112) {
                    put_u32(entry.data() + 28, rf.record_id);
                    put_u32(entry.data() + 32, rf.disk_event_id);
                }
                add_entry(out, entry, m.type == 112 ? new_detail : detail);
            }
        }
    }
    std::string line = m.sub == 102 ? "search month ch=" : "search day ch=";
    for (size_t i = 0; i < asked.size(); ++i)
        line += (i ? "," : "") + std::to_string(asked[i]);
    bool answer = true;
    if (by_channel) {
        if (by_channel->delay_ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(by_channel->delay_ms));
        // Closing goes before silence, and silence before a changed answer. In the last case a
        // zero code or an absent payload leaves the searched value in place.
        if (by_channel->close) {
            io.close();
            answer = false;
        } else if (by_channel->silent) {
            answer = false;
        } else {
            if (by_channel->ack)
                ack = by_channel->ack;
            if (by_channel->payload)
                out = *by_channel->payload;
        }
    }
    // If the channel's script has already withheld the answer, the short circuit keeps f.scripted
    // from being consulted for this request.
    answer = answer && f.scripted(io, m.type, ack, out);
    line += !answer ? " withheld" : ack ? " refused=" + std::to_string(ack) : " answered";
    {
        std::lock_guard<std::mutex> lk(f.mu);
        // Logged before the reply is sent, so whoever has received the answer can already find its
        // line, such as "search day ch=2 refused=1".
        f.search_log.push_back(line);
    }
    if (f.cfg.print_live_log)
        std::fprintf(stderr, "devsim %s: %s\n", f.cfg.name.c_str(), line.c_str());
    // A refused search is answered with its code and an empty body, even if entries had been
    // collected.
    if (answer)
        io.reply(ack, ack == 0 ? out : Bytes());
    return true;
}

std::optional<HttpFeatureAnswer> http_record_search(Features::Impl& f, const std::string& path,
                                                    const std::string& body)
{
    const bool month = path == "/API/Playback/SearchMonth/Get";
    if (!month && path != "/API/Playback/SearchRecord/Search")
        return std::nullopt;
    std::string error, raw_flags;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        error = f.http_search_error;
        raw_flags = f.http_month_flags;
    }
    // A configured error takes precedence over the request's content, so even a malformed body
    // gets that error.
    if (!error.empty())
        return refusal(error);
    Json::CharReaderBuilder rb;
    std::unique_ptr<Json::CharReader> r(rb.newCharReader());
    Json::Value req;
    std::string errs;
    // The order matters: the root must be known to be an object before "data" is looked up in it,
    // and "data" before "channel".
    if (!r->parse(body.data(), body.data() + body.size(), &req, &errs) || !req.isObject() ||
        !req["data"].isObject() || !req["data"]["channel"].isArray() || !f.recordings)
        return refusal("illegal_param");
    const Json::Value& d = req["data"];
    std::vector<int> channels;
    for (const Json::Value& id : d["channel"]) {
        if (!id.isString())
            return refusal("illegal_param");
        // An empty id stands for channels 0 to 255. A day search then returns 256 lists, many of
        // which may be empty.
        if (id.asString().empty()) {
            for (int c = 0; c < 256; ++c)
                channels.push_back(c);
            continue;
        }
        const int c = channel_of_id(f.cfg, id.asString());
        if (c < 0)
            return refusal("illegal_param");
        channels.push_back(c);
    }
    Json::Value root(Json::objectValue);
    root["version"] = "1.0";
    root["result"] = "success";
    if (month) {
        Stamp s;
        // The month search has no time of day, so midnight is supplied to satisfy the shared
        // reader. The month is checked here because days_in depends on it.
        if (!read_http_stamp(d["start_date"], Json::Value("00:00:00"), s) || s.month < 1 || s.month > 12)
            return refusal("illegal_param");
        auto days = month_days(*f.recordings, channels, s.year, s.month);
        Json::Value has(Json::arrayValue), types(Json::arrayValue);
        // Both arrays get one element per day of the month, with day d at index d - 1, and days
        // without recordings hold 0 in each.
        for (int day = 1; day <= days_in(s.year, s.month); ++day) {
            auto it = days.find(day);
            has.append(it != days.end() ? 1 : 0);
            types.append(it != days.end() ? Json::UInt(it->second) : 0u);
        }
        Json::Value raw;
        // Configured flags replace the computed ones if they parse as an array. They are passed on
        // as they are, whatever their length or element types, with a record type of 1 for each:
        // [0,1,0] gives types [1,1,1].
        if (!raw_flags.empty() && r->parse(raw_flags.data(), raw_flags.data() + raw_flags.size(), &raw, &errs) &&
            raw.isArray()) {
            has = raw;
            types = Json::Value(Json::arrayValue);
            for (Json::ArrayIndex i = 0; i < raw.size(); ++i)
                types.append(1);
        }
        root["data"]["is_has_rec"] = has;
        root["data"]["record_type"] = types;
        return HttpFeatureAnswer{200, json_text(root)};
    }
    Stamp b, e;
    if (!read_http_stamp(d["start_date"], d["start_time"], b) || !read_http_stamp(d["end_date"], d["end_time"], e))
        return refusal("illegal_param");
    // A smart search: only files with motion in a cell of the region.
    const Json::Value& asked_region = d["smart_region"];
    // The presence of an array makes the search smart, even an empty one; its region is then all
    // zero and no file can match.
    const bool smart = asked_region.isArray();
    uint32_t region[18] = {};
    if (smart) {
        std::string cells;
        // Brings the region to exactly 18 words: missing or unsuitable elements become 0 and
        // surplus ones are ignored.
        for (Json::ArrayIndex i = 0; i < 18; ++i) {
            const Json::Value& w = i < asked_region.size() ? asked_region[i] : Json::Value();
            region[i] = w.isUInt() ? w.asUInt() : 0;
            cells += (i ? "," : "") + std::to_string(region[i]);
        }
        std::lock_guard<std::mutex> lk(f.mu);
        for (int c : channels)
            f.search_log.push_back("smart region ch=" + std::to_string(c) + " " + cells);
    }
    Json::Value lists(Json::arrayValue);
    // One list is added per requested channel, in request order and also when it is empty, so the
    // client can match lists to channels by position.
    for (int c : channels) {
        Json::Value list(Json::arrayValue);
        for (const RecordedFile& rf : f.recordings->files(c)) {
            if (!overlaps(rf, us_of(b), us_of(e)))
                continue;
            if (smart) {
                bool moved = false;
                for (int i = 0; i < 18; ++i)
                    moved = moved || (rf.motion[size_t(i)] & region[i]) != 0;
                if (!moved)
                    continue;
            }
            Json::Value it(Json::objectValue);
            const Stamp fb = stamp_of(rf.begin_us), fe = stamp_of(rf.end_us);
            it["start_date"] = http_date(fb);
            it["start_time"] = http_time(fb);
            it["end_date"] = http_date(fe);
            it["end_time"] = http_time(fe);
            it["record_type"] = Json::UInt(rf.record_type);
            it["size"] = Json::UInt64(rf.size);
            it["record_id"] = Json::UInt(rf.record_id);
            it["disk_event_id"] = Json::UInt(rf.disk_event_id);
            list.append(it);
        }
        lists.append(list);
    }
    root["data"]["record"] = lists;
    return HttpFeatureAnswer{200, json_text(root)};
}

} // namespace zt_devsim
