// The playback time line painted into a QImage with a day of dense records
// on four rows (a record every half minute, and a heavier set of one every
// ten seconds), at every zoom step, against a plain QPainter loop that fills
// the same bar rectangles into a QImage of the same size (bars narrower than
// a pixel merged into their pixel column on both sides). Runs interleave;
// the median of each side counts. Last line: one JSON object with the
// medians and "ratio" (time line / plain loop) per set and step (goal: at
// most 2 at every step).
#include "../bench_client.h"
#include "globalarg.h"
#include "widget_playback_timectrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRuns = 41;
constexpr int kWidth = 1600;
constexpr int kHeight = 130;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

_recfile_info_t record(int beginSec, int endSec, unsigned type)
{
    _recfile_info_t r;
    r.begin = makeRecDateTime(2024, 5, 8, beginSec / 3600, (beginSec / 60) % 60, beginSec % 60);
    r.end = makeRecDateTime(2024, 5, 8, endSec / 3600, (endSec / 60) % 60, endSec % 60);
    r.recordType = type;
    r.fillColor = Widget_Playback_TimeCtrl::recordTypeColor(type, false);
    return r;
}

// The bars the time line draws for one row, as rectangles: a bar narrower
// than a pixel takes its pixel column, and the bars that fall into one
// column are filled once, in the colour of the last (as the time line does).
void plainBars(QPainter& p, const Widget_Playback_TimeCtrl& line, const std::vector<_recfile_info_t>& recs, int row)
{
    const int y = 30 + 25 * row;
    int px1 = 0, px2 = 0;
    QColor pc;
    for (const _recfile_info_t& r : recs) {
        const int xb = line.ChangeTimeToPos(recHour(r.begin), recMinute(r.begin), recSecond(r.begin));
        const int xe = std::min(line.ChangeTimeToPos(recHour(r.end), recMinute(r.end), recSecond(r.end)),
                                12 * line.divisionWidth());
        const int x1 = xb < 0 ? 120 : xb + 120;
        const int x2 = xe + (xb == xe ? 121 : 120);
        if (x2 <= x1)
            continue;
        if (x1 > px1 || x2 < px2) {
            if (px2 > px1)
                p.fillRect(QRect(px1, y, px2 - px1, 20), pc);
        }
        px1 = x1;
        px2 = x2;
        pc = r.fillColor;
    }
    if (px2 > px1)
        p.fillRect(QRect(px1, y, px2 - px1, 20), pc);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A home of its own: the client's start writes its zentor/ tree there.
    QTemporaryDir root;
    qputenv("HOME", QFile::encodeName(root.path()));
    QApplication app(argc, argv);
    if (!startClientIn(root))
        return 1;
    GlobalArg::supportPlayBackWnd() = 4;

    struct Set {
        const char* name;
        int step;
    };
    const Set sets[] = {{"every30s", 30}, {"every10s", 10}};
    QString json = QStringLiteral("{\"bench\":\"timeline\",\"width\":%1,\"runs\":%2").arg(kWidth).arg(kRuns);
    double worst = 0;
    for (const Set& set : sets) {
        Widget_Playback_TimeCtrl line;
        line.setSearchChlNum(4);
        line.resize(kWidth, kHeight);
        line.show();
        std::vector<_recfile_info_t> recs;
        const unsigned types[] = {1, 2, 8, 64};
        for (int s = 0; s + set.step <= 86400; s += set.step)
            recs.push_back(record(s, s + set.step - 5, types[(s / set.step) % 4]));
        for (int w = 0; w < 4; ++w)
            for (const _recfile_info_t& r : recs)
                line.AddWndRecTime(w, r, r.recordType);
        for (int zoom = 0; zoom <= 5; ++zoom) {
            while (line.zoomIndex() < zoom)
                line.btnZoomOut();
            QImage a(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            QImage b(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            std::vector<double> mine, plain;
            for (int run = 0; run < kRuns; ++run) {
                QElapsedTimer t;
                t.start();
                line.render(&a);
                mine.push_back(t.nsecsElapsed() / 1e6);
                t.restart();
                {
                    QPainter p(&b);
                    for (int w = 0; w < 4; ++w)
                        plainBars(p, line, recs, w);
                }
                plain.push_back(t.nsecsElapsed() / 1e6);
            }
            const double m = median(mine);
            const double r = median(plain);
            const double ratio = r > 0 ? m / r : 0;
            worst = std::max(worst, ratio);
            json += QStringLiteral(",\"%1_zoom%2_ms\":%3,\"%1_zoom%2_plain_ms\":%4,\"%1_zoom%2_ratio\":%5")
                        .arg(QLatin1String(set.name))
                        .arg(zoom)
                        .arg(m, 0, 'f', 3)
                        .arg(r, 0, 'f', 3)
                        .arg(ratio, 0, 'f', 2);
        }
    }
    const bool met = worst <= 2.0;
    json += QStringLiteral(",\"worst_ratio\":%1,\"goal\":2,\"goal_met\":%2}")
                .arg(worst, 0, 'f', 2)
                .arg(QLatin1String(met ? "true" : "false"));
    std::printf("%s\n", qPrintable(json));
    return met ? 0 : 2;
}
