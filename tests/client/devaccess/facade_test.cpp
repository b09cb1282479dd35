// The device facade against the recording backend: connection statuses and
// reports, the session bookkeeping, face sessions, remote tests and upgrades,
// and what happens to callbacks of destroyed facades and stopped sessions.
#include "devaccess_util.h"

#include "recording_backend.h"
#include "ztdev.h"
#include "ztdevbase.h"

#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>

#include <cstring>

namespace rb = recording_backend;
using devtest::Receiver;
using devtest::Seen;
using devtest::waitFor;

namespace {

void* const kUser = reinterpret_cast<void*>(0xab01);
void* const kUnknown = reinterpret_cast<void*>(0x4242);

size_t sessionCount()
{
    std::lock_guard<std::mutex> l(devBase::m_mutex);
    return devBase::m_previews.size();
}

class FacadeTest : public ::testing::Test
{
protected:
    void SetUp() override { rb::reset(); }
    void TearDown() override
    {
        devBase::destroyDev(&dev);
        EXPECT_EQ(sessionCount(), 0u) << "a session context was left in the map";
        rb::reset();
    }

    devBase* connect(VendorType vendor, Receiver* receiver, void* user = kUser)
    {
        dev = devBase::createDev(vendor);
        _Connect_Params_ p;
        p.receiver = receiver;
        p.user = user;
        p.json = R"({"ip or id":"127.0.0.1"})";
        dev->startConnect(p);
        return dev;
    }

    _Stream_Params_ stream(Receiver* receiver, void* user = kUser)
    {
        _Stream_Params_ p;
        p.receiver = receiver;
        p.user = user;
        p.json = R"({"channel":0})";
        return p;
    }

    devBase* dev = nullptr;
};

} // namespace

TEST_F(FacadeTest, ConnectionStatusInfoAndReports)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    void* h = dev->deviceHandle();
    ASSERT_TRUE(rb::isFake(h));

    // A status without "info" passes; the maker's reports wait for "info".
    ASSERT_TRUE(rb::fireConnection(h, R"({"status":"connecting"})"));
    ASSERT_TRUE(rb::fireJsonReport(h, "ZTSDKAlarmReport", R"({"a":1})"));
    ASSERT_TRUE(rb::fireConnection(h, R"({"status":"success","info":null})"));
    ASSERT_TRUE(rb::fireJsonReport(h, "ZTSDKAlarmReport", R"({"a":2})"));
    ASSERT_TRUE(rb::fireConnection(h, R"({"status":"success","info":{}})"));
    ASSERT_TRUE(rb::fireJsonReport(h, "ZTSDKChannelStatusEx", R"({"a":3})"));
    ASSERT_TRUE(rb::fireBinaryReport(h, 611, std::string("\x01\x00\x02", 3)));
    ASSERT_TRUE(waitFor([&] { return r.count() == 5; }));

    const auto statuses = r.events(DevEvent_ConnectStatus);
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0].data, R"({"status":"connecting"})");
    EXPECT_EQ(statuses[0].user, kUser);
    const auto reports = r.events(DevEvent_ZTReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].data, R"({"a":3})");
    EXPECT_EQ(reports[0].message, "ZTSDKChannelStatusEx");
    EXPECT_EQ(reports[0].user, dev);
    const auto binary = r.events(DevEvent_AlarmReport);
    ASSERT_EQ(binary.size(), 1u);
    EXPECT_EQ(binary[0].kind, 611);
    EXPECT_EQ(binary[0].data, std::string("\x01\x00\x02", 3));
    EXPECT_EQ(binary[0].user, dev);
    EXPECT_TRUE(r.events(DevEvent_OtherVendorReport).empty());

    // A new login waits for "info" again.
    r.clear();
    _Connect_Params_ again;
    again.receiver = &r;
    dev->startConnect(again);
    ASSERT_TRUE(rb::fireJsonReport(h, "ZTSDKAlarmReport", R"({"a":4})"));
    devtest::settle();
    EXPECT_EQ(r.count(), 0u);
}

TEST_F(FacadeTest, OtherVendorsReportsPassAtOnceWithoutBinaryCallback)
{
    qt_binary_report_callback binary = reinterpret_cast<qt_binary_report_callback>(1);
    rb::onCall("onvif_device_login", [&](const rb::Call& c, void*) {
        binary = reinterpret_cast<const device_login_param*>(c.raw[0])->binary_report_callback;
    });
    Receiver r;
    connect(VendorType_ONVIF, &r);
    EXPECT_EQ(binary, nullptr);
    ASSERT_TRUE(rb::fireJsonReport(dev->deviceHandle(), "ZTSDKChannelStatusEx", R"({"b":1})"));
    ASSERT_TRUE(waitFor([&] { return r.count() == 1; }));
    EXPECT_EQ(r.events(DevEvent_OtherVendorReport).size(), 1u);
}

