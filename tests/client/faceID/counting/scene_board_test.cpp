// The occupancy board and the live counts view's own controls: the board's
// state by the record, its pictures in their proportions and in turn, its
// requests to leave full screen; the Live and Map modes, the layout picker
// by login mode and the information overlay button.
#include "sstoolbutton.h"
#include "inprocess_test.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "sstoolbutton.h"
#include "model_servicelocator.h"
#include "ztaiscene.h"
#include "ztappsettings.h"
#include "ztaiscenescreen.h"
#include "ztsceneadvertising.h"
#include "sstoolbutton.h"
#include "ztscenegroupchannel.h"
#include "ztscenegroupemap.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The exit count 1 and stay count 4 are fixed because the state test compares their labels with
// exactly "1" and "4"; a test that needs other figures overwrites the fields afterwards. In the
// cases below, objType 1 goes with the human icons, 2 with the car icons, and 0 stands for an
// unknown kind.
displayNumbar boardRecord(int available, int enter, int objType)
{
    displayNumbar r;
    r.AvailableCnt = available;
    r.EnterCnt = enter;
    r.ExitCnt = 1;
    r.StayCnt = 4;
    r.ObjType = objType;
    return r;
}

// Encodes a picture of one plain colour as PNG in base64, the form the boards here are given their
// pictures in. With a single colour, one sampled pixel is enough to tell which picture is painted.
// The buffer has to be open for writing before save() can fill the byte array.
QByteArray pngBase64(const QSize& size, const QColor& colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes.toBase64();
}

} // namespace

// The panel hands the board its icon when the board opens; the counts that
// follow set the icon for their state again, even one equal to the last.
TEST(SceneBoard, TheCountsAfterAnIconFromThePanelShowTheirOwnIcon)
{
    // Declared before the widgets so that it is destroyed after them; the other tests keep the
    // same order.
    modeltest::Registry r;
    ztSceneAdvertising board(nullptr);
    // No places left while 3 have entered is the full state, which is why the icon expected at the
    // end is the red one.
    const displayNumbar full = boardRecord(0, 3, 1);
    board.setnumber(&full);
    // Reads the label anew at each call and returns a copy, so an image taken earlier does not
    // change when the board's icon does.
    auto shown = [&] { return board.label_2->pixmap(Qt::ReturnByValue).toImage(); };
    const QImage own = shown();
    ASSERT_FALSE(own.isNull());
    QPixmap other(8, 8);
    other.fill(Qt::blue);
    board.setCurIcon(&other);
    EXPECT_EQ(shown(), other.toImage());
    // The record is the same as before on purpose. A board that skipped the icon because its state
    // had not changed would still show the blue one here.
    board.setnumber(&full);
    EXPECT_EQ(shown(), own);
    EXPECT_EQ(board.iconName(), QStringLiteral("faceID/human_red"));
}

