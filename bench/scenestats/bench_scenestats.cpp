// The people-counting statistics, offscreen, against a simulated AI recorder
// (a child process, over its HTTP API) with 128 counting channels and 8
// groups: a Year and a Month search of every channel and group on the
// statistics sub-page, from the Search click to the three pies, the bar and
// line charts and the table drawn and the workbook written. Interleaved in
// the same run, the outside reference: from the reply's bytes (the same
// Statistics request posted on a kept connection of a plain
// QNetworkAccessManager), the reply parsed, the same pie, bar and line series
// and table model built straight on Qt Charts and QStandardItemModel and
// rendered at the page's sizes, and the same workbook written straight with
// libxlsxwriter. Both sides' cells must agree. The device's answer is
// counted on both sides: the page's time holds its request, so the
// reference's request (timed apart) is added to the reference's time; the
// ratio without it is printed beside, not judged.
// Last line: one JSON object; goal: the page at most 1.5 x the reference for
// each kind.
#include "../bench_ai_recorder.h"
#include "ztaiscene.h"
#include "ztdatetimeedit.h"
#include "ztfacedevbtn.h"
#include "zthollowpiechart.h"
#include "ztscenesearch.h"
#include "ztxpcombobox.h"

#include "zt_devsim/face_scene.h"

#include <QApplication>
#include <QGraphicsLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QPieSlice>
#include <QtCharts/QValueAxis>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <vector>

using namespace QtCharts;

namespace {

constexpr int kChannels = 128, kGroups = 8;
constexpr int kRounds = 5;
constexpr double kGoal = 1.5;
constexpr int kSettleMs = 1500;

[[noreturn]] void runChild(int wfd, int rfd)
{
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 4;
    cfg.name = "bench AI recorder";
    zt_devsim::Device device(cfg);
    zt_devsim::scene_configure(device.face_api(), kChannels, kGroups);
    for (unsigned i = 0; i < 400; ++i)
        zt_devsim::scene_step(device.face_api(), i);
    serveUntilClosed(device, wfd, rfd);
}

// The reply body of a post on the kept connection, waited for in the event
// loop; empty on failure.
QByteArray post(QNetworkAccessManager& net, int port, const HttpApiSession& s, const QString& path, const QJsonObject& body)
{
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("Cookie", s.cookie.toLatin1());
    request.setRawHeader("X-csrftoken", s.token.toLatin1());
    QNetworkReply* reply = net.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray out = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return out;
}

// A left click at the check box of a list's row, as the user makes it.
void clickCheck(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QStyleOptionViewItem opt;
    opt.initFrom(list);
    opt.rect = list->visualItemRect(item);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
}

// The cells of a workbook's first sheet as the table shows them, read back
// from the exported buckets: label, enter, stay, exit per row.
struct Buckets {
    QStringList labels;
    QList<qint64> enter, stay, exit;
    bool operator==(const Buckets& o) const
    {
        return labels == o.labels && enter == o.enter && stay == o.stay && exit == o.exit;
    }
};

// Sizes of what the page draws, taken from the page once it is laid out.
struct Sizes {
    QSize pie, chart, table;
};

// --- the reference ---------------------------------------------------------

struct Reference {
    QNetworkAccessManager net;
    HttpApiSession session;
    int port = 0;
    Sizes sizes;
    QStringList headers;
    QString channelPrefix;

    double requestMs = 0;
    Buckets shown;

