/*
 * Provides the common body of the download-by-file dialogs: the record table with a check box in
 * its header, the size labels, the target folder and the start and stop buttons. The dialog built
 * on it brings the model through installModel and reports the selected size. That size and the
 * free space of the folder meet in mayStartRun, which decides whether a download may begin, and
 * showRunning then switches the controls. A click on the header box goes out as
 * headerViewStateChange.
 */
#include "widget_downloadrecord_file_base.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "widget_playback_downloadrecord_file.h"
#include "ztappsettings.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

Widget_DownloadRecord_FileBase::Widget_DownloadRecord_FileBase(const Form& form, QWidget* parent)
    : Widget_DialogBase(parent), m_headerBoxName(form.headerBoxName)
{
    setObjectName(QLatin1String(form.objectName));
    resize(650, 498);
    setMinimumSize(645, 630);
    // The widgets must exist before anything below: CreateConnection connects them, and the folder
    // text and the free space are written into them.
    CreateWidget(form);
    CreateConnection();
    // Without a settings object m_strFolder keeps its initial value, and the line edit shows that.
    if (ZTAppSettings* s = ZTAppSettings::instance())
        m_strFolder = s->getRecordPath();
    m_pLineEditDownload->setText(m_strFolder);
    InitFreeDiskSize();
}

