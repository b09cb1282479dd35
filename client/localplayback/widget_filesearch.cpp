/*
 * Holds the search form, thumbnail view and pager shared by the picture and video tabs. Tree
 * clicks set the chosen group and channel, the search button turns these and the form into a
 * record and emits it, and the found files come back through updatePicureView. Copy and delete
 * share m_files: a first call fills it from the selection, and the page then passes the list on.
 * The base constructor builds everything except the parts that depend on m_kind, which each
 * subclass sets before it fills the type box.
 */
#include "widget_filesearch.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_filesearch_paging.h"
#include "widget_menu_openpicture.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztfiledialog.h"
#include "ztgroupdata.h"
#include "ztpictureview.h"
#include "ztshellhost.h"
#include "zttreemodel.h"
#include "ztxpcombobox.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Serves both as the display format of the two edits and as the text format handed to getDateTime,
// so a change affects both.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// The channel label while a whole group is chosen.
constexpr int kAllChannelsText = 7602;

QLabel* label(QWidget* parent, const char* name, int text, int width = 75)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(width, 23);
    return l;
}

// Fetched anew at each use and may be null, so callers test it or rely on DeviceAvailable having
// done so.
ztTreeModel* tree()
{
    return Model_ServiceLocator::getGroupModel();
}

// Each id once, in the order first met.
QList<quint64> uniqueIds(const QList<ztChannelData*>& channels)
{
    // Channels listed as 4, 7, 4 give 4, 7. Null entries are skipped.
    QList<quint64> ids;
    for (ztChannelData* c : channels)
        if (c && !ids.contains(c->m_id))
            ids << c->m_id;
    return ids;
}

} // namespace

Widget_FileSearch::Widget_FileSearch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch"));
    resize(773, 493);
    m_pLabSearchIn = label(this, "m_pLabSearchIn", 805);
    m_pComSearch = new ZTXPComboBox(this);
    m_pComSearch->setObjectName(QStringLiteral("m_pComSearch"));
    m_pLabStartTime = label(this, "m_pLabStartTime", 798);
    m_pDateTimeEditStart = new ZtDateTimeEdit(this);
    m_pDateTimeEditStart->setObjectName(QStringLiteral("m_pDateTimeEditStart"));
    m_pBtnSearch = new QPushButton(LoadStringFromID(764), this);
    m_pBtnSearch->setObjectName(QStringLiteral("m_pBtnSearch"));
    m_pBtnSearch->setMinimumSize(125, 23);
    m_pLabSearchIn_2 = label(this, "m_pLabSearchIn_2", 793);
    m_pComSearchType = new ZTXPComboBox(this);
    m_pComSearchType->setObjectName(QStringLiteral("m_pComSearchType"));
    m_pLabEndTime = label(this, "m_pLabEndTime", 799);
    m_pDateTimeEditEnd = new ZtDateTimeEdit(this);
    m_pDateTimeEditEnd->setObjectName(QStringLiteral("m_pDateTimeEditEnd"));
    for (QWidget* w : {static_cast<QWidget*>(m_pComSearch), static_cast<QWidget*>(m_pComSearchType),
                       static_cast<QWidget*>(m_pDateTimeEditStart), static_cast<QWidget*>(m_pDateTimeEditEnd)})
        w->setMinimumSize(150, 23);
    // Text 0 is a placeholder; the subclass constructors set the real text through InitTabText.
    m_pLabTab = label(this, "m_pLabTab", 0, 125);
    m_pLabDevice = label(this, "m_pLabDevice", 807, 125);
    m_pLabChannel = label(this, "m_pLabChannel", 808, 125);
    m_pPictureView = new ZTPictureView(this);
    m_pPictureView->setObjectName(QStringLiteral("m_pPictureView"));
    m_pPictureView->setMinimumSize(500, 300);
    m_pPaging = new Widget_FileSearch_Paging(this);
    m_pPaging->setObjectName(QStringLiteral("m_pPaging"));

    auto* top = new QGridLayout(this);
    top->setObjectName(QStringLiteral("gridLayout_2"));
    auto* filters = new QVBoxLayout;
    filters->setObjectName(QStringLiteral("verticalLayout"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto pair = [](QWidget* a, QWidget* b) {
        auto* h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(b);
        return h;
    };
    grid->addLayout(pair(m_pLabSearchIn, m_pComSearch), 0, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 1);
    grid->addLayout(pair(m_pLabStartTime, m_pDateTimeEditStart), 0, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3, 2, 1);
    grid->addWidget(m_pBtnSearch, 0, 4, 2, 1);
    grid->addLayout(pair(m_pLabSearchIn_2, m_pComSearchType), 1, 0);
    grid->addLayout(pair(m_pLabEndTime, m_pDateTimeEditEnd), 1, 2);
    filters->addLayout(grid);
    auto* labels = new QHBoxLayout;
    labels->setObjectName(QStringLiteral("horizontalLayout_4"));
    labels->addWidget(m_pLabTab);
    labels->addWidget(m_pLabDevice);
    labels->addWidget(m_pLabChannel);
    filters->addLayout(labels);
    top->addLayout(filters, 0, 0);
    top->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    auto* body = new QVBoxLayout;
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->addWidget(m_pPictureView, 1);
    auto* pagingRow = new QHBoxLayout;
    pagingRow->setObjectName(QStringLiteral("horizontalLayout_6"));
    pagingRow->addStretch(1);
    pagingRow->addWidget(m_pPaging);
    pagingRow->addStretch(1);
    body->addLayout(pagingRow);
    top->addLayout(body, 1, 0, 1, 2);

    InitWindows();
    CreateConnection();
}

Widget_FileSearch::~Widget_FileSearch() = default;

void Widget_FileSearch::InitWindows()
{
    const ZTAppSettings* s = ZTAppSettings::instance();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, s && s->m_bDarkPalette ? QColor(129, 130, 132) : QColor(245, 247, 248));
    setPalette(pal);
    setAutoFillBackground(true);
    // The item data, not the position, becomes the record's searchIn: 0 searches the chosen
    // channels, 1 those no longer in the tree. The box is filled before CreateConnection runs, so
    // no searchDelItemRequest is emitted during construction.
    m_pComSearch->addItem(LoadStringFromID(639), 0u);
    m_pComSearch->addItem(LoadStringFromID(640), 1u);
    m_pComSearch->setCurrentIndex(0);
    const QDate today = QDate::currentDate();
    m_pDateTimeEditStart->setDisplayFormat(QLatin1String(kTimeFormat));
    m_pDateTimeEditEnd->setDisplayFormat(QLatin1String(kTimeFormat));
    // The default range is the whole current day, from its first to its last second.
    m_pDateTimeEditStart->setDateTime(QDateTime(today, QTime::fromString(QStringLiteral("00:00:00"), "hh:mm:ss")));
    m_pDateTimeEditEnd->setDateTime(QDateTime(today, QTime::fromString(QStringLiteral("23:59:59"), "hh:mm:ss")));
    // Replaces the object name given in the constructor, so a lookup by "m_pBtnSearch" will not
    // find the button.
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
}

