// Remote firmware upgrade against the simulator's upgrade receiver, with
// firmware files made by make_firmware.py (which also says what the device
// should receive and the checksums).
#include "feature_fixture.h"
#include "upgrade/dev_remote_upgrade.h"
#include "util/zt_file.h"
#include "zt_devsim/upgrades.h"
#include "zt_net_log.h"
#include "zt_command.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <unistd.h>

using namespace feattest;
using Clock = std::chrono::steady_clock;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

constexpr uint32_t kClosed = ZTNetMsgRemoteUpgradeClosed, kOk = ZTNetMsgRemoteUpgradeOK,
                   kReadFail = ZTNetMsgRemoteUpgradeReadFileFail, kInvalid = ZTNetMsgRemoteUpgradeInvalidFile,
                   kPercent = ZTNetMsgRemoteUpgradePercent, kVerError = ZTNetMsgRemoteUpgradeVerError,
                   kUpgrading = ZTNetMsgRemoteUpgrading, kVerSame = ZTNetMsgRemoteUpgradeVerSame,
                   kLanguage = ZTNetMsgRemoteUpgradeLanguageError, kInUi = ZTNetMsgRemoteInUserInterface,
                   kCamera = ZTNetMsgRemoteUpgradeIPCPercent, kFlash = 764;

bool terminal(uint32_t id) { return id == kClosed || id == kOk || (id >= kReadFail && id <= kInUi && id != kPercent); }

// A firmware file made by the script.
struct Firmware {
    std::string dir, file, expected;
    uint32_t file_crc = 0, stream_crc = 0;
    size_t expected_len = 0;
    ~Firmware()
    {
        if (!dir.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
        }
    }
};

std::unique_ptr<Firmware> make_firmware(const std::string& args)
{
    auto fw = std::make_unique<Firmware>();
    char dir[] = "/tmp/zt_upgrade_XXXXXX";
    if (!mkdtemp(dir))
        return nullptr;
    fw->dir = dir;
    const char* src = std::getenv("ZT_TEST_SOURCE_DIR");
    const std::string cmd = std::string("python3 '") + (src ? src : ".") + "/tests/ZTNet/features/make_firmware.py' '" +
                            fw->dir + "' " + args;
    int status = -1;
    const std::string out = zt_test::command_output(cmd, &status);
    unsigned long long a = 0, b = 0, c = 0;
    if (status != 0 || std::sscanf(out.c_str(), "%llu %llu %llu", &a, &b, &c) != 3)
        return nullptr;
    fw->file = fw->dir + "/firmware.bin";
    fw->expected = fw->dir + "/expected.bin";
    fw->file_crc = uint32_t(a);
    fw->stream_crc = uint32_t(b);
    fw->expected_len = size_t(c);
    return fw;
}

bool same_files(const std::string& a, const std::string& b)
{
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

// What the session reported, with the time of each report.
struct Watch {
    struct Report {
        uint32_t id;
        uint64_t param;
        Clock::time_point at;
        Bytes record; // camera progress: a copy of the record
    };
    std::mutex m;
    std::condition_variable cv;
    std::vector<Report> reports;
    Clock::time_point started = Clock::now();

    static void on(uint32_t id, uint64_t param, void* user)
    {
        auto* w = static_cast<Watch*>(user);
        Report r{id, param, Clock::now(), {}};
        if (id == kCamera) {
            const auto* p = reinterpret_cast<const uint8_t*>(uintptr_t(param));
            r.record.assign(p, p + get32(p));
        }
        {
            std::lock_guard<std::mutex> lk(w->m);
            w->reports.push_back(std::move(r));
        }
        w->cv.notify_all();
    }
    template <class P> bool wait(P pred, std::chrono::milliseconds t = 30s)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] { return pred(reports); });
    }
    bool wait_end(std::chrono::milliseconds t = 30s)
    {
        return wait([](const std::vector<Report>& rs) {
            return std::any_of(rs.begin(), rs.end(), [](const Report& r) { return terminal(r.id); });
        }, t);
    }
    std::vector<uint32_t> ids()
    {
        std::lock_guard<std::mutex> lk(m);
        std::vector<uint32_t> out;
        for (const Report& r : reports)
            out.push_back(r.id);
        return out;
    }
    std::vector<Report> all()
    {
        std::lock_guard<std::mutex> lk(m);
        return reports;
    }
    size_t size()
    {
        std::lock_guard<std::mutex> lk(m);
        return reports.size();
    }
};

struct Masks {
    uint32_t words[9] = {};
    Masks& set(uint32_t channel)
    {
        words[channel / 32] |= 1u << (channel % 32);
        return *this;
    }
};

