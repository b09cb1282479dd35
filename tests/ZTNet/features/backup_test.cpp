// Configuration export and import over a side socket, and the one-shot
// connections that push parameters or save a password, against the
// simulator.
#include "feature_fixture.h"
#include "zt_net_log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

using namespace feattest;

namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new Env);

struct Exported {
    int calls = 0;
    bool null_data = false;
    Bytes data;
    static void on(const void* d, uint32_t n, void* user)
    {
        auto* e = static_cast<Exported*>(user);
        ++e->calls;
        e->null_data = d == nullptr;
        if (d)
            e->data.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + n);
        else
            EXPECT_EQ(n, 0u);
    }
};

std::string temp_file(const Bytes& content)
{
    char path[] = "/tmp/zt_backup_XXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    if (!content.empty()) {
        EXPECT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
    }
    close(fd);
    return path;
}

Bytes pattern(size_t n, uint8_t seed)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(seed + i * 7 + (i >> 8));
    return b;
}

// Import blob: 40-byte head, D at offset 4, then D bytes (and extra bytes
// that are not part of it).
Bytes import_blob(uint32_t d, size_t extra = 0)
{
    Bytes b = pattern(40 + d + extra, 3);
    std::memcpy(b.data() + 4, &d, 4);
    return b;
}

uint32_t granted_word(Logged& l)
{
    uint32_t w = 0;
    for (const auto& a : l.dev->logins())
        if (a.granted_session_word)
            w = a.granted_session_word;
    return w;
}

class BackupModes : public ::testing::TestWithParam<LoginMode> {};

// The callback gets exactly the device's blob, on a socket of its own that
// carries the session word.
TEST_P(BackupModes, ExportHandsOverTheDevicesBlobAndImportStoresTheCopy)
{
    Logged l(GetParam());
    ASSERT_TRUE(l.up());
    const Bytes blob = pattern(150000, 9); // beyond the inline reply buffer
    const std::string file = temp_file(blob);
    l.f().set_export_file(file);
    Exported e;
    ZTNetExportParam p{&e, &Exported::on};
    EXPECT_EQ(ZTNetExportBackupNew(l.conn, &p), 1);
    EXPECT_EQ(e.calls, 1);
    EXPECT_TRUE(e.data == blob);
    zt_devsim::Message m = l.last(415);
    ASSERT_EQ(m.payload.size(), 8u);
    EXPECT_EQ(get32(m.payload.data()), granted_word(l));
    EXPECT_EQ(get32(m.payload.data() + 4), 0u);
    ASSERT_FALSE(l.dev->logins().empty());
    EXPECT_NE(m.connection, l.dev->logins().back().connection);

    const Bytes in = import_blob(100, 17);
    EXPECT_EQ(ZTNetRemoteParamImportNew(l.conn, in.data()), 1);
    Bytes stored = read_all(l.f().import_file());
    ASSERT_EQ(stored.size(), 140u);
    EXPECT_EQ(get32(stored.data()), 140u);
    EXPECT_TRUE(std::equal(stored.begin() + 4, stored.end(), in.begin() + 4));
    std::vector<zt_devsim::Message> imports;
    for (const auto& msg : l.dev->messages())
        if (msg.type == 414)
            imports.push_back(msg);
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_EQ(imports[0].seq, imports[1].seq);
    EXPECT_EQ(imports[0].connection, imports[1].connection);
    EXPECT_EQ(get32(imports[0].payload.data()), granted_word(l));
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Modes, BackupModes, ::testing::ValuesIn(kModes), [](const auto& i) {
    std::string n = mode_name(i.param);
    n.erase(std::remove(n.begin(), n.end(), '-'), n.end());
    return n;
});