    // One search: ms from the reply's bytes to the workbook closed (the
    // request's own time in requestMs).
    double run(const QJsonObject& body, const QStringList& labels, const QString& file)
    {
        QElapsedTimer t;
        t.start();
        const QByteArray bytes =
            post(net, port, session, QStringLiteral("/API/AI/Scenario/CC/Statistics/Set"), QJsonObject{{"data", body}});
        requestMs = t.nsecsElapsed() / 1e6;
        t.restart(); // from the reply's bytes on: parsed, built, drawn, written
        const QJsonArray list =
            QJsonDocument::fromJson(bytes).object().value("data").toObject().value("Channels").toArray();
        if (list.isEmpty())
            return -1;
        // Sums per channel for the pies, the first channel's buckets for the charts.
        std::vector<QPieSeries*> pies;
        for (int k = 0; k < 3; ++k)
            pies.push_back(new QPieSeries);
        QList<qint64> enter, stay, exit;
        for (int i = 0; i < list.size(); ++i) {
            const QJsonObject o = list.at(i).toObject();
            const QJsonArray num = o.value("Num").toArray();
            double sum[3] = {0, 0, 0};
            for (const QJsonValue& b : num) {
                const QJsonObject c = b.toObject();
                sum[0] += c.value("EnterCnt").toDouble();
                sum[1] += c.value("ExitCnt").toDouble();
                sum[2] += c.value("StayCnt").toDouble();
                if (i == 0) {
                    enter << qint64(c.value("EnterCnt").toDouble());
                    exit << qint64(c.value("ExitCnt").toDouble());
                    stay << qint64(c.value("StayCnt").toDouble());
                }
            }
            sum[2] /= std::max(1, int(num.size()));
            const int id = o.value("ChnId").toInt();
            for (int k = 0; k < 3; ++k) {
                auto* slice = new QPieSlice(channelPrefix + QStringLiteral("%1(%2)").arg(id + 1).arg(qint32(sum[k])),
                                            sum[k] + 1e-9);
                slice->setBrush(QColor::fromHsv((i * 37) % 360, 160, 220));
                pies[size_t(k)]->append(slice);
            }
        }
        std::vector<std::unique_ptr<QChartView>> views;
        for (QPieSeries* s : pies) {
            s->setPieSize(1.0);
            auto* chart = new QChart;
            chart->legend()->setAlignment(Qt::AlignRight);
            chart->setAnimationOptions(QChart::AllAnimations);
            chart->layout()->setContentsMargins(0, 0, 6, 0);
            chart->addSeries(s);
            views.push_back(std::make_unique<QChartView>(chart));
            views.back()->setRenderHint(QPainter::Antialiasing);
            views.back()->resize(sizes.pie);
        }
        // Bars and lines of the first channel, the table of its buckets.
        auto* sets = new QBarSeries;
        std::vector<QLineSeries*> lines;
        qint64 largest = 0;
        const QList<qint64>* columns[] = {&enter, &stay, &exit};
        QStringList categories;
        for (int k = 0; k < enter.size(); ++k)
            categories << QString::number(k + 1);
        for (const QList<qint64>* c : columns) {
            auto* set = new QBarSet(QString());
            auto* line = new QLineSeries;
            for (int k = 0; k < c->size(); ++k) {
                set->append(c->at(k));
                line->append(k, c->at(k));
                largest = std::max(largest, c->at(k));
            }
            set->setLabelColor(Qt::black);
            sets->append(set);
            line->setPointsVisible(true);
            line->setPointLabelsVisible(true);
            line->setPointLabelsFormat(QStringLiteral("@yPoint"));
            lines.push_back(line);
        }
        sets->setLabelsVisible(true);
        sets->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        auto axes = [&](QChart* chart, QAbstractSeries* series) {
            auto* x = new QBarCategoryAxis;
            x->append(categories);
            auto* y = new QValueAxis;
            y->setLabelFormat(QStringLiteral("%d"));
            y->setRange(0, largest + largest / 10 + 2);
            chart->addAxis(x, Qt::AlignBottom);
            chart->addAxis(y, Qt::AlignLeft);
            series->attachAxis(x);
            series->attachAxis(y);
        };
        auto* bar = new QChart;
        bar->setAnimationOptions(QChart::AllAnimations);
        bar->legend()->hide();
        bar->addSeries(sets);
        axes(bar, sets);
        auto* line = new QChart;
        line->setAnimationOptions(QChart::AllAnimations);
        line->legend()->hide();
        for (QLineSeries* l : lines) {
            line->addSeries(l);
            axes(line, l);
        }
        for (QChart* c : {bar, line}) {
            views.push_back(std::make_unique<QChartView>(c));
            views.back()->setRenderHint(QPainter::Antialiasing);
            views.back()->resize(sizes.chart);
        }
        QStandardItemModel model;
        model.setColumnCount(4);
        for (int c = 0; c < 4; ++c)
            model.setHorizontalHeaderItem(c, new QStandardItem(headers.value(c)));
        model.setRowCount(enter.size());
        for (int k = 0; k < enter.size(); ++k) {
            const QString cells[] = {labels.value(k), QString::number(enter.at(k)), QString::number(stay.at(k)),
                                     QString::number(exit.at(k))};
            for (int c = 0; c < 4; ++c) {
                auto* item = new QStandardItem(cells[c]);
                item->setTextAlignment(Qt::AlignCenter);
                model.setItem(k, c, item);
            }
        }
        QTableView table;
        table.resize(sizes.table);
        table.setModel(&model);
        for (int c = 0; c < 4; ++c)
            table.setColumnWidth(c, sizes.table.width() / 4);
        for (auto& v : views)
            v->grab();
        table.grab();

        lxw_workbook* book = workbook_new(QFile::encodeName(file).constData());
        lxw_worksheet* sheet = book ? workbook_add_worksheet(book, nullptr) : nullptr;
        if (!sheet)
            return -1;
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), headers.value(c).toUtf8().constData(), nullptr);
        for (int k = 0; k < enter.size(); ++k) {
            worksheet_write_string(sheet, lxw_row_t(k + 1), 0, labels.value(k).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, lxw_row_t(k + 1), 1, enter.at(k), nullptr);
            worksheet_write_number(sheet, lxw_row_t(k + 1), 2, stay.at(k), nullptr);
            worksheet_write_number(sheet, lxw_row_t(k + 1), 3, exit.at(k), nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            return -1;
        const double ms = t.nsecsElapsed() / 1e6;
        shown = {labels.mid(0, enter.size()), enter, stay, exit};
        return ms;
    }
};

} // namespace

