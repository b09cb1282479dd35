// Smart search on the remote playback page against the device simulator:
// the mode's layout and buttons, a region drawn with the mouse on the
// window's grid overlay reaching the device cell by cell, only the files
// with motion there drawn (in the smart colour) and played, and the
// refusals of channels and devices the mode cannot search.
#include "playback_rig.h"

#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "sstoolbutton.h"
#include "widget_playback.h"
#include "widget_playback_smartrect.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "widget_video.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "zttreemodel.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/recordings.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

namespace {

uint64_t usOf(const char* text)
{
    QDateTime t = QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    t.setTimeSpec(Qt::UTC);
    return uint64_t(t.toSecsSinceEpoch()) * 1000000ull;
}

QString beginOf(const _recfile_info_t& r)
{
    return QString::asprintf("%02d:%02d:%02d", recHour(r.begin), recMinute(r.begin), recSecond(r.begin));
}

QStringList barBegins(Widget_Playback* page, int window)
{
    QStringList out;
    for (const _recfile_info_t& r : page->timeLine()->getAllRecFiles(window))
        out << beginOf(r);
    return out;
}

bool allSmartColoured(Widget_Playback* page, int window)
{
    for (const _recfile_info_t& r : page->timeLine()->getAllRecFiles(window))
        if (r.fillColor != QColor(0, 85, 255))
            return false;
    return true;
}

// The regions the device was asked for, as "ch=N w0,w1,...,w17".
std::vector<std::string> smartRegions(zt_devsim::Device& sim)
{
    std::vector<std::string> out;
    for (const std::string& l : sim.features().search_log())
        if (l.rfind("smart region ", 0) == 0)
            out.push_back(l.substr(13));
    return out;
}

std::string words(const std::array<quint32, 18>& w)
{
    QStringList parts;
    for (quint32 v : w)
        parts << QString::number(v);
    return parts.join(QLatin1Char(',')).toStdString();
}

// A left-button drag from a to b, as the widget's own handlers get it.
void drag(QWidget* target, QPoint a, QPoint b)
{
    auto send = [target](QEvent::Type type, QPoint p, Qt::MouseButtons held) {
        QMouseEvent e(type, p, target->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, a, Qt::LeftButton);
    send(QEvent::MouseMove, (a + b) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::NoButton);
}

QAbstractButton* button(Widget_Playback* page, const char* name)
{
    return page->findChild<QAbstractButton*>(QLatin1String(name));
}

constexpr quint32 kAll = 0xFFFFFFFFu;

// A recorder whose day holds three files: no motion at 08:00 (a smart
// search never finds it), motion in the picture's top left corner at 12:30
// and in its bottom right at 19:15.
struct SmartRecorder {
    explicit SmartRecorder(bool smart)
    {
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        cfg.media = zt_devsim::MediaKind::H264;
        cfg.record_frames = 100000;
        cfg.smart_search = smart;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        std::array<uint32_t, 18> topLeft{}, bottomRight{};
        for (int r = 0; r < 3; ++r)
            topLeft[size_t(r)] = 0xFu; // columns 0-3
        for (int r = 12; r < 15; ++r)
            bottomRight[size_t(r)] = 0xFu << 18; // columns 18-21
        sim->recordings().make_segments(0, {{usOf("2026-03-05 08:00:00"), 250, 1, {}},
                                            {usOf("2026-03-05 12:30:00"), 250, 2, topLeft},
                                            {usOf("2026-03-05 19:15:00"), 250, 1, bottomRight}});
        sim->recordings().make_segments(1, {{usOf("2026-03-05 09:00:00"), 250, 1, topLeft}});
    }
    std::unique_ptr<zt_devsim::Device> sim;
};

class SmartSearch : public ::testing::Test
{
protected:
    SmartRecorder smart{true};
    pbtest::Rig rig;
};

} // namespace

TEST_F(SmartSearch, ARegionDrawnWithTheMouseFindsAndPlaysOnlyTheMotionThere)
{
    pbtest::Recorder r = rig.recorder(1, 2, smart.sim->port());
    ASSERT_TRUE(rig.online(r.device));
    Widget_Playback* page = rig.page();
    // Within the screen, for the screenshot.
    page->resize(1270, 860);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QSignalSpy running(page, &Widget_Playback::smartPlayBackSig);

    // Entering the mode: one window, the mode's own buttons.
    ASSERT_EQ(page->currentLayout(), 1);
    const char* const normalOnly[] = {"m_pBtnPlayAll", "m_pBtnStopAll", "m_pBtnDownload", "m_pBtnClipVideo",
                                      "m_pBtnFullScreen", "m_pBtnLayoutMenu", "m_pBtnFisheye"};
    QMap<QString, bool> shownBefore;
    for (const char* n : normalOnly)
        shownBefore[QLatin1String(n)] = !button(page, n)->isHidden();
    QAbstractButton* mode = button(page, "m_pBtnSmartSearch");
    ASSERT_TRUE(mode->isVisible());
    mode->click();
    EXPECT_TRUE(page->m_bSmartSearch);
    EXPECT_TRUE(tree->m_bSmartSearch);
    EXPECT_EQ(page->currentLayout(), 0);
    EXPECT_EQ(page->savedLayout(), 1);
    for (const char* n : normalOnly)
        EXPECT_TRUE(button(page, n)->isHidden()) << n;
    EXPECT_FALSE(button(page, "m_pBtnPlaySmart")->isEnabled());
    EXPECT_TRUE(page->smartSearchTool()->isVisible());
    EXPECT_TRUE(page->smartClearTool()->isVisible());
    Widget_Playback_Video* w = page->currentWindow();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->m_bSmartMode);
    const int row = w->getWndIndex();

