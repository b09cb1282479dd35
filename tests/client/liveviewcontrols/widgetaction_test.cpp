// Icon menu entries, the channel tree delegate and the styled lists.
#include "ztitemdelegate.h"
#include "ztpreviewmodeldelege.h"
#include "ztxpcombobox.h"
#include "ztwidgetaction.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QProxyStyle>

#include <memory>
#include <QTest>
#include <QTreeView>

// The entry is 40 high, so the icon button becomes a 40 x 40 square and the label takes the rest
// of the width, 240 - 40 = 200. The text must reach both the label and the action itself.
TEST(IconMenuEntry, SizeTextIconAndTrigger)
{
    ZTWidgetAction action;
    action.setActionSize(QSize(240, 40));
    action.setText(QStringLiteral("Snapshot"));
    QPixmap red(16, 16);
    red.fill(Qt::red);
    action.setIcon(QIcon(red));
    ZTWidgetActionWidget* w = action.actionWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), QStringLiteral("ZTWidgetActionWidget"));
    EXPECT_EQ(w->iconButton()->objectName(), QStringLiteral("m_pBtnIcon"));
    EXPECT_EQ(w->textLabel()->objectName(), QStringLiteral("m_pLabText"));
    EXPECT_EQ(w->iconButton()->iconSize(), QSize(40, 40));
    EXPECT_EQ(w->iconButton()->size(), QSize(40, 40));
    EXPECT_EQ(w->textLabel()->size(), QSize(200, 40));
    EXPECT_EQ(w->textLabel()->text(), QStringLiteral("Snapshot"));
    EXPECT_EQ(action.text(), QStringLiteral("Snapshot"));
    EXPECT_FALSE(w->iconButton()->icon().isNull());

    // The spy records only what is emitted after its construction, so it has to exist before the
    // click.
    QSignalSpy triggered(&action, &QAction::triggered);
    w->iconButton()->click();
    EXPECT_EQ(triggered.size(), 1) << "a click on the icon triggers the entry";
}

namespace {
// Counts the polishes the style sheet's hover look needs.
class PolishCounter : public QObject
{
public:
    int polishes = 0;
    // Returns false so that the widget still gets each event; the filter counts and changes
    // nothing.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Polish || e->type() == QEvent::StyleChange)
            ++polishes;
        return false;
    }
};
} // namespace

TEST(IconMenuEntry, HoverLookOnEnterOnceAndBackOnLeave)
{
    ZTWidgetActionWidget w;
    // The two rules differ in colour, so a single pixel tells which value of the property the
    // style sheet last saw.
    w.setStyleSheet(QStringLiteral("ZTWidgetActionWidget[hover=\"true\"]{background:#d3e5da;}"
                                   "ZTWidgetActionWidget[hover=\"false\"]{background:white;}"));
    w.setAutoFillBackground(true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.property("hover").toBool());
    // Each call renders the widget anew, so the colour belongs to the moment of the call and not
    // to an earlier paint.
    auto colourAt = [&w] { return w.grab().toImage().pixelColor(w.width() - 3, w.height() / 2); };
    EXPECT_EQ(colourAt(), QColor(Qt::white));

    // sendEvent delivers at once, so the handler has finished before the next check, and no real
    // pointer has to move.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(w.property("hover").toBool());
    // Qt does not re-evaluate a property selector when the property changes. Without a new polish
    // the property would read true while the background stayed white.
    EXPECT_EQ(colourAt(), QColor(0xd3, 0xe5, 0xda)) << "the style sheet sees the new property";

    PolishCounter counter;
    // Installed after the first enter, whose polishes are expected and must not be counted. Only
    // the repeated enter falls between here and the check.
    w.installEventFilter(&counter);
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_EQ(counter.polishes, 0) << "a second enter changes nothing";

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_FALSE(w.property("hover").toBool());
    EXPECT_EQ(colourAt(), QColor(Qt::white));
}

namespace {

QStyleOptionViewItem optionFor(QTreeView& view, const QModelIndex& index, ZTPreviewModelDelege& d)
{
    QStyleOptionViewItem o;
    o.initFrom(&view);
    o.decorationSize = QSize(21, 21);
    // Starts without HasDecoration, so a test that finds the flag afterwards knows the delegate's
    // call set it.
    o.features = QStyleOptionViewItem::None;
    // initStyleOption is protected: reach it the way the view does.
    struct Open : ZTPreviewModelDelege {
        using ZTPreviewModelDelege::initStyleOption;
    };
    static_cast<Open&>(d).initStyleOption(&o, index);
    return o;
}

} // namespace