TEST_F(FacadeTest, NothingForADestroyedFacade)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    void* h = dev->deviceHandle();
    devBase* gone = dev;
    devBase::destroyDev(&dev);
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(rb::count("zt_device_logout"), 1u);
    EXPECT_EQ(rb::count("zt_destroy_device"), 1u);
    // The backend fires nothing after the logout, and a stale pointer that
    // still reached the callbacks finds no facade.
    EXPECT_FALSE(rb::fireConnection(h, R"({"status":"close"})"));
    ztDev::connectcallback(R"({"status":"close"})", gone);
    ztDev::alarmJsonRptCallback("k", "{}", gone);
    ztDev::alarmRptCallback(1, nullptr, 0, gone);
    devtest::settle();
    EXPECT_EQ(r.count(), 0u);

    devBase** none = nullptr;
    devBase::destroyDev(none);
    devBase* null = nullptr;
    devBase::destroyDev(&null);
}

// Statuses that the backend sends while a start has not returned yet: the
// kinds registered before the start get them, the others drop them.
TEST_F(FacadeTest, StatusesBeforeAStartReturnsByKind)
{
    struct Case {
        const char* name;
        const char* backend;
        int type;
        bool early;
        std::function<void*(devBase*, const _Stream_Params_&)> start;
        std::function<void(devBase*, void*)> stop;
    };
    auto record = [](const _Stream_Params_& s) {
        _Record_Params_ p;
        p.receiver = s.receiver;
        p.user = s.user;
        p.json = s.json;
        return p;
    };
    const std::vector<Case> cases = {
        {"preview", "zt_start_preview", 1003, true, [](devBase* d, auto& p) { return d->startPreview(p); },
         [](devBase* d, void* h) { d->stopPreview(h); }},
        {"remote playback", "zt_start_remote_playback", 1006, true,
         [](devBase* d, auto& p) { return d->startRemotePlay(p); }, [](devBase* d, void* h) { d->stopRemotePlay(h); }},
        {"sync playback", "zt_start_sync_playback", 1006, true,
         [](devBase* d, auto& p) { return d->startSyncPlayback({kUnknown}, p); },
         [](devBase* d, void* h) { d->stopRemotePlay(h); }},
        {"search by day", "zt_search_record_by_day", 1004, true,
         [&](devBase* d, auto& p) { return d->searchRecordByDay(record(p)); },
         [](devBase* d, void* h) { d->stopRecordSearch(h); }},
        {"search by month", "zt_search_record_by_month", 1005, true,
         [&](devBase* d, auto& p) { return d->searchRecordByMonth(record(p)); },
         [](devBase* d, void* h) { d->stopRecordSearch(h); }},
        {"download by file", "zt_start_download_by_file", 1009, true,
         [](devBase* d, auto& p) { return d->startDownloadByFile(p); }, [](devBase* d, void* h) { d->stopDownload(h); }},
        {"download by time", "zt_start_download_by_time", 1010, true,
         [](devBase* d, auto& p) { return d->startDownloadByTime(p); }, [](devBase* d, void* h) { d->stopDownload(h); }},
        {"talk to device", "zt_start_talk_to_device", 1013, true, [](devBase* d, auto& p) { return d->startTalkToDev(p); },
         [](devBase* d, void* h) { d->stopTalk(h); }},
        {"talk to channel", "zt_start_talk_to_channel", 1014, true,
         [](devBase* d, auto& p) { return d->startTalkToCh(p); }, [](devBase* d, void* h) { d->stopTalk(h); }},
        {"P2P tunnel", "zt_start_p2p_tunnel", 1077, false,
         [](devBase* d, auto& p) {
             _Tunnel_Params_ t;
             t.receiver = p.receiver;
             t.user = p.user;
             t.kind = 1077;
             t.json = p.json;
             return d->startp2pTunnel(t);
         },
         [](devBase* d, void* h) { d->stopp2pTunnel(h); }},
    };
    Receiver r;
    connect(VendorType_ZT, &r);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r.clear();
        rb::onCall(c.backend, [](const rb::Call&, void* session) { rb::fireSession(session, "early"); });
        void* h = c.start(dev, stream(&r));
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(rb::fireSession(h, "late"));
        ASSERT_TRUE(waitFor([&] { return !r.events(c.type).empty() && r.events(c.type).back().data == "late"; }));
        const auto seen = r.events(c.type);
        ASSERT_EQ(seen.size(), c.early ? 2u : 1u);
        if (c.early) {
            EXPECT_EQ(seen[0].data, "early");
        }
        for (const Seen& s : seen)
            EXPECT_EQ(s.user, kUser);
        c.stop(dev, h);
        EXPECT_FALSE(rb::fireSession(h, "after the stop"));
    }
    devtest::settle();
    for (const Seen& s : r.events())
        EXPECT_NE(s.data, "after the stop");
}

