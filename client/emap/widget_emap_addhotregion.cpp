/*
 * Shows a table of maps in which the user ticks rows and gives each a name and a colour. The cells
 * are plain items; a click on a name or colour lays an editor over the cell. The editor writes
 * each change into the current item at once, and when another cell becomes current its last value
 * is taken over and it is removed. A colour is stored twice, as translated text for the user and
 * as a fixed name under kColorNameRole. The two buttons only emit doneRequest with a null pointer,
 * so the choices stay in the table.
 */
#include "widget_emap_addhotregion.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztemap.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// One colour: the index of its icon, the ID of its translated text and the name stored with the
// item.
struct ColorEntry {
    int index;
    int text;
    const char* name;
};
// The order here is the order in the combo box. An entry is a position in this array and differs
// from the icon index: entry 2 is red, whose icon index is 0.
constexpr ColorEntry kEntries[] = {
    {1, 1206, "green"}, {6, 1207, "white"}, {0, 1208, "red"},  {4, 1209, "yellow"},
    {2, 1210, "gray"},  {5, 1211, "blue"},  {3, 1212, "black"},
};
constexpr int kEntryCount = int(sizeof(kEntries) / sizeof(kEntries[0]));
} // namespace

QString Widget_emap_addHotRegion::colorName(int entry)
{
    // The range test also covers -1, the index of a combo box with nothing selected.
    return entry >= 0 && entry < kEntryCount ? QLatin1String(kEntries[entry].name) : QString();
}

int Widget_emap_addHotRegion::colorText(int entry)
{
    return entry >= 0 && entry < kEntryCount ? kEntries[entry].text : 0;
}

int Widget_emap_addHotRegion::colorIndex(int entry)
{
    // An entry out of range gives 0, which is also the index of red, so the result does not reveal
    // a wrong entry.
    return entry >= 0 && entry < kEntryCount ? kEntries[entry].index : 0;
}

Widget_emap_addHotRegion::Widget_emap_addHotRegion(ZTEmap* shown, QList<ZTEmap*> offered, QWidget* parent)
    : Widget_DialogBase(parent), m_pShown(shown), m_maps(std::move(offered))
{
    setObjectName(QStringLiteral("Widget_emap_addHotRegion"));
    resize(480, 300);
    setFixedWidth(480);
    m_pMapsList = new QTableWidget(this);
    m_pMapsList->setObjectName(QStringLiteral("m_pMapsList"));
    m_pYes = new QPushButton(this);
    m_pYes->setObjectName(QStringLiteral("m_pYes"));
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pYes);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_pMapsList);
    main->addLayout(buttons);
    // The rows are filled before the signals are connected, so the filling cannot set off the
    // handlers.
    init();
    CreateConnection();
    InitText();
}

void Widget_emap_addHotRegion::init()
{
    const Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    m_pMapsList->setColumnCount(3);
    const int headers[] = {1213, 1214, 1215};
    for (int c = 0; c < 3; ++c) {
        auto* h = new QTableWidgetItem(LoadStringFromID(headers[c]));
        h->setTextAlignment(int(align));
        h->setBackground(QColor(QStringLiteral("#DEDEDE")));
        if (c == 0)
            h->setCheckState(Qt::Unchecked);
        m_pMapsList->setHorizontalHeaderItem(c, h);
    }
    m_pMapsList->setColumnWidth(0, 150);
    m_pMapsList->setColumnWidth(1, 150);
    m_pMapsList->setColumnWidth(2, 159);
    // The table does not take ownership of a delegate, so the delegate gets the table as its
    // parent.
    m_pMapsList->setItemDelegate(new QItemDelegate(m_pMapsList));
    m_pMapsList->verticalHeader()->hide();
    m_pMapsList->setShowGrid(false);
    m_pMapsList->setFocusPolicy(Qt::NoFocus);
    // The built-in editing is off because clickItemResponse() supplies the editors.
    m_pMapsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pMapsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pMapsList->setSelectionMode(QAbstractItemView::SingleSelection);
    // The rows have to exist first, as setItem() places nothing outside the table's range.
    m_pMapsList->setRowCount(m_maps.size());
    for (int r = 0; r < m_maps.size(); ++r) {
        auto* linked = new QTableWidgetItem(m_maps[r]->Name);
        linked->setCheckState(Qt::Unchecked);
        auto* name = new QTableWidgetItem(m_maps[r]->Name);
        // A row starts with entry 0, green, in icon, text and stored name alike.
        auto* color = new QTableWidgetItem(Model_ServiceLocator::getColorIcon(colorIndex(0)), LoadStringFromID(colorText(0)));
        color->setData(kColorNameRole, colorName(0));
        for (QTableWidgetItem* i : {linked, name, color})
            i->setTextAlignment(int(align));
        m_pMapsList->setItem(r, 0, linked);
        m_pMapsList->setItem(r, 1, name);
        m_pMapsList->setItem(r, 2, color);
    }
}