void* start(Logged& l, uint32_t kind, const std::string& path, Watch& w, uint32_t pause = 0, const Masks& m = {})
{
    ZTNetRemoteUpgradeParamEx p{};
    p.path = path.c_str();
    p.callback = &Watch::on;
    p.user = &w;
    p.kind = kind;
    p.pause_ms = pause;
    p.channel_mask0 = m.words[0];
    std::memcpy(p.channel_mask, m.words + 1, sizeof p.channel_mask);
    w.started = Clock::now();
    return ZTNetStartRemoteUpgradeEx(l.conn, &p);
}

// Upgrades the device with kind and the file; the reports once it ended.
std::vector<uint32_t> run(Logged& l, uint32_t kind, const std::string& path, Watch& w, uint32_t pause = 0)
{
    void* h = start(l, kind, path, w, pause);
    EXPECT_NE(h, nullptr);
    EXPECT_TRUE(w.wait_end(60s));
    ZTNetStopRemoteUpgrade(&h);
    EXPECT_EQ(h, nullptr);
    return w.ids();
}

// Progress before the device writes its flash: rising, ending at 100, and
// apart by more than 300 ms except for the final 100.
void expect_transfer_progress(const std::vector<Watch::Report>& rs, uint32_t at_most_before_full = 100)
{
    std::vector<Watch::Report> pct;
    for (const auto& r : rs) {
        if (r.id == kFlash || terminal(r.id))
            break;
        if (r.id == kPercent)
            pct.push_back(r);
    }
    ASSERT_FALSE(pct.empty());
    EXPECT_EQ(pct.back().param, 100u);
    for (size_t i = 0; i + 1 < pct.size(); ++i) {
        EXPECT_LT(pct[i].param, pct[i + 1].param);
        EXPECT_LE(pct[i].param, at_most_before_full);
        // The SDK spaces them by more than 300 ms; the callbacks' own times
        // may lose a little of that to scheduling.
        if (i + 2 < pct.size()) {
            EXPECT_GE(pct[i + 1].at - pct[i].at, 250ms) << "reports " << i << " and " << i + 1;
        }
    }
}

// The reports after the device began writing (764), which must have come
// right after the transfer's 100.
std::vector<uint32_t> after_flash(const std::vector<Watch::Report>& rs)
{
    size_t i = 0;
    while (i < rs.size() && rs[i].id == kPercent)
        ++i;
    EXPECT_GT(i, 0u);
    EXPECT_LT(i, rs.size());
    if (i == 0 || i >= rs.size())
        return {};
    EXPECT_EQ(rs[i - 1].param, 100u);
    EXPECT_EQ(rs[i].id, kFlash);
    std::vector<uint32_t> out;
    for (size_t k = i + 1; k < rs.size(); ++k)
        out.push_back(rs[k].id);
    return out;
}

zt_devsim::UpgradeRecord last_record(Logged& l)
{
    auto recs = zt_devsim::upgrades_of(*l.dev).records();
    return recs.empty() ? zt_devsim::UpgradeRecord() : recs.back();
}

std::string mode_label(const ::testing::TestParamInfo<LoginMode>& i)
{
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
}

// Sections: 40000 bytes at bit 0, 300 at bit 1, 30000 at bit 2, an empty
// one at bit 3 and 4096 at bit 34 (bit 2 of the mask); the device wants
// bits 0 and 2.
const char* const kSections = "sections 40000:0,300:1,30000:2,0:3,4096:34 5";
constexpr int kWantedChunks = 10 + 8 + 1;

// ---------------------------------------------------------------- checksum

TEST(UpgradeCrc, MatchesTheStandardCrcAndTheScript)
{
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    struct Row {
        uint32_t start;
        uint32_t expect;
    } rows[] = {
        {0, 0x2DFD2D88u},          // from 0, not inverted
        {0xFFFFFFFFu, ~0xCBF43926u}, // the standard CRC-32 before its final inversion
    };
    for (const Row& r : rows)
        EXPECT_EQ(ztnet::upgrade_crc(r.start, digits, sizeof digits), r.expect);
    // Fed in pieces it is the same.
    EXPECT_EQ(ztnet::upgrade_crc(ztnet::upgrade_crc(0, digits, 4), digits + 4, 5), 0x2DFD2D88u);

    auto fw = make_firmware(kSections);
    ASSERT_TRUE(fw);
    const Bytes file = read_all(fw->file), expected = read_all(fw->expected);
    EXPECT_TRUE(ztnet::firmware_file_valid(file.data(), file.size()));
    EXPECT_EQ(ztnet::upgrade_crc(ztnet::upgrade_crc(0, file.data(), 4), file.data() + 8, file.size() - 8), fw->file_crc);
    EXPECT_EQ(ztnet::upgrade_crc(0, expected.data(), expected.size()), fw->stream_crc);
}