TEST_F(FacadeTest, SecondStopsAndUnknownSessions)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    devtest::LogCapture log;

    // Each stop reaches the backend once; the second is only logged.
    struct Stop {
        const char* name;
        const char* backend;
        std::function<void*()> start;
        std::function<int(void*)> stop;
    };
    const std::vector<Stop> stops = {
        {"preview", "zt_stop_preview", [&] { return dev->startPreview(stream(&r)); },
         [&](void* h) { return dev->stopPreview(h), 0; }},
        {"download", "zt_stop_download", [&] { return dev->startDownloadByFile(stream(&r)); },
         [&](void* h) { return dev->stopDownload(h), 0; }},
        {"talk", "zt_stop_talk", [&] { return dev->startTalkToDev(stream(&r)); },
         [&](void* h) { return dev->stopTalk(h), 0; }},
        {"remote playback", "zt_stop_playback", [&] { return dev->startRemotePlay(stream(&r)); },
         [&](void* h) { return dev->stopRemotePlay(h), 0; }},
        {"record search", "zt_stop_search_record",
         [&] {
             _Record_Params_ p;
             p.receiver = &r;
             return dev->searchRecordByDay(p);
         },
         [&](void* h) { return dev->stopRecordSearch(h); }},
        {"P2P tunnel", "zt_stop_p2p_tunnel",
         [&] {
             _Tunnel_Params_ p;
             p.receiver = &r;
             p.kind = 1077;
             return dev->startp2pTunnel(p);
         },
         [&](void* h) { return dev->stopp2pTunnel(h); }},
        {"face alarm report", "zt_stop_human_face_alarm_report", [&] { return dev->startHumanFaceAlarmReport(&r); },
         [&](void* h) { return dev->stopHumanFaceAlarmReport(h); }},
        {"face parameters", "zt_stop_human_face_param", [&] { return dev->startHumanFaceParam(&r, &r); },
         [&](void* h) { return dev->stopHumanFaceParam(h); }},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.name);
        void* h = s.start();
        ASSERT_NE(h, nullptr);
        s.stop(h);
        log.clear();
        EXPECT_EQ(s.stop(h), 0);
        EXPECT_EQ(rb::count(s.backend), 1u);
        EXPECT_TRUE(log.contains("ssid not exist:"));
    }

    // Operations on a handle that is no session answer without a backend call.
    rb::reset();
    ZTRecordParam rec;
    const std::vector<std::pair<const char*, std::function<int64_t()>>> unknown = {
        {"startRecord", [&] { return dev->startRecord(kUnknown, "{}") == -1 ? 1 : 0; }},
        {"stopRecord", [&] { return dev->stopRecord(kUnknown) == 0; }},
        {"stopRecordEx", [&] { return dev->stopRecordEx(kUnknown, rec) == 0; }},
        {"switchRecord", [&] { return dev->switchRecord(kUnknown, "{}") == 0; }},
        {"switchStreamType", [&] { return dev->switchStreamType(kUnknown, "{}") == 0; }},
        {"setPlayMode", [&] { return dev->setPlayMode(kUnknown, "{}") == 0; }},
        {"soundControl", [&] { return dev->soundControl(kUnknown, 1) == 0; }},
        {"setVolume", [&] { return dev->setVolume(kUnknown, 5) == 0; }},
        {"getVolume", [&] { return dev->getVolume(kUnknown) == 0; }},
        {"switchDispalyScale", [&] { return dev->switchDispalyScale(kUnknown, "{}") == 0; }},
        {"getRemotePlayTimeMillisecond", [&] { return dev->getRemotePlayTimeMillisecond(kUnknown) == 0; }},
        {"switchRemotePlayTime", [&] { return dev->switchRemotePlayTime(kUnknown, "{}") == 0; }},
        {"getRemotePlayTime", [&] {
             char b[8];
             return dev->getRemotePlayTime(kUnknown, b, 8) == 0;
         }},
        {"setFisheyeMode", [&] { return dev->setFisheyeMode(kUnknown, ZT_FISHEYE_COMB_FIRST) == 0; }},
        {"sendHumanFaceParam", [&] { return dev->sendHumanFaceParam(kUnknown, "x", 1) == 0; }},
        {"deletePicture", [&] { return dev->deletePicture(kUnknown, kUnknown) == 0; }},
        {"uploadPictureFromMemory", [&] { return dev->uploadPictureFromMemory(kUnknown, {QImage(2, 2, QImage::Format_RGB32)}).isEmpty(); }},
        {"null handle", [&] { return dev->setVolume(nullptr, 5) == 0; }},
    };
    for (const auto& u : unknown) {
        SCOPED_TRACE(u.first);
        EXPECT_TRUE(u.second());
    }
    EXPECT_TRUE(rb::calls().empty()) << rb::last().fn;
}

