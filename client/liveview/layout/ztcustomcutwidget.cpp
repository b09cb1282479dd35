/*
 * Lets the user manage a list of named screen layouts and edit the selected one on a canvas. A
 * list row and the entry at the same index of m_CustomWidgets belong together, so both must grow
 * and shrink in step. The canvas holds a working copy: storeInto writes it to an entry and
 * ChangeLayout loads an entry into it. Moving to another row does both, first storing the row
 * being left. The entries are shared through the class, and the name dialog checks new names
 * against them.
 */
#include "ztcustomcutwidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "widget_confirmbox.h"
#include "ztaddcustomlayout.h"
#include "ztxpcombobox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ztcustomcutwidget::ztcustomcutwidget(const QString&, QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztcustomcutwidget"));
    CreateWidget();
    CreateLayout();
    InitText();
    // Connected before InitCustomWidget, whose selection of the first row relies on onRowSwitch to
    // load the canvas.
    CreatConnect();
    InitCustomWidget();
}

void ztcustomcutwidget::CreateWidget()
{
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("listWidget"));
    m_pList->setFixedSize(200, 500);
    m_pBtnAdd = new QPushButton(this);
    m_pBtnAdd->setObjectName(QStringLiteral("addBtn"));
    m_pBtnDelete = new QPushButton(this);
    m_pBtnDelete->setObjectName(QStringLiteral("deleteBtn"));
    for (QPushButton* b : {m_pBtnAdd, m_pBtnDelete})
        b->setMinimumWidth(90);
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("CutName"));
    m_pLabName->setMinimumWidth(100);
    m_pEditName = new QLineEdit(this);
    m_pEditName->setObjectName(QStringLiteral("CutNameEdit"));
    m_pEditName->setReadOnly(true);
    m_pLayoutBox = new ZTXPComboBox(this);
    m_pLayoutBox->setObjectName(QStringLiteral("CutLayOutBox"));
    m_pLayoutBox->setMinimumWidth(150);
    // The combo index is the grid size minus kMinGrid, which ChangeLayout relies on. Both markers
    // take the same number, so 3 gives "3*3".
    for (int n = ztCustomScreen::kMinGrid; n <= ztCustomScreen::kMaxGrid; ++n)
        m_pLayoutBox->addItem(QStringLiteral("%1*%1").arg(n));
    // Not yet connected at this point, so SwitchScreen does not run.
    m_pLayoutBox->setCurrentIndex(0);
    m_pBtnMerge = new QPushButton(this);
    m_pBtnMerge->setObjectName(QStringLiteral("mergebtn"));
    m_pBtnUnmerge = new QPushButton(this);
    m_pBtnUnmerge->setObjectName(QStringLiteral("Unmergebtn"));
    m_pCanvas = new ztCustomScreen(this);
    m_pCanvas->setMinimumSize(ztCustomScreen::kWidth, ztCustomScreen::kHeight);
    m_pBtnSave = new QPushButton(this);
    m_pBtnSave->setObjectName(QStringLiteral("SaveBtn"));
    m_pBtnSave->hide();
}

void ztcustomcutwidget::CreateLayout()
{
    auto* left = new QVBoxLayout;
    left->addWidget(m_pList);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(m_pBtnAdd);
    listButtons->addWidget(m_pBtnDelete);
    left->addLayout(listButtons);

    auto* tools = new QHBoxLayout;
    tools->addWidget(m_pLabName);
    tools->addWidget(m_pEditName);
    tools->addWidget(m_pLayoutBox);
    tools->addWidget(m_pBtnMerge);
    tools->addWidget(m_pBtnUnmerge);
    auto* right = new QVBoxLayout;
    right->addLayout(tools);
    right->addWidget(m_pCanvas);
    right->addWidget(m_pBtnSave, 0, Qt::AlignRight);
    right->addStretch();

    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right);
}

