// The fisheye display-mode panel: what each button emits, what a mounting
// switch re-applies, and the two resets.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztfisheyemodewidget.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// Flattens the recorded signals into ints in emission order, so one comparison checks the values,
// their order and their number.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << int(args.at(0).value<FISHEYE_COMB_TYPE_E>());
    return out;
}

QWidget* currentPage(ZTFisheyeModeWidget& panel)
{
    return panel.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
}

// The index of the checked button of each list, as the live dialog saves them.
QList<int> checkedIndexes(const ZTFisheyeModeWidget& p)
{
    QList<int> out;
    for (const QList<QAbstractButton*>* list :
         {&p.m_mountBtnList, &p.m_ceilBtnList, &p.m_wallBtnList, &p.m_desktopBtnList, &p.m_tiltBtnList}) {
        // -1 stands for a list with nothing checked. With several checked the last one wins, so a
        // 0 proves that the first button is the only checked one. The five results come in the
        // order mounting, ceiling, wall, desktop, tilt.
        int checked = -1;
        for (int i = 0; i < list->size(); ++i)
            if (list->at(i)->isChecked())
                checked = i;
        out << checked;
    }
    return out;
}

} // namespace

TEST(FisheyeModePanel, EachPageEmitsOnlyItsOwnRange)
{
    // Must precede the spy: a spy made from signature text looks the argument type up by this very
    // name to be able to store it.
    qRegisterMetaType<FISHEYE_COMB_TYPE_E>("FISHEYE_COMB_TYPE_E");
    ZTFisheyeModeWidget panel;
    QSignalSpy spy(&panel, SIGNAL(setFisheyeModeReq(FISHEYE_COMB_TYPE_E)));
    ASSERT_TRUE(spy.isValid()) << "connected by the alias's signature text";
    EXPECT_EQ(spy.size(), 0) << "building emits nothing";
    EXPECT_EQ(checkedIndexes(panel), QList<int>({0, 0, 0, 0, 0}));
    EXPECT_EQ(currentPage(panel)->objectName(), QStringLiteral("m_pCeilWidget"));

    // One mounting page: its buttons, the index of its mounting button, its object name and the
    // value each button emits, in list order.
    struct Row {
        const QList<QAbstractButton*>* list;
        int mounting;
        const char* page;
        QList<int> emitted;
    };
    // The values follow the button order, which is not numeric: ceiling button 3 emits 5 and
    // button 5 emits 4. The pages cover 0-12, 25-32, 13-24 and 33-40, so no value belongs to two
    // of them.
    const Row table[] = {
        {&panel.m_ceilBtnList, 0, "m_pCeilWidget", {0, 1, 2, 5, 6, 4, 3, 7, 8, 9, 10, 11, 12}},
        {&panel.m_wallBtnList, 1, "m_pWallWidget", {25, 26, 27, 28, 29, 30, 31, 32}},
        {&panel.m_desktopBtnList, 2, "m_pDesktopWidget", {13, 14, 15, 18, 17, 16, 19, 20, 21, 22, 23, 24}},
        {&panel.m_tiltBtnList, 3, "m_pTileWidget", {33, 34, 35, 36, 37, 38, 39, 40}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.page);
        spy.clear();
        // In the first row the ceiling mounting is already checked, and its click must emit all
        // the same. No page has been touched before its turn, so the expected value is that of its
        // first button.
        panel.m_mountBtnList.at(r.mounting)->click();
        EXPECT_EQ(currentPage(panel)->objectName(), QLatin1String(r.page));
        ASSERT_EQ(values(spy), QList<int>({r.emitted.first()})) << "a mounting switch applies the page's choice";
        spy.clear();
        for (QAbstractButton* b : *r.list) {
            EXPECT_FALSE(b->toolTip().startsWith(QLatin1Char('['))) << "a written tooltip";
            b->click();
        }
        // One value per click, including the first button, which was already checked when clicked.
        // The loop leaves the last button checked for the repeat below.
        EXPECT_EQ(values(spy), r.emitted);
        spy.clear();
        r.list->last()->click();
        EXPECT_EQ(values(spy), QList<int>({r.emitted.last()})) << "the checked button emits again";
    }
    EXPECT_EQ(panel.m_mountBtnList.at(0)->toolTip(), LoadStringFromID(1392));
    // Every picture the buttons name is built into the resources.
    for (const char* name : {"ceil", "ceil_on", "wall", "wall_on", "desktop", "desktop_on", "tile", "tile_on",
                             "Fisheye", "VR", "Cylinder", "2ptz", "4ptz", "panorama", "panorama180",
                             "panorama180_3ptz", "panorama180_8ptz", "panorama360", "360_ptz", "360_3ptz",
                             "360_6ptz", "360_8ptz", "3ptz", "8ptz"}) {
        const QString url = ResFun::GetPngResUrlByName(QStringLiteral("fisheye/") + QLatin1String(name), true);
        EXPECT_TRUE(QFile::exists(url)) << url.toStdString();
    }
    panel.show();
    panel.grab().save(clienttest::outputDir() + QStringLiteral("/fisheye-mode-panel.png"));
}

TEST(FisheyeModePanel, AMountingSwitchReappliesThatPagesChoiceAndTheResetsRestore)
{
    ZTFisheyeModeWidget panel;
    QSignalSpy spy(&panel, &ZTFisheyeModeWidget::setFisheyeModeReq);
    // Index and value agree here because the ceiling order departs from the numbers only at
    // indexes 3 to 6.
    panel.m_ceilBtnList.at(8)->click();      // 8
    panel.m_mountBtnList.at(1)->click();     // the wall page, untouched: 25
    panel.m_mountBtnList.at(0)->click();     // back: 8
    panel.m_mountBtnList.at(0)->click();     // the checked mounting again: 8
    // The ceiling mounting is still selected at this point; desktop button 5 emits 16 as listed in
    // the table of the test above.
    panel.m_desktopBtnList.at(5)->click();   // a page not shown still emits its own value: 16
    EXPECT_EQ(values(spy), QList<int>({8, 25, 8, 8, 16}));

    // resetFishBtn: the defaults everywhere, exactly one 0, also at defaults.
    panel.m_mountBtnList.at(3)->click();
    // Leaves the tilt page shown with its button 4 checked, while ceiling button 8 and desktop
    // button 5 are still checked from before, so the reset has hidden pages to put back too.
    panel.m_tiltBtnList.at(4)->click();
    // Round 0 resets changed choices; round 1 resets a panel already at its defaults and must
    // still emit its single 0.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        spy.clear();
        panel.resetFishBtn();
        EXPECT_EQ(values(spy), QList<int>({0}));
        EXPECT_EQ(checkedIndexes(panel), QList<int>({0, 0, 0, 0, 0}));
        EXPECT_EQ(currentPage(panel)->objectName(), QStringLiteral("m_pCeilWidget"));
    }

    // restoreFishMode: the starting checks and the ceiling page, silently.
    panel.m_mountBtnList.at(2)->click();
    panel.m_desktopBtnList.at(7)->click();
    // The wall page is not shown, so this choice checks that the restore reaches hidden pages as
    // well.
    panel.m_wallBtnList.at(3)->click();
    spy.clear();
    panel.restoreFishMode();
    // The one difference from resetFishBtn checked here: the end state is the same, but no
    // listener hears of it.
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(checkedIndexes(panel), QList<int>({0, 0, 0, 0, 0}));
    EXPECT_EQ(currentPage(panel)->objectName(), QStringLiteral("m_pCeilWidget"));
}
