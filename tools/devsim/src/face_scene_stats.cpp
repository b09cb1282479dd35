// The people-counting statistics and group maps of the AI recorder.
#include "face_scene_stats.h"
#include "base64_text.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace zt_devsim {

namespace {

// Reckons people-counting reports and keeps the groups' maps. A report takes a function that
// yields one day for a channel or group, and folds those days into hours, days or months. Future
// days are empty, today comes from the live counters, and past days are computed from channel and
// date, so asking again gives the same figures without storing them. Maps are made on first use,
// by reading or by saving, with a floor plan drawn in memory as a PNG. The functions do not lock;
// the caller guards the state.
struct Bucket {
    int enter = 0, exit = 0, stay = 0;
};
// A day's counts hour by elapsed hour (23, 24 or 25 of them), each with
// the wall-clock hour it starts at.
struct Day {
    std::vector<Bucket> hours;
    // As long as hours, and indexed alike. When the clocks go back an hour number stands here
    // twice, such as 1, 2, 2, 3.
    std::vector<int> wall;
};

// Days since 1970-01-01 of a civil date, and back.
int64_t days_from_civil(int y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    y -= m <= 2;
    // Rounds down for negative years too, which plain division would not; the year within the
    // 400-year era then stays 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // The fraction gives the days before a month counted from March: April is month 1, and (153 +
    // 2) / 5 = 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year is 1969, so the era is 4 and the day within it 135080; 4 * 146097 +
    // 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

void civil_from_days(int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes out the leap days seen so far, so that dividing by 365 gives the year within the era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Turns months counted from March back: 0 to 9 become March to December, 10 and 11 January and
    // February, whose year is then one higher.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

// The distance between two firsts of the month, so leap years need no case of their own: February
// 2024 gives 29. December looks to January of the next year.
unsigned month_days(int y, unsigned m)
{
    return unsigned(days_from_civil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - days_from_civil(y, m, 1));
}

int64_t today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return days_from_civil(local.tm_year + 1900, unsigned(local.tm_mon + 1), unsigned(local.tm_mday));
}

// Leaves day untouched on failure.
bool parse_date(const std::string& text, int64_t& day)
{
    int y = 0;
    unsigned m = 0, d = 0;
    char tail = 0;
    // The extra %c catches trailing text: "2024-05-01x" converts four items instead of three. The
    // month is checked before month_days uses it, and 2023-02-29 fails because that month has 28
    // days.
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 ||
        d > month_days(y, m))
        return false;
    day = days_from_civil(y, m, d);
    return true;
}

// Scatters neighbouring inputs over the whole 64-bit range, yet the same input always gives the
// same number.
uint64_t mix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// The device's local day: the wall-clock hour of each elapsed hour from its
// first moment to the next day's.
std::vector<int> reckon_day_hours(int64_t day)
{
    int y = 0;
    unsigned m = 0, d = 0;
    auto start = [&](int64_t z) {
        civil_from_days(z, y, m, d);
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = int(m) - 1;
        t.tm_mday = int(d);
        // Lets mktime decide whether summer time holds at that midnight.
        t.tm_isdst = -1;
        return std::mktime(&t);
    };
    const std::time_t first = start(day);
    const std::time_t next = start(day + 1);
    // Half an hour is added to round to whole hours: 82800 seconds give 23 and 90000 give 25. The
    // bounds keep the list from being empty or running away.
    const long count = std::max(1L, std::min(26L, long((next - first + 1800) / 3600)));
    std::vector<int> out;
    for (long i = 0; i < count; ++i) {
        // Steps through real time rather than clock time, so localtime_r itself skips or repeats
        // an hour when the clocks change.
        const std::time_t at = first + std::time_t(3600 * i);
        std::tm local{};
        localtime_r(&at, &local);
        out.push_back(local.tm_hour);
    }
    return out;
}

// A year's reply asks each day's hours once per channel and group: the
// zone's reckoning (mktime and localtime_r for every hour) is done once per
// day and zone.
const std::vector<int>& day_hours(int64_t day)
{
    struct Cache {
        std::string zone;
        std::unordered_map<int64_t, std::vector<int>> days;
    };
    // One cache per thread, so no lock is needed.
    thread_local Cache cache;
    const char* tz = std::getenv("TZ");
    // The "=" keeps an unset TZ apart from one that is set but empty.
    const std::string zone = tz ? "=" + std::string(tz) : std::string();
    // A changed zone makes all stored hours stale. The size limit bounds the memory when clients
    // ask for many different years.
    if (zone != cache.zone || cache.days.size() > 8192) {
        cache.days.clear();
        cache.zone = zone;
    }
    auto it = cache.days.find(day);
    if (it == cache.days.end())
        it = cache.days.emplace(day, reckon_day_hours(day)).first;
    // The reference lasts until a later call clears the cache; empty_day copies the list at once.
    return it->second;
}

Day empty_day(int64_t day)
{
    Day out;
    out.wall = day_hours(day);
    out.hours.assign(out.wall.size(), Bucket{});
    return out;
}

// A past day of one counting channel: visitors come in the opening hours,
// half of them leave an hour later, the others an hour after that; whoever
// is left goes at the day's last hour.
Day pattern_day(int channel, int64_t day)
{
    // The most visitors that may enter in each wall-clock hour; hours with 0 get none.
    static const int kPeak[24] = {0, 0, 0, 0, 0, 0, 0, 2, 3, 4, 6, 6, 5, 6, 6, 6, 5, 4, 4, 3, 2, 1, 1, 0};
    Day out = empty_day(day);
    const size_t n = out.hours.size();
    int stay = 0;
    for (size_t h = 0; h < n; ++h) {
        // Channel, day and hour feed the number, so a past day needs no storage and reads the same
        // in a day, week, month or year report.
        const uint64_t r = mix(uint64_t(channel) * 1000003ull + uint64_t(day) * 24ull + uint64_t(h));
        Bucket& b = out.hours[h];
        // Peak 6 gives 0 to 6 visitors.
        b.enter = int(r % uint64_t(kPeak[out.wall[h]] + 1));
        const int last = h >= 1 ? out.hours[h - 1].enter : 0;
        const int before = h >= 2 ? out.hours[h - 2].enter : 0;
        // Of 5 visitors, (5 + 1) / 2 = 3 leave an hour later and 5 / 2 = 2 the hour after, so each
        // is let out exactly once. The last hour lets out all who remain, and the day ends with a
        // stay of 0.
        b.exit = h + 1 == n ? stay + b.enter : (last + 1) / 2 + before / 2;
        stay += b.enter - b.exit;
        b.stay = stay;
    }
    return out;
}

// Today: the live hours are kept by wall-clock hour, each on the first
// elapsed hour that shows it.
Day live_day(const SceneCounter& c, int64_t day)
{
    Day out = empty_day(day);
    // Without this mark, an hour the clocks repeat would count the same live visitors twice; its
    // second pass stays at zero and only carries the stay on.
    std::array<bool, 24> placed{};
    int stay = 0;
    for (size_t h = 0; h < out.hours.size(); ++h) {
        const size_t w = size_t(out.wall[h]);
        if (!placed[w]) {
            placed[w] = true;
            out.hours[h].enter = c.hours[w].first;
            out.hours[h].exit = c.hours[w].second;
        }
        stay += out.hours[h].enter - out.hours[h].exit;
        out.hours[h].stay = stay;
    }
    return out;
}

// The caller passes today's number in, so one report does not change its mind at midnight. The
// channel must be a valid index.
Day channel_day(const SceneState& s, int channel, int64_t day, int64_t now)
{
    if (day > now)
        return empty_day(day);
    if (day == now)
        return live_day(s.channels[size_t(channel)], day);
    return pattern_day(channel, day);
}

Day group_day(const SceneState& s, const SceneGroup& g, int64_t day, int64_t now)
{
    if (day > now)
        return empty_day(day);
    // Today uses the group's own counter, not its members' sum, because channels and groups can be
    // cleared separately.
    if (day == now)
        return live_day(g.counter, day);
    Day out = empty_day(day);
    for (int m : g.members) {
        const Day d = channel_day(s, m, day, now);
        for (size_t h = 0; h < out.hours.size() && h < d.hours.size(); ++h) {
            out.hours[h].enter += d.hours[h].enter;
            out.hours[h].exit += d.hours[h].exit;
            out.hours[h].stay += d.hours[h].stay;
        }
    }
    return out;
}

// A day as 24 wall-clock hours: the hour the clocks skip is empty, the hour
// they repeat holds both passes (its stay: at the second's end).
std::vector<Bucket> wall_hours(const Day& d)
{
    std::vector<Bucket> out(24);
    for (size_t h = 0; h < d.hours.size(); ++h) {
        Bucket& w = out[size_t(d.wall[h])];
        w.enter += d.hours[h].enter;
        w.exit += d.hours[h].exit;
        // The stay is a level, not a flow, so the later pass replaces it instead of adding to it.
        w.stay = d.hours[h].stay;
    }
    return out;
}

// A day's bucket: its entries and exits, and the most people present at once.
Bucket day_total(const Day& d)
{
    Bucket b;
    for (const Bucket& h : d.hours) {
        b.enter += h.enter;
        b.exit += h.exit;
        // Judged by the level at each hour's end: stays of 2, 5 and 3 give 5.
        b.stay = std::max(b.stay, h.stay);
    }
    return b;
}

// Sums the movements but keeps the higher stay, so a month shows its busiest day rather than a
// total of daily peaks.
void add(Bucket& into, const Bucket& b)
{
    into.enter += b.enter;
    into.exit += b.exit;
    into.stay = std::max(into.stay, b.stay);
}

// day_of takes a day number and returns its Day. The elapsed flag matters only for a single day,
// where it may give 23 or 25 entries instead of 24. A kind other than the three named ones is
// reckoned as a year, so the caller checks it beforehand.
template <class DayOf>
Json::Value buckets(const std::string& kind, int64_t date, bool elapsed, DayOf day_of)
{
    std::vector<Bucket> out;
    int y = 0;
    unsigned m = 0, d = 0;
    civil_from_days(date, y, m, d);
    if (kind == "Day") {
        Day day = day_of(date);
        out = elapsed ? std::move(day.hours) : wall_hours(day);
    } else if (kind == "Week") {
        // 1970-01-01 was a Thursday: Monday is 0 after this shift.
        const int64_t monday = date - ((date + 3) % 7 + 7) % 7;
        // The second modulo keeps the shift within 0 to 6 before 1970 as well: day 0 has shift 3,
        // so its week begins on day -3.
        for (int i = 0; i < 7; ++i)
            out.push_back(day_total(day_of(monday + i)));
    } else if (kind == "Month") {
        const int64_t first = days_from_civil(y, m, 1);
        for (unsigned i = 0; i < month_days(y, m); ++i)
            out.push_back(day_total(day_of(first + i)));
    } else {
        for (unsigned month = 1; month <= 12; ++month) {
            Bucket b;
            const int64_t first = days_from_civil(y, month, 1);
            for (unsigned i = 0; i < month_days(y, month); ++i)
                add(b, day_total(day_of(first + i)));
            out.push_back(b);
        }
    }
    Json::Value num(Json::arrayValue);
    for (const Bucket& b : out) {
        Json::Value o(Json::objectValue);
        o["EnterCnt"] = b.enter;
        o["ExitCnt"] = b.exit;
        o["StayCnt"] = b.stay;
        num.append(o);
    }
    return num;
}

// --- PNG of a floor plan -------------------------------------------------------

void put32(std::string& out, uint32_t v)
{
    // Highest byte first, as PNG wants it: 640 becomes 00 00 02 80.
    for (int s = 24; s >= 0; s -= 8)
        out += char((v >> s) & 0xFF);
}

// The length covers the body alone, while the checksum covers the type and the body. The type must
// have four characters.
void chunk(std::string& out, const char* type, const std::string& body)
{
    put32(out, uint32_t(body.size()));
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// The width must be at least 4 and the height at least 3, or the divisions below have a zero
// divisor.
std::string floor_plan_png(int64_t group, int w, int h)
{
    std::string raw;
    raw.reserve(size_t((w * 3 + 1) * h));
    // The mask holds each colour byte to 0x3F at most, so subtracting the tint from the room
    // colour never borrows from the next byte.
    const uint32_t tint = uint32_t(mix(uint64_t(group)) & 0x3F3F3F);
    for (int y = 0; y < h; ++y) {
        // Each PNG row begins with its filter type; 0 means the pixels are stored as they are.
        raw += char(0);
        for (int x = 0; x < w; ++x) {
            // Walls every quarter across and a half down, doors left open.
            const bool wall = ((x % (w / 4) < 4) && (y % (h / 3) > 20)) || ((y % (h / 2) < 4) && (x % (w / 4) > 30)) ||
                              x >= w - 4 || y >= h - 4;
            // Rooms alternate like a chessboard: at 640 by 360, the point (200, 10) has 1 + 0 = 1
            // and is tinted.
            const uint32_t room = 0xC8D2DC - tint * uint32_t((x / (w / 4) + y / (h / 2)) % 2);
            const uint32_t c = wall ? 0x404850 : room;
            raw += char((c >> 16) & 0xFF);
            raw += char((c >> 8) & 0xFF);
            raw += char(c & 0xFF);
        }
    }
    // compressBound gives the worst case; compress2 then puts the real length into size, and the
    // string is cut to it.
    uLongf size = compressBound(uLong(raw.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
              uLong(raw.size()), 9);
    packed.resize(size);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // 8 bits per sample, colour type 2 for RGB, then compression, filter and interlace all 0. The
    // length is given because the zero bytes would end the text early.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", std::string());
    return png;
}

// Gives null for an unknown or non-integer id. The pointer leads into s.groups and holds only
// until that vector changes.
const SceneGroup* find_group(const SceneState& s, const Json::Value& id)
{
    if (!id.isIntegral())
        return nullptr;
    for (const SceneGroup& g : s.groups)
        if (g.id == id.asInt64())
            return &g;
    return nullptr;
}

// The map the device starts with: its picture, and the group's cameras spread
// over it, with one camera that counts nothing in the lower right corner.
void make_map(const SceneState& s, const SceneGroup& g, SceneMap& m)
{
    m.made = true;
    m.image = base64_text(floor_plan_png(g.id, 640, 360));
    const int n = int(g.members.size());
    // At least one column, so a group without members does not divide by zero.
    const int cols = std::max(1, std::min(n, 4));
    for (int i = 0; i < n; ++i) {
        Json::Value p(Json::objectValue);
        const int row = i / cols, col = i % cols;
        const int rows = (n + cols - 1) / cols;
        p["ChnId"] = g.members[size_t(i)];
        // The middle of the column: two columns on a width of 1920 give 480 and 1440.
        p["XPos"] = m.ref_width * (2 * col + 1) / (2 * cols);
        // The odd divisor leaves a strip free at the bottom: one row on a height of 1080 sits at
        // 360, well above the extra camera at 972.
        p["YPos"] = m.ref_height * (2 * row + 1) / (2 * rows + 1);
        m.cams.emplace_back(g.members[size_t(i)], p);
    }
    Json::Value p(Json::objectValue);
    // One past the last channel's number, so it matches no counter.
    p["ChnId"] = int(s.channels.size());
    p["XPos"] = m.ref_width * 9 / 10;
    p["YPos"] = m.ref_height * 9 / 10;
    m.cams.emplace_back(int(s.channels.size()), p);
}

} // namespace

// On success only the data is filled in and the result is left as the caller set it; on failure
// result and reason are written and no data.
void scene_statistics(const SceneState& s, const Json::Value& data, Json::Value& out)
{
    const int64_t now = today();
    int64_t date = now;
    const std::string kind = data["ReportType"].asString();
    const bool known = kind == "Day" || kind == "Week" || kind == "Month" || kind == "Year";
    if (!known || !parse_date(data["Date"].asString(), date)) {
        out["result"] = "failed";
        out["reason"] = known ? "Invalid Date!" : "Invalid ReportType!";
        return;
    }
    Json::Value chs(Json::arrayValue), grps(Json::arrayValue);
    for (const Json::Value& c : data["Channels"]) {
        // Ids that are not integers or name no channel are left out without failing the report; an
        // id sent twice is reported twice.
        if (!c.isIntegral())
            continue;
        const int64_t id = c.asInt64();
        if (id < 0 || size_t(id) >= s.channels.size())
            continue;
        Json::Value o(Json::objectValue);
        o["ChnId"] = Json::Int64(id);
        o["Num"] = buckets(kind, date, s.elapsed_hours, [&](int64_t day) { return channel_day(s, int(id), day, now); });
        chs.append(o);
    }
    for (const Json::Value& gid : data["Groups"]) {
        const SceneGroup* g = find_group(s, gid);
        if (!g)
            continue;
        Json::Value o(Json::objectValue);
        o["GroupId"] = Json::Int64(g->id);
        o["Num"] = buckets(kind, date, s.elapsed_hours, [&](int64_t day) { return group_day(s, *g, day, now); });
        grps.append(o);
    }
    out["data"]["Channels"] = chs;
    out["data"]["Groups"] = grps;
}

// An unknown group returns false before the map is looked up, so no empty entry is created for it.
bool scene_map_get(SceneState& s, const Json::Value& data, Json::Value& out)
{
    const SceneGroup* g = find_group(s, data["GroupId"]);
    if (!g)
        return false;
    SceneMap& m = s.maps[g->id];
    if (!m.made)
        make_map(s, *g, m);
    out["RefWidth"] = m.ref_width;
    out["RefHeight"] = m.ref_height;
    out["MapImage"] = m.image;
    Json::Value cams(Json::arrayValue);
    for (const auto& c : m.cams)
        cams.append(c.second);
    out["CamPos"] = cams;
    return true;
}

bool scene_map_set(SceneState& s, const Json::Value& data)
{
    const SceneGroup* g = find_group(s, data["GroupId"]);
    // Checked before any change, so a refused map leaves the stored one as it was.
    if (!g || !data["CamPos"].isArray())
        return false;
    SceneMap& m = s.maps[g->id];
    // The device's own map is made first, so a size or picture the client leaves out keeps the
    // starting value.
    if (!m.made)
        make_map(s, *g, m);
    m.last_set = data;
    if (data["RefWidth"].isIntegral())
        m.ref_width = data["RefWidth"].asInt();
    if (data["RefHeight"].isIntegral())
        m.ref_height = data["RefHeight"].asInt();
    if (data["MapImage"].isString())
        m.image = data["MapImage"].asString();
    // The positions are replaced as a whole, and an empty list removes all cameras. Each object is
    // kept as received, so reading the map back returns the fields the client sent.
    m.cams.clear();
    for (const Json::Value& c : data["CamPos"])
        if (c.isObject())
            m.cams.emplace_back(c["ChnId"].asInt(), c);
    return true;
}

} // namespace zt_devsim