TEST(ChannelTreeDelegate, IconFromTheIconRoleByItsType)
{
    QStandardItemModel model;
    QPixmap deco(8, 8);
    deco.fill(Qt::blue);
    // Appends a row with exactly one source of an icon: a valid value goes under the icon role
    // alone, an invalid one leaves that role unset and puts the blue icon under the decoration
    // role. The model takes ownership of the item.
    auto add = [&](const QVariant& v) {
        auto* item = new QStandardItem(QStringLiteral("x"));
        if (!v.isValid())
            item->setData(QIcon(deco), Qt::DecorationRole);
        if (v.isValid())
            item->setData(v, ZTPreviewModelDelege::kIconRole);
        model.appendRow(item);
        return model.index(model.rowCount() - 1, 0);
    };
    QPixmap pix(12, 10);
    pix.fill(Qt::yellow);
    QImage img(14, 6, QImage::Format_ARGB32);
    img.fill(Qt::green);
    // These indexes stay usable while more rows are added, because appending moves none of the
    // earlier rows.
    const QModelIndex colour = add(QColor(Qt::red));
    const QModelIndex pixmap = add(pix);
    const QModelIndex image = add(img);
    const QModelIndex none = add(QVariant());

    QTreeView view;
    ZTPreviewModelDelege d;
    view.setModel(&model);

    // A colour has no size of its own: it fills the 21 x 21 decoration size set by optionFor,
    // which stays as it was.
    QStyleOptionViewItem o = optionFor(view, colour, d);
    EXPECT_TRUE(o.features & QStyleOptionViewItem::HasDecoration);
    const QImage square = o.icon.pixmap(21, 21).toImage();
    EXPECT_EQ(square.size(), QSize(21, 21));
    EXPECT_EQ(square.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(o.decorationSize, QSize(21, 21));

    // A pixmap brings its own size, so 21 x 21 gives way to 12 x 10; the image below does the same
    // with 14 x 6.
    o = optionFor(view, pixmap, d);
    EXPECT_EQ(o.decorationSize, QSize(12, 10));
    EXPECT_EQ(o.icon.pixmap(12, 10).toImage().pixelColor(5, 5), QColor(Qt::yellow));

    o = optionFor(view, image, d);
    EXPECT_EQ(o.decorationSize, QSize(14, 6));

    o = optionFor(view, none, d);
    EXPECT_EQ(o.icon.pixmap(8, 8).toImage().pixelColor(4, 4), QColor(Qt::blue))
        << "no icon-role value keeps the decoration role's icon";
}

namespace {
// Notes whether an item was asked to be drawn with the focus frame.
class FocusProbe : public QProxyStyle
{
public:
    // Mutable because drawControl is const in the style interface. The flag is never cleared here,
    // so a test resets it between two paints.
    mutable bool focusFrameAsked = false;
    void drawControl(ControlElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        // Looks at the option the delegate hands to the style, so a focus state removed before
        // that point is not noted.
        if (e == CE_ItemViewItem && (o->state & State_HasFocus))
            focusFrameAsked = true;
        QProxyStyle::drawControl(e, o, p, w);
    }
};
} // namespace

TEST(ChannelTreeDelegate, CurrentItemHasNoFocusFrame)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("channel")));
    QTreeView view;
    // QWidget::setStyle does not take ownership.
    auto owner = std::make_unique<FocusProbe>();
    FocusProbe* probe = owner.get();
    view.setStyle(probe);
    view.setModel(&model);
    view.resize(200, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    // A view does not own its item delegates, so both can live on the stack.
    ZTPreviewModelDelege ours;
    QStyledItemDelegate standard;
    // The focus state needs both a focused view and a current index.
    view.setFocus();
    view.setCurrentIndex(model.index(0, 0));
    // The standard delegate goes first as a control: it proves that the probe sees the focus state
    // in this set-up. Otherwise the later false could simply mean that the tree never had focus.
    view.setItemDelegate(&standard);
    // grab() paints before it returns, so the flag can be read on the next line without waiting
    // for a paint event.
    view.viewport()->grab();
    ASSERT_TRUE(probe->focusFrameAsked) << "the current item of a focused tree has the focus state";

    probe->focusFrameAsked = false;
    view.setItemDelegate(&ours);
    view.viewport()->grab();
    EXPECT_FALSE(probe->focusFrameAsked) << "the delegate draws the current item without a focus frame";
    // The style's owner is declared after the view and is destroyed before it, so the view lets go
    // of the probe while it still exists.
    view.setStyle(nullptr);
}

TEST(StyledLists, ItemPictureRoleAndComboBox)
{
    QStandardItemModel model;
    auto* coloured = new QStandardItem(QStringLiteral("a"));
    coloured->setData(QColor(Qt::red), ZtItemDelegate::kPictureRole);
    model.appendRow(coloured);
    model.appendRow(new QStandardItem(QStringLiteral("b")));
    QTreeView view;
    view.setModel(&model);
    // The using declaration makes the protected method public in this local type, so the test can
    // fill options without painting.
    struct Open : ZtItemDelegate {
        using ZtItemDelegate::initStyleOption;
    } d;
    QStyleOptionViewItem o;
    o.initFrom(&view);
    o.decorationSize = QSize(16, 16);
    d.initStyleOption(&o, model.index(0, 0));
    EXPECT_TRUE(o.features & QStyleOptionViewItem::HasDecoration);
    EXPECT_EQ(o.icon.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Each row gets a fresh option, since a HasDecoration flag left from the red row would spoil
    // the check for its absence.
    QStyleOptionViewItem plain;
    plain.initFrom(&view);
    d.initStyleOption(&plain, model.index(1, 0));
    EXPECT_FALSE(plain.features & QStyleOptionViewItem::HasDecoration) << "no picture from a null value";
    // A file dialog's model answers this role with the file name in every
    // column: a text is no colour (it was drawn as a black square).
    auto* named = new QStandardItem(QStringLiteral("c"));
    // A QVariant holding a string can be converted to QColor, so convertibility alone does not
    // prove a colour. "list.xml" names none and would give an invalid QColor.
    named->setData(QStringLiteral("list.xml"), ZtItemDelegate::kPictureRole);
    model.appendRow(named);
    QStyleOptionViewItem text;
    text.initFrom(&view);
    d.initStyleOption(&text, model.index(2, 0));
    EXPECT_FALSE(text.features & QStyleOptionViewItem::HasDecoration) << "no picture from a text";

    ZTXPComboBox box;
    EXPECT_NE(qobject_cast<QListView*>(box.view()), nullptr);
    // A palette keeps separate colours for each group, so one set for the active group alone would
    // leave the highlighted text different in an inactive or disabled box. All three must be
    // opaque black.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        EXPECT_EQ(box.palette().color(g, QPalette::HighlightedText), QColor(0, 0, 0, 255));
}
