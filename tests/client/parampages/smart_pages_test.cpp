// The smart analysis pages and the sound and lens occlusion alarms against
// the simulator's record store: answers saved unchanged, the codec's
// geometry, float and channel conversions, the shared detection record,
// the face page's mode defaults and the flood light's area forms.
#include "param_sim.h"
#include "ztparamforms.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <cstring>
#include <set>

namespace {

struct SmartSim : Sim {
    explicit SmartSim(int aiChannel = 1) : Sim()
    {
        zt_devsim::add_smart_records(store(), aiChannel);
        zt_devsim::add_sound_occlusion_records(store());
    }
    Bytes rec(uint32_t type, int c) { return store().record(type, c); }
    void put(uint32_t type, int c, size_t at, int n, uint32_t v)
    {
        Bytes r = rec(type, c);
        for (int k = 0; k < n; ++k)
            r[at + size_t(k)] = uint8_t(v >> (8 * k));
        store().set_record(type, c, r);
    }
    void putFloat(uint32_t type, int c, size_t at, float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        put(type, c, at, 4, bits);
    }
};

int16_t s16(const Bytes& b, size_t at) { return int16_t(rd(b, at, 2)); }
float f32(const Bytes& b, size_t at)
{
    const uint32_t bits = rd(b, at, 4);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Where a round trip may change a record, as each page reads: the offsets
// the record's own reading loses.
using Lossy = std::set<size_t> (*)(const Bytes& r);

// A segment whose x1 is negative reads as zeros.
std::set<size_t> negativeStarts(const Bytes& r, size_t from, int n)
{
    std::set<size_t> out;
    for (int k = 0; k < n; ++k) {
        const size_t at = from + 8 * size_t(k);
        if (s16(r, at) < 0)
            for (size_t j = 0; j < 8; ++j)
                if (r[at + j] != 0)
                    out.insert(at + j);
    }
    return out;
}

// Each negative coordinate reads as 0.
std::set<size_t> negativeCoordinates(const Bytes& r, size_t from, int n)
{
    std::set<size_t> out;
    for (int k = 0; k < 4 * n; ++k) {
        const size_t at = from + 2 * size_t(k);
        if (s16(r, at) < 0) {
            out.insert(at);
            out.insert(at + 1);
        }
    }
    return out;
}

// Slot bytes with more than bit 0 lose the other bits.
std::set<size_t> slotBits(const Bytes& r, size_t from)
{
    std::set<size_t> out;
    for (size_t k = from; k < from + 7 * 48; ++k)
        if (r[k] & 0xFE)
            out.insert(k);
    return out;
}

// Floats with more than four decimals come back rounded.
std::set<size_t> floats(const Bytes& r, std::initializer_list<size_t> at)
{
    std::set<size_t> out;
    for (size_t a : at) {
        const double d = double(f32(r, a));
        if (std::fabs(d * 1e4 - std::round(d * 1e4)) > 1e-3)
            for (size_t j = 0; j < 4; ++j)
                out.insert(a + j);
    }
    return out;
}

struct Trip {
    int page;
    uint32_t type;
    Lossy lossy;
    bool someBytes = false; // a rounded float may keep some of its bytes
};

const Trip kTrips[] = {
    {706, 706, [](const Bytes& r) { return negativeStarts(r, 32, 32); }},
    {705, 705, [](const Bytes& r) { return negativeStarts(r, 32, 32); }},
    {707, 707, [](const Bytes& r) { return negativeStarts(r, 32, 32); }},
    {566, 566, [](const Bytes& r) { return negativeStarts(r, 32, 32); }},
    {703, 703, [](const Bytes& r) { return negativeStarts(r, 32, 32); }},
    {568, 568, [](const Bytes& r) { return negativeCoordinates(r, 40, 32); }},
    {725, 725, [](const Bytes& r) { return floats(r, {140, 144, 168, 172, 176, 180, 184}); }, true},
    {726, 726,
     [](const Bytes& r) { return floats(r, {8, 12, 16, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68}); }, true},
    {817, 817, [](const Bytes&) { return std::set<size_t>{}; }},
    {826, 826, [](const Bytes&) { return std::set<size_t>{}; }},
    {724, 724, [](const Bytes&) { return std::set<size_t>{}; }},
    {838, 838, [](const Bytes& r) { return slotBits(r, 16); }},
    {861, 861, [](const Bytes& r) { return slotBits(r, 24); }},
    {592, 592, [](const Bytes&) { return std::set<size_t>{}; }},
};

} // namespace

TEST(SmartPages, EachAnswerSavedUnchangedKeepsTheRecordsButWhatItsReadingLoses)
{
    SmartSim s;
    for (const Trip& t : kTrips) {
        SCOPED_TRACE(t.page);
        std::vector<Bytes> before;
        for (int c = 0; c < 4; ++c)
            before.push_back(s.rec(t.type, c));
        const Json::Value a = s.all(t.page);
        ASSERT_TRUE(a.isArray());
        ASSERT_EQ(a.size(), 4u);
        ASSERT_EQ(s.save(t.page, a), 0);
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE(c);
            const Bytes after = s.rec(t.type, c);
            ASSERT_EQ(after.size(), before[size_t(c)].size());
            const std::vector<size_t> d = diff(before[size_t(c)], after);
            const std::set<size_t> lossy = t.lossy(before[size_t(c)]);
            if (t.someBytes)
                for (size_t at : d)
                    EXPECT_EQ(lossy.count(at), 1u) << at;
            else
                EXPECT_EQ(std::set<size_t>(d.begin(), d.end()), lossy);
        }
    }
    // What the losses are: the geometry and schedules as read, the rounded floats.
    EXPECT_EQ(rd(s.rec(706, 0), 48, 4), 0u);       // (-1, 100, 200, 300) reads and saves as zeros
    EXPECT_EQ(s16(s.rec(568, 0), 72), 0);          // (-5, 10, 20, 30): x1 alone
    EXPECT_EQ(s16(s.rec(568, 0), 74), 10);
    EXPECT_EQ(s16(s.rec(568, 0), 84), 32767);
    EXPECT_EQ(s.rec(838, 0)[56], 1);               // a slot byte of 3 comes back as 1
    EXPECT_EQ(s.rec(861, 0)[34], 0);               // 0x02: not armed
    EXPECT_EQ(f32(s.rec(725, 0), 144), float(0.1235));
    EXPECT_EQ(f32(s.rec(725, 0), 172), 0.1f);
}