// A handle names a session of the facade that opened it only: one kept past
// its session and handed to another facade (of another device, or of the
// same device's next login) reaches nothing there, even when it names a
// session that facade's map holds for someone else.
TEST_F(FacadeTest, AnotherFacadesSessionIsNoSessionHere)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    devBase* other = devBase::createDev(VendorType_ZT);
    void* theirs = other->startPreview(stream(&r));
    ASSERT_NE(theirs, nullptr);
    rb::reset();
    ZTRecordParam span;
    dev->stopPreview(theirs);
    EXPECT_EQ(dev->startRecord(theirs, "{}"), -1);
    EXPECT_EQ(dev->stopRecordEx(theirs, span), 0);
    EXPECT_TRUE(rb::calls().empty()) << rb::last().fn;
    EXPECT_TRUE(static_cast<ztDev*>(other)->isSessionExist(theirs)) << "their session stays";
    other->stopPreview(theirs);
    EXPECT_EQ(rb::count("zt_stop_preview"), 1u);
    devBase::destroyDev(&other);
}

size_t sessionsOf(const devBase* owner)
{
    std::lock_guard<std::mutex> l(devBase::m_mutex);
    size_t n = 0;
    for (const auto& e : devBase::m_previews)
        n += e.first->owner == owner;
    return n;
}

// The backends end every session of a device at its logout: the map keeps
// no context of a logged-out facade, of any kind, and another device's stay.
TEST_F(FacadeTest, ALogoutLeavesNoContextOfAnyKind)
{
    {
        const VendorType vendor = VendorType_ZT; // the recording backend's sessions
        Receiver r;
        connect(vendor, &r);
        devBase* other = devBase::createDev(vendor);
        EXPECT_NE(other->startPreview(stream(&r)), nullptr);
        _Record_Params_ rp;
        rp.receiver = &r;
        _Tunnel_Params_ tp;
        tp.receiver = &r;
        tp.kind = 1077;
        const std::vector<std::pair<const char*, std::function<void*()>>> opens = {
            {"preview", [&] { return dev->startPreview(stream(&r)); }},
            {"remote playback", [&] { return dev->startRemotePlay(stream(&r)); }},
            {"download by file", [&] { return dev->startDownloadByFile(stream(&r)); }},
            {"download by time", [&] { return dev->startDownloadByTime(stream(&r)); }},
            {"talk to device", [&] { return dev->startTalkToDev(stream(&r)); }},
            {"talk to channel", [&] { return dev->startTalkToCh(stream(&r)); }},
            {"search by day", [&] { return dev->searchRecordByDay(rp); }},
            {"search by month", [&] { return dev->searchRecordByMonth(rp); }},
            {"P2P tunnel", [&] { return dev->startp2pTunnel(tp); }},
        };
        size_t opened = 0;
        for (const auto& o : opens) {
            SCOPED_TRACE(o.first);
            if (o.second())
                ++opened;
        }
        EXPECT_EQ(opened, opens.size());
        EXPECT_EQ(sessionsOf(dev), opened);
        dev->stopConnect();
        EXPECT_EQ(sessionsOf(dev), 0u) << "contexts of a logged-out device";
        EXPECT_EQ(sessionsOf(other), 1u);
        // The same for a facade that is simply destroyed with its sessions.
        devBase* owner = other;
        devBase::destroyDev(&other);
        EXPECT_EQ(sessionsOf(owner), 0u);
        devBase::destroyDev(&dev);
    }
}