// Each case first puts the board into another state or kind with `before`, then applies `record`.
// The expected icon therefore can't be a leftover or the board's initial look, except in the
// unknown-kind case, where the leftover is exactly what is expected.
TEST(SceneBoard, StateFollowsTheRecord)
{
    modeltest::Registry r;
    struct Case {
        const char* what;
        displayNumbar before, record;
        const char* icon;
        int prompt;
        const char* colour;
    };
    // The board is full only when the available count is exactly 0 and somebody has entered: (0,
    // 3) gives red and prompt 1655, while (0, 0) and (-2, 3) both give green and prompt 1654.
    const Case cases[] = {
        // Nothing entered: free, for the kind the scene counts.
        {"persons, nothing entered", boardRecord(5, 2, 2), boardRecord(0, 0, 1), "faceID/human_green", 1654, "green"},
        {"vehicles, nothing entered", boardRecord(5, 2, 1), boardRecord(0, 0, 2), "faceID/car_green", 1654, "green"},
        {"vehicles full", boardRecord(5, 2, 1), boardRecord(0, 3, 2), "faceID/car_red", 1655, "red"},
        {"persons full", boardRecord(5, 2, 2), boardRecord(0, 3, 1), "faceID/human_red", 1655, "red"},
        {"persons with room", boardRecord(0, 3, 1), boardRecord(7, 3, 1), "faceID/human_green", 1654, "green"},
        {"a negative room is room", boardRecord(0, 3, 1), boardRecord(-2, 3, 1), "faceID/human_green", 1654, "green"},
        // An unknown kind keeps the state the board had.
        {"unknown kind keeps the state", boardRecord(0, 3, 2), boardRecord(9, 5, 0), "faceID/car_red", 1655, "red"},
    };
    for (const Case& c : cases) {
        ztSceneAdvertising board(nullptr);
        board.setnumber(&c.before);
        board.setnumber(&c.record);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(board.iconName(), QLatin1String(c.icon));
        EXPECT_EQ(board.m_pLabPlease_2->text(), LoadStringFromID(c.prompt));
        EXPECT_EQ(board.m_pLabAvailable_2->styleSheet(), QStringLiteral("color:%1;").arg(QLatin1String(c.colour)));
        EXPECT_EQ(board.m_pIntAvailable_2->styleSheet(),
                  QStringLiteral("font-size: 25px;color:%1;").arg(QLatin1String(c.colour)));
        // The numbers always follow.
        EXPECT_EQ(board.m_pIntAvailable_2->text(), QString::number(c.record.AvailableCnt));
        // This holds for the unknown kind too: after (9, 5, 0) the labels read 9 and 5 although
        // the icon, prompt and colour still say full from the record before.
        EXPECT_EQ(board.m_pIntEnter_2->text(), QString::number(c.record.EnterCnt));
        EXPECT_EQ(board.m_pIntExit_2->text(), QStringLiteral("1"));
        EXPECT_EQ(board.m_pIntStay_2->text(), QStringLiteral("4"));
    }
    ztSceneAdvertising board(nullptr);
    // A null record is accepted, and a new board then shows 0 places.
    board.setnumber(nullptr);
    EXPECT_EQ(board.m_pIntAvailable_2->text(), QStringLiteral("0"));
    // The texts go in as they are: the fourth argument ends up in the available label and the
    // fifth in the channel label, which sits in the top left corner.
    board.setScenedata("1", "2", "3", "4", "CH2");
    EXPECT_EQ(board.m_pLabCh_2->text(), QStringLiteral("CH2"));
    EXPECT_EQ(board.m_pLabCh_2->pos(), QPoint(0, 0));
    EXPECT_EQ(board.m_pIntAvailable_2->text(), QStringLiteral("4"));
}

