// The face statistics tab, offscreen, against a simulated AI recorder (a
// child process, over its HTTP API) holding a year of recognised faces on 58
// channels, about a million records. Once the real search (its count, then
// the read of every record) has shown the year, each round times the tab on
// the saved reply body: parsed, counted per month and group, bar and pie
// charts and legend made and drawn. Interleaved in the same run, the outside
// reference: sqlite3 counting the same saved body per month and group
// (json_each, GROUP BY). Its counts must equal the tab's. Last line: one
// JSON object; goal: the tab at most 2 x sqlite3's time.
#include "../bench_ai_recorder.h"
#include "ztdataanalysisface.h"
#include "zttreeview.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kChannels = 58; // about 17 500 records a channel and year
constexpr int kYear = 2023;
constexpr int kRounds = 5;

[[noreturn]] void runChild(int wfd, int rfd)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    cfg.name = "bench AI recorder";
    zt_devsim::Device device(cfg);
    serveUntilClosed(device, wfd, rfd);
}

// The raw reply body of a post on the session; empty on failure.
QByteArray post(int port, const HttpApiSession& s, const QString& path, const QJsonObject& body)
{
    QNetworkAccessManager net;
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("Cookie", s.cookie.toLatin1());
    request.setRawHeader("X-csrftoken", s.token.toLatin1());
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    waitFor([reply] { return reply->isFinished(); }, 120000);
    const QByteArray out = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return out;
}

// The tab's reply handling, reachable by the benchmark.
class BenchFace : public ztDataAnalysisFace
{
public:
    using ztDataAnalysisFace::readReply;
};

// A left click at the check box the tab's tree draws for a node.
void clickBox(ZtTreeView* view, ztItemData* node)
{
    view->expandAll();
    QModelIndex index = Model_ServiceLocator::getGroupModel()->getModelIndex(node);
    if (auto* proxy = qobject_cast<QAbstractProxyModel*>(view->model()))
        index = proxy->mapFromSource(index);
    view->scrollTo(index);
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.widget = view;
    opt.rect = view->visualRect(index);
    opt.state |= QStyle::State_Enabled;
    opt.index = index;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = index.data().toString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, view).center());
}