TEST_F(FacadeTest, OperationsOnAKnownSessionReachTheBackend)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    void* h = dev->startPreview(stream(&r));
    ASSERT_NE(h, nullptr);

    // The stopped recording's times come back; a failed stop gives -1.
    rb::onCall("zt_stop_record_ex", [](const rb::Call& c, void*) {
        auto* rec = reinterpret_cast<record_ex_param*>(c.raw[1]);
        rec->begin_time = 100;
        rec->end_time = 200;
    });
    ZTRecordParam rec;
    EXPECT_EQ(dev->stopRecordEx(h, rec), 0);
    EXPECT_EQ(rec.beginTime, 100u);
    EXPECT_EQ(rec.endTime, 200u);
    rb::script("zt_stop_record_ex", 3);
    EXPECT_EQ(dev->stopRecordEx(h, rec), -1);

    rb::script("zt_set_volume", 9);
    EXPECT_EQ(dev->setVolume(h, 5), 9);
    EXPECT_EQ(rb::last().args, (std::vector<std::string>{rb::last().args[0], "5"}));
    dev->soundControl(h, 1);
    EXPECT_EQ(rb::last().fn, "zt_open_sound");
    dev->soundControl(h, 0);
    EXPECT_EQ(rb::last().fn, "zt_close_sound");

    const QList<void*> pictures =
        dev->uploadPictureFromMemory(h, {QImage(4, 4, QImage::Format_RGB32), QImage(2, 2, QImage::Format_RGB32)});
    ASSERT_EQ(pictures.size(), 2);
    const auto uploads = rb::calls("zt_upload_picture_from_memory");
    ASSERT_EQ(uploads.size(), 2u);
    // The bytes are a PNG file.
    EXPECT_EQ(uploads[0].args[1].substr(0, 4), "\x89PNG");

    // Drawing and local snapshots do not look the session up.
    zt_rect rect{0.1f, 0.1f, 0.5f, 0.5f};
    rb::reset();
    dev->drawRect(kUnknown, zt_color{1, 0, 0}, &rect, 1);
    ASSERT_EQ(rb::calls().size(), 2u);
    EXPECT_EQ(rb::calls()[0].fn, "zt_set_color");
    EXPECT_EQ(rb::calls()[1].fn, "zt_draw_rect");
    dev->stopPreview(h);
}

TEST_F(FacadeTest, RecordsTheFacadeFills)
{
    Receiver r;
    connect(VendorType_ZT, &r);

    // The second argument of sendSimpleCmd is the main type.
    simple_command_param command{};
    rb::onCall("zt_send_simple_command",
               [&](const rb::Call& c, void*) { command = *reinterpret_cast<const simple_command_param*>(c.raw[1]); });
    char payload[] = "p";
    dev->sendSimpleCmd(610, 890, payload, 1);
    EXPECT_EQ(command.main_type, 890u);
    EXPECT_EQ(command.sub_type, 610u);
    EXPECT_EQ(command.data, payload);
    EXPECT_EQ(command.length, 1);

    async_query_json_param query{};
    query.json = "{}";
    rb::script("zt_start_async_query_json", 0x77);
    EXPECT_EQ(dev->startAsyncQueryJson(&query), reinterpret_cast<void*>(0x77));
    EXPECT_EQ(query.message_id, 429);
    async_set_json_param set{};
    dev->startAsyncSetJson(&set);
    EXPECT_EQ(set.message_id, 429);

    // Sync playback takes the first 16 sessions.
    std::vector<void*> passed;
    rb::onCall("zt_start_sync_playback", [&](const rb::Call& c, void*) {
        const auto* p = reinterpret_cast<const sync_playback_param*>(c.raw[0]);
        passed.assign(p->sessions, p->sessions + p->count);
    });
    QList<void*> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty << reinterpret_cast<void*>(quintptr(i * 16));
    void* sync = dev->startSyncPlayback(twenty, stream(&r));
    ASSERT_EQ(passed.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(passed[size_t(i)], twenty[i]);
    dev->stopRemotePlay(sync);

    // The login reply, read into 2 MiB.
    rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
        EXPECT_EQ(c.args[2], std::to_string(2 * 1024 * 1024));
        std::strcpy(reinterpret_cast<char*>(c.raw[1]), R"({"ChannelNum":16})");
    });
    QJsonObject reply;
    EXPECT_TRUE(dev->getDevRsp(reply));
    EXPECT_EQ(reply.value("ChannelNum").toInt(), 16);
    rb::onCall("zt_get_login_rsp", [](const rb::Call&, void*) {});
    QJsonObject empty;
    EXPECT_FALSE(dev->getDevRsp(empty));
    rb::script("zt_get_login_rsp", -6);
    EXPECT_FALSE(dev->getDevRsp(empty));

    int channels = 0, analog = 0;
    rb::script("zt_get_channel_number", 8);
    rb::script("zt_get_analogy_channel_number", 4);
    EXPECT_TRUE(dev->getchNums(channels, analog));
    EXPECT_EQ(channels, 8);
    EXPECT_EQ(analog, 4);
    rb::script("zt_get_channel_number", -1);
    EXPECT_FALSE(dev->getchNums(channels, analog));
}

