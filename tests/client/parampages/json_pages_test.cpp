// The JSON pass-through page and the configuration export and import through
// the bridge against the simulator: queries and saves, the asynchronous save
// reported to the device that started it or ended by its time-out (this
// program runs with ZT_TIME_SCALE), the export written owner-only as the
// device's blob, and imports refused before anything is sent.
#include "param_sim.h"
#include "param_page_registry.h"
#include "zt_device.h"
#include "web_reports.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// Page numbers of the requests, not always the message types sent: a request for 429 goes out as
// type 429, while 161121 reaches the device as type 415 for an export and 414 for an import, the
// types scripted below.
constexpr int kJson = 429, kBackup = 161121;

// Builds the request both calls take: type 900 goes with zt_query_param and 2000 with
// zt_set_param. A query carries its input in "data"; a save leaves "data" empty and passes its
// text as the separate argument.
std::string req_with_data(int page, int type, const std::string& data)
{
    Json::Value r(Json::objectValue);
    r["message"] = page;
    r["type"] = type;
    r["data"] = data;
    return zttest::compact(r);
}

// Builds the blob as the device keeps it: total size at 0, data length at 4, name at 8, data from
// 40. For 5000 bytes the two numbers are 5040 and 5000, in the byte order of this machine.
Bytes blob_of(const Bytes& data, const std::string& name)
{
    Bytes b(40 + data.size(), 0);
    const uint32_t total = uint32_t(b.size()), len = uint32_t(data.size());
    std::memcpy(b.data(), &total, 4);
    std::memcpy(b.data() + 4, &len, 4);
    // At most 31 bytes of the name are copied into the 32 from 8 to 39; the vector starts zeroed,
    // so byte 39 stays 0 and ends even a long name.
    std::memcpy(b.data() + 8, name.data(), std::min<size_t>(name.size(), 31));
    std::memcpy(b.data() + 40, data.data(), data.size());
    return b;
}

// A file that cannot be opened gives empty Bytes, so a comparison with the expected data fails
// instead of throwing.
Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what was there: a shorter blob written over a longer one leaves no old tail behind.
void write_file(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The i * 13 part repeats after 256 bytes, so the i >> 9 part moves the values by one with each
// further 512. With seed 9 bytes 0 and 256 are both 9 but byte 512 is 10, so a lost or repeated
// 512-byte block shows in a comparison.
Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 13 + (i >> 9));
    return b;
}

// A simulated device with its own report receiver: the callback gets the address of this object's
// web, so two of them in one test count their reports apart.
struct Json429 : Sim {
    WebReports web;
    Json429()
    {
        cms_register_callback_param p{&WebReports::on_message, &web};
        EXPECT_EQ(zt_cms_register_callback(device, &p), 0);
    }
    // Returns the result code of the query. On failure the answer is emptied, so the text of an
    // earlier query cannot pass for this one's.
    int query_json(const std::string& data, std::string& answer)
    {
        std::vector<char> b(1 << 20);
        const int r = zt_query_param(device, req_with_data(kJson, 900, data).c_str(), b.data(), int(b.size()));
        answer = r == 0 ? std::string(b.data()) : std::string();
        return r;
    }
    int set_json(const std::string& data) { return zt_set_param(device, req_with_data(kJson, 2000, "").c_str(), data.c_str()); }
    // Counts over the whole message log of the device, which the tests do not empty; after the
    // first traffic compare it with a count taken before.
    size_t sent(uint16_t type)
    {
        size_t n = 0;
        for (const auto& m : dev->messages())
            if (m.type == type)
                ++n;
        return n;
    }
};

class JsonPages : public ::testing::Test {
protected:
    // Runs before the test body, so the pages are added before a device is created there.
    void SetUp() override { ztbackend::add_landed_param_pages(); }
};

} // namespace