int main(int argc, char** argv)
{
    AiPageBench bench;
    if (!bench.start(argc, argv, runChild))
        return 1;
    const int port = bench.port;

    // The recorder online over its HTTP API, as the people-counting page lists it.
    DeviceIteminfo* d = addHttpApiRecorder(903, QStringLiteral("Bench AI recorder"), port, false);
    if (!d)
        return 1;
    d->m_SupportCcScenario = true;
    Reference ref;
    ref.port = port;
    ref.session = loginHttpApi(port);
    if (ref.session.cookie.isEmpty()) {
        std::fprintf(stderr, "no HTTP session on the simulator\n");
        return 1;
    }

    ztAIScene page(nullptr);
    page.resize(1600, 900);
    page.show();
    if (page.m_pListGroup->count() != 1) {
        std::fprintf(stderr, "the page lists %d devices\n", page.m_pListGroup->count());
        return 1;
    }
    ztSceneSearch* search = page.m_pSearchScene;
    emit page.m_pListGroup->itemClicked(page.m_pListGroup->item(0));
    if (!waitFor([&] { return search->m_pListWidgetChannel->count() == kChannels + 1 && !page.isWaiting(); }, 60000)) {
        std::fprintf(stderr, "the statistics list %d channels\n", search->m_pListWidgetChannel->count());
        return 1;
    }
    // The live poll (every 30 s) is the page's, not the search's: held so
    // that no round shares its time with it.
    for (QTimer* t : page.findChildren<QTimer*>())
        if (t->interval() == 30000)
            t->stop();
    QTest::mouseClick(page.m_pBtnSearch, Qt::LeftButton);
    clickCheck(search->m_pListWidgetChannel, 0);
    search->tabWidget->setCurrentIndex(1);
    if (search->m_pListWidgetGroup->count() > 0)
        clickCheck(search->m_pListWidgetGroup, 0);
    search->tabWidget->setCurrentIndex(0);
    int checked = 0;
    for (int i = 0; i < search->m_pListWidgetChannel->count(); ++i)
        checked += search->m_pListWidgetChannel->item(i)->checkState() == Qt::Checked ? 1 : 0;
    const int groupsListed = std::max(0, search->m_pListWidgetGroup->count() - 1);
    if (checked != kChannels + 1) {
        std::fprintf(stderr, "%d channels checked\n", checked);
        return 1;
    }
    runFor(300);
    const Sizes sizes{search->m_pWidEnter->m_pPieChart->size(), search->stackedWidget->size(),
                      search->stackedWidget->size()};
    ref.sizes = sizes;
    for (int c : {1345, 1649, 1650, 1685})
        ref.headers << LoadStringFromID(c);
    ref.channelPrefix = LoadStringFromID(808);

    const QDate lastYear(QDate::currentDate().year() - 1, 6, 15);
    struct Kind {
        const char* name;
        int index;
        std::vector<double> page, reference, request, whole; // whole: reference and its request
        bool same = true;
        int buckets = 0;
    } kinds[] = {{"year", 3, {}, {}, {}, {}}, {"month", 2, {}, {}, {}, {}}};
    bool ok = true;
    const QString book = bench.root.filePath(QStringLiteral("counts"));
    for (int round = 0; round < kRounds && ok; ++round) {
        for (Kind& k : kinds) {
            search->m_pComDate->setCurrentIndex(k.index);
            search->m_pDateTimeEdit->setDate(lastYear);
            QFile::remove(book + ".xlsx");
            runFor(kSettleMs); // the last search's chart animations and notice run out, as a user looks at a result
            // The page: the click runs the busy indicator until the reply is read.
            perf_control("enable\n");
            QElapsedTimer t;
            t.start();
            QTest::mouseClick(search->m_pBtnSearch, Qt::LeftButton);
            ok = waitFor([&] { return !page.isWaiting() && search->m_listEnter.size() > 0; }, 60000, 1);
            for (ztHollowPieChart* pie : {search->m_pWidEnter, search->m_pWidExit, search->m_pWidInside})
                pie->grab();
            for (QPushButton* b : {search->m_pBtnBarChart, search->m_pBtnLineChart, search->m_pBtnTable}) {
                QTest::mouseClick(b, Qt::LeftButton);
                search->stackedWidget->grab();
            }
            ok = ok && search->exportTo(book);
            k.page.push_back(t.nsecsElapsed() / 1e6);
            perf_control("disable\n");
            ok = ok && QFile::exists(book + ".xlsx");
            const Buckets pageShown{search->getTypeTime(search->m_listEnter.size()), search->m_listEnter,
                                    search->m_listStay, search->m_listExit};
            k.buckets = search->m_listEnter.size();
            // The reference: the same body, labels and folder.
            QJsonArray chn, kindsArr, grp, grpKinds;
            for (int c = 0; c < kChannels; ++c) {
                chn.append(c);
                kindsArr.append(0);
            }
            for (int g = 1; g <= groupsListed; ++g) {
                grp.append(search->m_pListWidgetGroup->item(g)->type());
                grpKinds.append(0);
            }
            static const char* const kNames[] = {"Day", "Week", "Month", "Year"};
            const QJsonObject body{{"Channels", chn},  {"Groups", grp},         {"ReportType", kNames[k.index]},
                                   {"Date", lastYear.toString("yyyy-MM-dd")},   {"ChnObjType", kindsArr},
                                   {"GrpObjType", grpKinds}};
            runFor(50);
            const double r = ref.run(body, pageShown.labels, bench.root.filePath(QStringLiteral("reference.xlsx")));
            ok = ok && r > 0;
            k.reference.push_back(r);
            k.request.push_back(ref.requestMs);
            k.whole.push_back(r + ref.requestMs);
            k.same = k.same && ref.shown == pageShown;
            if (!(ref.shown == pageShown))
                std::fprintf(stderr, "%s: the reference's cells differ from the page's\n", k.name);
            std::fprintf(stderr, "round %d %s: page %.1f ms, reference %.1f ms (its request %.1f ms)\n", round + 1,
                         k.name, k.page.back(), r, ref.requestMs);
        }
    }
    close(bench.stopChild);

    bool met = ok;
    std::string figures;
    for (Kind& k : kinds) {
        const double p = median(k.page), r = median(k.reference), q = median(k.request), w = median(k.whole);
        // The request on both sides: the page waits for the same answer.
        const double ratio = r > 0 && q > 0 ? p / w : 0;
        met = met && k.same && ratio > 0 && ratio <= kGoal;
        char b[320];
        std::snprintf(b, sizeof b,
                      "\"%s_page_ms\":%.1f,\"%s_reference_ms\":%.1f,\"%s_reference_request_ms\":%.1f,"
                      "\"%s_ratio\":%.3f,\"%s_ratio_without_reference_request\":%.3f,\"%s_buckets\":%d,"
                      "\"%s_same_cells\":%s,",
                      k.name, p, k.name, w, k.name, q, k.name, ratio, k.name, r > 0 ? p / r : 0.0, k.name,
                      k.buckets, k.name, k.same ? "true" : "false");
        figures += b;
    }
    std::printf("{\"bench\":\"scenestats\",\"ok\":%s,\"channels\":%d,\"groups\":%d,\"rounds\":%d,%s"
                "\"goal\":%.1f,\"load_average\":%.2f,\"met\":%s}\n",
                ok ? "true" : "false", kChannels, groupsListed, kRounds, figures.c_str(), kGoal, load_average(),
                met ? "true" : "false");
    std::fflush(stdout);
    bench.root.remove(); // _exit skips its destructor
    _exit(met ? 0 : 2);
}
