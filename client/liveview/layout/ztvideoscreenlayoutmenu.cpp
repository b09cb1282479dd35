/*
 * Builds a grid of layout buttons from tables and turns each click into a layout number. A
 * standard button's slot emits its fixed number through currentIndexChanged. A custom button emits
 * its position through CustomLayRes, and CustombtnResponse then copies the user's cells into the
 * shared layout manager before it emits the number. The popup applies nothing itself, and the
 * tables, the slots and the manager's list must keep the same order.
 */
#include "ztvideoscreenlayoutmenu.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "resfun.h"
#include "ztcustomcutwidget.h"
#include "ztvideoscreenlayout.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QToolButton>

namespace {

// One row ties a button to its grid place, window count and slot. The pointers to members let the
// constructor create and store the buttons in one loop, and let Init connect them in another.
struct StandardButton {
    QToolButton* ZTVideoScreenLayoutMenu::*member;
    int row, column;
    const char* text;
    const char* icon;
    int windows;
    void (ZTVideoScreenLayoutMenu::*slot)();
};

// In layout-number order: the button's place in this table is the number
// it emits.
const StandardButton kStandard[] = {
    {&ZTVideoScreenLayoutMenu::m_pBtn1, 0, 0, "1", "preview/fullscreen_2", 1, &ZTVideoScreenLayoutMenu::layout1Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn4, 0, 1, "4", "preview/layout4_2", 4, &ZTVideoScreenLayoutMenu::layout4Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn6, 0, 2, "6", "preview/layout6", 6, &ZTVideoScreenLayoutMenu::layout6Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn8, 0, 3, "8", "preview/layout8", 8, &ZTVideoScreenLayoutMenu::layout8Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn9, 0, 4, "9", "preview/layout9", 9, &ZTVideoScreenLayoutMenu::layout9Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn10, 0, 5, "10", "preview/layout10", 10, &ZTVideoScreenLayoutMenu::layout10Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn101, 1, 0, "10", "preview/layout10_1", 10, &ZTVideoScreenLayoutMenu::layout101Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn13, 1, 1, "13", "preview/layout13", 13, &ZTVideoScreenLayoutMenu::layout13Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn131, 1, 2, "13", "preview/layout13_1", 13, &ZTVideoScreenLayoutMenu::layout131Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn14, 1, 3, "14", "preview/layout14", 14, &ZTVideoScreenLayoutMenu::layout14Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn16, 1, 4, "16", "preview/layout16", 16, &ZTVideoScreenLayoutMenu::layout16Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn17, 1, 5, "17", "preview/layout17", 17, &ZTVideoScreenLayoutMenu::layout17Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn19, 2, 0, "19", "preview/layout19", 19, &ZTVideoScreenLayoutMenu::layout19Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn22, 2, 1, "22", "preview/layout22", 22, &ZTVideoScreenLayoutMenu::layout22Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn25, 2, 2, "25", "preview/layout25", 25, &ZTVideoScreenLayoutMenu::layout25Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn32, 2, 3, "32", "preview/layout32", 32, &ZTVideoScreenLayoutMenu::layout32Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn48, 2, 4, "48", "preview/layout48", 48, &ZTVideoScreenLayoutMenu::layout48Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn64, 2, 5, "64", "preview/layout64", 64, &ZTVideoScreenLayoutMenu::layout64Response},
    {&ZTVideoScreenLayoutMenu::m_pBtn128, 3, 0, "128", "preview/layout128", 128, &ZTVideoScreenLayoutMenu::layout128Response},
};

// Entry k belongs to custom slot k and runs parallel to kCustomSlots below. The loops run up to
// ZTVideoScreenLayoutManager::kCustomSlots, so both tables need that many entries.
QToolButton* ZTVideoScreenLayoutMenu::*const kCustom[] = {
    &ZTVideoScreenLayoutMenu::m_pbtnCustom1, &ZTVideoScreenLayoutMenu::m_pbtnCustom2,
    &ZTVideoScreenLayoutMenu::m_pbtnCustom3, &ZTVideoScreenLayoutMenu::m_pbtnCustom4,
    &ZTVideoScreenLayoutMenu::m_pbtnCustom5,
};

void (ZTVideoScreenLayoutMenu::*const kCustomSlots[])() = {
    &ZTVideoScreenLayoutMenu::Custom1Layout, &ZTVideoScreenLayoutMenu::Custom2Layout,
    &ZTVideoScreenLayoutMenu::Custom3Layout, &ZTVideoScreenLayoutMenu::Custom4Layout,
    &ZTVideoScreenLayoutMenu::Custom5Layout,
};

} // namespace