// sqlite3's count of the saved body per month and group, ms (-1 on failure);
// counts by "month|group".
double reference(const QString& body, std::map<QString, int>* counts)
{
    const QString sql = QStringLiteral(
                            "SELECT strftime('%m', CAST(json_extract(value, '$.Time') AS INTEGER), 'unixepoch'), "
                            "json_extract(value, '$.Group'), count(*) FROM json_each(readfile('%1'), '$.data.Statistics') "
                            "GROUP BY 1, 2;")
                            .arg(body);
    QElapsedTimer t;
    t.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {":memory:", sql});
    if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0)
        return -1;
    const double ms = t.nsecsElapsed() / 1e6;
    counts->clear();
    for (const QByteArray& line : sqlite.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split('|');
        if (f.size() == 3)
            (*counts)[QString::fromLatin1(f[0] + '|' + f[1])] += f[2].toInt();
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    AiPageBench bench;
    if (!bench.start(argc, argv, runChild))
        return 1;
    const int port = bench.port;

    // The recorder online over its HTTP API, with its face groups, in an
    // AI-analysis group of the tree with its channels.
    DeviceIteminfo* d = addHttpApiRecorder(902, QStringLiteral("Bench AI recorder"), port, false);
    if (!d)
        return 1;
    d->m_SupportFaceConfig = true;
    for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
        d->m_FaceGroups.insert(g.id, QJsonObject{{"Id", double(g.id)}, {"Name", QString::fromStdString(g.name)}});
    const HttpApiSession refs = loginHttpApi(port);
    if (refs.cookie.isEmpty()) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return 1;
    }
    addTreeChannels(d, kChannels, QStringLiteral("AI camera "));
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztGroupData* group = tree->getGroupByGrpID(d->m_GroupID);
    group->m_bAIAnalysis = true;

    BenchFace tab;
    tab.resize(1280, 800);
    tab.show();
    clickBox(tab.findChild<ZtTreeView*>(QStringLiteral("m_pFaceTree")), group);
    if (tab.selectedDevice() != d || tree->faceStatisticsCheckLs().size() != kChannels) {
        std::fprintf(stderr, "the recorder's channels are not checked\n");
        return 1;
    }
    tab.findChild<QComboBox*>(QStringLiteral("comboBox_FaceType"))->setCurrentIndex(4);
    tab.findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEdit_Face"))->setDate(QDate(kYear, 6, 10));
    auto* exportBtn = tab.findChild<QPushButton*>(QStringLiteral("m_ExportFace"));

    // The real search: the count, then every record, to the drawn year.
    QElapsedTimer whole;
    whole.start();
    QTest::mouseClick(tab.findChild<QPushButton*>(QStringLiteral("m_FaceSearch")), Qt::LeftButton);
    bool ok = waitFor([&] { return exportBtn->isVisible(); }, 300000);
    tab.grab();
    const double wholeMs = whole.nsecsElapsed() / 1e6;
    const int records = tab.recordCount();
    ok = ok && records > 0 && tab.slotLabels().size() == 12;

    // The same year's reply body, saved for both sides.
    QJsonArray chn;
    for (int ch = 0; ch < kChannels; ++ch)
        chn.append(ch);
    const QJsonObject search{{"data", QJsonObject{{"Engine", 1}, {"StartTime", QString("%1-01-01 00:00:00").arg(kYear)},
                                                  {"EndTime", QString("%1-12-31 23:59:59").arg(kYear)}, {"Chn", chn},
                                                  {"Group", QJsonArray()}}}};
    post(port, refs, QStringLiteral("/API/AI/FaceStatistics/Search"), search);
    const QByteArray body = post(port, refs, QStringLiteral("/API/AI/FaceStatistics/Get"),
                                 QJsonObject{{"data", QJsonObject{{"StartIndex", 0}, {"Count", records}, {"Engine", 1}}}});
    const QString saved = bench.root.filePath(QStringLiteral("statistics.json"));
    {
        QFile f(saved);
        ok = ok && !body.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(body) == body.size();
    }

    std::vector<double> tabMs, refMs;
    std::map<QString, int> refCounts;
    for (int round = 0; round < kRounds && ok; ++round) {
        QCoreApplication::processEvents();
        perf_control("enable\n");
        QElapsedTimer t;
        t.start();
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        tab.readReply(6, reply);
        tab.grab();
        tabMs.push_back(t.nsecsElapsed() / 1e6);
        perf_control("disable\n");
        const double r = reference(saved, &refCounts);
        ok = r > 0 && tab.recordCount() == records;
        refMs.push_back(r);
    }
    // Both count the same: per month, and per group over the year.
    if (ok) {
        std::vector<int> months(12, 0);
        std::map<int, int> groups;
        int total = 0;
        for (const auto& kv : refCounts) {
            const int month = kv.first.section('|', 0, 0).toInt();
            if (month < 1 || month > 12)
                ok = false;
            else
                months[size_t(month - 1)] += kv.second;
            groups[kv.first.section('|', 1, 1).toInt()] += kv.second;
            total += kv.second;
        }
        ok = ok && total == records && QList<int>(months.begin(), months.end()) == tab.slotCounts();
        for (const auto& g : groups)
            ok = ok && tab.groupTotals().value(g.first) == g.second;
        if (!ok)
            std::fprintf(stderr, "sqlite3 counts differ from the tab's\n");
    }
    close(bench.stopChild);

    const double ms = median(tabMs), ref = median(refMs);
    const double ratio = ref > 0 ? ms / ref : 0;
    const bool met = ok && ratio <= 2.0;
    std::printf("{\"bench\":\"statistics\",\"records\":%d,\"reply_bytes\":%lld,\"ok\":%s,\"tab_ms\":%.1f,"
                "\"sqlite3_ms\":%.1f,\"ratio\":%.3f,\"whole_search_ms\":%.1f,\"load\":%.1f,\"met\":%s}\n",
                records, static_cast<long long>(body.size()), ok ? "true" : "false", ms, ref, ratio, wholeMs,
                load_average(), met ? "true" : "false");
    std::fflush(stdout);
    bench.root.remove(); // _exit skips its destructor
    _exit(met ? 0 : 2);
}