// The file reader of the upgrade: sizes from the position, short last blocks.
TEST(UpgradeFile, SizesAndShortBlocks)
{
    auto fw = make_firmware("plain 100");
    ASSERT_TRUE(fw);
    CZTFile f;
    uint64_t size = 0;
    uint8_t buf[100];
    size_t got = 0;
    EXPECT_EQ(f.GetSize(size), 1); // nothing open
    EXPECT_EQ(f.Read(buf, 10), 1);
    EXPECT_EQ(f.Seek(0, SEEK_SET), 1);
    EXPECT_EQ(f.Create("/nonexistent/x", true), 1);
    ASSERT_EQ(f.Create(fw->file.c_str(), true), 0);
    ASSERT_EQ(f.GetSize(size), 0);
    EXPECT_EQ(size, 100u);
    EXPECT_EQ(f.Read(buf, 10, &got), 0);
    EXPECT_EQ(got, 10u);
    ASSERT_EQ(f.GetSize(size), 0);
    EXPECT_EQ(size, 90u);
    EXPECT_EQ(f.Seek(60, SEEK_SET), 0);
    EXPECT_EQ(f.Read(buf, 100, &got), 0); // 40 left: still a success
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Close(), 0);
    EXPECT_EQ(f.Read(buf, 1), 1);
}

// ---------------------------------------------------------------- every login mode

class UpgradeModes : public ::testing::TestWithParam<LoginMode> {};

// Kinds 3 and 6 send exactly the wanted sections in table order, with
// heads of their own numbering, paced, and end through the flash progress.
TEST_P(UpgradeModes, DeviceFirmwareSendsTheWantedSectionsInTableOrder)
{
    Logged l(GetParam());
    ASSERT_TRUE(l.up());
    auto fw = make_firmware(kSections);
    ASSERT_TRUE(fw);
    ASSERT_EQ(fw->expected_len, 40000u + 30000u + 4096u);
    const Bytes file = read_all(fw->file);
    for (uint32_t kind : {3u, 6u}) {
        SCOPED_TRACE(kind);
        const uint16_t type = kind == 3 ? 5139 : 729;
        zt_devsim::UpgradeConfig cfg;
        cfg.want_mask = 5;
        zt_devsim::upgrades_of(*l.dev).configure(cfg);
        l.dev->clear_records();
        Watch w;
        const uint32_t pause = 60;
        const std::vector<uint32_t> ids = run(l, kind, fw->file, w, pause);
        const std::vector<Watch::Report> rs = w.all();
        expect_transfer_progress(rs);
        // Then the flash: 764, its percents, done.
        auto flash = std::find(ids.begin(), ids.end(), kFlash);
        ASSERT_NE(flash, ids.end());
        const size_t at = size_t(flash - ids.begin());
        std::vector<uint64_t> after;
        for (size_t i = at + 1; i + 1 < rs.size(); ++i) {
            EXPECT_EQ(rs[i].id, kPercent);
            after.push_back(rs[i].param);
        }
        EXPECT_EQ(after, (std::vector<uint64_t>{25, 50, 75, 100}));
        EXPECT_EQ(ids.back(), kOk);
        EXPECT_EQ(std::count_if(ids.begin(), ids.end(), terminal), 1);
        // The pause after every chunk was kept.
        const auto full = std::find_if(rs.begin(), rs.end(), [](const Watch::Report& r) {
            return r.id == kPercent && r.param == 100;
        });
        EXPECT_GE(full->at - w.started, std::chrono::milliseconds(pause * (kWantedChunks - 1)));

        const zt_devsim::UpgradeRecord rec = last_record(l);
        EXPECT_EQ(rec.type, type);
        EXPECT_EQ(rec.request_seq, 0u);
        EXPECT_TRUE(rec.word_known);
        EXPECT_EQ(rec.file_name, "firmware.bin");
        ASSERT_EQ(rec.request.size(), 5 * 92 + 536u);
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 276 + 5 * 92, rec.request.begin() + 4));
        EXPECT_EQ(rec.chunks, kWantedChunks);
        EXPECT_TRUE(rec.chunk_heads_ok);
        EXPECT_TRUE(rec.data_end);
        EXPECT_TRUE(rec.crc_checked);
        EXPECT_EQ(rec.device_crc, fw->stream_crc);
        EXPECT_EQ(rec.client_crc, fw->stream_crc);
        EXPECT_TRUE(same_files(zt_devsim::upgrades_of(*l.dev).received_file(), fw->expected));
        // The messages after the request: chunks 1..19, then 763 and 762.
        std::vector<zt_devsim::Message> seen;
        for (const auto& m : l.dev->messages())
            if (m.type == type)
                seen.push_back(m);
        ASSERT_EQ(seen.size(), size_t(kWantedChunks) + 3);
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].seq, i);
            if (i >= 1 && i <= size_t(kWantedChunks)) {
                EXPECT_EQ(seen[i].sub, 761);
                EXPECT_LE(seen[i].size, 4096u);
            }
        }
        EXPECT_EQ(seen[kWantedChunks + 1].sub, 763);
        EXPECT_EQ(seen[kWantedChunks + 2].sub, 762);
    }
}