TEST(SceneBoard, PicturesKeepTheirProportionsOrFillAndTakeTurns)
{
    modeltest::Registry r;
    struct Target {
        QSize area, image;
        bool keep;
        QRect expected;
    };
    // Worked through for the first row: 1000x500 at width 600 becomes 300 high, and the remaining
    // 100 is split into 50 above and below. In the 300x400 row, 450x500 would fit by width at
    // about 333 high, yet the full height is expected: 450 * 400 / 500 = 360 wide, so the left
    // edge is (300 - 360) / 2 = -30. Without keeping proportions the result is simply the whole
    // area.
    const Target targets[] = {
        {{600, 400}, {1000, 500}, true, {0, 50, 600, 300}},
        {{600, 400}, {500, 1000}, true, {200, 0, 200, 400}},
        {{600, 400}, {1000, 500}, false, {0, 0, 600, 400}},
        // Too tall when fitted by width: fitted by height.
        {{600, 200}, {1000, 500}, true, {100, 0, 400, 200}},
        // Wider than the area when fitted by height: spills over both sides.
        {{300, 400}, {450, 500}, true, {-30, 0, 360, 400}},
        {{600, 400}, {400, 400}, true, {100, 0, 400, 400}},
    };
    for (const Target& t : targets)
        EXPECT_EQ(ztSceneAdvertising::pictureTarget(t.area, t.image, t.keep), t.expected)
            << t.image.width() << "x" << t.image.height() << " in " << t.area.width() << "x" << t.area.height();

    ztSceneAdvertising board(nullptr);
    board.resize(860, 555);
    board.show();
    // The area size and the pixels read below depend on a window that has been laid out and shown,
    // so the test stops here if that fails.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    // QMap iterates in key order, so the leading letters of the names set the order of the turns:
    // a, b, c. The third entry does not give a picture.
    const QMap<QString, QByteArray> pictures{{"a-red.png", pngBase64({1000, 500}, Qt::red)},
                                             {"b-blue.png", pngBase64({1000, 500}, Qt::blue)},
                                             {"c-broken.png", QByteArray("bm90IGEgcGljdHVyZQ==")}};
    board.setImageMap(pictures);
    // No dwell time: the turns never start.
    board.setCurImageConfig(true, 0);
    board.openOrcloseTimer(true);
    EXPECT_FALSE(board.isRotating());
    // The dwell time is given in seconds and the interval reported in milliseconds, so 3 becomes
    // 3000. Starting the turns also selects the first picture at once, without waiting for an
    // interval.
    board.setCurImageConfig(true, 3);
    board.openOrcloseTimer(true);
    ASSERT_TRUE(board.isRotating());
    EXPECT_EQ(board.rotationInterval(), 3000);
    EXPECT_EQ(board.currentName(), QStringLiteral("a-red.png"));
    // Where a person looks: the picture fills the area's width, bars above and below.
    const QSize area = board.m_pWidImage->size();
    // The same calculation the first part of this test checked, used here to find where the bars
    // lie in the area's actual size.
    const QRect at = ztSceneAdvertising::pictureTarget(area, {1000, 500}, true);
    QImage shot = board.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(area.width() / 2, area.height() / 2)), QColor(Qt::red));
    // The bar is sampled halfway between the top edge and the picture. With an area of 860x555,
    // for example, the picture would be 430 high, start at 62 and be sampled at 31. When the bar
    // is 2 pixels or less there is nothing worth sampling.
    if (at.top() > 2) {
        EXPECT_NE(QColor(shot.pixel(area.width() / 2, at.top() / 2)), QColor(Qt::red));
    }
    // The picture is kept for a person to look at; whether saving worked does not affect the test.
    shot.save(QString::fromLocal8Bit(qgetenv("TEST_OUTPUT_DIR").isEmpty() ? "/tmp" : qgetenv("TEST_OUTPUT_DIR")) +
              "/scene_board.png");

    // The turns are made by direct calls, so the test need not wait out the 3 second interval.
    board.setNextImage();
    EXPECT_EQ(board.currentName(), QStringLiteral("b-blue.png"));
    shot = board.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(area.width() / 2, area.height() / 2)), QColor(Qt::blue));
    // A picture that does not decode paints nothing and loses nothing else.
    board.setNextImage();
    EXPECT_EQ(board.currentName(), QStringLiteral("c-broken.png"));
    EXPECT_TRUE(board.currentImage().isNull());
    shot = board.grab().toImage();
    // Blue was the picture before, so this shows that the old one is not left standing when the
    // next cannot be decoded.
    EXPECT_NE(QColor(shot.pixel(area.width() / 2, area.height() / 2)), QColor(Qt::blue));
    board.setNextImage();
    EXPECT_EQ(board.currentName(), QStringLiteral("a-red.png")) << "after the last the first again";

    // A new set starts at its first picture at the next turn.
    board.setImageMap({{"only.png", pngBase64({50, 50}, Qt::green)}});
    // The position reached in the old set must not carry over. With a single picture, the second
    // call wraps round to the same one.
    board.setNextImage();
    EXPECT_EQ(board.currentName(), QStringLiteral("only.png"));
    board.setNextImage();
    EXPECT_EQ(board.currentName(), QStringLiteral("only.png"));
    board.openOrcloseTimer(false);
    EXPECT_FALSE(board.isRotating());
    EXPECT_EQ(board.currentName(), QStringLiteral("only.png")) << "the picture stays when the turns stop";
    // With no pictures the start request has no effect, even though the dwell time is still 3
    // seconds.
    board.setImageMap({});
    board.openOrcloseTimer(true);
    EXPECT_FALSE(board.isRotating());
}

TEST(SceneBoard, RightClickAndEscapeAskToLeaveFullScreen)
{
    modeltest::Registry r;
    ztSceneAdvertising board(nullptr);
    board.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&board));
    // The board only emits the signal; the test has no receiver that would close it, so the same
    // board can be asked twice and the count adds up from 1 to 2.
    QSignalSpy leave(&board, &ztSceneAdvertising::exitFullScreen);
    // A left click and another key come first to show that not just any input asks to leave.
    QTest::mouseClick(&board, Qt::LeftButton);
    QTest::keyClick(&board, Qt::Key_Space);
    EXPECT_EQ(leave.count(), 0);
    QTest::mouseClick(&board, Qt::RightButton);
    EXPECT_EQ(leave.count(), 1);
    QTest::keyClick(&board, Qt::Key_Escape);
    EXPECT_EQ(leave.count(), 2);
}

