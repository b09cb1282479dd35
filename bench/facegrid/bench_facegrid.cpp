// The device face-picture picker, offscreen, paging through 3 000 snapped
// faces of one simulated face recorder (the simulator in a child process,
// over its HTTP API): a click on the next-page button to the new page of 30
// tiles painted on the screen (the window's next update, every picture that
// shows painted), twenty pages. Interleaved in the same run, the outside
// reference: the same page's by-id request posted on a plain kept HTTP
// connection, its reply parsed and its 30 JPEGs decoded, inside this process
// (no process start in its time). Usage: bench_facegrid [pages, default 20,
// at most 99] (more pages for a profile). Last line: one JSON object; goal: a
// page at most 2 x the reference.
#include "../bench_ai_recorder.h"
#include "seldevfacepicdialog.h"
#include "sstoolbutton.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztsearchpicwidget.h"

#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFaces = 3000;
constexpr int kPages = 20;
constexpr int kMostPages = kFaces / 30 - 1;

[[noreturn]] void runChild(int wfd, int rfd)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    cfg.name = "bench face recorder";
    zt_devsim::Device device(cfg);
    // The simulator's request log, when asked for (what the picker sent).
    if (!qEnvironmentVariableIsEmpty("ZT_BENCH_FACE_LOG"))
        device.face_api().set_log_file(qEnvironmentVariable("ZT_BENCH_FACE_LOG").toStdString());
    const int64_t day = QDateTime(QDate::currentDate(), QTime(1, 0), Qt::UTC).toSecsSinceEpoch();
    zt_devsim::set_snapped_faces(device, zt_devsim::make_snapped_faces(4, kFaces, {{day, day + kFaces * 10}}));
    zt_devsim::warm_snapped_pictures(device);
    serveUntilClosed(device, wfd, rfd);
}

