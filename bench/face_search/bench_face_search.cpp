// The face search page, offscreen, against one simulated face recorder with
// 5 000 snapped faces of today (the simulator in a child process, over its
// HTTP API): the search click to the first page's 30 tiles drawn, and ten
// page flips, each to its tiles painted on the screen (the window's next
// update, every picture that shows painted). Interleaved in the same run, the outside reference: the same
// search, index and by-id requests posted to the same simulator on a plain
// kept HTTP connection and each reply parsed whole, inside this process (no
// process start in its time). A probe thread posts an event every
// 2 ms during the search; the latest one arrives about as late as the
// longest turn of the event loop lasted. Last line: one JSON object; goals:
// search at most 2 x the reference chain, a page flip at most 5 ms above its
// by-id request, the search's longest event under 16 ms in every round (the
// first search after the page opened included; each round's printed beside)
// and under 8 ms in every round after the first. Printed beside, not judged:
// a flip's CPU on the main thread and in the whole process (the simulator
// apart), steadier than its time on a busy machine. Usage: bench_face_search
// [flips a round, default 10, at most 165] (more flips for a profile).
#include "../bench_ai_recorder.h"
#include "sstoolbutton.h"
#include "ztfaceid.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztsearchpicwidget.h"

#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFaces = 5000;
constexpr int kFlips = 10;
constexpr int kMostFlips = kFaces / 30 - 1;
constexpr int kRounds = 3;
constexpr double kFlipAboveByIdMs = 5.0;
constexpr double kLongestEventMs = 16.0;
// A search after the first finds the page made: its count, list and first
// page within half a frame each.
constexpr double kLaterLongestEventMs = 8.0;
const QEvent::Type kProbe = QEvent::Type(QEvent::User + 733);
QElapsedTimer g_clock;

// CPU time of this thread or of this whole process (the simulator is a
// child), ms: on a busy machine a flip's wall time is mostly waiting for a
// core; its CPU is what it costs.
double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct ProbeEvent : QEvent {
    explicit ProbeEvent(qint64 ns) : QEvent(kProbe), postedNs(ns) {}
    qint64 postedNs;
};

class ProbeReceiver : public QObject
{
public:
    std::vector<double>* sink = nullptr;

protected:
    void customEvent(QEvent* e) override
    {
        if (e->type() == kProbe && sink)
            sink->push_back((g_clock.nsecsElapsed() - static_cast<ProbeEvent*>(e)->postedNs) / 1e6);
    }
};

[[noreturn]] void runChild(int wfd, int rfd)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    cfg.name = "bench face recorder";
    zt_devsim::Device device(cfg);
    const int64_t day = QDateTime(QDate::currentDate(), QTime(1, 0), Qt::UTC).toSecsSinceEpoch();
    zt_devsim::set_snapped_faces(device, zt_devsim::make_snapped_faces(4, kFaces, {{day, day + kFaces * 10}}));
    zt_devsim::warm_snapped_pictures(device);
    serveUntilClosed(device, wfd, rfd);
}