TEST(SmartPages, ConversionsAsTables)
{
    SmartSim s;
    // Segments: how each page reads a stored segment.
    struct SegCase {
        int page;
        uint32_t type;
        size_t at;
        int16_t stored[4];
        int expected[4];
    };
    const SegCase segs[] = {
        {706, 706, 32, {-1, 100, 200, 300}, {0, 0, 0, 0}},
        {706, 706, 32, {10, -5, 20, 30}, {10, -5, 20, 30}},
        {706, 706, 32, {0, 0, -1, -576}, {0, 0, -1, -576}},
        {706, 706, 32, {32767, 32767, 32767, 32767}, {32767, 32767, 32767, 32767}},
        {706, 706, 32, {-32768, 1, 2, 3}, {0, 0, 0, 0}},
        {568, 568, 40, {-1, 100, 200, 300}, {0, 100, 200, 300}},
        {568, 568, 40, {-1, -1, 300, 200}, {0, 0, 300, 200}},
        {568, 568, 40, {32767, 0, 0, 0}, {32767, 0, 0, 0}},
        {568, 568, 40, {10, -32768, -5, 704}, {10, 0, 0, 704}},
    };
    for (const SegCase& c : segs) {
        SCOPED_TRACE(std::to_string(c.page) + ": " + std::to_string(c.stored[0]) + "," + std::to_string(c.stored[1]));
        for (int k = 0; k < 4; ++k)
            s.put(c.type, 0, c.at + 2 * size_t(k), 2, uint16_t(c.stored[k]));
        const Json::Value seg = s.all(c.page)[0]["RuleRect"][0];
        EXPECT_EQ(seg["x1"].asInt(), c.expected[0]);
        EXPECT_EQ(seg["y1"].asInt(), c.expected[1]);
        EXPECT_EQ(seg["x2"].asInt(), c.expected[2]);
        EXPECT_EQ(seg["y2"].asInt(), c.expected[3]);
    }
    // Saved coordinates keep their low 16 bits.
    {
        Json::Value a = s.all(566);
        a[0]["RuleLine"][3] = zttest::parse(R"({"x1": -1, "y1": 70000, "x2": 704, "y2": -32768, "Select": 1})");
        ASSERT_EQ(s.save(566, a), 0);
        const Bytes r = s.rec(566, 0);
        EXPECT_EQ(s16(r, 56), -1);
        EXPECT_EQ(s16(r, 58), 4464);
        EXPECT_EQ(s16(r, 60), 704);
        EXPECT_EQ(s16(r, 62), -32768);
    }
    // Floats: read rounded at four decimals, saved narrowed as they come.
    struct FloatCase {
        float stored;
        double read;
    };
    const FloatCase reads[] = {
        {0.1f, 0.1},          {0.33333334f, 0.3333}, {2.5f, 2.5},   {0.12345f, 0.1235}, {-0.12345f, -0.1235},
        {0.12344f, 0.1234},   {0.00005f, 0.0001},    {-2.5f, -2.5}, {1.23456789f, 1.2346}, {0.0f, 0.0},
        {12345.678f, 12345.6777}, {-0.00004f, -0.0},
    };
    for (const FloatCase& c : reads) {
        SCOPED_TRACE(c.stored);
        s.putFloat(726, 1, 12, c.stored);
        EXPECT_DOUBLE_EQ(s.all(726)[1]["minCircleConf"].asDouble(), c.read);
    }
    const struct { const char* text; float stored; } saves[] = {
        {"0.12345", 0.12345f}, {"-0.5", -0.5f}, {"3", 3.0f}, {"0.1", 0.1f}, {"1e-8", 1e-8f}, {"null", 0.0f}};
    for (const auto& c : saves) {
        SCOPED_TRACE(c.text);
        Json::Value a = s.all(725);
        a[2]["minPersonConf"] = zttest::parse(c.text);
        ASSERT_EQ(s.save(725, a), 0);
        EXPECT_EQ(f32(s.rec(725, 2), 144), c.stored);
    }
    // The analysis-engine channel: a signed byte both ways.
    const struct { uint8_t stored; int read; } holders[] = {{255, -1}, {1, 1}, {0, 0}, {127, 127}, {128, -128}};
    for (const auto& c : holders) {
        s.put(566, 0, 30, 1, c.stored);
        s.put(568, 0, 29, 1, c.stored);
        EXPECT_EQ(s.all(566)[0]["AIChannel"].asInt(), c.read) << int(c.stored);
        EXPECT_EQ(s.all(568)[0]["AIChannel"].asInt(), c.read) << int(c.stored);
    }
    const struct { int saved; uint8_t stored; } sets[] = {{-1, 255}, {3, 3}, {300, 44}, {-128, 128}};
    for (const auto& c : sets) {
        Json::Value a = s.all(703);
        a[0]["AIChannel"] = c.saved;
        ASSERT_EQ(s.save(703, a), 0) << zttest::compact(a[0]);
        EXPECT_EQ(s.rec(703, 0)[30], c.stored) << c.saved;
    }
    // Point counts above and below the polygon's room of sixteen.
    {
        const Json::Value a = s.all(725);
        EXPECT_EQ(a[0]["points"].size(), 5u);
        EXPECT_EQ(a[0]["points"][4]["x"].asInt(), 80);
        EXPECT_EQ(a[2]["totalPoints"].asInt(), 20);
        EXPECT_EQ(a[2]["points"].size(), 16u);
        EXPECT_FALSE(a[3].isMember("points"));
        Json::Value b = a;
        b[1]["totalPoints"] = 3;
        b[1]["points"] = zttest::parse(R"([{"x": 10, "y": 20}])");
        b[2]["totalPoints"] = 40;
        ASSERT_EQ(s.save(725, b), 0);
        const Bytes r1 = s.rec(725, 1), r2 = s.rec(725, 2);
        EXPECT_EQ(rd(r1, 12, 4), 10u);
        EXPECT_EQ(rd(r1, 16, 4), 20u);
        for (size_t at = 20; at < 36; ++at)
            EXPECT_EQ(r1[at], 0) << at;
        EXPECT_EQ(rd(r1, 36, 4), 350u + 1); // point 3 is beyond the count: kept
        EXPECT_EQ(rd(r2, 8, 4), 40u);
        EXPECT_EQ(f32(r2, 140), 0.5f); // nothing written past the sixteen points
    }
    // Rectangles read signed and saved back.
    {
        Json::Value a = s.all(826);
        EXPECT_EQ(a[1]["Rect"]["x"].asInt(), -1);
        a[0]["Rect"]["w"] = -2;
        ASSERT_EQ(s.save(826, a), 0);
        EXPECT_EQ(rd(s.rec(826, 1), 48, 2), 0xFFFFu);
        EXPECT_EQ(rd(s.rec(826, 0), 52, 2), 0xFFFEu);
        const Json::Value m = s.all(724);
        EXPECT_EQ(m[1]["Enable"].asInt(), -1);
        EXPECT_EQ(m[0]["begangle"].asInt(), -45);
    }
}