TEST(Backup, ExportResults)
{
    Logged l(LoginMode::SrpGcm);
    ASSERT_TRUE(l.up());
    const std::string empty = temp_file({});
    const std::string some = temp_file(pattern(64, 1));
    struct Row {
        std::string file;
        uint16_t ack;
        bool callback;
        int result;
        int calls;
        bool null_data;
    } rows[] = {
        {empty, 0, true, 1, 1, true},  // nothing to export: (null, 0)
        {some, 0, true, 1, 1, false},
        {some, 50, true, 2, 0, false}, // the account lacks the right
        {some, 1, true, 0, 0, false},
        {some, 0, false, 0, 0, false}, // no callback
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.ack) + " " + std::to_string(r.callback));
        l.f().set_export_file(r.file);
        zt_devsim::Script s;
        s.ack = r.ack;
        l.f().clear_scripts();
        l.f().script(415, s);
        Exported e;
        ZTNetExportParam p{&e, r.callback ? &Exported::on : nullptr};
        EXPECT_EQ(ZTNetExportBackupNew(l.conn, &p), r.result);
        EXPECT_EQ(e.calls, r.calls);
        EXPECT_EQ(e.null_data, r.null_data);
    }
    // A device that does not answer: 0 after the receive time-out.
    zt_devsim::Script silent;
    silent.silent = true;
    l.f().clear_scripts();
    l.f().script(415, silent);
    Exported e;
    ZTNetExportParam p{&e, &Exported::on};
    EXPECT_EQ(ZTNetExportBackupNew(l.conn, &p), 0);
    EXPECT_EQ(e.calls, 0);
    std::remove(empty.c_str());
    std::remove(some.c_str());
}

TEST(Backup, ImportResultsAndLimits)
{
    Logged l(LoginMode::SrpOfb);
    ASSERT_TRUE(l.up());
    struct Row {
        Bytes blob;
        uint16_t first_ack, second_ack;
        int result;
        int messages; // 414 messages the device got
    } rows[] = {
        {import_blob(0), 0, 0, 1, 2},
        {import_blob(100), 50, 0, 2, 1},
        {import_blob(100), 1, 0, 0, 1},
        {import_blob(100), 0, 7, 0, 2},
        // Length words beyond the 16 MiB message limit: nothing is sent.
        {import_blob(16777216 - 40 + 1), 0, 0, 0, 0},
        {[] { Bytes b = pattern(40, 0); uint32_t d = 0xFFFFFFF0u; std::memcpy(b.data() + 4, &d, 4); return b; }(), 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(get32(r.blob.data() + 4)) + " " + std::to_string(r.first_ack) + " " +
                     std::to_string(r.second_ack));
        l.dev->clear_records();
        std::remove(l.f().import_file().c_str());
        l.f().clear_scripts();
        zt_devsim::Script s;
        s.ack = r.first_ack;
        l.f().script(414, s);
        l.f().set_import_result(r.second_ack);
        EXPECT_EQ(ZTNetRemoteParamImportNew(l.conn, r.blob.data()), r.result);
        EXPECT_EQ(l.count(414), r.messages);
        EXPECT_EQ(access(l.f().import_file().c_str(), F_OK) == 0, r.messages == 2);
    }
}

TEST(Backup, NeedsALoggedInConnection)
{
    zt_devsim::DeviceConfig cfg;
    cfg.password = "other";
    Logged l(LoginMode::Plain, cfg);
    std::this_thread::sleep_for(300ms);
    Exported e;
    ZTNetExportParam p{&e, &Exported::on};
    EXPECT_EQ(ZTNetExportBackupNew(l.conn, &p), 0);
    const Bytes in = import_blob(10);
    EXPECT_EQ(ZTNetRemoteParamImportNew(l.conn, in.data()), 0);
    EXPECT_EQ(ZTNetRemoteParamImportNew(l.conn, nullptr), 0);
    EXPECT_EQ(l.count(414) + l.count(415), 0);
}

// Statuses of a one-shot connection (the old two-argument callback).
struct OneShotStatus {
    std::mutex m;
    std::condition_variable cv;
    std::vector<uint32_t> ids;
    static void on(uint32_t id, void* user)
    {
        auto* s = static_cast<OneShotStatus*>(user);
        std::lock_guard<std::mutex> lk(s->m);
        s->ids.push_back(id);
        s->cv.notify_all();
    }
    bool wait_for_any(std::initializer_list<uint32_t> want, std::chrono::milliseconds t)
    {
        std::unique_lock<std::mutex> lk(m);
        return cv.wait_for(lk, t, [&] {
            for (uint32_t i : ids)
                for (uint32_t w : want)
                    if (i == w)
                        return true;
            return false;
        });
    }
};

// A one-shot connection to the simulator on port with blob: push parameters
// (push) or the password save, its statuses to st.
void* start_one_shot(bool push, uint16_t port, OneShotStatus& st, const void* blob, int32_t length)
{
    ZTNetOneShotParam p{};
    p.address = "127.0.0.1";
    p.port = port;
    p.user = &st;
    p.status_callback = &OneShotStatus::on;
    p.blob = blob;
    p.blob_length = length;
    return push ? ZTNetStartSendPushParam(&p) : ZTNetStartSavePasword(&p);
}