TEST_F(JsonPages, QueriesAndSavesPassTheTextThrough)
{
    Json429 s;
    s.dev->features().set_json_replies({R"({"data":{"result":0,"Volume":7}})"});
    std::string a;
    // Nothing sent for empty or non-JSON data.
    EXPECT_EQ(s.query_json("", a), -1);
    EXPECT_EQ(s.query_json("{nope", a), -1);
    // Both refusals came before any traffic: this device has had no other 429 request, so the
    // plain count must be 0.
    EXPECT_EQ(s.sent(429), 0u);
    // The comment inside the text is a probe: it must pass the JSON check and still arrive, which
    // text rebuilt from the parsed value would not show.
    ASSERT_EQ(s.query_json(R"({"cmd":"get","page":"audio"} /* comments allowed */)", a), 0);
    EXPECT_EQ(a, R"({"data":{"result":0,"Volume":7}})");
    const auto ms = s.dev->messages();
    std::string sentText;
    for (const auto& m : ms)
        if (m.type == 429)
            sentText.assign(m.payload.begin(), m.payload.end());
    EXPECT_EQ(sentText, R"({"cmd":"get","page":"audio"} /* comments allowed */)") << "sent unchanged";
    // Synchronous saves: done 0, refused -1; "null" and non-JSON unsent.
    EXPECT_EQ(s.set_json(R"({"cmd":"set","Async":false})"), 0);
    // The query and the save above are already in the log, so the two refusals below are measured
    // against this count.
    const size_t before = s.sent(429);
    // "null" parses as JSON, so this covers a different refusal from the broken "{" after it.
    EXPECT_EQ(s.set_json("null"), -1);
    EXPECT_EQ(s.set_json("{"), -1);
    EXPECT_EQ(s.sent(429), before);
    zt_devsim::Script refuse;
    // A non-zero ack is the device's refusal. An ack of 1 comes back as -1 for saves and queries
    // alike; the export and import tests use 50, which comes back as -18.
    refuse.ack = 1;
    s.dev->features().script(429, refuse);
    EXPECT_EQ(s.set_json(R"({"cmd":"set"})"), -1);
    EXPECT_EQ(s.query_json(R"({"cmd":"get"})", a), -1);
    s.dev->features().clear_scripts();
}

TEST_F(JsonPages, AsynchronousSaveReportsToItsOwnDevice)
{
    // Both devices live at once, with results 3 and 5, so a report delivered to the wrong one is
    // recognised by its number.
    Json429 first, second;
    first.dev->features().set_json_replies({R"({"data":{"result":3}})"});
    // The second device answers only after a while (long enough for a loaded machine).
    zt_devsim::Script slow;
    // The delay must outlast the second try on this device and the start of the other device's
    // save; if the answer came sooner, nothing would be pending and the second try would start.
    slow.delay_ms = 1500;
    second.dev->features().set_json_replies({R"({"data":{"result":5}})"});
    second.dev->features().script(429, slow);
    const size_t sentSecond = second.sent(429);
    // A started asynchronous save returns -1, the same as a refused one. The return value cannot
    // tell them apart, so the test relies on the count of messages sent and on the reports.
    ASSERT_EQ(second.set_json(R"({"cmd":"set","Async":true})"), -1) << "started";
    // While it is pending the device starts no other; another device does.
    EXPECT_EQ(second.set_json(R"({"cmd":"set","Async":true})"), -1);
    const size_t sentFirst = first.sent(429);
    ASSERT_EQ(first.set_json(R"({"cmd":"set","Async":true})"), -1);
    std::string report;
    // The number is the position of the report, 0 for the first one of this device. The quick
    // device is waited for first, while the slow one is still pending.
    ASSERT_TRUE(first.web.wait(0, report));
    EXPECT_EQ(first.sent(429), sentFirst + 1);
    EXPECT_EQ(zttest::parse(report)["ParamData"]["result"].asInt(), 3);
    ASSERT_TRUE(second.web.wait(0, report));
    const Json::Value r = zttest::parse(report);
    EXPECT_EQ(r["Page"].asInt(), 429);
    ASSERT_TRUE(r["ParamData"].isObject()) << report;
    // The result appears twice in the report: lifted to the top of ParamData, and in its place
    // inside the reply's own "data".
    EXPECT_EQ(r["ParamData"]["result"].asInt(), 5);
    EXPECT_EQ(r["ParamData"]["data"]["result"].asInt(), 5);
    // Two saves were tried on this device and one message went out.
    EXPECT_EQ(second.sent(429), sentSecond + 1) << "the save refused while one was pending was sent";
    EXPECT_EQ(first.web.count(), 1u) << "each report reaches its own device once";
    EXPECT_EQ(second.web.count(), 1u);
    // Done: the next one starts; a reply that is not JSON says so.
    first.dev->features().set_json_replies({"not json"});
    ASSERT_EQ(first.set_json(R"({"Async":true})"), -1);
    ASSERT_TRUE(first.web.wait(1, report));
    // ParamData is an object for a reply that parses and a plain string for a failure, so a reader
    // of reports has to check its type first.
    EXPECT_EQ(zttest::parse(report)["ParamData"].asString(), "JsonPage json parse err.");
}