// The group grid may run only when three things hold together: the group page is current, live
// mode is chosen and the view is displayed. Losing any one of them must hold it again.
TEST(SceneView, TheGroupGridStreamsOnlyWhileItsLiveTilesCanBeSeen)
{
    modeltest::Registry r;
    QWidget top;
    auto* v = new ztSceneGroupChannel(&top);
    top.resize(1100, 700);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    EXPECT_TRUE(v->m_GroupScreen->isHeld()) << "built hidden behind the channel page";
    // The steps act on one view in this order and each starts from the state the last one left.
    // "page back" releases the grid only because live mode was chosen before the page was left.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool held;
    } steps[] = {
        {"group page", [&] { v->setCurScreen(1); }, false},
        {"map mode", [&] { QTest::mouseClick(v->m_pBtnMap, Qt::LeftButton); }, true},
        {"live mode", [&] { QTest::mouseClick(v->m_pBtnLive, Qt::LeftButton); }, false},
        {"page left", [&] { v->setDisplaybar(false); }, true},
        {"page back", [&] { v->setDisplaybar(true); }, false},
        {"channel page", [&] { v->setCurScreen(0); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(v->m_GroupScreen->isHeld(), s.held) << s.what;
        // The channel grid is not held in any of these steps, not even while the group page is in
        // front.
        EXPECT_FALSE(v->m_ChannelScreen->isHeld()) << s.what;
    }
}

TEST(SceneView, MapModeHidesTheOperatingRowAndTheLayoutPickerFollowsTheLoginMode)
{
    modeltest::Registry r;
    // The login type is a static shared by the whole program, so it is remembered here and written
    // back once the device login has been tried.
    const int loginType = Model_ServiceLocator::zt_nLoginType;
    QWidget top;
    auto* v = new ztSceneGroupChannel(&top);
    top.resize(1100, 700);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    v->setCurScreen(1);
    EXPECT_EQ(v->m_pBtnLive->text(), LoadStringFromID(1651));
    EXPECT_EQ(v->m_pBtnMap->text(), LoadStringFromID(1652));
    EXPECT_EQ(v->m_pLabMode->text(), LoadStringFromID(1332));
    EXPECT_TRUE(v->m_GroupScreen->isVisible()) << "the group page shows the group's tiles";
    QTest::mouseClick(v->m_pBtnMap, Qt::LeftButton);
    EXPECT_TRUE(v->m_pBtnMap->isChecked());
    EXPECT_FALSE(v->m_pBtnLive->isChecked());
    EXPECT_EQ(v->stackedWidget->currentWidget(), v->m_GroupEMap);
    // Visibility is checked for whatever operatingControls() returns, so a control added to that
    // row is covered without changing the test.
    for (QWidget* w : v->operatingControls())
        EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
    // The mode stays over a page switch: back on the channel page the row shows.
    v->setCurScreen(0);
    for (QWidget* w : v->operatingControls())
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    v->setCurScreen(1);
    EXPECT_FALSE(v->m_pBtnNext->isVisible());
    QTest::mouseClick(v->m_pBtnLive, Qt::LeftButton);
    EXPECT_EQ(v->stackedWidget->currentWidget(), v->m_GroupScreen);
    for (QWidget* w : v->operatingControls())
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();

    // The picker changes the layout of the grid shown, and only that one.
    QTest::mouseClick(v->m_pBtnLayout, Qt::LeftButton);
    ASSERT_TRUE(v->m_pLayoutMenu->isVisible());
    // isHidden() tells whether the button itself was hidden, whatever the state of its parents, so
    // it fits a choice that the menu leaves out.
    EXPECT_FALSE(v->m_pLayoutMenu->m_pBtn128->isHidden()) << "the normal login offers up to 128 windows";
    QTest::mouseClick(v->m_pLayoutMenu->m_pBtn9, Qt::LeftButton);
    EXPECT_EQ(v->m_GroupScreen->tiles().size(), 9);
    // The channel grid still has its 4 tiles, which shows that the choice of 9 went to the group
    // grid alone.
    EXPECT_EQ(v->m_ChannelScreen->tiles().size(), 4);
    EXPECT_EQ(v->m_pLabPage->text(), QStringLiteral("/1"));
    v->m_pLayoutMenu->hide();

    Model_ServiceLocator::zt_nLoginType = 1;
    {
        // A second view is built after the login type has changed, and its menu is opened
        // directly. The block holds only EXPECT checks, which do not end the test, so the line
        // restoring the type is reached even when one fails.
        ztSceneGroupChannel devLogin(nullptr);
        devLogin.showLayoutMenu();
        EXPECT_TRUE(devLogin.m_pLayoutMenu->m_pBtn16->isHidden()) << "device login keeps to 9 windows";
        EXPECT_FALSE(devLogin.m_pLayoutMenu->m_pBtn9->isHidden());
        devLogin.m_pLayoutMenu->hide();
    }
    Model_ServiceLocator::zt_nLoginType = loginType;

    // The information overlay button turns the count bars off and on.
    const QString strip = v->m_pBtnShowInfo->styleSheet();
    QTest::mouseClick(v->m_pBtnShowInfo, Qt::LeftButton);
    EXPECT_NE(v->m_pBtnShowInfo->styleSheet(), strip) << "the strip is read from its other end";
    QTest::mouseClick(v->m_pBtnShowInfo, Qt::LeftButton);
    EXPECT_EQ(v->m_pBtnShowInfo->styleSheet(), strip);
}

// The counts change all the time: neither their state's text ("Welcome",
// "Full, please wait") nor their figures move the grid or the map beside
// them (a hotspot dragged on the map stays under the mouse), and the state's
// text is shown whole.
TEST(SceneView, TheCountsNeverMoveTheScreensBesideThem)
{
    modeltest::Registry r;
    QWidget top;
    auto* v = new ztSceneGroupChannel(&top);
    // The layout with no margins ties the view to the window's size, so a change in what the
    // counts ask for could show up as moved geometry.
    auto* box = new QHBoxLayout(&top);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(v);
    top.resize(990, 720);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    v->setCurScreen(1);
    QTest::mouseClick(v->m_pBtnMap, Qt::LeftButton);
    // Size changes from new texts are handled through posted layout requests. One round can post
    // another for an outer layout, hence several rounds before geometry is compared.
    auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    settle();
    // Taken after settling in map mode; every case is compared with these two rectangles rather
    // than with the case before it.
    const QRect screens = v->stackedWidget_2->geometry();
    const QRect map = v->m_GroupEMap->geometry();
    // Guards against a comparison that means nothing, such as a map that was never laid out and
    // keeps a tiny size throughout.
    ASSERT_GT(map.width(), 500);
    struct Case {
        const char* what;
        int available, enter, stay, exit;
    };
    // The figures agree with each other: those staying are those who entered less those who left,
    // as in 82 - 39 = 43 or 123456 - 23457 = 99999. The large ones try the widest numbers, and the
    // order switches the state's text back and forth.
    const Case cases[] = {
        {"nobody came yet", 20, 0, 0, 0},
        {"places left", 5, 40, 15, 25},
        {"full", 0, 82, 43, 39},
        {"full with large figures", 0, 123456, 99999, 23457},
        {"places again", 3, 82, 40, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        displayNumbar rec = boardRecord(c.available, c.enter, 1);
        rec.StayCnt = c.stay;
        rec.ExitCnt = c.exit;
        v->setnumber(&rec);
        settle();
        EXPECT_EQ(v->stackedWidget_2->geometry(), screens) << v->stackedWidget_2->width() << " wide, was " << screens.width();
        EXPECT_EQ(v->m_GroupEMap->geometry(), map) << v->m_GroupEMap->width() << " wide, was " << map.width();
        QLabel* please = v->m_pLabPlease;
        // The same rule as on the board: full needs 0 available and at least one entered, so the
        // first case still shows the free text even though 0 came in.
        EXPECT_EQ(please->text(), LoadStringFromID(c.available == 0 && c.enter != 0 ? 1655 : 1654));
        const QRect room = please->contentsRect();
        // Measures the text as wrapped at words within the label's contents. Both dimensions
        // matter, since a long word can be too wide and a wrapped text too high.
        const QRect needed = QFontMetrics(please->font()).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, please->text());
        EXPECT_LE(needed.width(), room.width()) << please->text().toStdString();
        EXPECT_LE(needed.height(), room.height()) << please->text().toStdString();
    }
}

TEST(SceneView, TheEditionFlagsPickThePageBackground)
{
    modeltest::Registry r;
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    ASSERT_TRUE(settings);
    // The flags belong to the settings object, not to a page, so changing them would also affect
    // pages built later; both are put back after the last case.
    const bool grey = settings->m_bDarkPalette, second = settings->m_bSceneBackground2;
    struct Case {
        bool grey, second;
        QColor page;
        bool greyPanel;
    };
    // 119 is 0x77, so the grey page has the same colour as the #777777 given to the counts panel.
    // The second background alone changes the page and leaves the panel without a style sheet.
    const Case cases[] = {
        {false, false, QColor(214, 226, 236), false},
        {true, false, QColor(119, 119, 119), true},
        {false, true, QColor(185, 185, 185), false},
        {true, true, QColor(119, 119, 119), true}, // the grey look wins
    };
    for (const Case& c : cases) {
        settings->m_bDarkPalette = c.grey;
        settings->m_bSceneBackground2 = c.second;
        // Built anew for each case, after both flags are set, so that the page sees them from its
        // construction on.
        ztAIScene page(nullptr);
        page.resize(800, 600);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        SCOPED_TRACE(testing::Message() << "grey " << c.grey << ", second " << c.second);
        EXPECT_EQ(page.palette().color(QPalette::Window), c.page);
        EXPECT_TRUE(page.autoFillBackground());
        // What a person sees: a pixel of the page outside its children.
        const QImage shot = page.grab().toImage();
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 2, shot.height() - 2)), c.page);
        if (c.greyPanel)
            EXPECT_EQ(page.m_pGroupChanelScene->countsPanel()->styleSheet(), QStringLiteral("background-color:#777777"));
        else
            EXPECT_TRUE(page.m_pGroupChanelScene->countsPanel()->styleSheet().isEmpty());
    }
    settings->m_bDarkPalette = grey;
    settings->m_bSceneBackground2 = second;
}