// Kind 7 sends the file itself as bare bytes and takes the device's answer.
TEST_P(UpgradeModes, SrpDeviceFirmwareSendsTheFileAsItIs)
{
    Logged l(GetParam());
    ASSERT_TRUE(l.up());
    auto fw = make_firmware("plain 50000");
    ASSERT_TRUE(fw);
    zt_devsim::upgrades_of(*l.dev).configure(zt_devsim::UpgradeConfig());
    Watch w;
    const std::vector<uint32_t> ids = run(l, 7, fw->file, w);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back(), kOk);
    EXPECT_EQ(ids[ids.size() - 2], kPercent);
    const zt_devsim::UpgradeRecord rec = last_record(l);
    EXPECT_EQ(rec.type, 730);
    EXPECT_EQ(rec.request_seq, 0u);
    EXPECT_TRUE(rec.word_known);
    EXPECT_EQ(rec.file_name, "firmware.bin");
    EXPECT_EQ(rec.announced_size, 50000u);
    EXPECT_EQ(rec.received, 50000u);
    EXPECT_TRUE(same_files(zt_devsim::upgrades_of(*l.dev).received_file(), fw->file));
}

// Kinds 4 and 5 pass the file on to the cameras of channels in several mask
// words and end when every camera is done.
TEST_P(UpgradeModes, CameraFirmwareEndsWhenEveryCameraIsDone)
{
    Logged l(GetParam());
    ASSERT_TRUE(l.up());
    auto fw = make_firmware("plain 20000");
    ASSERT_TRUE(fw);
    const Masks masks = Masks().set(0).set(5).set(33).set(287);
    for (uint32_t kind : {4u, 5u}) {
        SCOPED_TRACE(kind);
        zt_devsim::upgrades_of(*l.dev).configure(zt_devsim::UpgradeConfig());
        Watch w;
        void* h = start(l, kind, fw->file, w, 0, masks);
        ASSERT_NE(h, nullptr);
        // Two records per camera: 50, then 100 and done.
        EXPECT_TRUE(w.wait([](const std::vector<Watch::Report>& rs) {
            return std::count_if(rs.begin(), rs.end(), [](const Watch::Report& r) { return r.id == kCamera; }) >= 8;
        }));
        // The transfer ends by itself: its socket closes.
        const auto deadline = Clock::now() + 20s;
        while (l.dev->open_connections() > 1 && Clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_EQ(l.dev->open_connections(), 1);
        ZTNetStopRemoteUpgrade(&h);
        const std::vector<Watch::Report> rs = w.all();
        std::vector<uint32_t> done;
        for (const auto& r : rs) {
            EXPECT_FALSE(terminal(r.id)) << r.id;
            if (r.id == kCamera && get32(r.record.data() + 32))
                done.push_back(get32(r.record.data() + 4));
        }
        EXPECT_EQ(done, (std::vector<uint32_t>{0, 5, 33, 287}));
        EXPECT_EQ(after_flash(rs), std::vector<uint32_t>(8, kCamera));
        const zt_devsim::UpgradeRecord rec = last_record(l);
        EXPECT_EQ(rec.type, 5140);
        EXPECT_TRUE(rec.word_known);
        EXPECT_EQ(rec.announced_size, 20000u);
        EXPECT_TRUE(std::equal(masks.words, masks.words + 9, rec.mask));
        EXPECT_EQ(rec.file_name, "firmware.bin");
        EXPECT_EQ(rec.chunks, 5);
        EXPECT_TRUE(rec.chunk_heads_ok);
        EXPECT_FALSE(rec.data_end);
        EXPECT_EQ(rec.device_crc, fw->stream_crc);
        EXPECT_EQ(rec.client_crc, fw->stream_crc);
        EXPECT_TRUE(same_files(zt_devsim::upgrades_of(*l.dev).received_file(), fw->file));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, UpgradeModes, ::testing::ValuesIn(kModes), mode_label);

// ---------------------------------------------------------------- files

// A file the device could not take is refused before anything connects.
TEST(Upgrade, InvalidAndUnreadableFilesConnectNothing)
{
    Logged l(LoginMode::Plain);
    ASSERT_TRUE(l.up());
    struct Row {
        std::string args;
        uint32_t kind;
        uint32_t status;
    } rows[] = {
        {std::string(kSections) + " crc", 3, kInvalid},
        {std::string(kSections) + " crc", 6, kInvalid},
        {std::string(kSections) + " count", 3, kInvalid},     // the table runs past the file
        {std::string(kSections) + " hugecount", 6, kInvalid},
        {std::string(kSections) + " offset", 3, kInvalid},    // a section starts at the end
        {std::string(kSections) + " length", 3, kInvalid},    // a section one byte too long
        {std::string(kSections) + " wrap", 6, kInvalid},      // offset + length past 2^32
        {std::string(kSections) + " short", 3, kInvalid},     // not even a head
        {"plain 0", 3, kInvalid},
        {"plain 275", 6, kInvalid},
    };
    const int before = l.dev->connections_accepted();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args + " kind " + std::to_string(r.kind));
        auto fw = make_firmware(r.args);
        ASSERT_TRUE(fw);
        Watch w;
        EXPECT_EQ(run(l, r.kind, fw->file, w), std::vector<uint32_t>{r.status});
    }
    for (uint32_t kind : {3u, 4u, 7u}) {
        Watch w;
        EXPECT_EQ(run(l, kind, "/nonexistent/firmware.bin", w), std::vector<uint32_t>{kReadFail});
    }
    EXPECT_EQ(l.dev->connections_accepted(), before);
    EXPECT_TRUE(zt_devsim::upgrades_of(*l.dev).records().empty());
}