void ztcustomcutwidget::InitText()
{
    m_pBtnAdd->setText(LoadStringFromID(767));
    m_pBtnDelete->setText(LoadStringFromID(771));
    m_pBtnSave->setText(LoadStringFromID(224));
    m_pBtnUnmerge->setText(LoadStringFromID(1287));
    m_pBtnMerge->setText(LoadStringFromID(1288));
    m_pLabName->setText(LoadStringFromID(1289));
}

void ztcustomcutwidget::CreatConnect()
{
    connect(m_pLayoutBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ztcustomcutwidget::SwitchScreen);
    connect(m_pBtnMerge, &QPushButton::clicked, this, &ztcustomcutwidget::MergeScreen);
    connect(m_pBtnUnmerge, &QPushButton::clicked, this, &ztcustomcutwidget::UnmergeScreen);
    connect(m_pList, &QListWidget::currentItemChanged, this, &ztcustomcutwidget::onRowSwitch);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &ztcustomcutwidget::AddLayout);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &ztcustomcutwidget::DelLayout);
    connect(m_pBtnSave, &QPushButton::clicked, this, &ztcustomcutwidget::onSave);
}

void ztcustomcutwidget::InitCustomWidget()
{
    m_pCanvas->initLayout();
    // With nothing stored there is no entry to edit: the tools are disabled and the canvas shows
    // the first grid size. The add button is not touched by SetBtnEnable and stays usable.
    if (m_CustomWidgets.isEmpty()) {
        SetBtnEnable(false);
        m_pCanvas->setLayout(0);
        return;
    }
    for (const ztCustomScreen* entry : m_CustomWidgets)
        addRow(entry->m_name);
    // There is no previous item, so this only loads entry 0 and stores nothing.
    m_pList->setCurrentRow(0);
    m_pBtnAdd->setEnabled(m_CustomWidgets.size() < kMaxLayouts);
}

QListWidgetItem* ztcustomcutwidget::addRow(const QString& name)
{
    auto* item = new QListWidgetItem(name);
    // The flags leave out editing, so a name cannot be changed in the list and drift from its
    // entry.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(item->sizeHint().width(), 25));
    m_pList->addItem(item);
    return item;
}

void ztcustomcutwidget::SetBtnEnable(bool enable)
{
    for (QWidget* w : {static_cast<QWidget*>(m_pBtnMerge), static_cast<QWidget*>(m_pBtnUnmerge),
                       static_cast<QWidget*>(m_pBtnSave), static_cast<QWidget*>(m_pBtnDelete),
                       static_cast<QWidget*>(m_pCanvas)})
        w->setEnabled(enable);
}

// Overwrites the whole entry with the canvas, name included, so the canvas must hold this row's
// layout when it is called. A row of -1, meaning no selection, is ignored.
void ztcustomcutwidget::storeInto(int row)
{
    if (row < 0 || row >= m_CustomWidgets.size())
        return;
    ztCustomScreen* entry = m_CustomWidgets.at(row);
    entry->loadLayout(m_pCanvas->m_screens, m_pCanvas->m_name, m_pCanvas->m_nRows, m_pCanvas->m_nColumns,
                      m_pCanvas->m_selScreens, m_pCanvas->m_pixmap);
}

void ztcustomcutwidget::SaveCurLayout()
{
    storeInto(m_pList->currentRow());
}

void ztcustomcutwidget::onRowSwitch(QListWidgetItem* current, QListWidgetItem* previous)
{
    // Storing comes before loading because ChangeLayout overwrites the canvas, and the edits of
    // the row being left exist only there. An item that is no longer in the list has row -1 and is
    // skipped.
    if (previous && m_pList->row(previous) >= 0)
        storeInto(m_pList->row(previous));
    if (current && m_pList->row(current) >= 0)
        ChangeLayout(m_pList->row(current));
}