ZTVideoScreenLayoutMenu::ZTVideoScreenLayoutMenu(QWidget* parent) : QFrame(parent)
{
    // The grid must exist before the first makeButton call, which adds its button to it.
    m_pGrid = new QGridLayout(this);
    for (const StandardButton& b : kStandard) {
        this->*b.member = makeButton(b.row, b.column, QString::fromLatin1(b.text), QString::fromLatin1(b.icon));
        m_standard << this->*b.member;
    }
    m_pBtnEdit = makeButton(4, 0, QString(), QStringLiteral("preview/CustomEdit"));
    // Column 0 of this row holds the edit button, so custom button k sits in column k + 1 and is
    // first labelled 1 to 5.
    for (int k = 0; k < ZTVideoScreenLayoutManager::kCustomSlots; ++k) {
        this->*kCustom[k] = makeButton(4, k + 1, QString::number(k + 1), QStringLiteral("preview/CustomLayout"));
        m_custom << this->*kCustom[k];
    }
    // Init dereferences every button pointer, so it runs after both loops and the edit button.
    Init();
    // As a Qt::Popup the frame is a window of its own even with a parent, and a click outside it
    // closes it through closeEvent.
    setWindowFlags(Qt::Popup);
    setStyleSheet(QStringLiteral("background: black;"));
    resize(270, 132);
    // Custom buttons stay out of sight until the owner calls ShowCustomLayout.
    SetCustomBtnHide();
}

ZTVideoScreenLayoutMenu::~ZTVideoScreenLayoutMenu() = default;

// The button becomes a child of the popup, which deletes it, so the returned pointer and its
// copies in the members and lists own nothing.
QToolButton* ZTVideoScreenLayoutMenu::makeButton(int row, int column, const QString& text, const QString& icon)
{
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(icon, true)));
    b->setIconSize(QSize(36, 36));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setObjectName(QStringLiteral("toolbutton"));
    m_pGrid->addWidget(b, row, column);
    return b;
}

// Runs once, from the constructor. A second run would connect every button again, and one click
// would then emit its number twice.
void ZTVideoScreenLayoutMenu::Init()
{
    m_windows.clear();
    for (const StandardButton& b : kStandard) {
        connect(this->*b.member, &QToolButton::clicked, this, b.slot);
        // Only standard buttons enter this map, so setLayoutNums neither hides nor counts custom
        // ones.
        m_windows.insert(this->*b.member, b.windows);
    }
    for (int k = 0; k < ZTVideoScreenLayoutManager::kCustomSlots; ++k)
        connect(this->*kCustom[k], &QToolButton::clicked, this, kCustomSlots[k]);
    connect(m_pBtnEdit, &QToolButton::clicked, this, &ZTVideoScreenLayoutMenu::CustomEdit);
    // A direct connection within one thread, so the chosen slot is filled and its number emitted
    // before the CustomNLayout slot returns.
    connect(this, &ZTVideoScreenLayoutMenu::CustomLayRes, this, &ZTVideoScreenLayoutMenu::CustombtnResponse);
    m_pBtnEdit->setText(LoadStringFromID(1010));
    m_pBtnEdit->hide();
}

// Counts the layouts within the limit and derives the size from that count. A limit of 16 leaves
// 11 layouts, so the height is 11 / 6 * 70 + 110 = 180 by integer division; a limit of 9 leaves 5,
// so the width is 5 * 45 + 20 = 245.
void ZTVideoScreenLayoutMenu::setLayoutNums(int maxWindows)
{
    int n = 0;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        if (it.value() > maxWindows)
            it.key()->hide();
        else
            ++n;
    }
    if (n >= 7)
        setFixedSize(290, n / 6 * 70 + 110);
    else if (n == 6)
        setFixedSize(290, 110);
    else
        setFixedSize(n % 6 * 45 + 20, 110);
}

// Reads the names afresh on each call. Hiding all custom buttons first keeps a layout that has
// since been removed from leaving its button behind.
void ZTVideoScreenLayoutMenu::ShowCustomLayout()
{
    SetCustomBtnHide();
    m_pBtnEdit->show();
    const QList<ztCustomScreen*>& list = ztcustomcutwidget::m_CustomWidgets;
    // Stops at the shorter list: with two saved layouts three buttons stay hidden, and entries
    // past the fifth get no button.
    for (int k = 0; k < list.size() && k < m_custom.size(); ++k) {
        QToolButton* b = m_custom.at(k);
        b->show();
        b->setText(list.at(k)->m_name);
        b->setToolTip(list.at(k)->m_name);
    }
}