TEST_F(FacadeTest, FailedStartsLeaveNothing)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    for (const char* fn : {"zt_start_preview", "zt_start_download_by_file", "zt_start_human_face_param",
                           "zt_start_p2p_tunnel"})
        rb::script(fn, 0);
    _Tunnel_Params_ tunnel;
    EXPECT_EQ(dev->startPreview(stream(&r)), nullptr);
    EXPECT_EQ(dev->startDownloadByFile(stream(&r)), nullptr);
    EXPECT_EQ(dev->startHumanFaceParam(&r, &r), nullptr);
    EXPECT_EQ(dev->startp2pTunnel(tunnel), nullptr);
    EXPECT_EQ(sessionCount(), 0u);

    // A vendor without the function answers null as well.
    devBase* hik = devBase::createDev(VendorType_HIK);
    EXPECT_EQ(hik->deviceHandle(), nullptr);
    EXPECT_EQ(hik->startTalkToDev(stream(&r)), nullptr);
    EXPECT_EQ(hik->startPreview(stream(&r)), nullptr);
    EXPECT_EQ(sessionCount(), 0u);
    bool stream = false;
    hik->delChannel(stream); // no device handle: nothing to find
    EXPECT_FALSE(stream);
    devBase::destroyDev(&hik);
}

TEST_F(FacadeTest, FaceSessions)
{
    Receiver data, status;
    connect(VendorType_ZT, &data);
    rb::onCall("zt_start_human_face_alarm_report",
               [](const rb::Call&, void* s) { rb::fireFaceAlarm(s, "early", R"({"report type":1})"); });
    void* alarm = dev->startHumanFaceAlarmReport(&data);
    ASSERT_NE(alarm, nullptr);
    ASSERT_TRUE(rb::fireFaceAlarm(alarm, std::string("pic\0ture", 8), R"({"report type":2,"version":1})"));
    // A JSON body up to its first zero byte, as the receiver reads it.
    const std::string counts = std::string(R"({"CCScenarioRTInfo":[{"Channels":[]}]})") + '\0' + "tail";
    ASSERT_TRUE(rb::fireFaceAlarm(alarm, counts, "not json"));
    ASSERT_TRUE(rb::fireSession(alarm, R"({"status":"success"})")); // read and dropped
    // The link's status comes once, here while the start has not returned.
    rb::onCall("zt_start_human_face_param",
               [](const rb::Call&, void* s) { rb::fireSession(s, R"({"status":"success"})"); });
    void* param = dev->startHumanFaceParam(&data, &status);
    ASSERT_NE(param, nullptr);
    ASSERT_TRUE(rb::fireFaceData(param, "face reply"));
    ASSERT_TRUE(rb::fireSession(param, R"({"status":"ok"})"));
    ASSERT_TRUE(waitFor([&] { return data.count() == 4 && status.count() == 2; }));

    // Each report comes in order, the one sent during the start first, its
    // bytes kept and its JSON read by the thread it came in on.
    const auto alarms = data.events(DevEvent_FaceAlarm);
    ASSERT_EQ(alarms.size(), 3u);
    EXPECT_EQ(alarms[0].data, "early");
    EXPECT_EQ(alarms[0].user, &data);
    ASSERT_TRUE(alarms[0].faceRead);
    EXPECT_EQ(alarms[0].head.value("report type").toInt(), 1);
    EXPECT_EQ(alarms[1].data, std::string("pic\0ture", 8));
    EXPECT_EQ(alarms[1].message, R"({"report type":2,"version":1})");
    EXPECT_EQ(alarms[1].user, &data);
    ASSERT_TRUE(alarms[1].faceRead);
    EXPECT_EQ(alarms[1].head.value("report type").toInt(), 2);
    EXPECT_FALSE(alarms[1].bodyRead);
    EXPECT_EQ(alarms[2].data, counts);
    ASSERT_TRUE(alarms[2].faceRead);
    EXPECT_TRUE(alarms[2].head.isEmpty());
    ASSERT_TRUE(alarms[2].bodyRead);
    EXPECT_EQ(alarms[2].body.value("CCScenarioRTInfo").toArray().size(), 1);
    const auto replies = data.events(DevEvent_FaceParam);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].data, "face reply");
    EXPECT_EQ(replies[0].user, &status);
    const auto statuses = status.events(DevEvent_FaceParam);
    ASSERT_EQ(statuses.size(), 2u);
    EXPECT_EQ(statuses[0].data, R"({"status":"success"})");
    EXPECT_EQ(statuses[1].data, R"({"status":"ok"})");
    for (const Seen& seen : statuses)
        EXPECT_EQ(seen.user, &status);

    dev->stopHumanFaceAlarmReport(alarm);
    dev->stopHumanFaceParam(param);
}