// Every whole-number field of the built-in client's forms takes exactly
// what its record field keeps: the ends of the range it offers come back as
// typed through the page and the record, and a type's edge is the edge: one
// past it comes back as another number.
TEST(SmartPages, TheFormsWholeNumberRangesAreWhatTheRecordsKeep)
{
    SmartSim s;
    int checked = 0;
    for (const paramform::Form& f : paramform::forms()) {
        for (const paramform::Key& k : f.keys) {
            if (k.editor != paramform::Editor::Integer)
                continue;
            SCOPED_TRACE(std::to_string(f.page) + " " + k.key.toStdString());
            const Json::Value before = s.all(f.page);
            ASSERT_TRUE(before.isArray() && before.size() > 0);
            ASSERT_TRUE(before[0].isMember(k.key.toStdString()));
            const auto roundTrip = [&](long long v) {
                Json::Value a = s.all(f.page);
                a[0][k.key.toStdString()] = Json::Int64(v);
                EXPECT_EQ(s.save(f.page, a), 0);
                return s.all(f.page)[0][k.key.toStdString()].asInt64();
            };
            EXPECT_EQ(roundTrip(k.low), k.low);
            EXPECT_EQ(roundTrip(k.high), k.high);
            const bool typeEdge = k.high == paramform::keys::kInt32Max || k.high == paramform::keys::kUInt32Max;
            if (typeEdge) {
                EXPECT_NE(roundTrip(k.high + 1), k.high + 1);
                EXPECT_NE(roundTrip(k.low - 1), k.low - 1);
            }
            ASSERT_EQ(s.save(f.page, before), 0);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "the forms have whole-number fields";
}

// The built-in client offers Default exactly where the page asks the device
// for its factory defaults: asked for them, a page without Default reads
// the current values again (no defaults query reaches the device), and
// every other page sends the defaults query.
TEST(SmartPages, DefaultIsOfferedExactlyWhereThePageAsksForFactoryDefaults)
{
    SmartSim s;
    zt_devsim::add_system_records(s.store(), true);
    zt_devsim::add_network_records(s.store(), true);
    zt_devsim::add_recorder_records(s.store());
    zt_devsim::add_platform_records(s.store());
    const auto defaultsQueries = [&] {
        int n = 0;
        for (const auto& m : s.dev->messages())
            n += m.type == 217;
        return n;
    };
    const QJsonArray pages = paramform::formsAsJson().value(QStringLiteral("pages")).toArray();
    int checked = 0;
    for (const QJsonValue& v : pages) {
        const QJsonObject f = v.toObject();
        const int page = f.value(QStringLiteral("page")).toInt();
        // Pages without Default, or whose defaults come another way.
        if (f.contains(QStringLiteral("own")) || f.contains(QStringLiteral("saveOnly")) || f.value(QStringLiteral("readOnly")).toBool()
            || f.value(QStringLiteral("backup")).toBool() || f.contains(QStringLiteral("queryData")) || f.contains(QStringLiteral("tabOf")))
            continue;
        std::string current;
        if (s.query(page, 1000, current) != 0 || current == "[]")
            continue;
        SCOPED_TRACE(page);
        const int before = defaultsQueries();
        std::string defaults;
        s.query(page, 1200, defaults);
        const bool asked = defaultsQueries() > before;
        EXPECT_EQ(asked, !f.value(QStringLiteral("noDefaults")).toBool()) << (asked ? "asks for defaults" : "reads the current values");
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST(SmartPages, TheDetectionPagesEachWriteOnlyTheirOwnKeys)
{
    SmartSim s;
    // Offsets of the members only one page shows.
    const std::set<size_t> faceOnly = {423, 424, 425, 426, 427, 434};
    const std::set<size_t> humanOnly = {432};
    const std::set<size_t> areaLine = {419, 422, 428, 429, 430, 431, 433};
    const struct { int page; std::set<size_t> notMine; } pages[] = {
        {706, humanOnly}, {705, faceOnly}, {707, [&] {
             std::set<size_t> n = faceOnly;
             n.insert(humanOnly.begin(), humanOnly.end());
             n.insert(areaLine.begin(), areaLine.end());
             return n;
         }()}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const Bytes before = s.rec(uint32_t(p.page), 1);
        Json::Value a = s.all(p.page);
        // Every number the page shows changes.
        for (const std::string& k : a[1].getMemberNames())
            if (a[1][k].isInt() && k != "ch")
                a[1][k] = 77;
        ASSERT_EQ(s.save(p.page, a), 0);
        const Bytes after = s.rec(uint32_t(p.page), 1);
        for (size_t at : diff(before, after)) {
            EXPECT_EQ(p.notMine.count(at), 0u) << at;
            EXPECT_LT(at, 435u) << at; // the reserved tail goes back as it came
        }
        for (size_t at : p.notMine)
            EXPECT_EQ(after[at], before[at]) << at;
    }
    // The two perimeter pages write the same bytes from the same text.
    s.store().set_record(703, 2, s.rec(566, 2));
    Json::Value line = s.all(566);
    (void)s.all(703);
    line[2]["RuleLine"][0] = zttest::parse(R"({"x1": 11, "y1": 22, "x2": 333, "y2": 444})");
    line[2]["NewRuleType"] = 2;
    ASSERT_EQ(s.save(566, line), 0);
    ASSERT_EQ(s.save(703, line), 0);
    EXPECT_EQ(s.rec(566, 2), s.rec(703, 2));
    EXPECT_EQ(s16(s.rec(703, 2), 34), 22);
}

TEST(SmartPages, FaceDefaultsAskTheModesTypeAndLeaveTheCache)
{
    SmartSim s;
    (void)s.all(706);
    const struct { const char* data; uint32_t type; int roll; } modes[] = {
        {R"({"defaultKind": 873})", 873, 20}, {R"({"defaultKind": 874})", 874, 60}, {"{}", 0, -1}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.data);
        const std::string req = R"({"message":706,"type":900,"data":)" + zttest::compact(Json::Value(m.data)) + "}";
        std::vector<char> b(1 << 20);
        const size_t before = s.dev->messages().size();
        const int r = zt_query_param(s.device, req.c_str(), b.data(), int(b.size()));
        bool asked = false;
        const auto msgs = s.dev->messages();
        for (size_t k = before; k < msgs.size(); ++k)
            asked = asked || (msgs[k].type == 217 && msgs[k].sub == m.type);
        EXPECT_TRUE(asked);
        if (m.roll < 0)
            continue; // the device keeps no defaults of type 0
        ASSERT_EQ(r, 0);
        const Json::Value a = zttest::parse(b.data());
        EXPECT_EQ(a[0]["RollRange"].asInt(), m.roll);
    }
    // A save after the defaults still edits the records the page read.
    const Bytes before = s.rec(706, 3);
    std::string req = R"({"message":706,"type":900,"data":"{\"defaultKind\": 874}"})";
    std::vector<char> b(1 << 20);
    ASSERT_EQ(zt_query_param(s.device, req.c_str(), b.data(), int(b.size())), 0);
    ASSERT_EQ(s.save_text(706, "[]"), 0);
    EXPECT_EQ(s.rec(706, 3), before);
}

TEST(SmartPages, FloodLightAreaFollowsTheCachedRecordAndOptionalMembersKeepTheirBytes)
{
    SmartSim s;
    Json::Value a = s.all(838);
    ASSERT_EQ(a[0]["MbRow"].asInt(), 201);
    EXPECT_EQ(a[0]["RectRegion"]["MotionNum"][0].asInt(), a[0]["BlockRegion"][0].asInt());
    // The text claims the other form; the record's own form is written.
    for (Json::Value& o : a) {
        o["MbRow"] = o["MbRow"].asInt() == 201 ? 18 : 201;
        for (Json::Value& b : o["BlockRegion"])
            b = 0x55;
        o["RectRegion"]["Rect"][3] = zttest::parse(R"({"x": 7, "y": 8, "w": 9, "h": 10})");
        o["RectRegion"]["MotionNum"][3] = 1;
    }
    a[0]["RectRegion"]["Rect"].resize(2); // rectangles left out are cleared
    a[1]["BlockRegion"].resize(50);
    for (int c = 0; c < 2; ++c)
        for (const char* k : {"RedBlueLightSwitch", "RedBlueLightTime", "SirenType"})
            a[c].removeMember(k);
    a[1]["SirenSwitch"] = Json::nullValue;
    const Bytes r0 = s.rec(838, 0), r1 = s.rec(838, 1);
    ASSERT_EQ(s.save(838, a), 0);
    const Bytes n0 = s.rec(838, 0), n1 = s.rec(838, 1);
    EXPECT_EQ(n0[13], 201);
    EXPECT_EQ(n0[403], 1);
    EXPECT_EQ(rd(n0, 428, 4), 0u) << "rectangle 3 is not in the text";
    EXPECT_EQ(rd(n0, 420, 4), 0u);
    for (size_t k = 440; k < 600; ++k)
        ASSERT_EQ(n0[k], r0[k]) << k;
    for (size_t k = 400; k < 450; ++k)
        ASSERT_EQ(n1[k], 0x55) << k;
    for (size_t k = 450; k < 600; ++k)
        ASSERT_EQ(n1[k], r1[k]) << k;
    for (size_t at : {615, 616, 612}) {
        EXPECT_EQ(n0[at], r0[at]) << at;
        EXPECT_EQ(n1[at], r1[at]) << at;
    }
    EXPECT_EQ(n1[607], 0);
    EXPECT_EQ(n1[13], 18);
    EXPECT_EQ(n1[613], r1[613]); // "PageBit" is the device's
}

TEST(SmartPages, SoundAndOcclusionLinkageFollowTheDevicesOutputs)
{
    SmartSim s;
    Json::Value sound = s.all(861);
    EXPECT_EQ(sound[0]["AlarmOutManager"].size(), 4u);
    EXPECT_EQ(sound[0]["Sound"][0]["SoundLo"].asUInt(), 0xFFFF0000u);
    EXPECT_EQ(sound[0]["Sound"][0]["SoundHi"].asUInt(), 0xFFu);
    const Json::Value lens = s.all(592);
    EXPECT_FALSE(lens[0].isMember("ch"));
    EXPECT_EQ(lens[0]["AlarmOutManager"].size(), 4u);
    // The lens page has no defaults: asking for them reads the current values.
    std::string d;
    ASSERT_EQ(s.query(592, 1200, d), 0);
    EXPECT_EQ(zttest::parse(d), lens);
    // A day left out disarms; outputs past the device's four are never written.
    sound[1].removeMember("Sound");
    sound[1]["AlarmOutManager"] = zttest::parse("[1, 1, 1, 1, 1, 1]");
    sound[1].removeMember("Snapshot");
    const Bytes before = s.rec(861, 1);
    ASSERT_EQ(s.save(861, sound), 0);
    const Bytes after = s.rec(861, 1);
    for (size_t k = 24; k < 360; ++k)
        ASSERT_EQ(after[k], 0) << k;
    for (size_t k = 360; k < 408; ++k)
        ASSERT_EQ(after[k], before[k]) << k;
    EXPECT_EQ(rd(after, 442, 4), 0x01010101u);
    EXPECT_EQ(after[446], before[446]);
    EXPECT_EQ(after[23], before[23]);
}