// Leaving full screen has to undo what is actually up, not what the current configuration would
// put up; otherwise the board would stay a separate window once its mode went off.
TEST(SceneView, TheBoardLeavesFullScreenEvenWhenBoardModeWentOffMeanwhile)
{
    modeltest::Registry r;
    QWidget top;
    auto* v = new ztSceneGroupChannel(&top);
    top.resize(900, 600);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    // The first flag turns board mode on and the last value is the dwell time in seconds, seen
    // below as an interval of 5000.
    v->ImageConfigChangeSlot(true, false, 5);
    v->setImageMaplist({{"a.png", pngBase64({40, 20}, Qt::red)}});
    QTest::mouseClick(v->m_pBtnadvertising, Qt::LeftButton);
    ztSceneAdvertising* board = v->m_pWidAdvertising;
    // Being a window means that the board has been taken out of its place in the view, while the
    // counts panel stays in the stack.
    ASSERT_TRUE(board->isWindow());
    EXPECT_TRUE(board->isRotating());
    EXPECT_EQ(board->rotationInterval(), 5000);
    EXPECT_EQ(v->countsPanel()->parentWidget(), v->stackedWidget_3);
    // The configuration turns the board off while it is up.
    v->ImageConfigChangeSlot(false, true, 5);
    QTest::keyClick(board, Qt::Key_Escape);
    EXPECT_FALSE(v->isFullScreen());
    EXPECT_FALSE(board->isWindow());
    EXPECT_FALSE(board->isRotating());
    EXPECT_TRUE(top.isVisible());
    EXPECT_EQ(v->stackedWidget_3->currentWidget(), v->countsPanel());
    // Two pages mean that the board is back in the stack beside the counts panel, neither lost nor
    // added twice.
    EXPECT_EQ(v->stackedWidget_3->count(), 2);
    // Now the full-screen button shows the panel.
    QTest::mouseClick(v->m_pBtnadvertising, Qt::LeftButton);
    // The same button now takes out the counts panel, since board mode is off, and Escape has to
    // work from that window as well.
    EXPECT_TRUE(v->countsPanel()->isWindow());
    QTest::keyClick(v->countsPanel(), Qt::Key_Escape);
    EXPECT_FALSE(v->isFullScreen());
}