TEST_F(FacadeTest, RemoteTestsAndUpgrades)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    _ZTRemote_Test_ test;
    test.type = 626;
    test.json = QStringLiteral(R"({"to":"a@b"})");
    test.receiver = &r;
    void* t = dev->remoteTestStart(test);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rb::last().args[1], "626");
    EXPECT_EQ(rb::last().args[2], R"({"to":"a@b"})");
    ASSERT_TRUE(rb::fireRemoteTest(0, 3, "mail sent"));
    ASSERT_TRUE(waitFor([&] { return r.count() == 1; }));
    const Seen s = r.events(DevEvent_RemoteTest).at(0);
    EXPECT_EQ(s.first, 3);
    EXPECT_EQ(s.second, 0);
    EXPECT_EQ(s.data, "mail sent");
    EXPECT_EQ(s.user, nullptr);
    dev->remoteTestStop(t);
    ASSERT_TRUE(rb::fireRemoteTest(0, 4, "late"));
    devtest::settle();
    EXPECT_EQ(r.count(), 1u);
    rb::script("zt_remote_test", -1);
    EXPECT_EQ(dev->remoteTestStart(test), nullptr);

    // A refused upgrade leaves no context; stopping nothing is harmless.
    _ZTUpgrade_Test_ up;
    up.receiver = &r;
    rb::script("zt_start_upgrade", 0);
    EXPECT_EQ(dev->upgradeStart(up), nullptr);
    dev->upgradeStop(nullptr);
    EXPECT_EQ(rb::count("zt_stop_upgrade"), 0u);
}

TEST_F(FacadeTest, ARemoteTestAnsweredBeforeItsStartReturnsIsKept)
{
    // A device on loopback can answer while the start is still returning.
    Receiver r;
    connect(VendorType_ZT, &r);
    rb::onCall("zt_remote_test", [](const rb::Call&, void*) { rb::fireRemoteTest(0, 1, "at once"); });
    _ZTRemote_Test_ test;
    test.type = 302;
    test.receiver = &r;
    void* t = dev->remoteTestStart(test);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(waitFor([&] { return r.count() == 1; }));
    EXPECT_EQ(r.events(DevEvent_RemoteTest).at(0).data, "at once");
    dev->remoteTestStop(t);
}

// A file the SDK finds invalid is reported on its thread before the start
// returns: that report reaches the receiver, and the progress after it.
TEST_F(FacadeTest, UpgradeProgressFromBeforeTheStartReturned)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    void* backend = nullptr;
    rb::onCall("zt_start_upgrade", [&](const rb::Call&, void* h) {
        backend = h;
        rb::fireSession(h, R"({"status":"invalid file"})");
    });
    _ZTUpgrade_Test_ up;
    up.receiver = &r;
    up.user = kUser;
    void* u = dev->upgradeStart(up);
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(rb::fireSession(backend, R"({"progress":50})"));
    ASSERT_TRUE(waitFor([&] { return r.count() == 2; }));
    const auto events = r.events(DevEvent_Upgrade);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.at(0).data, R"({"status":"invalid file"})");
    EXPECT_EQ(events.at(1).data, R"({"progress":50})");
    for (const auto& e : events)
        EXPECT_EQ(e.user, kUser);
    dev->upgradeStop(u);
    EXPECT_EQ(rb::last().fn, "zt_stop_upgrade");
    EXPECT_EQ(rb::last().raw[0], reinterpret_cast<uintptr_t>(backend));
}