// An empty file of the kinds without sections sends nothing and divides by
// nothing: full progress, then the device's outcome.
TEST(Upgrade, EmptyFileOfTheWholeFileKinds)
{
    Logged l(LoginMode::Scrambled);
    ASSERT_TRUE(l.up());
    auto fw = make_firmware("plain 0");
    ASSERT_TRUE(fw);
    // One config, changed between the runs: gcc 12 at -O2 warned about a
    // second one built in the same test.
    zt_devsim::UpgradeConfig cfg;
    zt_devsim::upgrades_of(*l.dev).configure(cfg);
    Watch w;
    EXPECT_EQ(run(l, 7, fw->file, w), (std::vector<uint32_t>{kPercent, kOk}));
    EXPECT_EQ(last_record(l).received, 0u);
    cfg.end = zt_devsim::UpgradeEnd::Done;
    zt_devsim::upgrades_of(*l.dev).configure(cfg);
    Watch w4;
    EXPECT_EQ(run(l, 4, fw->file, w4), (std::vector<uint32_t>{kPercent, kOk}));
    EXPECT_EQ(last_record(l).chunks, 0);
    EXPECT_EQ(last_record(l).client_crc, 0u);
}

// The count the device wants drives the percentages; 0 sends no section.
TEST(Upgrade, WantedCountDrivesThePercentages)
{
    Logged l(LoginMode::SrpOfb);
    ASSERT_TRUE(l.up());
    auto fw = make_firmware(kSections);
    ASSERT_TRUE(fw);
    struct Row {
        std::optional<uint32_t> count;
        uint32_t at_most_before_full;
        int chunks;
    } rows[] = {
        {std::nullopt, 99, kWantedChunks},
        {2 * 74096, 50, kWantedChunks},   // twice what it gets: half at most
        {1000, 100, kWantedChunks},       // less than it gets: never above 100
        {0, 100, 0},                      // nothing wanted: no data, no percent
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.count ? std::to_string(*r.count) : "sum");
        zt_devsim::UpgradeConfig cfg;
        cfg.want_mask = 5;
        cfg.want_count = r.count;
        zt_devsim::upgrades_of(*l.dev).configure(cfg);
        Watch w;
        const std::vector<uint32_t> ids = run(l, 3, fw->file, w, 40);
        EXPECT_EQ(ids.back(), kOk);
        const zt_devsim::UpgradeRecord rec = last_record(l);
        EXPECT_EQ(rec.chunks, r.chunks);
        EXPECT_EQ(rec.device_crc, rec.client_crc);
        if (r.chunks == 0) {
            EXPECT_EQ(ids.front(), kFlash);
            EXPECT_EQ(rec.client_crc, 0u);
            EXPECT_TRUE(rec.data_end);
            continue;
        }
        const std::vector<Watch::Report> rs = w.all();
        expect_transfer_progress(rs, r.at_most_before_full);
        for (const auto& rep : rs)
            EXPECT_LE(rep.param, 100u);
    }
}

// ---------------------------------------------------------------- device answers