void Widget_FileSearch::CreateConnection()
{
    // The pager and the view drive each other: the view reports how many pages it has, the pager
    // says which one to show.
    connect(m_pPaging, &Widget_FileSearch_Paging::openPage, m_pPictureView, &ZTPictureView::setCurPage);
    connect(m_pPictureView, &ZTPictureView::pageCountChanged, m_pPaging, &Widget_FileSearch_Paging::setPages);
    connect(m_pComSearch, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_FileSearch::searchInCurIndexChanged);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_FileSearch::doBtnSearchClicked);
    // The lambda calls openSelectedFile on this object, so the subclass decides how its kind of
    // file is opened.
    connect(m_pPictureView, &ZTPictureView::mouseDoubleClicked, this,
            [this](const QString& file) { openSelectedFile(file); });
    // Signals are passed straight on to the page, so these actions take the same path as its
    // Delete and Save-as buttons.
    connect(m_pPictureView, &ZTPictureView::ActionDelFileTrigger, this, &Widget_FileSearch::deleteSelectFiles);
    connect(m_pPictureView, &ZTPictureView::ActionCopyFileTrigger, this, &Widget_FileSearch::copySelectFiles);
}

// Value 2 is offered for videos only. On the picture tab the last entry therefore has index 2 but
// value 3, which is why the search reads currentData() and not the index.
void Widget_FileSearch::InitFileCombox()
{
    m_pComSearchType->clear();
    m_pComSearchType->addItem(LoadStringFromID(14), 0u);
    m_pComSearchType->addItem(LoadStringFromID(133), 1u);
    if (m_kind != 0)
        m_pComSearchType->addItem(LoadStringFromID(73), 2u);
    m_pComSearchType->addItem(LoadStringFromID(1), 3u);
}

void Widget_FileSearch::InitTabText(int text)
{
    m_pLabTab->setText(LoadStringFromID(text));
}

