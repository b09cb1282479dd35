// The statistics trees' check-box delegates: a table of clicks per member
// (in the box, beside it, a group row without a box, a double-click, the
// right button, a key) against the role each one keeps, and a real click in
// a view's check box.
#include "ztcrossdelegate.h"
#include "ztfacestatisticsdelegate.h"
#include "ztheatmapdelegate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks how the three delegates turn input into a check state kept under a role of their own: 0
// unchecked, 1 partly checked, 2 checked. A small tree view hosts the delegate under test. The
// first test hands built events straight to editorEvent and compares both its return value and the
// stored state; the second sends clicks through the view. Click points are worked out from the
// style's layout, so no pixel position of the box is fixed here.
enum Where { InBox, Beside };

// The view owns neither its model nor its delegate. The model is declared first so that it
// outlives the view, and the caller has to keep the delegate alive longer than the Tree.
struct Tree {
    QStandardItemModel model;
    QTreeView view;
    explicit Tree(QStyledItemDelegate* delegate)
    {
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.setHeaderHidden(true);
        view.resize(300, 200);
        view.show();
    }
    // Role 0 is the display role, so a call without a role would put the value in place of the
    // text "Channel". The index is taken after appending, because an item outside a model has no
    // valid one.
    QModelIndex row(const QVariant& value, Qt::ItemFlags flags = Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable,
                    int role = 0)
    {
        auto* item = new QStandardItem(QStringLiteral("Channel"));
        item->setFlags(flags);
        item->setData(value, role);
        model.appendRow(item);
        return item->index();
    }
    QStyleOptionViewItem option(const QModelIndex& index)
    {
        QStyleOptionViewItem opt;
        opt.initFrom(&view);
        opt.widget = &view;
        opt.rect = view.visualRect(index);
        // Set explicitly, as the face delegate ignores a press when the option is not enabled.
        opt.state |= QStyle::State_Enabled;
        return opt;
    }
    QPoint boxCentre(ztStatisticsCheckDelegate*, const QModelIndex& index)
    {
        // Where the style puts a row's check box.
        QStyleOptionViewItem opt = option(index);
        opt.index = index;
        // The state lives in a role of the tab's own, not in Qt's check-state role, so the style
        // has to be told that there is a box; otherwise it reserves no place for one.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = index.data().toString();
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    }
};

} // namespace

