// The face search's filters as the operator uses them, offscreen with real
// clicks: the attribute panel, the face-group picker and the check boxes of
// the search tree.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "groupwidget.h"
#include "inprocess_test.h"
#include "ztattributeswidget.h"
#include "ztfaceidmodeldelege.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Reads the panel's five choice lists into one list, in the getter's argument order. The clicks
// below show what each index holds: 0 gender, 1 age, 2 mask, 3 glasses, 4 expression. An empty
// array means nothing is chosen in that group.
QList<QJsonArray> values(const ZTAttributesWidget& w)
{
    QJsonArray g, a, m, gl, e;
    w.getZTAttributesValue(g, a, m, gl, e);
    return {g, a, m, gl, e};
}

// Clicks 6 pixels from the left edge at half height. A click without a position goes to the
// widget's centre, which can miss both indicator and text when a layout stretches the box, and a
// QCheckBox ignores clicks outside those.
void clickBox(QCheckBox* b)
{
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

} // namespace

// One running sequence on a single panel: each step starts from the boxes the steps before it left
// checked, so moving or removing one changes the values expected later.
TEST(FaceAttributes, ChoicesAndTheirAllBoxes)
{
    // The parent is declared first so that the panel is destroyed before it. In the other order
    // the parent would delete a child that lives on the stack.
    QWidget page;
    ZTAttributesWidget w(&page);
    w.show();
    EXPECT_EQ(values(w), (QList<QJsonArray>{{}, {}, {}, {}, {}})) << "a new panel chooses nothing";
    EXPECT_EQ(w.box("m_CheAgeAll")->text(), LoadStringFromID(1468));
    EXPECT_FALSE(w.box("m_CheLaugh")->text().isEmpty());

    clickBox(w.box("m_CheAgeAll"));
    EXPECT_EQ(values(w), (QList<QJsonArray>{{}, {0, 1, 2, 3, 4, 5, 6}, {}, {}, {}}));
    clickBox(w.box("m_CheAgeAll"));
    EXPECT_EQ(values(w)[1], QJsonArray());

    // Female is value 1 and male value 0. Female is clicked first, yet the pair reads {0, 1}: the
    // order follows the values, not the clicks. One of the two makes the all box partial, both
    // make it checked.
    clickBox(w.box("m_CheFemale"));
    EXPECT_EQ(values(w)[0], QJsonArray{1});
    EXPECT_EQ(w.box("m_CheGenderAll")->checkState(), Qt::PartiallyChecked);
    clickBox(w.box("m_CheMale"));
    EXPECT_EQ(w.box("m_CheGenderAll")->checkState(), Qt::Checked);
    EXPECT_EQ(values(w)[0], (QJsonArray{0, 1}));
    clickBox(w.box("m_CheMale"));
    clickBox(w.box("m_CheFemale"));
    EXPECT_EQ(w.box("m_CheGenderAll")->checkState(), Qt::Unchecked);

    // The assertion on the partial state matters, as the next click is meant to start from there.
    // From an unchecked all box it would only repeat the age case above.
    clickBox(w.box("m_CheSmile"));
    ASSERT_EQ(w.box("m_CheExpressAll")->checkState(), Qt::PartiallyChecked);
    clickBox(w.box("m_CheExpressAll"));
    EXPECT_EQ(w.box("m_CheExpressAll")->checkState(), Qt::Checked) << "a partial all box checks every choice";
    EXPECT_EQ(values(w)[4], (QJsonArray{0, 1, 2}));

    // Gender and age were cleared above, so their arrays are empty, while the three expressions
    // are still checked from the previous step. Glasses has one box checked and gives {1}.
    clickBox(w.box("m_CheNoMask"));
    clickBox(w.box("m_CheExistMask"));
    clickBox(w.box("m_CheExistGlasses"));
    EXPECT_EQ(values(w), (QList<QJsonArray>{{}, {}, {0, 1}, {1}, {0, 1, 2}}));

    // Closing (a click outside) hides it; the choices stay.
    w.close();
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_EQ(values(w)[2], (QJsonArray{0, 1}));

    // A direct call, not a click: it sets the seven ages but leaves the all box alone, which the
    // second age click had unchecked.
    w.AgeCheckAll(true);
    EXPECT_EQ(values(w)[1], (QJsonArray{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(w.box("m_CheAgeAll")->checkState(), Qt::Unchecked) << "the all box keeps its state";
}

// Each block builds its own picker, while the three devices outlive them all, since the picker and
// the maps refer to devices by pointer.
TEST(FaceGroupPicker, BoxesPerDeviceAndOnlyTheDeviceShownKeepsItsPicks)
{
    DeviceIteminfo a(false, nullptr), b(false, nullptr), c(false, nullptr);
    a.m_Name = QStringLiteral("A");
    b.m_Name = QStringLiteral("B");
    c.m_Name = QStringLiteral("C");
    for (DeviceIteminfo* d : {&a, &b, &c})
        for (qint64 id : {1, 2, 3, 4, 5, 6})
            d->m_FaceGroups.insert(id, QJsonObject{{"Id", id}, {"Name", id == 1 ? QStringLiteral("Stranger") : QStringLiteral("G%1").arg(id)}});
    using Map = QMap<DeviceIteminfo*, QMap<qint64, bool>>;
    // The key is a group id and the value its tick.
    const QMap<qint64, bool> all{{1, false}, {2, true}, {3, false}, {4, false}, {5, true}, {6, true}, {99, true}};
    struct Shown {
        QStringList names;
        Qt::CheckState allState;
    };
    // Puts the visible state in comparable form: a checked box gets a star after its name, so
    // "G2*" is group 2 checked.
    auto shown = [](const GroupWidget& g) {
        Shown s;
        for (QCheckBox* box : g.groupBoxes())
            s.names << box->text() + (box->isChecked() ? "*" : "");
        s.allState = g.allBox()->checkState();
        return s;
    };

    {
        GroupWidget g(nullptr);
        Map m{{&a, all}, {&b, {}}};
        g.InitsingerWidget(m, &a, all);
        g.show();
        const Shown s = shown(g);
        // "Stranger" and id 4 are passed over; 99 is not in the device's table.
        EXPECT_EQ(s.names, (QStringList{"G2*", "G3", "G5*", "G6*"}));
        // Three of the four boxes shown are checked, hence partial.
        EXPECT_EQ(s.allState, Qt::PartiallyChecked);
        int row = -1, col = -1, span = 0;
        // Both spans go into the same variable because only the row and column are looked at.
        g.groupLayout()->getItemPosition(g.groupLayout()->indexOf(g.groupBoxes()[3]), &row, &col, &span, &span);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 3);
        ASSERT_EQ(g.deviceList()->count(), 2);
        // The list rows follow the map's key order. The keys are pointers, which QMap sorts by
        // address, so a device's row must be looked up and can differ between runs.
        EXPECT_TRUE(g.deviceList()->item(m.keys().indexOf(&a))->isSelected());

        clickBox(g.allBox());
        EXPECT_EQ(shown(g).names, (QStringList{"G2*", "G3*", "G5*", "G6*"}));
        clickBox(g.allBox());
        EXPECT_EQ(shown(g).names, (QStringList{"G2", "G3", "G5", "G6"}));
        // Checks G3 again so that device A has a pick to lose when the list moves on.
        clickBox(g.groupBoxes()[1]);

        // Moving to B drops A's picks; B's empty map shows only the all box.
        QListWidgetItem* itemB = g.deviceList()->item(m.keys().indexOf(&b));
        QTest::mouseClick(g.deviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          g.deviceList()->visualItemRect(itemB).center());
        EXPECT_TRUE(g.groupBoxes().isEmpty());
        EXPECT_EQ(g.allBox()->checkState(), Qt::Unchecked);
        QSignalSpy done(&g, &Widget_DialogBase::doneRequest);
        QTest::mouseClick(g.okButton(), Qt::LeftButton);
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Done);
        QList<qint64> ids;
        DeviceIteminfo* device = nullptr;
        Map out;
        g.getSelGrpIds(out, ids, device);
        EXPECT_EQ(device, &b);
        EXPECT_TRUE(ids.isEmpty());
        for (bool flag : out.value(&a))
            EXPECT_FALSE(flag) << "A's picks were dropped";
    }
    {
        // Back to a device through the list: nothing is passed over by name or id 4.
        GroupWidget g(nullptr);
        // QMap sorts the ids, so the boxes come as 1, 3, 4 although 4 is written before 3.
        Map m{{&a, all}, {&b, {{1, false}, {4, true}, {3, false}}}};
        g.InitsingerWidget(m, &a, all);
        g.show();
        g.ChangeListItem(g.deviceList()->item(m.keys().indexOf(&b)));
        EXPECT_EQ(shown(g).names, (QStringList{"Stranger", "G3", "G4*"}));
        clickBox(g.groupBoxes()[1]);
        QSignalSpy done(&g, &Widget_DialogBase::doneRequest);
        QTest::mouseClick(g.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Cancel);
        // The 77 is there beforehand to show that the caller's list is not cleared. Cancel does
        // not undo picks either: G3, checked just before it, is still returned, so a host has to
        // look at the result type.
        QList<qint64> ids{77};
        DeviceIteminfo* device = nullptr;
        Map out;
        g.getSelGrpIds(out, ids, device);
        EXPECT_EQ(ids, (QList<qint64>{77, 3, 4})) << "appended, ascending";
        EXPECT_EQ(out.value(&b), (QMap<qint64, bool>{{1, false}, {3, true}, {4, true}}));
    }
    {
        // A device that is no key of the map: its groups, no item selected; OK gives it and no ids.
        GroupWidget g(nullptr);
        Map m{{&a, all}};
        g.InitsingerWidget(m, &c, {{2, false}, {3, false}});
        EXPECT_EQ(shown(g).names, (QStringList{"G2", "G3"}));
        EXPECT_TRUE(g.deviceList()->selectedItems().isEmpty());
        // G2 is checked on purpose, so the empty id list below comes from the device missing in
        // the map and not from a lack of picks.
        clickBox(g.groupBoxes()[0]);
        QList<qint64> ids;
        DeviceIteminfo* device = nullptr;
        Map out;
        g.getSelGrpIds(out, ids, device);
        EXPECT_EQ(device, &c);
        EXPECT_TRUE(ids.isEmpty());
        EXPECT_FALSE(out.contains(&c));
    }
}

// Both delegates work on the same items, each with its own data role: 361 for the face search, 370
// for the object search.
TEST(FaceSearchTree, CheckBoxesOfEachSearchRole)
{
    QStandardItemModel model;
    auto item = [&](const QString& text, const QVariant& face, const QVariant& hv) {
        auto* i = new QStandardItem(text);
        // The flags leave out Qt::ItemIsEditable, which a QStandardItem has by default. With it,
        // the double click below could open a text editor on the row.
        i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        if (face.isValid())
            i->setData(face, 361);
        if (hv.isValid())
            i->setData(hv, 370);
        model.appendRow(i);
        return i;
    };
    // The numbers are Qt::CheckState values: 0 unchecked, 1 partly checked, 2 checked. This row
    // starts unchecked for faces and checked for objects, so a mix-up of roles would show.
    QStandardItem* plain = item("channel", 0, 2);
    QStandardItem* partial = item("group", 1, 0);
    QStandardItem* noBox = item("root", QStringLiteral("UnShowCheckBox"), QStringLiteral("UnShowCheckBox"));
    QStandardItem* none = item("nothing", QVariant(), QVariant());
    QTreeView view;
    view.setModel(&model);
    view.resize(300, 200);
    // The view does not take ownership of a delegate, so both can live on the stack.
    ZTFaceIDModelDelege face;
    ZTHVObjectModelDelege hv;
    EXPECT_EQ(face.role(), 361);
    EXPECT_EQ(hv.role(), 370);
    view.setItemDelegate(&face);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // Asks the style where the check indicator sits in the item's row. The feature flag is forced
    // on, so rows that show no box also yield the point where one would be, and a press there is a
    // fair test.
    auto boxAt = [&](QStandardItem* i) {
        QStyleOptionViewItem opt;
        opt.initFrom(view.viewport());
        opt.rect = view.visualRect(i->index());
        opt.widget = &view;
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    };
    auto press = [&](QStandardItem* i) { QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, boxAt(i)); };
    press(plain);
    EXPECT_EQ(plain->data(361).toInt(), 2) << "a press checks";
    EXPECT_EQ(plain->data(370).toInt(), 2) << "the other search's tick is its own";
    press(plain);
    EXPECT_EQ(plain->data(361).toInt(), 0);
    press(partial);
    EXPECT_EQ(partial->data(361).toInt(), 2) << "partly checked becomes checked";
    {
        // As the window system delivers a double click: press, release, double click, release.
        const QPoint at = boxAt(plain);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, view.viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &dbl);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Starting from 0, the first press gives 2 and the double click event brings it back to 0.
    EXPECT_EQ(plain->data(361).toInt(), 0) << "a double click toggles twice";
    press(noBox);
    EXPECT_EQ(noBox->data(361).toString(), "UnShowCheckBox");
    // A press must not create a state: the role still holds no value afterwards.
    press(none);
    EXPECT_FALSE(none->data(361).isValid());
    // The row is made current and the view focused first, so that the space key is aimed at this
    // item and an unchanged state means the delegate ignored it.
    view.setCurrentIndex(plain->index());
    view.setFocus();
    QTest::keyClick(view.viewport(), Qt::Key_Space);
    EXPECT_EQ(plain->data(361).toInt(), 0) << "a key does not toggle";

    // The option: a box only where the role holds a state.
    struct Probe : ZTFaceIDModelDelege {
        // Exposes the option the delegate prepares for painting, since initStyleOption is
        // protected in Qt's delegate class.
        QStyleOptionViewItem of(const QModelIndex& i)
        {
            QStyleOptionViewItem o;
            initStyleOption(&o, i);
            return o;
        }
    } probe;
    EXPECT_TRUE(probe.of(partial->index()).features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_FALSE(probe.of(noBox->index()).features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_FALSE(probe.of(none->index()).features & QStyleOptionViewItem::HasCheckIndicator);

    // With the other delegate set, the same press takes role 370 from 2 to 0 and leaves role 361
    // at the 0 it already had.
    view.setItemDelegate(&hv);
    press(plain);
    EXPECT_EQ(plain->data(370).toInt(), 0) << "the object search's role";
    EXPECT_EQ(plain->data(361).toInt(), 0);
}