TEST_F(FacadeTest, DelChannelAndP2PStatus)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    bool stream = false;
    dev->delChannel(stream);
    EXPECT_FALSE(stream);
    void* download = dev->startDownloadByFile(this->stream(&r));
    dev->delChannel(stream);
    EXPECT_FALSE(stream); // a download is no stream
    void* live = dev->startPreview(this->stream(&r));
    dev->delChannel(stream);
    EXPECT_TRUE(stream);
    dev->delChannel(stream); // stays true
    EXPECT_TRUE(stream);
    dev->stopPreview(live);
    dev->stopDownload(download);

    devBase::registP2PNetStatus(&r);
    EXPECT_EQ(rb::count("ZTNetRegisterP2PProcessCallback"), 1u);
    devBase::P2PNetStatusCallback("p2p success", nullptr);
    ASSERT_TRUE(waitFor([&] { return r.events(DevEvent_P2PServerStatus).size() == 1; }));
    const Seen s = r.events(DevEvent_P2PServerStatus).at(0);
    EXPECT_EQ(s.message, "p2p success");
    EXPECT_FALSE(s.hasData);
    devBase::registP2PNetStatus(nullptr); // clears the receiver, registers nothing
    EXPECT_EQ(rb::count("ZTNetRegisterP2PProcessCallback"), 1u);
    devBase::P2PNetStatusCallback("late", nullptr);
    devtest::settle();
    EXPECT_EQ(r.events(DevEvent_P2PServerStatus).size(), 1u);
}

// The connection thread of a device calls back while destroyDevs logs the
// devices out; the logout waits for that thread, as the network SDK's does.
TEST_F(FacadeTest, DestroyDevsWhileAConnectionCallbackWaits)
{
    Receiver r;
    connect(VendorType_ZT, &r);
    devBase* second = devBase::createDev(VendorType_ZT);
    _Connect_Params_ p;
    p.receiver = &r;
    second->startConnect(p);
    rb::onCall("zt_device_logout", [](const rb::Call& c, void*) {
        rb::fireConnection(reinterpret_cast<void*>(c.raw[0]), R"({"status":"close"})");
    });
    {
        devtest::Watchdog watchdog("destroyDevs", 20);
        devBase::destroyDevs();
    }
    EXPECT_EQ(rb::count("zt_device_logout"), 2u);
    // Logged out, still registered: the callbacks from inside the logout were delivered.
    ASSERT_TRUE(waitFor([&] { return r.events(DevEvent_ConnectStatus).size() == 2; }));
    {
        std::lock_guard<std::mutex> l(devBase::s_devMutex);
        EXPECT_EQ(devBase::s_devMaps.count(dev), 1u);
        EXPECT_EQ(devBase::s_devMaps.count(second), 1u);
    }
    rb::onCall("zt_device_logout", [](const rb::Call&, void*) {});
    devBase::destroyDev(&second);
}

// Many facades made, logged in, given sessions and destroyed while the backend
// fires every callback it holds from two threads. Each receiver is deleted
// right after its facade or session went, so a single late post would touch
// freed memory (caught by AddressSanitizer; ThreadSanitizer sees the races).
TEST_F(FacadeTest, CyclesWhileTheBackendFires)
{
    rb::Storm storm(2);
    const int cycles = 150;
    // The cycles, and more until the storm has fired among them: on a busy
    // machine its threads may not run at all while the first ones pass.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < cycles || (storm.fired() == 0 && t.elapsed() < 60000); ++i) {
        const VendorType vendor = i % 3 == 2 ? VendorType_ONVIF : VendorType_ZT;
        auto* facadeReceiver = new Receiver;
        auto* sessionReceiver = new Receiver;
        devBase* d = devBase::createDev(vendor);
        _Connect_Params_ p;
        p.receiver = facadeReceiver;
        p.user = reinterpret_cast<void*>(quintptr(i + 1));
        d->startConnect(p);
        _Stream_Params_ s;
        s.receiver = sessionReceiver;
        void* live = d->startPreview(s);
        void* download = vendor == VendorType_ZT ? d->startDownloadByTime(s) : nullptr;
        QCoreApplication::processEvents();
        if (live)
            d->stopPreview(live);
        if (download)
            d->stopDownload(download);
        delete sessionReceiver;
        QCoreApplication::processEvents();
        devBase::destroyDev(&d);
        delete facadeReceiver;
    }
    EXPECT_GT(storm.fired(), 0u);
    EXPECT_EQ(sessionCount(), 0u);
}
