// The human and vehicle tab's object type pick list, clicked for real: the
// select-all row over the type rows, the maps it reports, and a close that
// keeps the checks.
#include "cxmllanguage.h"
#include "ztintelligentwidget.h"

#include <QListWidget>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Picked = QMap<QString, qint64>;

// The spy keeps the signal's map only once its type is registered.
const int kPickedType = qRegisterMetaType<Picked>("QMap<QString,qint64>");

// Shows the pick list with three types and records what it reports. The widget is declared before
// the spy because the spy connects to it while it is being built, and is destroyed after it.
struct Types {
    ztIntelligentWidget w;
    QSignalSpy spy{&w, &ztIntelligentWidget::clickedGroup};
    Types()
    {
        w.updateListItem({{QStringLiteral("Human"), 1}, {QStringLiteral("Motor vehicle"), 2}, {QStringLiteral("Non-motor vehicle"), 4}});
        w.show();
    }
    QListWidget* list() { return w.listWidget(); }
    // Works out the middle of a row's check box by asking the style with an option like the view's
    // own, so the clicks land right whatever the style's metrics are. The result is in viewport
    // coordinates.
    QPoint box(int row)
    {
        QListWidgetItem* item = list()->item(row);
        QStyleOptionViewItem opt;
        opt.initFrom(list());
        opt.widget = list();
        opt.rect = list()->visualItemRect(item);
        // Without the check indicator feature the style would lay the row out as if it had no box,
        // and the rectangle would be of no use.
        opt.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        opt.text = item->text();
        return list()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list()).center();
    }
    void clickBox(int row) { QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, box(row)); }
    // The centre of the row lies to the right of the check box, so this selects the row's text
    // without touching the box.
    void clickText(int row)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, list()->visualItemRect(list()->item(row)).center());
    }
    // Gives an empty map both when nothing has been reported and when an empty choice was. That is
    // why the steps also count the signals.
    Picked last() { return spy.isEmpty() ? Picked() : spy.last().at(0).value<Picked>(); }
    // The states as plain numbers of Qt::CheckState, 0 for unchecked and 2 for checked, with the
    // select-all row first.
    QList<int> states()
    {
        QList<int> out;
        for (int i = 0; i < list()->count(); ++i)
            out << int(list()->item(i)->checkState());
        return out;
    }
};

} // namespace

TEST(StatisticsTypes, SelectAllAndTheReportedTypes)
{
    Types t;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    EXPECT_EQ(t.w.size(), QSize(218, 418));
    EXPECT_EQ(t.list()->objectName(), QStringLiteral("IntelligentListWidget"));
    const QString all = LoadStringFromID(230);
    ASSERT_EQ(t.list()->count(), 4);
    EXPECT_EQ(t.list()->item(0)->text(), all);
    EXPECT_EQ(t.list()->item(2)->text(), QStringLiteral("Motor vehicle")) << "types in the map's order";
    EXPECT_EQ(t.states(), (QList<int>{2, 2, 2, 2}));
    EXPECT_EQ(t.list()->item(1)->sizeHint().height(), 30);

    // When everything is checked the report also holds the select-all row itself, under its own
    // text and with the value -1. In partial choices that entry is absent.
    const Picked everything{{all, -1}, {QStringLiteral("Human"), 1}, {QStringLiteral("Motor vehicle"), 2}, {QStringLiteral("Non-motor vehicle"), 4}};
    const struct {
        const char* name;
        bool onBox;
        int row;
        QList<int> states;
        Picked reported;
    } steps[] = {
        {"uncheck one type", true, 2, {0, 2, 0, 2}, {{QStringLiteral("Human"), 1}, {QStringLiteral("Non-motor vehicle"), 4}}},
        {"uncheck another", true, 1, {0, 0, 0, 2}, {{QStringLiteral("Non-motor vehicle"), 4}}},
        {"the last one unchecked: empty", true, 3, {0, 0, 0, 0}, {}},
        {"check them back one by one", true, 1, {0, 2, 0, 0}, {{QStringLiteral("Human"), 1}}},
        {"", true, 2, {0, 2, 2, 0}, {{QStringLiteral("Human"), 1}, {QStringLiteral("Motor vehicle"), 2}}},
        {"all checked checks select-all", true, 3, {2, 2, 2, 2}, everything},
        {"select-all off clears all", true, 0, {0, 0, 0, 0}, {}},
        {"select-all's text re-applies its state", false, 0, {0, 0, 0, 0}, {}},
        {"select-all on", true, 0, {2, 2, 2, 2}, everything},
    };
    // The steps run on one widget, each from the state the last one left. A click has to send
    // exactly one report, although select-all changes four rows at once and the last single type
    // also turns select-all on.
    for (const auto& s : steps) {
        const int before = t.spy.count();
        if (s.onBox)
            t.clickBox(s.row);
        else
            t.clickText(s.row);
        EXPECT_EQ(t.spy.count(), before + 1) << s.name;
        EXPECT_EQ(t.states(), s.states) << s.name;
        EXPECT_EQ(t.last(), s.reported) << s.name;
    }

    // A close only hides it; the rows and checks stay.
    t.clickBox(2);
    // close() returns false because the widget refuses the close event; it has hidden itself all
    // the same.
    EXPECT_FALSE(t.w.close());
    EXPECT_FALSE(t.w.isVisible());
    EXPECT_EQ(t.states(), (QList<int>{0, 2, 0, 2}));

    // Two rows of one text make one entry, the lower row's code.
    t.w.updateListItem({{QStringLiteral("Human"), 9}});
    // Updating adds rows and removes none: the four rows grow to five with a second "Human", and
    // the empty map changes nothing. The report is keyed by text, so five checked rows give four
    // entries, and the lower "Human" row's 9 replaces the 1.
    t.w.updateListItem({});
    ASSERT_EQ(t.list()->count(), 5);
    t.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.w));
    t.clickBox(0); // select-all was off: its click checks it and every type
    EXPECT_EQ(t.last().value(QStringLiteral("Human")), 9);
    EXPECT_EQ(t.last().size(), 4);
}