// The page's by-id request on a plain kept connection, its reply parsed
// whole and its pictures decoded by the JPEG library, inside this process;
// ms, -1 on a failure (fewer pictures than asked, one that does not decode).
double reference(PlainJsonPoster& poster, const QJsonArray& ids)
{
    QElapsedTimer t;
    t.start();
    const QJsonObject reply = poster.post(
        QStringLiteral("/API/AI/SnapedFaces/GetById"),
        FaceApiMessage::make(QStringLiteral("AI_getSnapedFacesById"), QStringLiteral("Bench_getSnapedFacesById"),
                             {{"Engine", 1}, {"UUIds", ids}, {"WithFaceImage", 1}, {"WithBodyImage", 0},
                              {"WithBackgroud", 0}, {"WithFeature", 1}}));
    int decoded = 0;
    for (const QJsonValue& v : reply.value("data").toObject().value("SnapedFaceInfo").toArray()) {
        QImage picture;
        if (!picture.loadFromData(QByteArray::fromBase64(v.toObject().value("FaceImage").toString().toLatin1()), "JPEG"))
            return -1;
        ++decoded;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    return decoded == ids.size() ? ms : -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int pages = argc > 1 ? std::max(1, std::min(kMostPages, std::atoi(argv[1]))) : kPages;
    AiPageBench bench;
    if (!bench.start(argc, argv, runChild))
        return 1;
    const int port = bench.port;

    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = 902;
    d->m_Name = QStringLiteral("Bench face recorder");
    d->m_pParamWrap = new ZTDevParamWrap(d);
    // Face operations: bit 7 of the first word of its login's "ControlBitArray".
    d->m_pParamWrap->m_LoginRsp.insert(QStringLiteral("ControlBitArray"), QJsonArray{0xC0});
    d->m_SupportFaceOP = true;
    d->m_pFaceObj = new FaceOperateObj(d);
    d->m_IsHttps = 0;
    d->m_HttpIp = QStringLiteral("127.0.0.1");
    d->m_HttpPort = port;
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    d->httpClient();
    const HttpApiSession session = loginHttpApi(port);
    d->m_Cookie = session.cookie;
    d->m_Httptoken = session.token;
    PlainJsonPoster poster(port, loginHttpApi(port));
    if (d->m_Cookie.isEmpty()) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return 1;
    }

    // Its four channels in the tree (the picker's channel list).
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    auto* group = new ztGroupData;
    group->m_id = 9020;
    group->m_name = d->m_Name;
    group->m_nOffline = 0;
    d->m_GroupID = group->m_id;
    tree->addGroup(group->m_id, group);
    tree->getRoot()->appendChild(group);
    for (int ch = 0; ch < 4; ++ch) {
        auto* c = new ztChannelData;
        c->m_id = 9021 + ch;
        c->m_deviceId = quint64(d->m_ID);
        c->m_chNo = ch;
        c->m_groupId = group->m_id;
        c->m_name = QStringLiteral("Channel %1").arg(ch + 1);
        tree->addChannel(c->m_id, c);
        group->appendChild(c);
    }

    // The picker as its callers run it: the engine flag set, today's snapped faces searched at opening.
    FaceOperateObj::s_EngineType = 1;
    SelDevFacePicDialog picker(d, nullptr);
    picker.resize(1130, 760);
    picker.show();
    ZTSearchPicWidget* grid = picker.m_pSearchPic;
    if (grid->tiles().size() != 30) {
        std::fprintf(stderr, "the picker's first page holds %d tiles (node %p, face devices %d, page count %d)\n",
                     int(grid->tiles().size()), static_cast<void*>(picker.m_pCurNode),
                     int(Model_ServiceLocator::getGroupModel()->faceDevGroups().size()), picker.m_nPageCount);
        return 1;
    }
    std::vector<double> ours, refs, ratios;
    RoundChecks checks;
    const bool& ok = checks.ok;
    const std::string& failed = checks.failed;
    auto check = [&](bool holds, const char* what, int page) { checks.check(holds, what, "page", page); };
    for (int page = 0; page < pages && ok; ++page) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(picker.m_pBtnNext, Qt::LeftButton); // returns when the page's tiles are in
        QList<QWidget*> pictures;
        for (ZTFaceImageWidget* tile : grid->tiles())
            pictures << tile->form()->m_pWidgetPic;
        const QSet<QWidget*> painted = updateScreen(pictures); // on the screen: every picture shown painted
        const double ms = t.nsecsElapsed() / 1e6;
        QJsonArray ids;
        for (const QJsonObject& r : grid->picMap())
            ids.append(r.value("UUId"));
        const double ref = reference(poster, ids);
        check(grid->tiles().size() == 30, "a page showed no 30 tiles", page);
        check(ids.size() == 30, "the grid did not hold 30 records", page);
        check(ref > 0, "the reference request failed", page);
        check(paintedWhatShows(pictures, painted), "a picture shown was not painted", page);
        ours.push_back(ms);
        refs.push_back(ref);
        ratios.push_back(ref > 0 ? ms / ref : 0);
    }
    close(bench.stopChild);
    const double ratio = median(ratios);
    const bool met = ok && ratio <= 2.0;
    if (ok && !met)
        std::fprintf(stderr, "missed: a page %.3f of the reference (goal 2)\n", ratio);
    std::printf("{\"bench\":\"facegrid\",\"faces\":%d,\"pages\":%d,\"ok\":%s,\"failed_check\":\"%s\",\"page_ms\":%.1f,"
                "\"reference_page_ms\":%.1f,\"ratio\":%.3f,\"load\":%.1f,\"met\":%s}\n",
                kFaces, int(ours.size()), ok ? "true" : "false", failed.c_str(), median(ours), median(refs), ratio,
                load_average(), met ? "true" : "false");
    std::fflush(stdout);
    FaceOperateObj::s_EngineType = 0;
    bench.root.remove(); // _exit skips its destructor
    _exit(met ? 0 : 2);
}