void Widget_emap_addHotRegion::CreateConnection()
{
    connect(m_pYes, &QPushButton::clicked, this, &Widget_emap_addHotRegion::yes);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_emap_addHotRegion::cancel);
    connect(m_pMapsList, &QTableWidget::itemClicked, this, &Widget_emap_addHotRegion::clickItemResponse);
    connect(m_pMapsList, &QTableWidget::currentItemChanged, this,
            &Widget_emap_addHotRegion::currentItemChangedResponse);
}

void Widget_emap_addHotRegion::InitText()
{
    m_pYes->setText(LoadStringFromID(315));
    m_pCancel->setText(LoadStringFromID(28));
}

void Widget_emap_addHotRegion::yes()
{
    emit doneRequest(ResultType_Done, nullptr);
}

void Widget_emap_addHotRegion::cancel()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}

void Widget_emap_addHotRegion::clickItemResponse(QTableWidgetItem* item)
{
    if (!item)
        return;
    if (item->column() == 2) {
        auto* combo = new QComboBox;
        for (int e = 0; e < kEntryCount; ++e)
            combo->addItem(Model_ServiceLocator::getColorIcon(colorIndex(e)), LoadStringFromID(colorText(e)));
        // Connected only after the filling: the first addItem() moves the index from -1 to 0 and
        // would already call the slot.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &Widget_emap_addHotRegion::getHotRegionColor);
        // The table takes ownership of the combo box, and deletes an earlier one in the same cell.
        m_pMapsList->setCellWidget(item->row(), 2, combo);
        // A new combo box stands at entry 0, so the item is set to match. Otherwise it would keep
        // its old colour if the user confirms without choosing.
        item->setText(combo->currentText());
        item->setData(kColorNameRole, colorName(0));
    } else if (item->column() == 1) {
        auto* edit = new QLineEdit(item->text());
        // textEdited reports typing only, not text set by the program.
        connect(edit, &QLineEdit::textEdited, this, &Widget_emap_addHotRegion::getHotRegionName);
        m_pMapsList->setCellWidget(item->row(), 1, edit);
    }
}

void Widget_emap_addHotRegion::getHotRegionColor(int entry)
{
    // The slot is not told which row changed. It relies on the click that opened the editor having
    // made its cell the current one.
    QTableWidgetItem* item = m_pMapsList->currentItem();
    if (!item || entry < 0)
        return;
    item->setText(LoadStringFromID(colorText(entry)));
    item->setData(kColorNameRole, colorName(entry));
}

void Widget_emap_addHotRegion::getHotRegionName(const QString& text)
{
    if (QTableWidgetItem* item = m_pMapsList->currentItem())
        item->setText(text);
}

void Widget_emap_addHotRegion::currentItemChangedResponse(QTableWidgetItem* current, QTableWidgetItem* previous)
{
    // There is no previous item when the first cell becomes current.
    if (!previous || previous == current)
        return;
    const int column = previous->column();
    // Column 0 has just its check box and never gets an editor.
    if (column != 1 && column != 2)
        return;
    QWidget* editor = m_pMapsList->cellWidget(previous->row(), column);
    if (!editor || !editor->isVisible())
        return;
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const int entry = combo->currentIndex();
        // The icon is updated here, on leaving the cell; until then the combo box covers it.
        previous->setIcon(Model_ServiceLocator::getColorIcon(colorIndex(entry)));
        previous->setText(combo->currentText());
        previous->setData(kColorNameRole, colorName(entry));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        previous->setText(edit->text());
    }
    // This lets the table delete the editor, so its value has to be read before.
    m_pMapsList->removeCellWidget(previous->row(), column);
}