    // One channel only: the tree refuses a second.
    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    rig.popups.clear();
    EXPECT_FALSE(rig.check(r.channels[1], true));
    EXPECT_TRUE(rig.popups.showedText(1391)) << rig.popups.lastText().toStdString();
    ASSERT_TRUE(clienttest::waitFor([&] { return page->calendar()->curMonthHasRecord(); }, 20000));

    // The tools want records and a playback first.
    rig.popups.clear();
    page->smartSearchTool()->click();
    EXPECT_TRUE(rig.popups.showedText(1389));
    page->searchRecFilesByDay();
    rig.popups.clear();
    page->smartSearchTool()->click();
    EXPECT_TRUE(rig.popups.showedText(1390));

    // The search button asks for the whole picture: every file with motion.
    std::array<quint32, 18> all;
    all.fill(kAll);
    const std::string whole = "ch=0 " + words(all);
    EXPECT_EQ(smartRegions(*smart.sim), std::vector<std::string>{whole});
    EXPECT_EQ(barBegins(page, row), (QStringList{"12:30:00", "19:15:00"}));
    EXPECT_TRUE(allSmartColoured(page, row));

    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    widget_playback_SmartRect* overlay = w->smartOverlay();
    EXPECT_TRUE(overlay->isVisible()) << "the grid lies over a smart-mode playback";
    EXPECT_EQ(overlay->size(), w->renderWidget()->size());
    EXPECT_EQ(overlay->pos(), w->renderWidget()->mapToGlobal(QPoint(0, 0)));
    ASSERT_GE(running.size(), 1);
    EXPECT_TRUE(running.last().at(0).toBool());
    const QSize cell = overlay->cellSize();
    ASSERT_GT(cell.width(), 4);
    ASSERT_GT(cell.height(), 4);
    auto centre = [cell](int row, int column) {
        return QPoint(column * cell.width() + cell.width() / 2, row * cell.height() + cell.height() / 2);
    };