TEST(StatisticsDelegates, ClicksPerMember)
{
    // The two result pairs differ where the members do. A press on a partly checked box (1) gives
    // 0 for cross counting and heat map but 2 for face statistics. Beside the box the first two
    // still report the event as handled, while face statistics returns false.
    const struct {
        const char* name;
        QEvent::Type type;
        Qt::MouseButton button;
        Where where;
        QVariant start;
        QVariant cross; // value after the event, cross counting and heat map
        bool crossHandled;
        QVariant face;  // value after, face statistics
        bool faceHandled;
    } cases[] = {
        {"press in the box, unchecked", QEvent::MouseButtonPress, Qt::LeftButton, InBox, 0, 2, true, 2, true},
        {"press in the box, partly checked", QEvent::MouseButtonPress, Qt::LeftButton, InBox, 1, 0, true, 2, true},
        {"press in the box, checked", QEvent::MouseButtonPress, Qt::LeftButton, InBox, 2, 0, true, 0, true},
        {"release in the box changes nothing", QEvent::MouseButtonRelease, Qt::LeftButton, InBox, 0, 0, true, 0, true},
        {"double-click toggles again", QEvent::MouseButtonDblClick, Qt::LeftButton, InBox, 2, 0, true, 0, true},
        {"right button in the box", QEvent::MouseButtonPress, Qt::RightButton, InBox, 0, 0, true, 0, false},
        {"press beside the box", QEvent::MouseButtonPress, Qt::LeftButton, Beside, 0, 0, true, 0, false},
        {"a key", QEvent::KeyPress, Qt::NoButton, InBox, 0, 0, true, 0, false},
        {"group row without a box", QEvent::MouseButtonPress, Qt::LeftButton, InBox, QStringLiteral("UnShowCheckBox"),
         QStringLiteral("UnShowCheckBox"), true, QStringLiteral("UnShowCheckBox"), false},
    };
    for (const auto& c : cases) {
        for (int member = 0; member < 3; ++member) {
            std::unique_ptr<ztStatisticsCheckDelegate> d;
            if (member == 0)
                d.reset(new ztCrossDelegate(nullptr));
            else if (member == 1)
                d.reset(new ZTHeatMapDelegate(nullptr));
            else
                d.reset(new ZTFaceStatisticsDelegate(nullptr));
            // Three separate roles, so a state set for one tab is not read by another.
            const int role = d->checkRole();
            EXPECT_EQ(role, member == 0 ? 377 : member == 1 ? 375 : 376);
            Tree t(d.get());
            const QModelIndex index = t.row(c.start, Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable, role);
            // A box is placed where the row's own value would draw one.
            const QModelIndex boxed = t.row(0, Qt::ItemIsUserCheckable | Qt::ItemIsEnabled, role);
            // The horizontal place comes from the helper row, the vertical one from the row under
            // test. This way the group row is also pressed just where a box would be.
            QPoint at = t.boxCentre(d.get(), boxed);
            at.setY(t.view.visualRect(index).center().y());
            if (c.where == Beside)
                at = QPoint(t.view.visualRect(index).right() - 5, at.y());
            std::unique_ptr<QEvent> event;
            if (c.type == QEvent::KeyPress)
                event.reset(new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier));
            else
                event.reset(new QMouseEvent(c.type, at, c.button, c.button, Qt::NoModifier));
            // Calls the delegate directly, so the result is its own answer, without the view's
            // handling around it.
            const bool handled = d->editorEvent(event.get(), &t.model, t.option(index), index);
            const bool face = member == 2;
            EXPECT_EQ(handled, face ? c.faceHandled : c.crossHandled) << c.name << " member " << member;
            // For the group row this also proves that the marker string was not overwritten by a
            // number.
            EXPECT_EQ(index.data(role), face ? c.face : c.cross) << c.name << " member " << member;
        }
    }

    // Not checkable, not enabled, or (face) a disabled option: nothing.
    ZTFaceStatisticsDelegate face(nullptr);
    ztCrossDelegate cross(nullptr);
    // Here the cross delegate answers false as well, unlike its true for a press beside the box: a
    // row that is not checkable or has no value is turned away before the position matters.
    for (ztStatisticsCheckDelegate* d : {static_cast<ztStatisticsCheckDelegate*>(&face), static_cast<ztStatisticsCheckDelegate*>(&cross)}) {
        Tree t(d);
        const QModelIndex plain = t.row(0, Qt::ItemIsEnabled, d->checkRole());
        const QModelIndex noValue = t.row(QVariant(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled, d->checkRole());
        QMouseEvent press(QEvent::MouseButtonPress, t.boxCentre(d, plain), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_FALSE(d->editorEvent(&press, &t.model, t.option(plain), plain));
        EXPECT_FALSE(d->editorEvent(&press, &t.model, t.option(noValue), noValue));
        EXPECT_EQ(plain.data(d->checkRole()).toInt(), 0);
    }
    Tree t(&face);
    const QModelIndex row = t.row(0, Qt::ItemIsUserCheckable | Qt::ItemIsEnabled, 376);
    QStyleOptionViewItem off = t.option(row);
    // The item itself stays enabled; only the option says otherwise, and that alone has to stop
    // the toggle.
    off.state &= ~QStyle::State_Enabled;
    QMouseEvent press(QEvent::MouseButtonPress, t.boxCentre(&face, row), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(face.editorEvent(&press, &t.model, off, row));
    EXPECT_EQ(row.data(376).toInt(), 0);
}

TEST(StatisticsDelegates, AClickInAViewsBoxTogglesTheTabsRole)
{
    ZTFaceStatisticsDelegate face(nullptr);
    Tree t(&face);
    const QModelIndex row = t.row(1, Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable, 376);
    t.row(QStringLiteral("UnShowCheckBox"), Qt::ItemIsEnabled | Qt::ItemIsSelectable, 376);
    // The view must be on screen before clicks are sent to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.view));
    // A click is a press and a release, and the view passes both to the delegate. Only the press
    // may toggle: 1 becomes 2, and a second toggle on release would end at 0. visualRect() uses
    // viewport coordinates, so the click goes to the viewport and not to the view.
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, t.boxCentre(&face, row));
    EXPECT_EQ(row.data(376).toInt(), 2) << "a partly checked device becomes checked";
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, t.boxCentre(&face, row));
    EXPECT_EQ(row.data(376).toInt(), 0);
    // Beside the box the view goes on with its selection.
    QTest::mouseClick(t.view.viewport(), Qt::LeftButton, Qt::NoModifier, t.view.visualRect(row).center() + QPoint(40, 0));
    EXPECT_EQ(row.data(376).toInt(), 0);
    // Relies on the selectable flag the row was given above.
    EXPECT_TRUE(t.view.selectionModel()->isSelected(row));
}