// Tells whether the last tree choice still exists. The stored node pointers are only compared with
// null, since the tree may have changed after the click; the ids are looked up again instead.
bool Widget_FileSearch::DeviceAvailable()
{
    if ((!m_channelNode && !m_groupNode) || (m_channelId == -1 && m_groupId == -1))
        return false;
    ztTreeModel* t = tree();
    if (!t)
        return false;
    // The first test has ruled out both ids being -1, so a channel id is set here.
    if (m_groupId == -1)
        return t->getChForID(quint64(m_channelId)) != nullptr;
    // For a channel chosen inside a group both must still exist: with channel 12 in group 3,
    // losing group 3 is enough to fail even if channel 12 can still be found.
    if (!t->getGroupByGrpID(quint64(m_groupId)))
        return false;
    return m_channelId == -1 || t->getChForID(quint64(m_channelId)) != nullptr;
}

// Looks the group up by id at the time of the call, so a group removed since the click gives null,
// as does no choice at all.
ztGroupData* Widget_FileSearch::chosenGroup() const
{
    ztTreeModel* t = tree();
    return t && m_groupId != -1 ? t->getGroupByGrpID(quint64(m_groupId)) : nullptr;
}

// Checks the form, fills the record and emits it. Equal start and end times are accepted; only an
// end before the start is refused.
void Widget_FileSearch::doBtnSearchClicked()
{
    const QDateTime end = m_pDateTimeEditEnd->dateTime();
    const QDateTime start = m_pDateTimeEditStart->dateTime();
    if (end < start) {
        Msg().error(LoadStringFromID(641));
        return;
    }
    ZTFileSearch record;
    // Zeroes the whole record, so id slots and fields not set below do not carry stray values.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.fileKind = m_kind;
    record.searchIn = qint32(m_pComSearch->currentData().toUInt());
    record.typeFilter = qint32(m_pComSearchType->currentData().toUInt());
    // Kept because the results arrive later, when updatePicureView needs the filter that was
    // searched with and not what the box shows by then.
    m_fileType = record.typeFilter;
    record.endTime = Model_ServiceLocator::getDateTime(end.toString(QLatin1String(kTimeFormat)));
    record.startTime = Model_ServiceLocator::getDateTime(start.toString(QLatin1String(kTimeFormat)));
    // Stays empty for a search among deleted channels, whose ids the page fills in itself.
    m_searchChannels.clear();
    if (record.searchIn == 0) {
        if (!DeviceAvailable()) {
            Msg().warning(LoadStringFromID(485));
            return;
        }
        ztTreeModel* t = tree();
        // DeviceAvailable has just found the tree and the chosen ids, so the lookups below are
        // used without a null test.
        if (m_channelId != -1) {
            m_searchChannels << t->getChForID(quint64(m_channelId))->m_id;
        } else {
            // A channel below nested groups is met once per group above it.
            m_searchChannels = uniqueIds(t->getAllChannel(t->getGroupByGrpID(quint64(m_groupId))));
        }
        // The record takes as many ids as it can hold. m_searchChannels keeps the full list, from
        // which the page makes further records when some did not fit.
        const int n = qMin(m_searchChannels.size(), int(sizeof record.channelIds / sizeof record.channelIds[0]));
        for (int i = 0; i < n; ++i)
            record.channelIds[i] = m_searchChannels.at(i);
        record.channelCount = quint32(n);
    }
    // Old results are cleared only after the checks have passed, so a refused search leaves them
    // on screen.
    m_pPictureView->clear();
    m_pPaging->resetWidget();
    emit searchFileRequest(record);
}

// Expects an index of the group model, not of the proxy. An index that leads to no node leaves the
// earlier choice as it was.
void Widget_FileSearch::doTreeItemClicked(QModelIndex index)
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return;
    ztTreeModel* t = tree();
    ztItemData* node = t ? t->objectPointFromIndex(index) : nullptr;
    if (!node)
        return;
    // The choice is wiped first, so a node that is neither group nor channel leaves nothing
    // chosen.
    m_groupId = m_channelId = -1;
    m_groupNode = nullptr;
    m_channelNode = nullptr;
    switch (node->getTreeItemType()) {
    // A group: the channel id stays -1, which makes the search take all channels below it.
    case 2:
        m_groupNode = static_cast<ztGroupData*>(node);
        m_groupId = qint64(node->m_id);
        m_pLabChannel->setText(LoadStringFromID(kAllChannelsText));
        m_pLabDevice->setText(node->itemName());
        break;
    // A channel also records its group, since DeviceAvailable checks both and chosenGroup reads
    // the group id.
    case 3: {
        m_channelNode = static_cast<ztChannelData*>(node);
        m_channelId = qint64(node->m_id);
        m_groupId = qint64(m_channelNode->m_groupId);
        m_groupNode = t->getGroupByGrpID(quint64(m_groupId));
        m_pLabChannel->setText(node->itemName());
        m_pLabDevice->setText(m_channelNode->getDeviceName());
        break;
    }
    // Both ids remain -1 here, so a search among the chosen channels stops with a warning until a
    // group or channel is clicked.
    default:
        m_pLabDevice->setText(LoadStringFromID(807));
        m_pLabChannel->setText(LoadStringFromID(643));
        break;
    }
}