void Widget_DownloadRecord_FileBase::CreateWidget(const Form& form)
{
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_pLabTitle = new QLabel(this);
    m_pLabTitle->setObjectName(QStringLiteral("m_pLabTitle"));
    m_pLabTitle->setMinimumSize(125, 23);
    m_pLabTitle->setAlignment(Qt::AlignCenter);
    top->addStretch(1);
    top->addWidget(m_pLabTitle);
    top->addStretch(1);
    v->addLayout(top);

    m_pTable = new QTableView(this);
    m_pTable->setObjectName(QStringLiteral("tableWiew"));
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->horizontalHeader()->setFixedHeight(30);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->verticalHeader()->hide();
    m_pTable->verticalHeader()->setDefaultSectionSize(50);
    m_pTable->setShowGrid(true);
    m_pTable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The box is a child of the header's viewport, not part of a section, so it lies over the
    // first column's heading at a fixed place and belongs to no model column.
    m_pHeaderBox = new QCheckBox(m_pTable->horizontalHeader()->viewport());
    m_pHeaderBox->setObjectName(QLatin1String(m_headerBoxName));
    // The third state lets showCheckState display a partly checked list. It also puts the partial
    // state into the click cycle, which headerCheckBoxRsp has to even out.
    m_pHeaderBox->setTristate(true);
    m_pHeaderBox->setCheckState(Qt::Unchecked);
    m_pHeaderBox->setMinimumSize(20, 20);
    m_pHeaderBox->move(6, 6);
    v->addWidget(m_pTable, 1);

    m_pLabSelect = new QLabel(LoadStringFromID(831), this);
    m_pLabSelect->setObjectName(QStringLiteral("m_pLabSelect"));
    m_pLabSelect->setMinimumSize(125, 23);
    m_pLabSelectSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabSelectSize->setObjectName(QStringLiteral("m_pLabSelectSize"));
    m_pLabFree = new QLabel(LoadStringFromID(988), this);
    m_pLabFree->setObjectName(QStringLiteral("m_pLabFree"));
    m_pLabFreeSize = new QLabel(QStringLiteral("0M"), this);
    m_pLabFreeSize->setObjectName(QStringLiteral("m_pLabFreeSize"));
    auto* sizes = new QHBoxLayout;
    // Either the two sizes stand under each other, with labels and values aligned in columns, or
    // all four labels share one line.
    if (form.sizesInGrid) {
        m_pLabSelectSize->setMinimumSize(125, 23);
        auto* grid = new QGridLayout;
        grid->addWidget(m_pLabSelect, 0, 0);
        grid->addWidget(m_pLabSelectSize, 0, 1);
        grid->addWidget(m_pLabFree, 1, 0);
        grid->addWidget(m_pLabFreeSize, 1, 1);
        sizes->addLayout(grid);
    } else {
        m_pLabSelectSize->setMinimumSize(75, 23);
        m_pLabFree->setMinimumSize(125, 23);
        m_pLabFreeSize->setMinimumSize(125, 23);
        for (QLabel* l : {m_pLabSelect, m_pLabSelectSize, m_pLabFree, m_pLabFreeSize})
            sizes->addWidget(l);
    }
    sizes->addStretch(1);
    v->addLayout(sizes);

    auto* folder = new QHBoxLayout;
    m_pLabDownload = new QLabel(form.folderLabel, this);
    m_pLabDownload->setObjectName(QStringLiteral("m_pLabDownload"));
    m_pLineEditDownload = new QLineEdit(this);
    m_pLineEditDownload->setObjectName(QStringLiteral("m_pLineEditDownload"));
    m_pLineEditDownload->setMinimumSize(125, 23);
    m_pLineEditDownload->setReadOnly(true);
    m_pBtnDownloadDir = new QPushButton(QStringLiteral("..."), this);
    folder->addWidget(m_pLabDownload);
    folder->addWidget(m_pLineEditDownload, 1);
    folder->addWidget(m_pBtnDownloadDir);
    v->addLayout(folder);

    auto* buttons = new QHBoxLayout;
    m_pBtnDownload = new QPushButton(LoadStringFromID(833), this);
    m_pBtnStop = new QPushButton(LoadStringFromID(834), this);
    buttons->addStretch(1);
    buttons->addWidget(m_pBtnDownload);
    buttons->addWidget(m_pBtnStop);
    v->addLayout(buttons);
    // All three buttons carry the same object name, so a style rule for that name reaches each of
    // them, but a search by name cannot tell them apart; use the members.
    for (QPushButton* b : {m_pBtnStop, m_pBtnDownload, m_pBtnDownloadDir}) {
        b->setMinimumSize(75, 25);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    m_pBtnStop->setEnabled(false);
    m_pBtnDownload->setEnabled(true);
}

void Widget_DownloadRecord_FileBase::CreateConnection()
{
    // clicked comes from the user's action only, not from setCheckState, so showing a state from
    // code does not come back here as a request to check every row.
    connect(m_pHeaderBox, &QAbstractButton::clicked, this, &Widget_DownloadRecord_FileBase::headerCheckBoxRsp);
    connect(m_pBtnDownloadDir, &QAbstractButton::clicked, this, &Widget_DownloadRecord_FileBase::selectCustomDirectory);
}

void Widget_DownloadRecord_FileBase::installModel(QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    // The model goes in first, because the header has no sections to size before it. The view
    // takes ownership of neither the model nor the delegate, so both must be kept alive elsewhere.
    m_pTable->setModel(model);
    m_pTable->setItemDelegate(delegate);
    // Six columns of 690 pixels ran past the 650-pixel dialog, its last
    // cut: the first five leave the last the rest.
    const int widths[] = {70, 140, 140, 90, 100};
    // The five widths add up to 540, which leaves about 110 of the initial 650 pixels, less the
    // margins, to the last column.
    for (int c = 0; c < 5; ++c)
        m_pTable->setColumnWidth(c, widths[c]);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
}

// Keeps the folder, its text and the free space in step; setting m_strFolder alone would leave the
// space check working with the previous folder's figure. The choice is not written to the settings
// here.
void Widget_DownloadRecord_FileBase::setTargetFolder(const QString& folder)
{
    m_strFolder = folder;
    m_pLineEditDownload->setText(folder);
    InitFreeDiskSize();
}

void Widget_DownloadRecord_FileBase::InitFreeDiskSize()
{
    m_nFreeSpace = download_rules::showFreeSpace(m_strFolder, m_pLabFree, m_pLabFreeSize, false);
}

bool Widget_DownloadRecord_FileBase::IsDiskSizeSufficient() const
{
    // Keeps a reserve of 10 above the selection, and the comparison is strict: a selection of 500
    // is refused at 510 free and accepted at 511. The free space is the figure from the last
    // InitFreeDiskSize, not a new reading.
    return double(m_nFreeSpace) > m_dSelectSize + 10.0;
}

void Widget_DownloadRecord_FileBase::selectCustomDirectory()
{
    // An empty answer means no folder was picked, and the present one stays.
    const QString picked = download_rules::pickFolder(m_strFolder);
    if (!picked.isEmpty())
        setTargetFolder(picked);
}

// Takes 0 for none checked and 2 for all; any other value shows as partly checked. Signals are
// blocked so that the display changes without telling listeners.
void Widget_DownloadRecord_FileBase::showCheckState(int state)
{
    const QSignalBlocker block(m_pHeaderBox);
    m_pHeaderBox->setCheckState(state == 0 ? Qt::Unchecked : state == 2 ? Qt::Checked : Qt::PartiallyChecked);
}

void Widget_DownloadRecord_FileBase::setSelectedSize(double mebibytes)
{
    m_dSelectSize = mebibytes;
    m_pLabSelectSize->setText(download_rules::selectedSizeText(m_dSelectSize));
}

void Widget_DownloadRecord_FileBase::updateSelectFileSizeRes(double mebibytes)
{
    setSelectedSize(mebibytes);
}

// A click moves a three-state box from unchecked to partial, to checked, and back to unchecked.
// Partial makes no sense as a user's request, so it is raised to checked at once: from unchecked
// or partial a click asks for all, from checked for none. The signal therefore carries only 2 or
// 0.
void Widget_DownloadRecord_FileBase::headerCheckBoxRsp()
{
    if (headerLocked())
        return;
    Qt::CheckState s = m_pHeaderBox->checkState();
    if (s == Qt::PartiallyChecked) {
        // The correction is made silently, so listeners get one request per click.
        const QSignalBlocker block(m_pHeaderBox);
        m_pHeaderBox->setCheckState(Qt::Checked);
        s = Qt::Checked;
    }
    emit headerViewStateChange(int(s));
}

// The checks stop at the first that fails, so the user sees one message at a time. The folder is
// tested before the space, as a free space figure means little for a folder that is not there.
bool Widget_DownloadRecord_FileBase::mayStartRun(int checked, bool allDone) const
{
    if (checked < 1) {
        Msg().warning(LoadStringFromID(994));
        return false;
    }
    if (allDone) {
        Msg().info(LoadStringFromID(995));
        return false;
    }
    if (!QFileInfo(m_strFolder).isDir()) {
        Msg().error(LoadStringFromID(1168));
        return false;
    }
    if (!IsDiskSizeSufficient()) {
        Msg().error(LoadStringFromID(1169));
        return false;
    }
    return true;
}

// Stop and Download are never enabled together. The folder controls are locked during a run, so
// the user cannot change the target through them until it ends.
void Widget_DownloadRecord_FileBase::showRunning(bool running)
{
    m_pBtnStop->setEnabled(running);
    m_pBtnDownload->setEnabled(!running);
    m_pBtnDownloadDir->setEnabled(!running);
    m_pLineEditDownload->setEnabled(!running);
}
