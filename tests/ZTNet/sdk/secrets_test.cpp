// With every log switch on, logins in every mode leave neither the password,
// its digest, S nor the session keys in the SDK log or on standard output.
#include "sdk_fixture.h"

#include "crypto/zt_crypto.h"
#include "zt_net_log.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using namespace sdktest;
using zt_devsim::Device;
using zt_devsim::DeviceConfig;
using zt_devsim::LoginMode;

::testing::Environment* const sdk_env = ::testing::AddGlobalTestEnvironment(new SdkEnv);

namespace {

// The searches below compare text case by case, so a hex secret has to be listed in both spellings
// to be found however it was printed.
std::string upper(std::string s)
{
    for (char& c : s)
        c = char(toupper(c));
    return s;
}
std::string lower(std::string s)
{
    for (char& c : s)
        c = char(tolower(c));
    return s;
}

} // namespace

// Seven logins run one after another, each with its own device, and their secrets pile up in one
// list. The log and the captured output are searched once at the end, because session keys are
// known only after a login has produced them.
TEST(NetSecrets, NoSecretInTheLogOrOnStandardOutput)
{
    // A writable array, since the rmdir at the end needs the directory's real name in place of the
    // X's.
    char dir[] = "/tmp/zt_netsecrets_XXXXXX";
    const std::string log_path = zt_test::log_everything_into(dir);
    ASSERT_FALSE(log_path.empty());

    const std::string password = "Qx7-Secret-Pw-905";
    std::vector<std::string> secrets = {password};
    std::string pw_digest;
    zt::sha256(password, pw_digest);
    secrets.push_back(pw_digest);
    secrets.push_back(upper(pw_digest));

    // Filled in the order of cases: ports[0] is the first plain login and ports[5] the wrong
    // password. Reordering the table means changing those indexes.
    std::vector<uint16_t> ports;
    zt_test::capture_net_log();
    struct Case {
        LoginMode mode;
        uint8_t customer;
        // Null means the device's own password and a login that must succeed; other text is sent
        // instead and must end in status 104.
        const char* pass;
    } cases[] = {
        {LoginMode::Plain, 0, nullptr},    {LoginMode::Scrambled, 0, nullptr}, {LoginMode::SrpOfb, 0, nullptr},
        {LoginMode::SrpGcm, 0, nullptr},   {LoginMode::Plain, 5, nullptr},     {LoginMode::SrpGcm, 0, "wrong-pw"},
        {LoginMode::Legacy, 0, nullptr},
    };
    for (const Case& c : cases) {
        DeviceConfig cfg;
        cfg.login = c.mode;
        cfg.password = password;
        // Device, recorder and connection are destroyed in reverse order, so the connection stops
        // before the recorder its callbacks write to is gone.
        Device dev(cfg);
        Recorder rec;
        ConnOptions o;
        o.password = c.pass ? c.pass : password;
        o.customer_type = c.customer;
        Conn conn(dev.port(), rec, o);
        ports.push_back(dev.port());
        if (c.pass) {
            EXPECT_TRUE(rec.wait_status(104, 10s));
        } else {
            ASSERT_TRUE(rec.wait_status(101, 10s)) << join(rec.statuses());
            // Extra traffic for the logger: unsubscribe, subscribe, then one report. The wait's
            // result is ignored because delivery isn't what is tested here.
            ZTNetAlarmSubscribe(conn.handle(), 0);
            ZTNetAlarmSubscribe(conn.handle(), 1);
            dev.push_report(191, Bytes(552, 1));
            rec.wait_reports(1, 5s);
        }
        conn.stop();
        for (const auto& s : dev.srp_sessions()) {
            secrets.push_back(upper(s.S));
            secrets.push_back(lower(s.S));
            secrets.push_back(hex(s.key.data(), s.key.size(), true));
            secrets.push_back(hex(s.key.data(), s.key.size(), false));
            secrets.push_back(hex(s.iv.data(), s.iv.size(), true));
            // The key as raw bytes, in case it was written without hex encoding; find copes with
            // zero bytes inside.
            secrets.push_back(std::string(s.key.begin(), s.key.end()));
        }
        if (c.mode == LoginMode::SrpOfb || c.mode == LoginMode::SrpGcm) {
            // A successful SRP login must have recorded a session, or the list would lack its keys
            // and the search would pass without testing them.
            EXPECT_FALSE(dev.srp_sessions().empty() && !c.pass);
        }
    }
    const std::string out = zt_test::captured_net_log();
    // The file is read only after this. The init that follows pairs with the release in SdkEnv's
    // TearDown.
    ZTNetRelease(); // closes the log file; the environment's release is harmless
    ZTNetInit();

    std::ifstream f(log_path, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("ZTNetMsgLoginSuccess"), std::string::npos) << "the switches must be on";
    // Every status is logged by name behind the connection's tag.
    for (const char* name : {"ZTNetTypeNone", "ZTNetMsgConnectStart", "ZTNetMsgConnectSuccess", "ZTNetMsgLoginRequest",
                             "ZTNetMsgLoginSuccess"}) {
        // The closing newline makes the name the end of the line, so a longer name or trailing
        // text doesn't match.
        std::string line = "] [127.0.0.1:" + std::to_string(ports[0]) + "] autoreconnect=0 " + name + "\n";
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_NE(log.find("[127.0.0.1:" + std::to_string(ports[5]) + "] autoreconnect=0 ZTNetMsgLoginPasswordError\n"),
              std::string::npos);
    for (const std::string& s : secrets) {
        // An empty string is found in any text and a very short one by chance, so either would
        // make the search meaningless.
        ASSERT_GE(s.size(), 8u);
        EXPECT_EQ(log.find(s), std::string::npos) << "in the log: " << s;
        EXPECT_EQ(out.find(s), std::string::npos) << "on stdout: " << s;
    }
    struct stat st{};
    ASSERT_EQ(stat(log_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file goes first, because rmdir removes only an empty directory.
    unlink(log_path.c_str());
    rmdir(dir);
}