// The flag is kept per tab, so the page can restore the tree's enabled state when tabs are
// switched.
void Widget_FileSearch::searchInCurIndexChanged(int index)
{
    m_searchInDeleted = m_pComSearch->itemData(index).toUInt() != 0;
    emit searchDelItemRequest(m_searchInDeleted);
}

// An empty answer only brings a message; the view was already cleared when the search started. The
// view type is set before the files are added.
void Widget_FileSearch::updatePicureView(QStringList files)
{
    if (files.isEmpty()) {
        Msg().warning(LoadStringFromID(644));
        return;
    }
    m_pPictureView->setViewType(m_kind != 0, unsigned(m_fileType));
    m_pPictureView->addFiles(files);
}

// Despite its name this is about the selection: found files with none selected give false.
bool Widget_FileSearch::hasSearchFiles() const
{
    return !m_pPictureView->getSelectedFiles().isEmpty();
}

// Asks for a target and leaves the sources in m_files with the target last. One file a.png saved
// as b.png gives two entries; three files and a folder give four. Clearing the list first means
// that a cancelled dialog or a refused name leaves it empty, which the caller takes as a stop.
void Widget_FileSearch::copySelectFile()
{
    m_files.clear();
    const QStringList selected = m_pPictureView->getSelectedFiles();
    if (selected.isEmpty())
        return;
    ZTFileDialog dialog;
    if (m_kind != 0)
        dialog.m_nameFilters = QStringList{QStringLiteral("*.rf"), QStringLiteral("*.mp4"), QStringLiteral("*.avi")};
    else
        dialog.m_nameFilters = QStringList{QStringLiteral("*.png"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
                                           QStringLiteral("*.tiff")};
    // Opens where the first file lies, not in the home folder.
    dialog.m_directory = QFileInfo(selected.first()).absolutePath();
    // One file can be given a new name, so a save dialog is used. Several files keep their own
    // names, so a folder is asked for.
    if (selected.size() == 1) {
        dialog.m_acceptMode = 1; // save
        dialog.m_fileMode = 0;   // any file
    } else {
        dialog.m_fileMode = 2; // a folder
        dialog.m_bUseOption = true;
        dialog.m_option = 1; // show folders only
    }
    dialog.showDialog();
    const QString chosen = dialog.m_selectedFile;
    if (chosen.isEmpty())
        return;
    // Only a typed file name needs checking against the tab's kind; a folder has no extension to
    // test.
    if (selected.size() == 1) {
        const bool fits = m_kind != 0 ? FileSearch::IsRecordFile(chosen) : FileSearch::IsPictureFile(chosen);
        if (!fits) {
            Msg().error(LoadStringFromID(112));
            return;
        }
        m_files << selected.first() << chosen;
        return;
    }
    m_files = selected;
    m_files << chosen;
}

// Notes the selection and deletes nothing. It overwrites whatever a copy left in m_files,
// including its target path.
void Widget_FileSearch::removeSelectFile()
{
    m_files = m_pPictureView->getSelectedFiles();
}

// Runs once the worker has finished, and uses the list noted when the delete began, so a selection
// changed since then does not matter.
void Widget_FileSearch::removePictures()
{
    m_pPictureView->removePictures(m_files);
}

// m_kind has to be set before InitFileCombox, which reads it to decide on the video-only entry.
Widget_FileSearch_Picture::Widget_FileSearch_Picture(QWidget* parent) : Widget_FileSearch(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch_Picture"));
    m_kind = 0;
    InitFileCombox();
    InitTabText(645);
}

// exec() blocks until the viewer is closed, so the frame can live on the stack.
void Widget_FileSearch_Picture::openSelectedFile(const QString& file)
{
    auto* viewer = new Widget_Menu_OpenPicture(nullptr, nullptr);
    viewer->openNewPicture(file);
    Dialog_Base frame(viewer, LoadStringFromID(168), nullptr, true, 0);
    frame.exec();
}

// Kind 1 makes the shared code offer the extra type entry, the video name filters and the record
// file check.
Widget_FileSearch_Video::Widget_FileSearch_Video(QWidget* parent) : Widget_FileSearch(parent)
{
    setObjectName(QStringLiteral("Widget_FileSearch_Video"));
    m_kind = 1;
    InitFileCombox();
    InitTabText(646);
}

// The shell host plays the file; when there is no host the double click has no effect.
void Widget_FileSearch_Video::openSelectedFile(const QString& file)
{
    if (ZTShellHost* host = ZTShellHost::instance())
        host->openLocalVideo(file);
}
