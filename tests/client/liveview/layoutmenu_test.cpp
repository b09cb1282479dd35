// The layout picker: the numbers its buttons emit, the sizes the window
// limit gives, and the user-defined layouts it offers and installs.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztcustomcutwidget.h"
#include "ztvideoscreenlayout.h"
#include "ztvideoscreenlayoutmenu.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// User-defined layouts in the shared list while the object lives.
class CustomLayouts
{
public:
    // Puts n layouts into the shared list as bare pointers while m_owned keeps them alive. Their
    // names run from "Mine 1" to "Mine n", the texts the menu's buttons are checked against.
    explicit CustomLayouts(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto s = std::make_unique<ztCustomScreen>();
            s->m_name = QStringLiteral("Mine %1").arg(i + 1);
            // The row count cycles through 4, 5 and 6, so neighbouring layouts differ in their
            // window count and a layout installed into the wrong slot is noticed.
            s->m_nRows = 4 + i % 3;
            s->m_nColumns = 4;
            s->m_screens.resize(s->m_nRows * s->m_nColumns);
            // The top-left 2 x 2 becomes one window. With four columns the second row starts at
            // index 4, so the cells it covers are 1, 4 and 5, and their value 0 takes them out of
            // the count.
            s->m_screens[0].rowSpan = 2;
            s->m_screens[0].columnSpan = 2;
            s->m_screens[1].value = 0;
            s->m_screens[4].value = 0;
            s->m_screens[5].value = 0;
            // The pointer is taken before the unique_ptr moves into m_owned. The move hands over
            // ownership only, the object stays at its address and the list entry stays valid.
            ztcustomcutwidget::m_CustomWidgets << s.get();
            m_owned.push_back(std::move(s));
        }
    }
    // The body runs before m_owned is destroyed, so the shared list never holds a pointer to a
    // deleted layout. It empties the whole list, which means two of these objects must not live at
    // the same time.
    ~CustomLayouts() { ztcustomcutwidget::m_CustomWidgets.clear(); }
    // Reads from m_owned, so a layout can still be reached here after its entry was taken out of
    // the shared list.
    ztCustomScreen* at(int i) const { return m_owned.at(i).get(); }

private:
    std::vector<std::unique_ptr<ztCustomScreen>> m_owned;
};

// Asks isHidden() and not isVisible(), because most menus here are never shown and their buttons
// would all count as invisible. isHidden() tells only whether the button itself was hidden.
QStringList visibleTexts(const QList<QToolButton*>& buttons)
{
    QStringList out;
    for (QToolButton* b : buttons)
        if (!b->isHidden())
            out << b->text();
    return out;
}

} // namespace

// A button is identified by its position, not its label: "10" and "13" each appear twice, and the
// two buttons of a pair must emit different numbers.
TEST(LayoutPicker, EachStandardButtonEmitsItsLayoutNumber)
{
    ZTVideoScreenLayoutMenu menu;
    const QList<QToolButton*> buttons = menu.standardButtons();
    ASSERT_EQ(buttons.size(), 19);
    const QStringList texts = {"1",  "4",  "6",  "8",  "9",  "10", "10", "13", "13", "14",
                               "16", "17", "19", "22", "25", "32", "48", "64", "128"};
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    for (int i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        QToolButton* b = buttons.at(i);
        EXPECT_EQ(b->text(), texts.at(i));
        EXPECT_EQ(b->objectName(), QStringLiteral("toolbutton"));
        EXPECT_EQ(b->iconSize(), QSize(36, 36));
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        EXPECT_EQ(manager->getLayout(i)->count(), texts.at(i).toInt()) << "the label names the layout's windows";
        // A new spy for each button, so that exactly one signal can be expected from one click.
        QSignalSpy chosen(&menu, &ZTVideoScreenLayoutMenu::currentIndexChanged);
        b->click();
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.at(0).at(0).toInt(), i);
    }
    EXPECT_EQ(menu.windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_EQ(menu.size(), QSize(270, 132)) << "no limit set";
    EXPECT_TRUE(menu.m_pBtnEdit->isHidden());
    EXPECT_EQ(menu.m_pBtnEdit->text(), LoadStringFromID(1010));
    // The user-defined buttons stay hidden until ShowCustomLayout() is called.
    EXPECT_TRUE(visibleTexts(menu.customButtons()).isEmpty());
}

TEST(LayoutPicker, TheWindowLimitHidesButtonsAndFixesTheSize)
{
    struct Row {
        int maxWindows;
        int left;
        QSize size;
    };
    // The sizes follow the number n of buttons left: the width is 20 + 45 for each button up to
    // six, the height 110 + 70 * (n / 6) in whole numbers. Limit 9 leaves 5 buttons, 245 x 110.
    // Limit 17 leaves 12, which gives 290 x 250, so a row that is exactly full already adds the
    // next row's height.
    const Row table[] = {
        {-3, 0, {20, 110}},  {0, 0, {20, 110}},    {1, 1, {65, 110}},    {3, 1, {65, 110}},
        {4, 2, {110, 110}},  {5, 2, {110, 110}},   {6, 3, {155, 110}},   {7, 3, {155, 110}},
        {8, 4, {200, 110}},  {9, 5, {245, 110}},   {10, 7, {290, 180}},  {12, 7, {290, 180}},
        {13, 9, {290, 180}}, {16, 11, {290, 180}}, {17, 12, {290, 250}}, {63, 17, {290, 250}},
        {64, 18, {290, 320}}, {128, 19, {290, 320}}, {1000, 19, {290, 320}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.maxWindows);
        // Each limit needs a new menu, since buttons hidden by one call do not come back with the
        // next.
        ZTVideoScreenLayoutMenu menu;
        menu.setLayoutNums(r.maxWindows);
        EXPECT_EQ(visibleTexts(menu.standardButtons()).size(), r.left);
        EXPECT_EQ(menu.size(), r.size);
        EXPECT_EQ(menu.minimumSize(), r.size) << "fixed";
        EXPECT_EQ(menu.maximumSize(), r.size);
    }
    // A later, larger limit shows nothing again; the size follows the limit.
    ZTVideoScreenLayoutMenu menu;
    menu.setLayoutNums(9);
    EXPECT_EQ(visibleTexts(menu.standardButtons()), QStringList({"1", "4", "6", "8", "9"}));
    menu.setLayoutNums(128);
    // The five buttons left by the limit of 9 remain, yet the size is the one for all 19, so it is
    // worked out from the limit and not from the visible buttons.
    EXPECT_EQ(visibleTexts(menu.standardButtons()).size(), 5);
    EXPECT_EQ(menu.size(), QSize(290, 320));
}