TEST(OneShot, PushAndPasswordReportTheDevicesAnswer)
{
    struct Row {
        bool push;
        uint16_t device_ack;
        uint32_t expect;
    } rows[] = {
        {true, 0, ZTNetMsgSendPushParamOK},
        {true, 5, ZTNetMsgSendPushParamFail},
        {false, 0, ZTNetMsgSavePasswordOK},
        {false, 9, ZTNetMsgSavePasswordFail},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.push) + " " + std::to_string(r.device_ack));
        zt_devsim::Device dev{zt_devsim::DeviceConfig()};
        zt_devsim::Faults f;
        f.login_result = r.device_ack;
        dev.set_faults(f);
        const Bytes blob = pattern(300, r.push ? 11 : 12);
        OneShotStatus st;
        void* h = start_one_shot(r.push, dev.port(), st, blob.data(), int32_t(blob.size()));
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(st.wait_for_any({r.expect}, 10s));
        const uint16_t type = r.push ? 335 : 416;
        int sent = 0;
        for (const auto& m : dev.messages()) {
            EXPECT_NE(m.type, 31) << "a one-shot connection never logs in";
            if (m.type == type) {
                ++sent;
                EXPECT_TRUE(m.payload == blob);
                EXPECT_EQ(m.sub, 0);
            }
        }
        EXPECT_EQ(sent, 1);
        // One attempt only: no second connection follows.
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(dev.connections_accepted(), 1);
        r.push ? ZTNetStopSendPushParam(&h) : ZTNetStopSavePasword(&h);
        EXPECT_EQ(h, nullptr);
        std::lock_guard<std::mutex> lk(st.m);
        EXPECT_EQ(std::count(st.ids.begin(), st.ids.end(), r.expect), 1);
    }
}

TEST(OneShot, WithoutABlobNothingIsSent)
{
    zt_devsim::Device dev{zt_devsim::DeviceConfig()};
    const uint8_t byte = 1;
    for (bool push : {true, false}) {
        for (int32_t len : {0, -1}) {
            OneShotStatus st;
            void* h = start_one_shot(push, dev.port(), st, &byte, len);
            EXPECT_NE(h, nullptr);
            push ? ZTNetStopSendPushParam(&h) : ZTNetStopSavePasword(&h);
            EXPECT_EQ(h, nullptr);
            EXPECT_TRUE(st.ids.empty());
        }
        ZTNetOneShotParam none{};
        void* h = push ? ZTNetStartSendPushParam(&none) : ZTNetStartSavePasword(&none);
        EXPECT_NE(h, nullptr);
        push ? ZTNetStopSendPushParam(&h) : ZTNetStopSavePasword(&h);
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(dev.connections_accepted(), 0);
    EXPECT_EQ(ZTNetStartSendPushParam(nullptr), nullptr);
    EXPECT_EQ(ZTNetStartSavePasword(nullptr), nullptr);
}

} // namespace

namespace {

// With every log switch on, the blob of a one-shot connection appears
// neither in the SDK log nor on the standard output.
TEST(OneShot, BlobNeverLogged)
{
    char dir[] = "/tmp/zt_oneshot_log_XXXXXX";
    const std::string log_path = zt_test::log_everything_into(dir);
    ASSERT_FALSE(log_path.empty());
    const std::string secret = "Blob-Secret-Pw-4417x";
    zt_test::capture_net_log();
    for (bool push : {true, false}) {
        zt_devsim::Device dev{zt_devsim::DeviceConfig()};
        OneShotStatus st;
        void* h = start_one_shot(push, dev.port(), st, secret.data(), int32_t(secret.size()));
        EXPECT_TRUE(st.wait_for_any({push ? uint32_t(ZTNetMsgSendPushParamOK) : uint32_t(ZTNetMsgSavePasswordOK)}, 10s));
        push ? ZTNetStopSendPushParam(&h) : ZTNetStopSavePasword(&h);
    }
    const std::string out = zt_test::captured_net_log();
    std::ifstream in(log_path);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find(secret), std::string::npos);
    EXPECT_EQ(out.find(secret), std::string::npos);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

} // namespace