// Every refusal of the request, every outcome after the data, one table.
TEST(Upgrade, RefusalsAndOutcomes)
{
    Logged l(LoginMode::Scrambled);
    ASSERT_TRUE(l.up());
    auto sections = make_firmware(kSections);
    auto plain = make_firmware("plain 9000");
    ASSERT_TRUE(sections && plain);
    using E = zt_devsim::UpgradeEnd;
    struct Row {
        uint32_t kind;
        uint16_t refusal;
        E end;
        uint16_t result; // kind 7: the answer after the data
        std::vector<uint32_t> tail; // the last reports
        bool data;
    } rows[] = {
        // The request refused: nothing sent.
        {3, 60, E::Flash, 0, {kUpgrading}, false},
        {3, 61, E::Flash, 0, {kVerError}, false},
        {3, 63, E::Flash, 0, {kVerSame}, false},
        {3, 64, E::Flash, 0, {kLanguage}, false},
        {3, 67, E::Flash, 0, {kInUi}, false},
        {3, 5, E::Flash, 0, {kClosed}, false},
        {6, 60, E::Flash, 0, {kUpgrading}, false},
        {6, 64, E::Flash, 0, {kLanguage}, false},
        {4, 61, E::Flash, 0, {kVerError}, false},
        {5, 67, E::Flash, 0, {kInUi}, false},
        {4, 9, E::Flash, 0, {kClosed}, false},
        {7, 1, E::Flash, 0, {kClosed}, false},
        {7, 2, E::Flash, 0, {kInvalid}, false},
        {7, 3, E::Flash, 0, {kVerSame}, false},
        {7, 60, E::Flash, 0, {kUpgrading}, false},
        {7, 67, E::Flash, 0, {kInUi}, false},
        {7, 99, E::Flash, 0, {kClosed}, false},
        // Kind 7: the answer after the data.
        {7, 0, E::Flash, 0, {kPercent, kOk}, true},
        {7, 0, E::Flash, 1, {kPercent, kClosed}, true},
        {7, 0, E::Flash, 2, {kPercent, kInvalid}, true},
        {7, 0, E::Flash, 3, {kPercent, kVerSame}, true},
        {7, 0, E::Flash, 60, {kPercent, kUpgrading}, true},
        {7, 0, E::Flash, 67, {kPercent, kInUi}, true},
        {7, 0, E::Flash, 77, {kPercent, kClosed}, true},
        // Kinds 3 to 6: the answer to the checksum.
        {3, 0, E::Done, 0, {kPercent, kOk}, true},
        {3, 0, E::Failed, 0, {kPercent, kClosed}, true},
        {6, 0, E::Refused, 0, {kPercent, kClosed}, true},
        {3, 0, E::OtherSub, 0, {kPercent, kFlash, kClosed}, true},
        {3, 0, E::Silent, 0, {kPercent, kFlash, kOk}, true}, // the device restarts without a word
        {4, 0, E::Failed, 0, {kPercent, kClosed}, true},
        {5, 0, E::Done, 0, {kPercent, kOk}, true},
        {4, 0, E::Refused, 0, {kPercent, kClosed}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind) + " refusal " + std::to_string(r.refusal) + " end " +
                     std::to_string(int(r.end)) + " result " + std::to_string(r.result));
        zt_devsim::UpgradeConfig cfg;
        cfg.refusal = r.refusal;
        cfg.end = r.end;
        cfg.result = r.result;
        zt_devsim::upgrades_of(*l.dev).configure(cfg);
        const Firmware& fw = (r.kind == 3 || r.kind == 6) ? *sections : *plain;
        Watch w;
        void* h = start(l, r.kind, fw.file, w, 0, Masks().set(1));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(w.wait_end(60s));
        ZTNetStopRemoteUpgrade(&h);
        const std::vector<uint32_t> ids = w.ids();
        ASSERT_GE(ids.size(), r.tail.size());
        EXPECT_EQ(std::vector<uint32_t>(ids.end() - long(r.tail.size()), ids.end()), r.tail);
        EXPECT_EQ(std::count_if(ids.begin(), ids.end(), terminal), 1);
        if (!r.data) {
            EXPECT_EQ(ids.size(), 1u);
        }
        const zt_devsim::UpgradeRecord rec = last_record(l);
        EXPECT_EQ(rec.received > 0, r.data);
        if (r.data && r.kind == 7) {
            EXPECT_TRUE(same_files(zt_devsim::upgrades_of(*l.dev).received_file(), fw.file));
        }
        if (r.data && r.kind != 7) {
            EXPECT_EQ(rec.device_crc, rec.client_crc);
        }
    }
}