void ZTVideoScreenLayoutMenu::SetCustomBtnHide()
{
    for (QToolButton* b : m_custom)
        b->hide();
}

// Custom position k becomes layout number 21 + k, so the third button, k = 2, yields 23.
void ZTVideoScreenLayoutMenu::CustombtnResponse(int k)
{
    const QList<ztCustomScreen*>& list = ztcustomcutwidget::m_CustomWidgets;
    // The saved list can be shorter than the row of buttons or have changed since they were shown,
    // so k is checked again here.
    if (k < 0 || k >= list.size() || k >= ZTVideoScreenLayoutManager::kCustomSlots)
        return;
    const ztCustomScreen* entry = list.at(k);
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    ZTVideoScreenLayout* slot = manager ? manager->getLayout(ZTVideoScreenLayoutManager::kFirstCustomSlot + k) : nullptr;
    if (!slot)
        return;
    // The cells go in before the signal, so a receiver that looks up the number already finds the
    // new split. The number alone does not tell which cells a slot holds, because each choice
    // overwrites them.
    slot->SetScreens(entry->m_screens, entry->m_nRows, entry->m_nColumns);
    emit currentIndexChanged(ZTVideoScreenLayoutManager::kFirstCustomSlot + k);
}

// Blocks in exec until the dialog closes. The popup hides first so that it does not stay open over
// the editor.
void ZTVideoScreenLayoutMenu::CustomEdit()
{
    hide();
    auto* editor = new ztcustomcutwidget(QString(), nullptr);
    Dialog_Base dialog(editor, LoadStringFromID(1284), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    dialog.exec();
    // Runs however the dialog was closed, since the result of exec is not looked at. The editor is
    // used here while the dialog is still in scope.
    editor->SaveCurLayout();
    editor->ExportInfo();
}

// Refuses the close and only hides, so the buttons, their connections and any limit set stay for
// the next time the popup opens.
void ZTVideoScreenLayoutMenu::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

// The emitted number is the button's row in kStandard. A row inserted there shifts all later ones,
// and their numbers here would have to follow.
void ZTVideoScreenLayoutMenu::layout1Response() { emit currentIndexChanged(0); }
void ZTVideoScreenLayoutMenu::layout4Response() { emit currentIndexChanged(1); }
void ZTVideoScreenLayoutMenu::layout6Response() { emit currentIndexChanged(2); }
void ZTVideoScreenLayoutMenu::layout8Response() { emit currentIndexChanged(3); }
void ZTVideoScreenLayoutMenu::layout9Response() { emit currentIndexChanged(4); }
void ZTVideoScreenLayoutMenu::layout10Response() { emit currentIndexChanged(5); }
// Two layouts have 10 windows, numbers 5 and 6, so a window count does not identify a layout.
void ZTVideoScreenLayoutMenu::layout101Response() { emit currentIndexChanged(6); }
void ZTVideoScreenLayoutMenu::layout13Response() { emit currentIndexChanged(7); }
void ZTVideoScreenLayoutMenu::layout131Response() { emit currentIndexChanged(8); }
void ZTVideoScreenLayoutMenu::layout14Response() { emit currentIndexChanged(9); }
void ZTVideoScreenLayoutMenu::layout16Response() { emit currentIndexChanged(10); }
void ZTVideoScreenLayoutMenu::layout17Response() { emit currentIndexChanged(11); }
void ZTVideoScreenLayoutMenu::layout19Response() { emit currentIndexChanged(12); }
void ZTVideoScreenLayoutMenu::layout22Response() { emit currentIndexChanged(13); }
void ZTVideoScreenLayoutMenu::layout25Response() { emit currentIndexChanged(14); }
void ZTVideoScreenLayoutMenu::layout32Response() { emit currentIndexChanged(15); }
void ZTVideoScreenLayoutMenu::layout48Response() { emit currentIndexChanged(16); }
void ZTVideoScreenLayoutMenu::layout64Response() { emit currentIndexChanged(17); }
void ZTVideoScreenLayoutMenu::layout128Response() { emit currentIndexChanged(18); }
// These emit the position 0 to 4, not a layout number; CustombtnResponse adds the first custom
// slot.
void ZTVideoScreenLayoutMenu::Custom1Layout() { emit CustomLayRes(0); }
void ZTVideoScreenLayoutMenu::Custom2Layout() { emit CustomLayRes(1); }
void ZTVideoScreenLayoutMenu::Custom3Layout() { emit CustomLayRes(2); }
void ZTVideoScreenLayoutMenu::Custom4Layout() { emit CustomLayRes(3); }
void ZTVideoScreenLayoutMenu::Custom5Layout() { emit CustomLayRes(4); }