TEST(LayoutPicker, UserLayoutsAreOfferedAndInstalledIntoTheirSlot)
{
    struct Row {
        int layouts;
        QStringList shown;
    };
    // With seven layouts in the list only the first five are offered.
    const Row table[] = {
        {0, {}},
        {3, {"Mine 1", "Mine 2", "Mine 3"}},
        {7, {"Mine 1", "Mine 2", "Mine 3", "Mine 4", "Mine 5"}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.layouts);
        // Declared before the menu, so the layouts outlive it and are still in the list when its
        // buttons are clicked.
        CustomLayouts list(r.layouts);
        ZTVideoScreenLayoutMenu menu;
        menu.setLayoutNums(128);
        const QSize size = menu.size();
        menu.ShowCustomLayout();
        EXPECT_FALSE(menu.m_pBtnEdit->isHidden());
        EXPECT_EQ(visibleTexts(menu.customButtons()), r.shown);
        for (QToolButton* b : menu.customButtons())
            if (!b->isHidden()) {
                EXPECT_EQ(b->toolTip(), b->text());
            }
        EXPECT_EQ(menu.size(), size) << "the custom row does not count in the size";

        ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
        for (int k = 0; k < r.shown.size(); ++k) {
            QSignalSpy chosen(&menu, &ZTVideoScreenLayoutMenu::currentIndexChanged);
            menu.customButtons().at(k)->click();
            ASSERT_EQ(chosen.size(), 1);
            // The user-defined buttons map to the layout numbers from 21 on: the first gives 21,
            // the fifth 25, which is the manager's last number.
            EXPECT_EQ(chosen.at(0).at(0).toInt(), 21 + k);
            // The click has changed the shared manager, so its slot keeps this layout after the
            // test. Other tests must not expect the plain grid there.
            const ZTVideoScreenLayout* slot = manager->getLayout(21 + k);
            quint8 rows = 0, columns = 0;
            slot->dimension(rows, columns);
            EXPECT_TRUE(slot->m_bCustom);
            EXPECT_EQ(rows, list.at(k)->m_nRows);
            EXPECT_EQ(columns, 4);
            // The merged 2 x 2 hides three cells: "Mine 1" has 4 * 4 - 3 = 13 windows, "Mine 2" 5
            // * 4 - 3 = 17.
            EXPECT_EQ(slot->count(), list.at(k)->m_nRows * 4 - 3);
            EXPECT_EQ(slot->getScreenRowSize(0, 0), 2);
        }
    }
}

TEST(LayoutPicker, AUserLayoutGoneFromTheListInstallsNothing)
{
    auto list = std::make_unique<CustomLayouts>(3);
    ZTVideoScreenLayoutMenu menu;
    menu.ShowCustomLayout();
    QToolButton* third = menu.customButtons().at(2);
    ASSERT_FALSE(third->isHidden());
    ZTVideoScreenLayoutManager manager; // the shared slots must not be touched either
    // Takes out the pointer only, the layout itself is still owned by the CustomLayouts object.
    // The third button stays visible but its index 2 is now past the end of the two entries left.
    ztcustomcutwidget::m_CustomWidgets.removeLast();
    QSignalSpy chosen(&menu, &ZTVideoScreenLayoutMenu::currentIndexChanged);
    // Index 2 has just lost its layout, 4 never had one, and 5 and -1 lie outside the five
    // buttons.
    for (int k : {2, 4, 5, -1})
        menu.CustombtnResponse(k);
    // The same stale index, this time through the button's own connection.
    third->click();
    EXPECT_EQ(chosen.size(), 0);
    menu.SetCustomBtnHide();
    EXPECT_TRUE(visibleTexts(menu.customButtons()).isEmpty());
}

TEST(LayoutPicker, ACloseRequestHidesAndTheEditorIsSavedWhateverItsResult)
{
    ZTVideoScreenLayoutMenu menu;
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    menu.close();
    EXPECT_FALSE(menu.isVisible());
    menu.show();
    EXPECT_TRUE(menu.isVisible()) << "the object stays for the next use";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is static, so it is pointed into the temporary directory before the editor can
    // write and cleared at the end of the test.
    ztcustomcutwidget::s_filePath = dir.filePath(QStringLiteral("screen.xml"));
    {
        // Old content makes the later size of 0 meaningful: it can only come from a new write. The
        // block closes the file before the editor opens it.
        QFile stale(ztcustomcutwidget::s_filePath);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("<customScreenConfig/>");
    }
    // Has to exist before CustomEdit(), which returns only after the dialog was answered, as the
    // count read right after it shows.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget*) {
        frame->reject();
    });
    menu.CustomEdit();
    EXPECT_EQ(answer.seen(), 1);
    EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1284));
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(QFileInfo(ztcustomcutwidget::s_filePath).size(), 0) << "written with no user layouts, even cancelled";
    ztcustomcutwidget::s_filePath.clear();
}