TEST_F(JsonPages, LostAsynchronousSaveEndsAtItsTimeOut)
{
    Json429 s;
    zt_devsim::Script silent;
    // The device takes the message and does not answer, so the time-out is what ends this save.
    silent.silent = true;
    s.dev->features().script(429, silent);
    ASSERT_EQ(s.set_json(R"({"Async":true})"), -1);
    EXPECT_EQ(s.set_json(R"({"Async":true})"), -1) << "pending";
    std::string report;
    // The limit here equals the unscaled time-out, so the test depends on ZT_TIME_SCALE making the
    // page give up well before it.
    ASSERT_TRUE(s.web.wait(0, report, std::chrono::seconds(30))) << "the scaled 30 s time-out";
    const Json::Value r = zttest::parse(report);
    EXPECT_EQ(r["ParamData"].asString(), "JsonPage async save timed out.");
    EXPECT_EQ(r["Page"].asInt(), 429);
    // The page takes saves again; the late answer of the lost one is not reported.
    s.dev->features().clear_scripts();
    s.dev->features().set_json_replies({R"({"data":{"result":0}})"});
    ASSERT_EQ(s.set_json(R"({"Async":true,"n":2})"), -1);
    ASSERT_TRUE(s.web.wait(1, report));
    EXPECT_EQ(zttest::parse(report)["ParamData"]["result"].asInt(), 0);
    // One report for the time-out and one for the save after it; a third would mean the lost save
    // was reported twice.
    EXPECT_EQ(s.web.count(), 2u);
}

// The late reply of a save whose device's pages went meanwhile (as the
// device goes) completes nothing; another device's save gets its own reply.
TEST_F(JsonPages, ALateReplyCompletesOnlyItsOwnSave)
{
    Json429 first, second;
    zt_devsim::Script late;
    late.delay_ms = 600;
    first.dev->features().set_json_replies({R"({"data":{"result":3}})"});
    first.dev->features().script(429, late);
    zt_devsim::Script later;
    // Twice the delay of the first device: its reply, due at about 600 ms, arrives while this save
    // is still waiting, the moment at which the two could be mixed up.
    later.delay_ms = 1200;
    second.dev->features().set_json_replies({R"({"data":{"result":5}})"});
    second.dev->features().script(429, later);
    ASSERT_EQ(first.set_json(R"({"cmd":"set","Async":true})"), -1);
    // Drops the pages of the first device while its save is under way. The simulator still sends
    // the reply, which then finds no save to complete.
    CZTDevice::get_device(first.device)->param_pages().clear(first.device);
    ASSERT_EQ(second.set_json(R"({"cmd":"set","Async":true})"), -1);
    std::string report;
    ASSERT_TRUE(second.web.wait(0, report, std::chrono::seconds(20)));
    const Json::Value r = zttest::parse(report);
    ASSERT_TRUE(r["ParamData"].isObject()) << report;
    EXPECT_EQ(r["ParamData"]["result"].asInt(), 5) << "the second device's own reply, not the first's";
    // Checked after the second report, so the earlier reply of the first device has had its time
    // to arrive and to be wrongly reported.
    EXPECT_EQ(first.web.count(), 0u);
    EXPECT_EQ(second.web.count(), 1u);
}