    // Each drawn region reaches the device cell by cell; only the files with
    // motion there come back, and the window plays them.
    std::array<quint32, 18> topLeft{}, bottomRight{}, middle{};
    topLeft[0] = topLeft[1] = 0x7u; // rows 0-1, columns 0-2
    bottomRight[13] = bottomRight[14] = 0x3u << 20; // rows 13-14, columns 20-21
    middle[7] = 1u << 10;
    struct Case {
        const char* name;
        // The drag on the overlay, or on the window itself (title bar
        // above the picture), or none.
        enum { Overlay, Window, Nothing } road;
        QPoint from, to;
        std::array<quint32, 18> drawn;
        QStringList found;
    } cases[] = {
        {"nothing drawn asks for the whole picture", Case::Nothing, {}, {}, {}, {"12:30:00", "19:15:00"}},
        {"the top left corner on the overlay", Case::Overlay, {3, 3},
         {2 * cell.width() + 3, cell.height() + 3}, topLeft, {"12:30:00"}},
        {"the bottom right corner through the window", Case::Window, centre(14, 21), centre(13, 20), bottomRight,
         {"19:15:00"}},
        {"a cell without motion finds nothing", Case::Overlay, centre(7, 10), centre(7, 10) + QPoint(3, 3), middle,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(w->m_bPlaying);
        page->smartClearTool()->click();
        EXPECT_EQ(words(*w->getSmartRegion()), words({})) << "the clear tool empties the drawing";
        if (c.road == Case::Overlay) {
            drag(overlay, c.from, c.to);
        } else if (c.road == Case::Window) {
            // The window hands its points on below its title bar.
            const int title = w->findChild<QWidget*>(QStringLiteral("titlebar"))->height();
            drag(w, c.from + QPoint(0, title), c.to + QPoint(0, title));
        }
        EXPECT_EQ(words(*w->getSmartRegion()), words(c.drawn));
        const size_t asked = smartRegions(*smart.sim).size();
        rig.popups.clear();
        page->smartSearchTool()->click();
        const std::vector<std::string> regions = smartRegions(*smart.sim);
        ASSERT_EQ(regions.size(), asked + 1);
        EXPECT_EQ(regions.back(), c.road == Case::Nothing ? whole : "ch=0 " + words(c.drawn));
        EXPECT_EQ(barBegins(page, row), c.found);
        EXPECT_TRUE(allSmartColoured(page, row));
        if (c.found.isEmpty()) {
            EXPECT_TRUE(rig.popups.showedText(155)) << rig.popups.lastText().toStdString();
            EXPECT_FALSE(w->m_bPlaying);
            EXPECT_FALSE(overlay->isVisible());
            continue;
        }
        ASSERT_TRUE(w->m_bPlaying) << "the window plays what the region found";
        EXPECT_FALSE(page->calendar()->isEnabled());
        EXPECT_TRUE(overlay->isVisible());
        EXPECT_EQ(words(*w->getSmartRegion()), words(c.drawn)) << "the drawing stays over the picture";
        ASSERT_TRUE(clienttest::waitFor([&] { return w->dateLabel()->text().startsWith(QLatin1String("2026-03-05")); },
                                        20000))
            << w->dateLabel()->text().toStdString();
        if (c.road == Case::Window) {
            // The marked cells over the picture on the screen (the overlay
            // was shown again as the window played: its drawing may lag).
            const QPoint origin = overlay->mapToGlobal(QPoint()) - page->mapToGlobal(QPoint());
            const QPoint edge = origin + QPoint(20 * cell.width(), 13 * cell.height() + cell.height() / 2);
            QColor seen;
            EXPECT_TRUE(clienttest::waitFor(
                [&] {
                    seen = QColor(pbtest::screenShot(page).pixel(edge));
                    return seen == QColor(255, 0, 0);
                },
                10000))
                << "a marked cell's red edge: " << seen.name().toStdString() << " at " << edge.x() << "," << edge.y()
                << " overlay " << overlay->geometry().x() << "," << overlay->geometry().y() << " "
                << overlay->width() << "x" << overlay->height() << " shown " << overlay->isVisible();
            // As a desktop that blends windows shows it (this X server has
            // no compositor, so the overlay's clear parts are black here).
            overlay->hide();
            QTest::qWait(300);
            QImage shot = pbtest::screenShot(page);
            overlay->show();
            {
                QPainter p(&shot);
                p.setOpacity(0.7);
                p.drawPixmap(origin, overlay->grab());
            }
            shot.save(clienttest::outputDir() + QStringLiteral("/remote_playback_smart_search.png"));
        }
    }

    // Searching the whole picture again (the search button) forgets the drawing.
    page->searchRecFilesByDay();
    EXPECT_EQ(smartRegions(*smart.sim).back(), whole);
    EXPECT_EQ(words(*w->getSmartRegion()), words({}));
    EXPECT_EQ(barBegins(page, row).size(), 2);

    // While a window plays the mode stays; leaving the page stops it.
    page->playOrPause();
    ASSERT_TRUE(w->m_bPlaying);
    rig.popups.clear();
    mode->click();
    EXPECT_TRUE(rig.popups.showedText(823));
    EXPECT_TRUE(page->m_bSmartSearch);
    page->updateSmartWidgetSate();
    EXPECT_FALSE(w->m_bPlaying);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(running.last().at(0).toBool());

    // Leaving the mode empties the window and gives the layout and buttons back.
    mode->click();
    EXPECT_FALSE(page->m_bSmartSearch);
    EXPECT_FALSE(tree->m_bSmartSearch);
    EXPECT_FALSE(w->m_bSmartMode);
    EXPECT_EQ(page->currentLayout(), 1);
    for (const char* n : normalOnly)
        EXPECT_EQ(!button(page, n)->isHidden(), shownBefore[QLatin1String(n)]) << n;
    EXPECT_TRUE(button(page, "m_pBtnPlaySmart")->isEnabled());
    EXPECT_FALSE(page->smartSearchTool()->isVisible());
    EXPECT_FALSE(page->smartClearTool()->isVisible());
    EXPECT_EQ(w->getChannel(), nullptr);
    EXPECT_TRUE(barBegins(page, row).isEmpty());
    EXPECT_EQ(r.channels[0]->m_nPlaybackCheck, 0);
    EXPECT_FALSE(page->calendar()->curMonthHasRecord()) << "its calendar marks are gone";
    // Two channels may be checked again.
    EXPECT_TRUE(rig.check(r.channels[0], true));
    EXPECT_TRUE(rig.check(r.channels[1], true));
}

TEST_F(SmartSearch, DevicesWithoutItAreRefusedAndTheSingleLayoutStays)
{
    SmartRecorder plain(false);
    pbtest::Recorder r = rig.recorder(1, 2, plain.sim->port());
    ASSERT_TRUE(rig.online(r.device));
    Widget_Playback* page = rig.page();
    QAbstractButton* mode = button(page, "m_pBtnSmartSearch");

    // From layout 4: entering saves it, leaving applies it.
    mode->click();
    mode->click();
    EXPECT_EQ(page->currentLayout(), 1);
    // Entered from the single window: it stays and the saved layout with it.
    page->SetScreenLayout(0);
    mode->click();
    EXPECT_EQ(page->currentLayout(), 0);
    EXPECT_EQ(page->savedLayout(), 1);

    page->calendar()->setSelectDate(QDate(2026, 3, 5));
    ASSERT_TRUE(rig.check(r.channels[0], true));
    ASSERT_TRUE(clienttest::waitFor([&] { return page->calendar()->curMonthHasRecord(); }, 20000));
    rig.popups.clear();
    page->searchRecFilesByDay();
    EXPECT_TRUE(rig.popups.showedText(1437)) << rig.popups.lastText().toStdString();
    EXPECT_TRUE(smartRegions(*plain.sim).empty()) << "nothing asked of the device";
    EXPECT_TRUE(page->timeLine()->getAllRecFiles(page->currentWindow()->getWndIndex()).isEmpty());

    mode->click();
    EXPECT_EQ(page->currentLayout(), 1);
}