// Camera progress that cannot be read as records ends the upgrade with a
// failure instead of being read past its end.
TEST(Upgrade, HostileCameraProgressEndsCleanly)
{
    Logged l(LoginMode::SrpGcm);
    ASSERT_TRUE(l.up());
    auto fw = make_firmware("plain 5000");
    ASSERT_TRUE(fw);
    auto rec = [](uint32_t len, uint32_t channel, uint32_t done, uint32_t stated = 0) {
        Bytes b(len, 0);
        if (len >= 4)
            std::memcpy(b.data(), stated ? &stated : &len, 4);
        if (len >= 8)
            std::memcpy(b.data() + 4, &channel, 4);
        if (len >= 36)
            std::memcpy(b.data() + 32, &done, 4);
        return b;
    };
    auto cat = [](Bytes a, const Bytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Row {
        const char* what;
        std::vector<Bytes> messages;
        int camera_reports;
    } rows[] = {
        {"a record stating length 0", {Bytes(40, 0)}, 0},
        {"too short for the done flag", {rec(20, 1, 0)}, 0},
        {"35 bytes", {rec(35, 1, 0)}, 0},
        {"no payload", {Bytes()}, 0},
        {"three bytes", {Bytes{1, 2, 3}}, 0},
        {"a length that does not divide the message", {cat(rec(40, 1, 0), Bytes(20, 0))}, 0},
        {"channel 288", {rec(40, 288, 1)}, 0},
        {"channel 2^32-1 in the second record", {cat(rec(40, 1, 0), rec(40, 0xFFFFFFFFu, 1))}, 0},
        {"good, then a bad one", {rec(40, 1, 0), rec(40, 1, 0, 2)}, 1},
        {"not every camera done, then silence", {rec(40, 1, 0), rec(40, 2, 1)}, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        zt_devsim::UpgradeConfig cfg;
        cfg.camera_messages = r.messages;
        zt_devsim::upgrades_of(*l.dev).configure(cfg);
        Watch w;
        void* h = start(l, 4, fw->file, w, 0, Masks().set(1).set(40));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(w.wait_end(60s));
        ZTNetStopRemoteUpgrade(&h);
        std::vector<uint32_t> expect(size_t(r.camera_reports), kCamera);
        expect.push_back(kClosed);
        EXPECT_EQ(after_flash(w.all()), expect);
    }
}

// The older record, kinds that do not exist, and starts refused.
TEST(Upgrade, OldRecordAndAKindOfNoUpgrade)
{
    Logged l(LoginMode::Plain);
    ASSERT_TRUE(l.up());
    auto fw = make_firmware("plain 3000");
    ASSERT_TRUE(fw);
    zt_devsim::upgrades_of(*l.dev).configure(zt_devsim::UpgradeConfig());
    // The older record reaches channels 0 to 31 only.
    Watch w;
    ZTNetRemoteUpgradeParam p{fw->file.c_str(), &Watch::on, &w, 4, 1u << 7};
    void* h = ZTNetStartRemoteUpgrade(l.conn, &p);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(w.wait([](const std::vector<Watch::Report>& rs) {
        return std::count_if(rs.begin(), rs.end(), [](const Watch::Report& r) { return r.id == kCamera; }) >= 2;
    }));
    ZTNetStopRemoteUpgrade(&h);
    const zt_devsim::UpgradeRecord rec = last_record(l);
    EXPECT_EQ(rec.mask[0], 1u << 7);
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(rec.mask[i], 0u);
    // A kind the SDK does not know fails without connecting.
    const int before = l.dev->connections_accepted();
    for (uint32_t kind : {0u, 1u, 2u, 8u, 0xFFFFFFFFu}) {
        Watch wk;
        EXPECT_EQ(run(l, kind, fw->file, wk), std::vector<uint32_t>{kClosed});
    }
    EXPECT_EQ(l.dev->connections_accepted(), before);
    // Refused starts.
    ZTNetRemoteUpgradeParamEx none{};
    EXPECT_EQ(ZTNetStartRemoteUpgradeEx(l.conn, &none), nullptr);
    EXPECT_EQ(ZTNetStartRemoteUpgradeEx(l.conn, nullptr), nullptr);
    EXPECT_EQ(ZTNetStartRemoteUpgrade(l.conn, nullptr), nullptr);
    none.path = fw->file.c_str();
    EXPECT_EQ(ZTNetStartRemoteUpgradeEx(nullptr, &none), nullptr);
}

// ---------------------------------------------------------------- stops

// A stop mid-transfer returns soon, and no report follows its return.
TEST(UpgradeStop, MidTransferThenSilence)
{
    Logged l(LoginMode::SrpGcm);
    ASSERT_TRUE(l.up());
    auto sections = make_firmware("sections 400000:0 1");
    auto plain = make_firmware("plain 400000");
    ASSERT_TRUE(sections && plain);
    zt_devsim::upgrades_of(*l.dev).configure(zt_devsim::UpgradeConfig());
    for (uint32_t kind : {3u, 4u, 6u, 7u}) {
        SCOPED_TRACE(kind);
        const Firmware& fw = (kind == 3 || kind == 6) ? *sections : *plain;
        const size_t before = zt_devsim::upgrades_of(*l.dev).records().size();
        Watch w;
        void* h = start(l, kind, fw.file, w, 30, Masks().set(2));
        ASSERT_NE(h, nullptr);
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            auto recs = zt_devsim::upgrades_of(*l.dev).records();
            if (recs.size() > before && recs.back().received >= 3 * 4096)
                break;
            std::this_thread::sleep_for(10ms);
        }
        const auto t0 = Clock::now();
        ZTNetStopRemoteUpgrade(&h);
        EXPECT_LT(Clock::now() - t0, 5s);
        EXPECT_EQ(h, nullptr);
        const size_t at_stop = w.size();
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(w.size(), at_stop);
        for (uint32_t id : w.ids())
            EXPECT_FALSE(terminal(id)) << id;
        EXPECT_LT(last_record(l).received, 400000u);
    }
}

// Stops while the device keeps its answer, right after the start, and
// after the end.
TEST(UpgradeStop, WhileWaitingAtOnceAndAfterTheEnd)
{
    Logged l(LoginMode::Scrambled);
    ASSERT_TRUE(l.up());
    auto fw = make_firmware(kSections);
    ASSERT_TRUE(fw);
    zt_devsim::UpgradeConfig cfg;
    cfg.end = zt_devsim::UpgradeEnd::Silent;
    zt_devsim::upgrades_of(*l.dev).configure(cfg);
    {
        Watch w;
        void* h = start(l, 3, fw->file, w);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(w.wait([](const std::vector<Watch::Report>& rs) {
            return !rs.empty() && rs.back().id == kFlash;
        }));
        const auto t0 = Clock::now();
        ZTNetStopRemoteUpgrade(&h);
        EXPECT_LT(Clock::now() - t0, 2s); // well inside the scaled 30 s receive
        const size_t n = w.size();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(w.size(), n);
        EXPECT_EQ(w.ids().back(), kFlash);
    }
    cfg.end = zt_devsim::UpgradeEnd::Flash; // the default again
    zt_devsim::upgrades_of(*l.dev).configure(cfg);
    for (int i = 0; i < 20; ++i) {
        Watch w;
        void* h = start(l, i % 2 ? 7 : 3, fw->file, w, 5);
        ASSERT_NE(h, nullptr);
        if (i % 4 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(i));
        ZTNetStopRemoteUpgrade(&h);
        const size_t n = w.size();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(w.size(), n);
    }
    Watch w;
    void* h = start(l, 3, fw->file, w);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(w.wait_end());
    const auto t0 = Clock::now();
    ZTNetStopRemoteUpgrade(&h);
    EXPECT_LT(Clock::now() - t0, 1s);
    ZTNetStopRemoteUpgrade(&h);
}

// ---------------------------------------------------------------- log

// With every log switch on, the account's password reaches neither the log
// nor the standard output, whatever the login.
TEST(UpgradeLog, NoPasswordLogged)
{
    char dir[] = "/tmp/zt_upgrade_log_XXXXXX";
    const std::string log_path = zt_test::log_everything_into(dir);
    ASSERT_FALSE(log_path.empty());
    const std::string password = "Upgrade-Secret-Pw-8812q";
    auto sections = make_firmware(kSections);
    auto plain = make_firmware("plain 9000");
    ASSERT_TRUE(sections && plain);
    zt_test::capture_net_log();
    for (LoginMode mode : kModes) {
        zt_devsim::DeviceConfig cfg;
        cfg.password = password;
        Logged l(mode, cfg, false, password);
        ASSERT_TRUE(l.up());
        for (uint32_t kind : {3u, 4u, 7u}) {
            Watch w;
            void* h = start(l, kind, kind == 3 ? sections->file : plain->file, w, 0, Masks().set(3));
            EXPECT_TRUE(w.wait([](const std::vector<Watch::Report>& rs) {
                return std::any_of(rs.begin(), rs.end(), [](const Watch::Report& r) {
                    return terminal(r.id) || (r.id == kCamera && get32(r.record.data() + 32));
                });
            }));
            ZTNetStopRemoteUpgrade(&h);
        }
    }
    const std::string out = zt_test::captured_net_log();
    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("MsgRemoteUpgradeWriteFlashInProgress"), std::string::npos);
    EXPECT_NE(log.find("Upgrade success"), std::string::npos);
    EXPECT_EQ(log.find(password), std::string::npos);
    EXPECT_EQ(out.find(password), std::string::npos);
    EXPECT_EQ(std::system(("rm -rf '" + std::string(dir) + "'").c_str()), 0);
}

} // namespace