void ztcustomcutwidget::ChangeLayout(int index)
{
    if (index < 0 || index >= m_CustomWidgets.size())
        return;
    const ztCustomScreen* entry = m_CustomWidgets.at(index);
    if (entry->m_nRows >= ztCustomScreen::kMinGrid && entry->m_nRows <= ztCustomScreen::kMaxGrid) {
        // Without the blocker a changed index would run SwitchScreen, which resets the canvas as
        // if the user had picked a new grid.
        const QSignalBlocker block(m_pLayoutBox);
        m_pLayoutBox->setCurrentIndex(entry->m_nRows - ztCustomScreen::kMinGrid);
    }
    m_pCanvas->loadLayout(entry->m_screens, entry->m_name, entry->m_nRows, entry->m_nColumns, entry->m_selScreens,
                          entry->m_pixmap);
    m_pEditName->setText(entry->m_name);
}

// Starts the canvas afresh before applying the grid, as opposed to ChangeLayout, which restores a
// stored one.
void ztcustomcutwidget::SwitchScreen(int index)
{
    m_pCanvas->initLayout();
    m_pCanvas->setLayout(index);
}

void ztcustomcutwidget::MergeScreen()
{
    m_pCanvas->mergeLayout();
}

void ztcustomcutwidget::UnmergeScreen()
{
    m_pCanvas->unmergeLayout();
}

void ztcustomcutwidget::AddLayout()
{
    auto* content = new ZTAddCustomLayout(nullptr);
    Dialog_Base dialog(content, LoadStringFromID(1286), nullptr, true, 0);
    if (dialog.exec() != ResultType_Done)
        return;
    // Keeps the edits of the current row before the new entry takes over the canvas.
    SaveCurLayout();
    // Created without a parent, so the list is its owner and DelLayout has to delete it.
    auto* entry = new ztCustomScreen(nullptr);
    entry->initLayout();
    entry->m_pixmap = m_pCanvas->m_pixmap.copy();
    entry->setLayout(m_pLayoutBox->currentIndex());
    entry->m_name = content->getName();
    // The entry goes in before its row is selected, because the selection runs ChangeLayout, which
    // looks it up by index.
    m_CustomWidgets << entry;
    QListWidgetItem* item = addRow(entry->m_name);
    m_pList->setCurrentItem(item);
    SetBtnEnable(true);
    // True as soon as the count reaches kMaxLayouts.
    if (m_pList->count() > kMaxLayouts - 1)
        m_pBtnAdd->setEnabled(false);
}

void ztcustomcutwidget::DelLayout()
{
    auto* box = new Widget_ConfirmBox(LoadStringFromID(1290), nullptr, false, QString());
    Dialog_Base dialog(box, LoadStringFromID(1291), nullptr, true, 0);
    if (dialog.exec() != ResultType_Confirm)
        return;
    const int row = m_pList->currentRow();
    if (row < 0 || row >= m_CustomWidgets.size())
        return;
    {
        // The entry goes before the list picks another row, so nothing is
        // stored into the row that is being removed.
        const QSignalBlocker block(m_pList);
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete m_pList->takeItem(row);
    }
    // Removed at the same index as the row, which keeps the later entries lined up with their
    // rows.
    delete m_CustomWidgets.takeAt(row);
    if (m_pList->count() == 0) {
        SetBtnEnable(false);
        return;
    }
    m_pBtnAdd->setEnabled(true);
    // Picks the row that moved up, or the last one: after removing row 2 of three, qMin(2, 1)
    // selects row 1.
    if (m_pList->currentRow() < 0)
        m_pList->setCurrentRow(qMin(row, m_pList->count() - 1));
    // The list's signals were blocked during the removal, so the canvas may still show the deleted
    // layout; loading the current row replaces it.
    ChangeLayout(m_pList->currentRow());
}

void ztcustomcutwidget::onSave()
{
    SaveCurLayout();
    Msg().success(LoadStringFromID(1384));
}

void ztcustomcutwidget::MoveWindow(QPoint offset)
{
    // Moves the top-level window that holds this widget, not the widget within it.
    if (QWidget* w = window())
        w->move(w->pos() + offset);
}

void ztcustomcutwidget::closeDialog()
{
    // Hides the window without destroying it.
    if (QWidget* w = window())
        w->hide();
}