// The reference step: the body posted on a plain kept connection and the
// reply parsed whole, inside this process; ms, -1 on failure.
double reference(PlainJsonPoster& poster, const QString& path, const QJsonObject& body, QJsonObject* reply = nullptr)
{
    QElapsedTimer t;
    t.start();
    const QJsonObject r = poster.post(path, body);
    const double ms = t.nsecsElapsed() / 1e6;
    if (!r.contains(QStringLiteral("data")))
        return -1;
    if (reply)
        *reply = r;
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int flips = argc > 1 ? std::max(1, std::min(kMostFlips, std::atoi(argv[1]))) : kFlips;
    AiPageBench bench;
    if (!bench.start(argc, argv, runChild))
        return 1;
    const int port = bench.port;
    g_clock.start();

    // The recorder: its HTTP API, its face hub, its group and four channels in the tree.
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = 901;
    d->m_Name = QStringLiteral("Bench face recorder");
    d->m_GroupID = 9010;
    d->m_pParamWrap = new ZTDevParamWrap(d);
    d->m_SupportFaceOP = true;
    d->m_pFaceObj = new FaceOperateObj(d);
    d->m_IsHttps = 0;
    d->m_HttpIp = QStringLiteral("127.0.0.1");
    d->m_HttpPort = port;
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    d->httpClient();
    const HttpApiSession ours = loginHttpApi(port);
    d->m_Cookie = ours.cookie;
    d->m_Httptoken = ours.token;
    const HttpApiSession refs = loginHttpApi(port);
    PlainJsonPoster poster(port, refs);
    if (ours.cookie.isEmpty() || refs.cookie.isEmpty()) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return 1;
    }
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto* group = new ztGroupData;
    group->m_id = d->m_GroupID;
    group->m_name = d->m_Name;
    group->m_nOffline = 0;
    tree->addGroup(group->m_id, group);
    tree->getRoot()->appendChild(group);
    QList<ztChannelData*> channels;
    for (int ch = 0; ch < 4; ++ch) {
        auto* c = new ztChannelData;
        c->m_id = 9011 + ch;
        c->m_deviceId = quint64(d->m_ID);
        c->m_chNo = ch;
        c->m_groupId = group->m_id;
        c->m_name = QStringLiteral("Channel %1").arg(ch + 1);
        tree->addChannel(c->m_id, c);
        group->appendChild(c);
        channels << c;
    }

    ZTFaceID page(nullptr, nullptr);
    page.setFaceSearch(true);
    page.resize(1400, 900);
    page.show();
    for (ztChannelData* c : channels)
        tree->setData(tree->getModelIndex(c), 2, 361);
    if (page.m_devBtnMap.isEmpty()) {
        std::fprintf(stderr, "no device tab\n");
        return 1;
    }

    ProbeReceiver probe;
    std::vector<double> lateness;
    std::atomic<bool> probing{true}, armed{false};
    std::thread prober([&] {
        while (probing) {
            // Only while the search runs: the reference blocks this thread's receiver.
            if (armed)
                QCoreApplication::postEvent(&probe, new ProbeEvent(g_clock.nsecsElapsed()));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QJsonObject searchBody = FaceApiMessage::make(
        "AI_searchSnapedFaces", "FaceID_searchSnapedFaces_VMS",
        {{"StartTime", day + " 00:00:00"}, {"EndTime", day + " 23:59:59"}, {"Chn", QJsonArray{0, 1, 2, 3}},
         {"Similarity", -1}, {"WithRecord", 0}, {"Engine", 0}, {"count", 0}, {"Gender", QJsonArray()},
         {"fAttrAge", QJsonArray()}, {"MouthMask", QJsonArray()}, {"GlassesType", QJsonArray()},
         {"Expression", QJsonArray()}, {"AlarmGroup", QJsonArray()}});
    auto indexBody = [](int count) {
        return FaceApiMessage::make("AI_getSnapedFaces", "FaceID_getSnapedFaces_VMS",
                                    {{"Engine", 0}, {"MatchedFaces", 0}, {"StartIndex", 0}, {"Count", count},
                                     {"SimpleInfo", 1}, {"WithFaceImage", 0}, {"WithBodyImage", 0},
                                     {"WithBackgroud", 1}, {"WithFeature", 0}});
    };
    auto byIdBody = [](const QJsonArray& ids) {
        return FaceApiMessage::make("AI_getSnapedFacesById", "FaceID_getSnapedFacesById_VMS",
                                    {{"Engine", 0}, {"UUIds", ids}, {"WithFaceImage", 1}, {"WithBodyImage", 0},
                                     {"WithBackgroud", 1}, {"WithFeature", 1}});
    };

    // The tiles' pictures, as the grid shows them now.
    auto pictures = [&page] {
        QList<QWidget*> out;
        for (ZTFaceImageWidget* tile : page.form()->m_pSearchPic->tiles())
            out << tile->form()->m_pWidgetPic;
        return out;
    };
    std::vector<double> searchMs, refChainMs, flipMs, refByIdMs, searchLate, searchLongest, flipPaintMs, flipMainCpu,
        flipProcessCpu;
    RoundChecks checks;
    const bool& ok = checks.ok;
    const std::string& failed = checks.failed;
    auto check = [&](bool holds, const char* what, int round) { checks.check(holds, what, "round", round); };
    for (int round = 0; round < kRounds && ok; ++round) {
        // Ours: the click returns when the busy dialog closed; the grab draws the tiles.
        QCoreApplication::processEvents();
        lateness.clear();
        probe.sink = &lateness;
        armed = true;
        QElapsedTimer t;
        t.start();
        page.form()->m_pBtnSearch->click();
        const QList<QWidget*> firstShown = pictures();
        const QSet<QWidget*> firstPainted = updateScreen(firstShown);
        searchMs.push_back(t.nsecsElapsed() / 1e6);
        armed = false;
        QCoreApplication::processEvents();
        probe.sink = nullptr;
        searchLate.push_back(p99(lateness));
        searchLongest.push_back(lateness.empty() ? 0 : *std::max_element(lateness.begin(), lateness.end()));
        check(page.form()->m_pSearchPic->tiles().size() == 30, "the search showed no page of 30 tiles", round);
        check(page.m_mapFaceResult.value(d).allObjs.size() == kFaces, "the search did not list every face", round);
        check(paintedWhatShows(firstShown, firstPainted), "a picture of the first page was not painted", round);
        // The reference chain.
        QJsonObject reply;
        double chain = reference(poster, "/API/AI/SnapedFaces/Search", searchBody, &reply);
        const int count = reply["data"].toObject()["Count"].toInt();
        const double idx = reference(poster, "/API/AI/SnapedFaces/GetByIndex", indexBody(count), &reply);
        QJsonArray first;
        const QJsonArray all = reply["data"].toObject()["SnapedFaceInfo"].toArray();
        for (int i = 0; i < 30 && i < all.size(); ++i)
            first.append(all[i].toObject()["UUId"]);
        const double byId = reference(poster, "/API/AI/SnapedFaces/GetById", byIdBody(first));
        check(chain > 0 && idx > 0 && byId > 0, "a reference request failed", round);
        check(count == kFaces, "the reference's search did not count every face", round);
        refChainMs.push_back(chain + idx + byId);
        for (int flip = 0; flip < flips && ok; ++flip) {
            const double mainCpu0 = cpuMs(CLOCK_THREAD_CPUTIME_ID), processCpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
            QElapsedTimer f;
            f.start();
            QTest::mouseClick(page.form()->m_pBtnNext, Qt::LeftButton);
            const qint64 clicked = f.nsecsElapsed();
            const QList<QWidget*> shown = pictures();
            const QSet<QWidget*> painted = updateScreen(shown);
            flipMs.push_back(f.nsecsElapsed() / 1e6);
            flipPaintMs.push_back((f.nsecsElapsed() - clicked) / 1e6);
            flipMainCpu.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - mainCpu0);
            flipProcessCpu.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processCpu0);
            QJsonArray ids;
            for (int i = 30 * (flip + 1); i < 30 * (flip + 2) && i < all.size(); ++i)
                ids.append(all[i].toObject()["UUId"]);
            const double r = reference(poster, "/API/AI/SnapedFaces/GetById", byIdBody(ids));
            check(r > 0, "a reference page request failed", round);
            check(page.form()->m_pSearchPic->tiles().size() == 30, "a flip showed no page of 30 tiles", round);
            check(paintedWhatShows(shown, painted), "a picture of a flipped page was not painted", round);
            refByIdMs.push_back(r);
        }
    }
    probing = false;
    prober.join();
    close(bench.stopChild);

    const double search = median(searchMs), chain = median(refChainMs), flip = median(flipMs), byId = median(refByIdMs);
    const double searchRatio = chain > 0 ? search / chain : 0, flipRatio = byId > 0 ? flip / byId : 0;
    // Every round's longest event counts: the first search after the page
    // opened is the one a user meets first.
    const double flipAbove = flip - byId,
                 longest = searchLongest.empty() ? 0 : *std::max_element(searchLongest.begin(), searchLongest.end());
    // The searches after the first, whose count empties the grid the last
    // search filled.
    const double laterLongest =
        searchLongest.size() < 2 ? 0 : *std::max_element(searchLongest.begin() + 1, searchLongest.end());
    const bool met = ok && searchRatio <= 2.0 && flipAbove <= kFlipAboveByIdMs && longest < kLongestEventMs
                     && laterLongest < kLaterLongestEventMs;
    // The first goal missed, named as a failed check is.
    std::string missed;
    if (ok && !met) {
        missed = searchRatio > 2.0                     ? "the search took over twice the reference chain"
                 : flipAbove > kFlipAboveByIdMs        ? "a flip took over 5 ms above its by-id request"
                 : longest >= kLongestEventMs          ? "a search held the event loop 16 ms or more"
                                                       : "a later search held the event loop 8 ms or more";
        std::fprintf(stderr, "missed: %s\n", missed.c_str());
    }
    QString rounds;
    for (double l : searchLongest)
        rounds += (rounds.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(l, 'f', 2);
    std::printf("{\"bench\":\"face_search\",\"faces\":%d,\"ok\":%s,\"search_ms\":%.1f,\"reference_chain_ms\":%.1f,"
                "\"search_ratio\":%.3f,\"flip_ms\":%.1f,\"reference_by_id_ms\":%.1f,\"flip_ratio\":%.3f,"
                "\"flip_above_by_id_ms\":%.2f,\"flip_paint_ms\":%.2f,\"search_longest_event_ms\":%.2f,\"search_longest_event_rounds_ms\":[%s],"
                "\"later_search_longest_event_ms\":%.2f,\"flip_main_thread_cpu_ms\":%.2f,\"flip_process_cpu_ms\":%.2f,"
                "\"probe_p99_during_search_ms\":%.2f,\"failed_check\":\"%s\",\"missed_goal\":\"%s\",\"load\":%.1f,\"met\":%s}\n",
                kFaces, ok ? "true" : "false", search, chain, searchRatio, flip, byId, flipRatio, flipAbove, median(flipPaintMs), longest,
                rounds.toLatin1().constData(), laterLongest, median(flipMainCpu), median(flipProcessCpu), median(searchLate), failed.c_str(), missed.c_str(), load_average(), met ? "true" : "false");
    std::fflush(stdout);
    bench.root.remove(); // _exit skips its destructor
    _exit(met ? 0 : 2);
}