TEST_F(JsonPages, ExportWritesTheDeviceBlobOwnerOnly)
{
    Sim s;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    const Bytes data = pattern(5000, 9);
    const std::string device_blob = folder + "/device.bin";
    write_file(device_blob, blob_of(data, "cfg"));
    s.dev->features().set_export_file(device_blob);
    // In the rows below, written is the full path to read back. The double slash of the unnamed
    // case counts as one for the file system, so that file is ipcParamPage in the folder.
    struct Case {
        const char* name;
        std::string fileName;
        std::string written; // "" nothing
        int result;
    } cases[] = {
        {"named", "backup.bin", folder + "/backup.bin", 0},
        {"no name", "", folder + "//ipcParamPage", 0},
        {"climbing name", "../out.bin", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value d(Json::objectValue);
        d["filePath"] = folder;
        d["fileName"] = c.fileName;
        std::vector<char> b(4096);
        const int r = zt_query_param(s.device, req_with_data(kBackup, 900, zttest::compact(d)).c_str(), b.data(), int(b.size()));
        EXPECT_EQ(r, c.result);
        if (r == 0) {
            EXPECT_STREQ(b.data(), "suc");
        }
        if (c.written.empty())
            continue;
        EXPECT_EQ(read_file(c.written), data) << "the data after the 40-byte head";
        struct stat st {};
        ASSERT_EQ(::stat(c.written.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions: read and write for the
        // owner, nothing for group and others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/../out.bin")));
    // No file name: nothing else left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // A blob whose length field claims more than arrived writes nothing.
    Bytes lying = blob_of(data, "cfg");
    // Overwrites just the data length at offset 4: it claims 9000 bytes where 5000 follow, while
    // the total at offset 0 still says 5040.
    const uint32_t claim = 9000;
    std::memcpy(lying.data() + 4, &claim, 4);
    write_file(device_blob, lying);
    Json::Value d(Json::objectValue);
    d["filePath"] = folder;
    d["fileName"] = "lying.bin";
    std::vector<char> b(4096);
    EXPECT_EQ(zt_query_param(s.device, req_with_data(kBackup, 900, zttest::compact(d)).c_str(), b.data(), int(b.size())), -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/lying.bin")));
    // Unwritable folder: "err".
    d["filePath"] = folder + "/missing/folder";
    // The good blob has to be back first; with the false length still in place the -1 below would
    // say nothing about the folder.
    write_file(device_blob, blob_of(data, "cfg"));
    EXPECT_EQ(zt_query_param(s.device, req_with_data(kBackup, 900, zttest::compact(d)).c_str(), b.data(), int(b.size())), -1);
    // A refused export: no right, no file.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    s.dev->features().script(415, refuse);
    // Back to the writable folder, so the device's refusal is the one reason left for the failure.
    d["filePath"] = folder;
    d["fileName"] = "refused.bin";
    EXPECT_EQ(zt_query_param(s.device, req_with_data(kBackup, 900, zttest::compact(d)).c_str(), b.data(), int(b.size())), -18);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "/refused.bin")));
}

TEST_F(JsonPages, ImportSendsTheFileOrNothing)
{
    Sim a, other;
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The path means something else than in an export: here filePath is the complete path of the
    // file and fileName just the name stored in the blob, while an export takes filePath as the
    // folder.
    auto import = [](Sim& s, const std::string& path, const std::string& name) {
        Json::Value d(Json::objectValue);
        d["filePath"] = path;
        d["fileName"] = name;
        return zt_set_param(s.device, req_with_data(kBackup, 2000, "").c_str(), zttest::compact(d).c_str());
    };
    // Before any export of this device, no file sends nothing.
    EXPECT_EQ(import(a, "", ""), -1);
    const std::string big = folder + "/big.bin", full = folder + "/full.bin", empty = folder + "/empty.bin";
    // 0x60000, or 393216 bytes, is the largest file accepted; big.bin has one byte more, so the
    // two stand on either side of the limit.
    write_file(full, pattern(0x60000, 1));
    write_file(big, pattern(0x60001, 1));
    write_file(empty, {});
    // A plain blocking open of a pipe without a writer would hang, so this case also shows that
    // the import does not wait on one. The mode lets the owner read it, so permissions are not
    // what refuses it.
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path, fileName;
        int result;
    } refused[] = {
        {"one byte too many", big, "big.bin", -1},
        {"empty file", empty, "empty.bin", -1},
        {"missing file", folder + "/none.bin", "none.bin", -1},
        {"a pipe", folder + "/pipe", "pipe", -1},
        {"a folder", folder, "x", -1},
    };
    // The simulator keeps what it receives in import_file(). That file is removed before each
    // case, so finding it afterwards means this very case sent something.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ::unlink(a.dev->features().import_file().c_str());
        EXPECT_EQ(import(a, c.path, c.fileName), c.result);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(a.dev->features().import_file()))) << "nothing sent";
    }
    // The largest file goes whole, its long name cut to the field.
    ASSERT_EQ(import(a, full, std::string(40, 'n')), 0);
    const Bytes got = read_file(a.dev->features().import_file());
    ASSERT_EQ(got.size(), 40u + 0x60000);
    // The name field is bytes 8 to 39: 31 of the 40 letters and the closing zero.
    EXPECT_EQ(std::string(got.begin() + 8, got.begin() + 40), std::string(31, 'n') + std::string(1, '\0'));
    EXPECT_EQ(Bytes(got.begin() + 40, got.end()), pattern(0x60000, 1));
    // Without a file the device's own last blob goes back, never to another.
    ::unlink(a.dev->features().import_file().c_str());
    // No export has run in this test: the blob sent back is the one from the import just made, so
    // a successful import is remembered as well.
    ASSERT_EQ(import(a, "", ""), 0);
    EXPECT_EQ(read_file(a.dev->features().import_file()), got);
    EXPECT_EQ(import(other, "", ""), -1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(other.dev->features().import_file())));
    // A refused import says so.
    zt_devsim::Script refuse;
    refuse.ack = 50;
    a.dev->features().script(414, refuse);
    EXPECT_EQ(import(a, full, "full.bin"), -18);
    // A failed one too.
    a.dev->features().clear_scripts();
    // With the script cleared the message itself is accepted and the device reports a non-zero
    // result for the import; that gives -1, not the -18 of a refusal.
    a.dev->features().set_import_result(7);
    EXPECT_EQ(import(a, full, "full.bin"), -1);
}
