/*
 * Searches devices for snapped faces, humans or vehicles and shows what they return in pages,
 * under one tab per device. The channels checked in the shared group model decide which tabs
 * exist. A search runs per device as a chain of requests: the count, then a short list, then the
 * full records of one page. sendRequest numbers these requests, and the reply slot accepts only
 * the one last awaited from that device. The lists are kept per device, so page flips, tab
 * switches and a new sort order work from them without searching again.
 */
#include "ztfaceid.h"
#include "ztreplyresult.h"
#include "facerequests.h"
#include "ztdebuglog.h"
#include "ztjsonnumber.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "faceoperateobj.h"
#include "groupwidget.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztattributeswidget.h"
#include "ztchanneldata.h"
#include "ztcomparepicwidget.h"
#include "ztdatetimeedit.h"
#include "ztexportfacepicdlg.h"
#include "ztfacedevbtn.h"
#include "ztfaceidmodeldelege.h"
#include "ztfacepicwidget.h"
#include "ztgroupdata.h"
#include "ztfaceplaybackwidget.h"
#include "ztsearchpicwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "ztwaitbox.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>
#include <limits>

int ZTFaceID::s_nUIid = 0;

namespace {

// The unit of all paging here: page p, counted from 1, starts at record (p - 1) * kPage of a
// device's list.
constexpr int kPage = ZtFaceSearchReplies::kPage;
// The device did not carry out the request.
constexpr int kRefusedText = 1312;
// Texts of this page's own.
constexpr int kExportTitle = 9250;
constexpr int kNothingFound = 9251;
constexpr int kImpossibleCount = 10276;
constexpr int kListBounded = 10277;
// A device whose answer the wait's watchdog gave up.
constexpr int kNotInTime = 10620;
// The most results of one device's search listed: its short records stay
// well inside the reader's cap, and each page is matched against them.
constexpr int kMaxListed = ZtFaceSearchReplies::kMaxListed;

// The replies of a search's chain, each matched to its request by number.
const char* const kChainTags[] = {"FaceID_searchSnapedFaces_VMS",     "FaceID_SnapedFacesCompare_VMS",
                                  "FaceID_getSnapedFaces_VMS",        "FaceID_getSnapedFacesById_VMS",
                                  "FaceID_SearchSnapedObjects_VMS",   "FaceID_GetSnapedObjects_VMS",
                                  "FaceID_GetSnapedObjectsById_VMS"};

// Expects a tag already stripped of its number by tagOf, since the comparison is exact. Tags
// outside this set, such as those for added compare faces, are sent without a number and are not
// matched against m_awaited.
bool isChainTag(const QString& tag)
{
    for (const char* t : kChainTags)
        if (tag == QLatin1String(t))
            return true;
    return false;
}

// These tags open a chain. sendRequest enters the device in m_searching for them alone; the list
// and page steps that follow belong to a search already entered there.
bool isSearchTag(const QString& tag)
{
    return tag == QLatin1String("FaceID_searchSnapedFaces_VMS") || tag == QLatin1String("FaceID_SnapedFacesCompare_VMS")
           || tag == QLatin1String("FaceID_SearchSnapedObjects_VMS");
}

// "<tag>_<number>" gives "<tag>"; a tag without a number stays as it is.
QString tagOf(const QString& msgId)
{
    // "FaceID_getSnapedFaces_VMS_12" is cut before "_12". Without the number the last part is
    // "VMS", which is not all digits, so the tag comes back whole; the same holds for an id that
    // ends in an underscore or has none.
    const int cut = msgId.lastIndexOf(QLatin1Char('_'));
    if (cut < 0 || cut == msgId.size() - 1)
        return msgId;
    for (int i = cut + 1; i < msgId.size(); ++i)
        if (!msgId.at(i).isDigit())
            return msgId;
    return msgId.left(cut);
}

QString valueText(const QJsonValue& v)
{
    // Twelve significant digits keep an ordinary count readable in the message, where the default
    // of six would turn 12345678 into 1.23457e+07.
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 12);
    // QJsonDocument writes arrays and objects, not a bare value, so the value is wrapped in an
    // array and the two brackets are cut off again: ["abc"] gives "abc" with its quotes. The cut
    // to 40 characters keeps a huge value from filling the message.
    const QByteArray text = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(text.mid(1, text.size() - 2)).left(40);
}

QString timeText(const QDateTime& t)
{
    // Without an AP mark in the format, Qt's hh runs from 00 to 23. The text carries no time zone:
    // it is the wall-clock time as the date edits show it.
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

quint32 startKey(const QJsonObject& o)
{
    // Narrowed to 32 unsigned bits on purpose of the caller's arithmetic: FacePicSortByTime
    // subtracts two of these keys and reads the difference as signed.
    return quint32(jsonWhole(o.value(QStringLiteral("StartTime"))));
}

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumHeight(23);
    e->setReadOnly(true);
    return e;
}

QLabel* fieldLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMaximumWidth(150);
    return l;
}

SSToolButton* pagerButton(QWidget* parent, const char* name)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setMaximumSize(16, 16);
    return b;
}

} // namespace

// The page's two columns: what to search for on the left, what was found on the right.
void Ui::ZTFaceID::setupUi(QFrame* page)
{
    page->setObjectName(QStringLiteral("ZTFaceID"));
    page->resize(1059, 789);
    // The columns must be built before the two setCurrentIndex calls below, because
    // createSearchColumn and createResultColumn create the stacks those calls use. Both columns
    // are layouts without a parent until this layout takes them; their widgets are children of the
    // page from the start.
    auto* top = new QHBoxLayout(page);
    top->setSpacing(6);
    top->setContentsMargins(6, 2, 2, 2);
    top->addLayout(createSearchColumn(page), 0);
    top->addLayout(createResultColumn(page), 2);

    // In both stacks index 0 is the face page and index 1 the object page. setFaceSearch later
    // sets the two together; until then the search side starts on faces and the details side on
    // objects.
    stackedWidget->setCurrentIndex(0);
    m_pInfoStacked->setCurrentIndex(1);
}

// The channel tree with its filter, the period, and the mode's own search page.
QVBoxLayout* Ui::ZTFaceID::createSearchColumn(QFrame* page)
{
    // Kept as a member, unlike the right column, because setFaceSearch changes the stretch of the
    // tree and the filter inside it once the mode is known.
    leftColumn = new QVBoxLayout;
    leftColumn->setSpacing(4);
    leftColumn->setContentsMargins(0, 6, 0, 0);
    m_FilterEdit = new QLineEdit(page);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    leftColumn->addWidget(m_FilterEdit);
    m_pGrpTree = new QTreeView(page);
    m_pGrpTree->setObjectName(QStringLiteral("m_pGrpTree"));
    m_pGrpTree->setMinimumWidth(330);
    leftColumn->addWidget(m_pGrpTree);
    leftColumn->addLayout(createPeriodFilters(page));

    stackedWidget = new QStackedWidget(page);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The order of these two calls is relied on elsewhere: OnPageBtnClick, OnSortComboBoxChanged
    // and setFaceSearch tell faces from objects by index 0 and 1. The pages are created without a
    // parent, and the stack takes ownership of them here.
    stackedWidget->addWidget(createFaceSearchPage());
    stackedWidget->addWidget(createObjectSearchPage());
    leftColumn->addWidget(stackedWidget);
    return leftColumn;
}

// Start and end of the period, each beside one of the group and attribute buttons.
QGridLayout* Ui::ZTFaceID::createPeriodFilters(QFrame* page)
{
    auto* period = new QGridLayout;
    m_pLabStartTime = new QLabel(page);
    m_pLabStartTime->setObjectName(QStringLiteral("m_pLabStartTime"));
    m_pLabEndTime = new QLabel(page);
    m_pLabEndTime->setObjectName(QStringLiteral("m_pLabEndTime"));
    m_pDateStart = new ZtDateTimeEdit(page);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    m_pDateEnd = new ZtDateTimeEdit(page);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    for (ZtDateTimeEdit* e : {m_pDateStart, m_pDateEnd}) {
        e->setMinimumSize(180, 20);
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    m_pBtnAlarmGrp = new QPushButton(page);
    m_pBtnAlarmGrp->setObjectName(QStringLiteral("m_pBtnAlarmGrp"));
    m_pBtnAlarmGrp->setMinimumHeight(25);
    m_pBtnAttributes = new QPushButton(page);
    m_pBtnAttributes->setObjectName(QStringLiteral("m_pBtnAttributes"));
    m_pBtnAttributes->setFixedHeight(24);
    period->addWidget(m_pLabStartTime, 0, 0);
    period->addWidget(m_pDateStart, 0, 1);
    period->addWidget(m_pBtnAlarmGrp, 0, 2);
    period->addWidget(m_pLabEndTime, 1, 0);
    period->addWidget(m_pDateEnd, 1, 1);
    period->addWidget(m_pBtnAttributes, 1, 2);
    return period;
}

// Snapped faces: the strip of faces to compare with, its pager, the similarity and the two searches.
QWidget* Ui::ZTFaceID::createFaceSearchPage()
{
    m_pPageFace = new QWidget;
    m_pPageFace->setObjectName(QStringLiteral("m_pPageFace"));
    auto* face = new QVBoxLayout(m_pPageFace);
    face->setSpacing(0);
    face->setContentsMargins(0, 0, 0, 0);
    // Has to exist before the strip, pager and similarity helpers run below, since each of them
    // makes its widgets children of this frame.
    m_pFrameComparePic = new QFrame(m_pPageFace);
    m_pFrameComparePic->setObjectName(QStringLiteral("m_pFrameComparePic"));
    m_pFrameComparePic->setFrameShape(QFrame::StyledPanel);
    m_pFrameComparePic->setFrameShadow(QFrame::Raised);
    auto* cmp = new QVBoxLayout(m_pFrameComparePic);
    cmp->setSpacing(2);
    cmp->setContentsMargins(0, 0, 0, 0);
    cmp->addLayout(createCompareStripButtons());
    scrollArea = new QScrollArea(m_pFrameComparePic);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    m_pComparePic = new ZTComparePicWidget;
    m_pComparePic->setObjectName(QStringLiteral("m_pComparePic"));
    scrollArea->setWidget(m_pComparePic);
    cmp->addWidget(scrollArea);
    cmp->addLayout(createCompareStripPager());
    cmp->addLayout(createSimilarityRow());
    auto* searches = new QHBoxLayout;
    m_pBtnSearch = new QPushButton(m_pFrameComparePic);
    m_pBtnSearch->setObjectName(QStringLiteral("m_pBtnSearch"));
    m_pBtnCompare = new QPushButton(m_pFrameComparePic);
    m_pBtnCompare->setObjectName(QStringLiteral("m_pBtnCompare"));
    for (QPushButton* b : {m_pBtnSearch, m_pBtnCompare}) {
        b->setMinimumSize(100, 35);
        searches->addWidget(b);
    }
    cmp->addLayout(searches);
    face->addWidget(m_pFrameComparePic);
    return m_pPageFace;
}

QHBoxLayout* Ui::ZTFaceID::createCompareStripButtons()
{
    auto* row = new QHBoxLayout;
    m_pChkAll = new QCheckBox(m_pFrameComparePic);
    m_pChkAll->setObjectName(QStringLiteral("m_pChkAll"));
    m_pBtnAdd = new QToolButton(m_pFrameComparePic);
    m_pBtnAdd->setObjectName(QStringLiteral("m_pBtnAdd"));
    m_pBtnDel = new QToolButton(m_pFrameComparePic);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    for (QToolButton* b : {m_pBtnAdd, m_pBtnDel}) {
        b->setMinimumWidth(40);
        b->setMaximumHeight(24);
        b->setIconSize(QSize(24, 24));
    }
    m_pBtnChannels = new QPushButton(m_pFrameComparePic);
    m_pBtnChannels->setObjectName(QStringLiteral("m_pBtnChannels"));
    m_pBtnChannels->setMinimumHeight(25);
    row->addWidget(m_pChkAll);
    row->addWidget(m_pBtnAdd);
    row->addWidget(m_pBtnDel);
    row->addWidget(m_pBtnChannels);
    row->addStretch(1);
    return row;
}

QHBoxLayout* Ui::ZTFaceID::createCompareStripPager()
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_pBtnFirst_3 = pagerButton(m_pFrameComparePic, "m_pBtnFirst_3");
    m_pBtnPrev_3 = pagerButton(m_pFrameComparePic, "m_pBtnPrev_3");
    m_pLinePage_2 = new QLineEdit(m_pFrameComparePic);
    m_pLinePage_2->setObjectName(QStringLiteral("m_pLinePage_2"));
    m_pLinePage_2->setMaximumWidth(40);
    m_pLabPage_3 = new QLabel(m_pFrameComparePic);
    m_pLabPage_3->setObjectName(QStringLiteral("m_pLabPage_3"));
    m_pBtnNext_3 = pagerButton(m_pFrameComparePic, "m_pBtnNext_3");
    m_pBtnLast_3 = pagerButton(m_pFrameComparePic, "m_pBtnLast_3");
    // The explicit initializer_list type is needed because the pointers have different classes,
    // and a plain braced list could not deduce one common type.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnFirst_3, m_pBtnPrev_3, m_pLinePage_2, m_pLabPage_3,
                                                      m_pBtnNext_3, m_pBtnLast_3})
        row->addWidget(w);
    return row;
}

QHBoxLayout* Ui::ZTFaceID::createSimilarityRow()
{
    auto* row = new QHBoxLayout;
    m_pLabSimilarity = new QLabel(m_pFrameComparePic);
    m_pLabSimilarity->setObjectName(QStringLiteral("m_pLabSimilarity"));
    m_pSliderSimilarity = new QSlider(Qt::Horizontal, m_pFrameComparePic);
    m_pSliderSimilarity->setObjectName(QStringLiteral("m_pSliderSimilarity"));
    // A starting range only. Init widens it to 0 to 100, which the handler of the similarity text
    // needs in order to put an emptied field at 0.
    m_pSliderSimilarity->setRange(1, 100);
    m_pEditSimilarity = new QLineEdit(m_pFrameComparePic);
    m_pEditSimilarity->setObjectName(QStringLiteral("m_pEditSimilarity"));
    m_pEditSimilarity->setMinimumHeight(23);
    m_pEditSimilarity->setMaximumWidth(60);
    row->addWidget(m_pLabSimilarity);
    row->addWidget(m_pSliderSimilarity);
    row->addWidget(m_pEditSimilarity);
    return row;
}

// Snapped humans and vehicles: the three sources, the two kinds and the search.
QWidget* Ui::ZTFaceID::createObjectSearchPage()
{
    m_pPageHuman = new QWidget;
    m_pPageHuman->setObjectName(QStringLiteral("m_pPageHuman"));
    auto* human = new QVBoxLayout(m_pPageHuman);
    human->setSpacing(2);
    human->setContentsMargins(2, 2, 2, 2);
    human->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The three radio buttons exclude each other only because they share one parent, which is how
    // Qt groups them. Moving one into another container would let two be checked at once and break
    // the choice of types in OnHVSearchBtnClick.
    radioLCD = new QRadioButton(m_pPageHuman);
    radioLCD->setObjectName(QStringLiteral("radioLCD"));
    radioPID = new QRadioButton(m_pPageHuman);
    radioPID->setObjectName(QStringLiteral("radioPID"));
    radioPD = new QRadioButton(m_pPageHuman);
    radioPD->setObjectName(QStringLiteral("radioPD"));
    human->addWidget(radioLCD);
    human->addWidget(radioPID);
    human->addWidget(radioPD);
    auto* kinds = new QHBoxLayout;
    m_pChkHuman = new QCheckBox(m_pPageHuman);
    m_pChkHuman->setObjectName(QStringLiteral("m_pChkHuman"));
    m_pChkVehicle = new QCheckBox(m_pPageHuman);
    m_pChkVehicle->setObjectName(QStringLiteral("m_pChkVehicle"));
    kinds->addWidget(m_pChkHuman);
    kinds->addWidget(m_pChkVehicle);
    human->addLayout(kinds);
    m_pBtnSearchHV = new QPushButton(m_pPageHuman);
    m_pBtnSearchHV->setObjectName(QStringLiteral("m_pBtnSearchHV"));
    m_pBtnSearchHV->setMinimumHeight(35);
    human->addWidget(m_pBtnSearchHV);
    return m_pPageHuman;
}

// The device tabs, the result grid, its pager, and below them the details and the player.
QVBoxLayout* Ui::ZTFaceID::createResultColumn(QFrame* page)
{
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->setContentsMargins(0, 0, 0, 4);
    right->addWidget(createDeviceTabBar(page), 0);

    scrollArea_Search = new QScrollArea(page);
    scrollArea_Search->setObjectName(QStringLiteral("scrollArea_Search"));
    scrollArea_Search->setWidgetResizable(true);
    m_pSearchPic = new ZTSearchPicWidget;
    m_pSearchPic->setObjectName(QStringLiteral("m_pSearchPic"));
    m_pSearchPic->setStyleSheet(QString());
    scrollArea_Search->setWidget(m_pSearchPic);
    right->addWidget(scrollArea_Search, 4);

    right->addWidget(createResultPager(page), 0);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    m_pInfoStacked = new QStackedWidget(page);
    m_pInfoStacked->setObjectName(QStringLiteral("m_pInfoStacked"));
    m_pInfoStacked->setMinimumHeight(245);
    // Faces first, objects second, in step with the search stack on the left, so setFaceSearch can
    // use the same index for both.
    m_pInfoStacked->addWidget(createFaceDetails());
    m_pInfoStacked->addWidget(createObjectDetails());
    m_pVideo = new ZTFacePlaybackWidget(page);
    m_pVideo->setObjectName(QStringLiteral("m_pVideo"));
    bottom->addWidget(m_pInfoStacked, 1);
    bottom->addWidget(m_pVideo, 1);
    right->addLayout(bottom, 2);
    return right;
}

// The searched devices' tabs (added per search), the sort order and the export.
QFrame* Ui::ZTFaceID::createDeviceTabBar(QFrame* page)
{
    m_pDevBtnFrame = new QFrame(page);
    m_pDevBtnFrame->setObjectName(QStringLiteral("m_pDevBtnFrame"));
    m_pDevBtnFrame->setFrameShape(QFrame::StyledPanel);
    m_pDevBtnFrame->setFrameShadow(QFrame::Raised);
    m_pDevBtnFrame->setMinimumHeight(36);
    m_pDevBtnHBox = new QHBoxLayout(m_pDevBtnFrame);
    m_pDevBtnHBox->setObjectName(QStringLiteral("m_pDevBtnHBox"));
    m_pDevBtnHBox->setSpacing(1);
    m_pDevBtnHBox->setContentsMargins(10, 0, 10, 0);
    label = new QLabel(m_pDevBtnFrame);
    label->setObjectName(QStringLiteral("label"));
    m_pSortComboBox = new ZTXPComboBox(m_pDevBtnFrame);
    m_pSortComboBox->setObjectName(QStringLiteral("m_pSortComboBox"));
    m_pBtnBackup = new QToolButton(m_pDevBtnFrame);
    m_pBtnBackup->setObjectName(QStringLiteral("m_pBtnBackup"));
    m_pBtnBackup->setMinimumSize(40, 24);
    m_pBtnBackup->setIconSize(QSize(24, 24));
    // Four fixed items follow the tabs in this layout: label, combo box, stretch and export
    // button. createDevBtn inserts tabs at count - 4, and closeTabRespond finds the last tab at
    // count - 5. Adding or removing a fixed item here means changing those numbers too.
    m_pDevBtnHBox->addWidget(label);
    m_pDevBtnHBox->addWidget(m_pSortComboBox);
    m_pDevBtnHBox->addStretch(1);
    m_pDevBtnHBox->addWidget(m_pBtnBackup);
    return m_pDevBtnFrame;
}

// The manual compare and select-all, then the result pages.
QFrame* Ui::ZTFaceID::createResultPager(QFrame* page)
{
    m_pPageBtnFrame = new QFrame(page);
    m_pPageBtnFrame->setObjectName(QStringLiteral("m_pPageBtnFrame"));
    m_pPageBtnFrame->setFrameShape(QFrame::StyledPanel);
    m_pPageBtnFrame->setFrameShadow(QFrame::Raised);
    m_pPageBtnFrame->setMinimumHeight(35);
    auto* pager = new QHBoxLayout(m_pPageBtnFrame);
    pager->setContentsMargins(10, 0, 0, 0);
    pager->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnMCompare = new QPushButton(m_pPageBtnFrame);
    m_pBtnMCompare->setObjectName(QStringLiteral("m_pBtnMCompare"));
    m_pBtnMCompare->setMinimumHeight(25);
    pager->addWidget(m_pBtnMCompare);
    pager->addSpacing(5);
    m_pChkAllEx = new QCheckBox(m_pPageBtnFrame);
    m_pChkAllEx->setObjectName(QStringLiteral("m_pChkAllEx"));
    pager->addWidget(m_pChkAllEx);
    pager->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnFirst = pagerButton(m_pPageBtnFrame, "m_pBtnFirst");
    m_pBtnPrev = pagerButton(m_pPageBtnFrame, "m_pBtnPrev");
    m_pEditPage = new QLineEdit(m_pPageBtnFrame);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    // The text of this field is also read back: onSwitchDevBtn takes from it the page to remember
    // for the tab being left, and OnSortComboBoxChanged refuses to work when it reads 0.
    m_pEditPage->setFixedWidth(100);
    m_pEditPage->setMinimumHeight(23);
    m_pLabPage = new QLabel(m_pPageBtnFrame);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pLabPage->setMinimumHeight(25);
    m_pBtnNext = pagerButton(m_pPageBtnFrame, "m_pBtnNext");
    m_pBtnLast = pagerButton(m_pPageBtnFrame, "m_pBtnLast");
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnFirst, m_pBtnPrev, m_pEditPage, m_pLabPage, m_pBtnNext,
                                                      m_pBtnLast})
        pager->addWidget(w);
    pager->addStretch(1);
    return m_pPageBtnFrame;
}

namespace {

QFont detailsTitleFont()
{
    QFont bold;
    bold.setPointSize(10);
    bold.setBold(true);
    return bold;
}

// A details page: its group box, a bold title over the label-field pairs and the picture.
struct DetailsBox {
    // The page has no parent until the details stack takes it; the group box and the column layout
    // belong to it, so these three pointers stay good as long as the page lives.
    QWidget* page;
    QGroupBox* box;
    QVBoxLayout* column;
};

// The title label is returned through the pointer because it is a member of the form that Init
// fills with text later, while the other parts are needed only while the page is built.
DetailsBox detailsBox(const char* pageName, const char* boxName, QLabel** title, const char* titleName)
{
    DetailsBox d;
    d.page = new QWidget;
    d.page->setObjectName(QLatin1String(pageName));
    auto* l = new QVBoxLayout(d.page);
    d.box = new QGroupBox(d.page);
    d.box->setObjectName(QLatin1String(boxName));
    d.column = new QVBoxLayout(d.box);
    *title = new QLabel(d.box);
    (*title)->setObjectName(QLatin1String(titleName));
    (*title)->setFont(detailsTitleFont());
    d.column->addWidget(*title, 1);
    l->addWidget(d.box);
    return d;
}

} // namespace

// The face picked in the grid: device, channel, time and similarity beside its picture.
QWidget* Ui::ZTFaceID::createFaceDetails()
{
    const DetailsBox d = detailsBox("m_pFaceInfo", "groupBox", &m_pLabFaceInfo, "m_pLabFaceInfo");
    QGroupBox* box = d.box;
    auto* body = new QHBoxLayout;
    auto* pairs = new QGridLayout;
    m_pLabDevNameEx = fieldLabel(box, "m_pLabDevNameEx");
    m_pEditDevNameEx = readOnlyEdit(box, "m_pEditDevNameEx");
    m_pLabChEx = fieldLabel(box, "m_pLabChEx");
    m_pEditChEx = readOnlyEdit(box, "m_pEditChEx");
    m_pLabStartEx = fieldLabel(box, "m_pLabStartEx");
    m_pEditStartEx = readOnlyEdit(box, "m_pEditStartEx");
    m_pLabSimi = fieldLabel(box, "m_pLabSimi");
    m_pEditSimi = readOnlyEdit(box, "m_pEditSimi");
    // Labels and fields are paired by index in the loop below, so the two arrays must keep the
    // same order and the loop bound must match their length.
    QLabel* ls[] = {m_pLabDevNameEx, m_pLabChEx, m_pLabStartEx, m_pLabSimi};
    QLineEdit* es[] = {m_pEditDevNameEx, m_pEditChEx, m_pEditStartEx, m_pEditSimi};
    for (int i = 0; i < 4; ++i) {
        pairs->addWidget(ls[i], i, 0);
        pairs->addWidget(es[i], i, 1);
    }
    m_pFacePicWidget = new ZTFacePicWidget(box);
    m_pFacePicWidget->setObjectName(QStringLiteral("m_pFacePicWidget"));
    m_pFacePicWidget->setMaximumWidth(200);
    body->addLayout(pairs, 1);
    body->addWidget(m_pFacePicWidget, 1);
    d.column->addLayout(body, 4);
    return d.page;
}

// The human or vehicle picked: device, channel, time, id and kind beside its picture.
QWidget* Ui::ZTFaceID::createObjectDetails()
{
    const DetailsBox d = detailsBox("m_pHumanInfo", "groupBox_2", &m_pLabSnapInfo, "m_pLabSnapInfo");
    QGroupBox* box = d.box;
    // The label exists at this point because detailsBox has already stored it through its title
    // argument.
    m_pLabSnapInfo->setContentsMargins(0, 10, 0, 10);
    auto* body = new QHBoxLayout;
    auto* pairs = new QGridLayout;
    m_pLabDevName = fieldLabel(box, "m_pLabDevName");
    m_pEditDevName = readOnlyEdit(box, "m_pEditDevName");
    m_pLabCh = fieldLabel(box, "m_pLabCh");
    m_pEditCh = readOnlyEdit(box, "m_pEditCh");
    m_pLabStart = fieldLabel(box, "m_pLabStart");
    m_pEditStart = readOnlyEdit(box, "m_pEditStart");
    m_pLabID = fieldLabel(box, "m_pLabID");
    m_pEditID = readOnlyEdit(box, "m_pEditID");
    m_pLabType = fieldLabel(box, "m_pLabType");
    m_pEditType = readOnlyEdit(box, "m_pEditType");
    QLabel* ls[] = {m_pLabDevName, m_pLabCh, m_pLabStart, m_pLabID, m_pLabType};
    QLineEdit* es[] = {m_pEditDevName, m_pEditCh, m_pEditStart, m_pEditID, m_pEditType};
    for (int i = 0; i < 5; ++i) {
        pairs->addWidget(ls[i], i, 0);
        pairs->addWidget(es[i], i, 1);
    }
    // Rows 0 to 4 hold the pairs; the spacer in row 5 takes the spare height so that the fields
    // stay together at the top.
    pairs->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    m_pHVPicWidget = new ZTFacePicWidget(box);
    m_pHVPicWidget->setObjectName(QStringLiteral("m_pHVPicWidget"));
    body->addLayout(pairs, 1);
    body->addWidget(m_pHVPicWidget, 1);
    d.column->addLayout(body, 4);
    return d.page;
}

ZTFaceID::ZTFaceID(DeviceIteminfo* device, QWidget* parent)
    : QFrame(parent), m_pCurDev(device), ui(new Ui::ZTFaceID)
{
    // The order matters: Init fills the widgets that setupUi made and creates the wait box, the
    // filter action and the group model pointer, all of which CreateConnect then connects.
    ui->setupUi(this);
    Init();
    CreateConnect();
    // The first page's tiles made while the page opens, a turn of the event
    // loop each, so the first search draws its page as fast as the next.
    QTimer::singleShot(0, ui->m_pSearchPic, [pics = ui->m_pSearchPic] { pics->warmTiles(kPage); });
}

void ZTFaceID::Init()
{
    ui->m_FilterEdit->setPlaceholderText(LoadStringFromID(764));
    ui->m_FilterEdit->setClearButtonEnabled(true);
    // The action is a child of the filter edit and sits inside its right end. SearchFilter runs
    // when it is triggered, not while the user types.
    m_pFilterAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, QStringLiteral("png"))),
                                  QString(), ui->m_FilterEdit);
    ui->m_FilterEdit->addAction(m_pFilterAction, QLineEdit::TrailingPosition);

    ui->m_pChkAll->setText(LoadStringFromID(795));
    ui->m_pLabSimilarity->setText(LoadStringFromID(796));
    ui->m_pLabSimi->setText(LoadStringFromID(796));
    ui->m_pBtnAlarmGrp->setText(LoadStringFromID(797));
    ui->m_pLabStartTime->setText(LoadStringFromID(798));
    ui->m_pLabEndTime->setText(LoadStringFromID(799));
    ui->m_pBtnSearch->setText(LoadStringFromID(764));
    ui->m_pBtnSearchHV->setText(LoadStringFromID(764));
    ui->m_pBtnCompare->setText(LoadStringFromID(800));
    ui->m_pLabCh->setText(LoadStringFromID(490));
    ui->m_pLabChEx->setText(LoadStringFromID(490));
    ui->m_pLabStart->setText(LoadStringFromID(493));
    ui->m_pLabStartEx->setText(LoadStringFromID(493));
    ui->m_pLabID->setText(LoadStringFromID(997));
    ui->m_pLabType->setText(LoadStringFromID(492));
    ui->m_pBtnMCompare->setText(LoadStringFromID(998));
    ui->m_pBtnChannels->setText(LoadStringFromID(921));
    ui->m_pChkAllEx->setText(LoadStringFromID(914));
    ui->m_pLabFaceInfo->setText(LoadStringFromID(9252));
    ui->m_pLabSnapInfo->setText(LoadStringFromID(1026));
    ui->m_pChkHuman->setText(LoadStringFromID(1006));
    ui->m_pChkVehicle->setText(LoadStringFromID(1007));
    ui->m_pLabDevName->setText(LoadStringFromID(491));
    ui->m_pLabDevNameEx->setText(LoadStringFromID(491));
    ui->m_pLabPage->setText(QStringLiteral("/1"));
    ui->label->setText(LoadStringFromID(1352));
    ui->m_pBtnAttributes->setText(LoadStringFromID(1482));
    ui->radioPID->setText(LoadStringFromID(1656));
    ui->radioLCD->setText(LoadStringFromID(1657));
    ui->radioPD->setText(LoadStringFromID(1658));
    ui->m_pBtnBackup->setToolTip(LoadStringFromID(1266));

    // The item positions are the sort order itself: index 0 puts the earliest snap first and index
    // 1 the latest, as FacePicSortByTime, askPage and the hub's page orders read them. New entries
    // must not shift these two.
    ui->m_pSortComboBox->addItem(LoadStringFromID(1774), 0);
    ui->m_pSortComboBox->addItem(LoadStringFromID(1775), 1);

    // The model is shared with other users and not owned here. The rest of the class tests it for
    // null before using it, and new code should do the same.
    m_pGroupModel = Model_ServiceLocator::getGroupModel();
    m_pTreeProxy = new ztTreeModelProxy(true, nullptr);
    m_pTreeProxy->setParent(this);
    m_pTreeProxy->setRexType(5);
    m_pTreeProxy->setSourceModel(m_pGroupModel);
    m_pTreeProxy->setDynamicSortFilter(true);
    m_pTreeProxy->sort(0);
    ui->m_pGrpTree->setModel(m_pTreeProxy);
    ui->m_pGrpTree->setFocusPolicy(Qt::NoFocus);
    ui->m_pGrpTree->setHeaderHidden(true);

    auto icon = [](QToolButton* b, const char* name) {
        // The shared object name set on the next line replaces the one setupUi gave the button, so
        // the add, delete and export buttons can no longer be found under their own names.
        b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("png"))));
        b->setObjectName(QStringLiteral("compareOPBtn"));
    };
    icon(ui->m_pBtnAdd, "Equipmentmanagement/AddDevice");
    icon(ui->m_pBtnDel, "Equipmentmanagement/DeleteDevice");
    icon(ui->m_pBtnBackup, "Equipmentmanagement/Export");
    auto strip = [](SSToolButton* b, const char* name) {
        b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("png")), 3, 16, 6, 0);
    };
    strip(ui->m_pBtnFirst, "faceID/first");
    strip(ui->m_pBtnFirst_3, "faceID/first");
    strip(ui->m_pBtnPrev, "faceID/prev");
    strip(ui->m_pBtnPrev_3, "faceID/prev");
    strip(ui->m_pBtnNext, "faceID/next");
    strip(ui->m_pBtnNext_3, "faceID/next");
    strip(ui->m_pBtnLast, "faceID/last");
    strip(ui->m_pBtnLast_3, "faceID/last");
    ui->m_pLinePage_2->setText(QStringLiteral("1"));
    ui->m_pLabPage_3->setText(QStringLiteral("/1"));

    const QDate today = QDate::currentDate();
    // The period starts as the whole current day in local time, from 00:00:00 to 23:59:59.
    ui->m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    ui->m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // A validator limits typing only. setText from code passes it by, which lets onSwitchDevBtn
    // show 0 for a device without results.
    ui->m_pEditPage->setValidator(new QIntValidator(1, 666666666, ui->m_pEditPage));

    // The field and the slider are both set by hand because the connections that keep them equal
    // are made later, in CreateConnect.
    ui->m_pEditSimilarity->setText(QStringLiteral("70"));
    ui->m_pSliderSimilarity->setValue(70);
    ui->m_pSliderSimilarity->setRange(0, 100);
    ui->m_pSliderSimilarity->setPageStep(1);
    ui->m_pEditSimilarity->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^100|([0-9]{2})$")), ui->m_pEditSimilarity));

    m_pWaitBox = new ZtWaitBox(this, 60000);
    // A page flip is answered in a few milliseconds: a box shown and taken
    // away at once costs more than the page and only flickers.
    m_pWaitBox->setShowDelay(ZtWaitBox::kShortWaitMs);
    // The timeout handler is what clears the bookkeeping of unanswered requests; the box by itself
    // knows nothing of m_awaited or m_searching.
    connect(m_pWaitBox, &ZtWaitBox::timedOut, this, &ZTFaceID::onWaitTimedOut);
    ui->stackedWidget->setCurrentWidget(ui->m_pPageFace);
    ui->m_pBtnCompare->hide();
    m_pAttributesWidget = new ZTAttributesWidget(this);
    m_pAttributesWidget->hide();
    ui->m_pFrameComparePic->show();
    ui->m_pChkHuman->setChecked(true);
    ui->m_pChkVehicle->setChecked(true);
    ui->m_pBtnChannels->hide();
    // There is no device tab yet. createFaceDevBtnRsp and closeTabRespond switch these buttons on
    // and off again as tabs come and go.
    setTabButtonsEnabled(false);
    ui->m_pBtnDel->setEnabled(false);
    // Enabled once a result tile's check changes.
    ui->m_pBtnMCompare->setEnabled(false);
}

void ZTFaceID::CreateConnect()
{
    connect(ui->m_pBtnSearch, &QPushButton::clicked, this, &ZTFaceID::OnSearchBtnClick);
    // The usual end of a wait: the grid reports that its tiles are in place. This is also why the
    // handlers of a search's count block the grid's signals while they empty it, as the empty grid
    // would otherwise close the box before the first page is there.
    connect(ui->m_pSearchPic, &ZTSearchPicWidget::addPicFinish, this, &ZTFaceID::stopWaitForDialg);
    connect(ui->m_pSearchPic, &ZTSearchPicWidget::picSelReq, this, [this](int) {
        QList<QJsonObject> picked;
        ui->m_pSearchPic->getSelPic(picked);
        const int n = ui->m_pSearchPic->faceTileCount();
        ui->m_pBtnMCompare->setEnabled(true);
        const QSignalBlocker block(ui->m_pChkAllEx);
        // The empty case is tested first so that a grid with no tiles gives unchecked and not 0 ==
        // 0, which would read as all checked. With 30 tiles, 3 picked give the partial state and
        // 30 the checked one.
        ui->m_pChkAllEx->setCheckState(picked.isEmpty() ? Qt::Unchecked
                                       : picked.size() == n ? Qt::Checked
                                                            : Qt::PartiallyChecked);
    });
    for (SSToolButton* b : {ui->m_pBtnFirst, ui->m_pBtnLast, ui->m_pBtnPrev, ui->m_pBtnNext})
        connect(b, &QToolButton::clicked, this, &ZTFaceID::OnPageBtnClick);
    // The signal is clicked, which only a user's action or click() emits. Code that sets the box,
    // as the selection handler above does for the other one, therefore does not change the tiles.
    connect(ui->m_pChkAll, &QCheckBox::clicked, ui->m_pComparePic, &ZTComparePicWidget::setAllPicChkStates);
    connect(ui->m_pChkAllEx, &QCheckBox::clicked, this, [this](bool checked) {
        ui->m_pSearchPic->setAllPicChkStates(checked);
        if (ui->m_pComparePic->tileCount() > 0)
            ui->m_pBtnDel->setEnabled(true);
    });
    connect(ui->m_pBtnAlarmGrp, &QPushButton::clicked, this, &ZTFaceID::OnAlarmGrpClick);
    connect(ui->m_pBtnSearchHV, &QPushButton::clicked, this, &ZTFaceID::OnHVSearchBtnClick);
    connect(ui->m_pSliderSimilarity, &QSlider::valueChanged, this, [this](int v) {
        // Each of the two handlers blocks the other widget while it writes to it. Without that,
        // typing "07" would set the slider to 7, and the slider would at once rewrite the text as
        // "7" under the user's cursor.
        const QSignalBlocker block(ui->m_pEditSimilarity);
        ui->m_pEditSimilarity->setText(QString::number(v));
    });
    connect(ui->m_pEditSimilarity, &QLineEdit::textChanged, this, [this](const QString& text) {
        const QSignalBlocker block(ui->m_pSliderSimilarity);
        // QSlider clamps the value to its range, and toInt gives 0 for text that is not a number,
        // so any text leaves the slider somewhere from 0 to 100.
        ui->m_pSliderSimilarity->setValue(text.isEmpty() ? 0 : text.toInt());
        if (text.isEmpty()) {
            const QSignalBlocker block2(ui->m_pEditSimilarity);
            ui->m_pEditSimilarity->setText(QStringLiteral("0"));
        }
    });
    // The queued connection below stores its argument in an event until the event loop runs, which
    // needs the argument's type to be known to Qt's meta-type system.
    qRegisterMetaType<QWidget*>("QWidget*");
    // Queued because closeTabRespond, which emits this, runs inside the tab's own closeTabReq
    // signal. Deleting the tab there would destroy the sender while its signal is still being
    // delivered.
    connect(this, &ZTFaceID::removeDevBtn, this,
            [](QWidget* w) {
                w->setParent(nullptr);
                delete w;
            },
            Qt::QueuedConnection);
    connect(ui->m_pBtnBackup, &QToolButton::clicked, this, &ZTFaceID::OnBackupClick);
    // A device deleted elsewhere in the client reaches this page through the model and closes its
    // tab the way a click on the tab would.
    if (m_pGroupModel)
        connect(m_pGroupModel, &ztTreeModel::delDevByIDSig, this, &ZTFaceID::delDevByIDSlot);
    connect(ui->m_pSortComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZTFaceID::OnSortComboBoxChanged);
    connect(ui->m_pBtnAttributes, &QPushButton::clicked, this, &ZTFaceID::OnAttributesClick);
    connect(m_pFilterAction, &QAction::triggered, this, &ZTFaceID::SearchFilter);
    CreateCompareConnect();
}

ZTFaceID::~ZTFaceID()
{
    // The body depends on the mode, and its MsgId is none of the chain's tags. It goes straight to
    // the hub, not through sendRequest, so nothing is awaited for it.
    const QJsonObject stop{
        {QStringLiteral("msgType"), m_bFaceSearch ? QStringLiteral("AI_stopSearchSnapedFaces") : QStringLiteral("AI_stopSearchSnapedObjects")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), QStringLiteral("VMS")}, {QStringLiteral("Engine"), QJsonArray{0}}}}};
    const ZtFaceRequest& request = m_bFaceSearch ? ZtFaceRequests::FaceSearchStop : ZtFaceRequests::ObjectSearchStop;
    for (DevBtnInfo* info : m_devBtnMap) {
        FaceOperateObj* hub = hubOf(info ? info->pDev : nullptr);
        if (!hub)
            continue;
        hub->sendFaceRequest(info->pDev, QLatin1String(request.path), stop, request.index);
        // The compare pictures live in the hub, which outlives this page, so they are emptied here
        // and not left for the next page that uses the device.
        hub->m_comparePicList.clear();
    }
    if (m_pGroupModel)
        m_pGroupModel->ClearTreeForFaceOrVehicle(m_bFaceSearch);
    m_pWaitBox->close();
    // Frees only the info records. The tab buttons are child widgets and go with the page.
    qDeleteAll(m_devBtnMap);
    delete ui;
}

FaceOperateObj* ZTFaceID::hubOf(DeviceIteminfo* device)
{
    // Null for a null device, for a device without a hub, and for an object of another class.
    // Callers rely on this single test to skip devices that cannot be asked.
    return device ? qobject_cast<FaceOperateObj*>(device->m_pFaceObj) : nullptr;
}

void ZTFaceID::setTabButtonsEnabled(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{ui->m_pBtnSearch, ui->m_pBtnSearchHV, ui->m_pBtnAdd, ui->m_pBtnFirst,
                                                      ui->m_pBtnLast, ui->m_pBtnNext, ui->m_pBtnPrev})
        w->setEnabled(on);
}

void ZTFaceID::setFaceSearch(bool face)
{
    // Decides for the whole page which result map is used, which stop request the destructor sends
    // and which checks of the model are cleared.
    m_bFaceSearch = face;
    if (!face)
        ui->m_pBtnMCompare->hide();
    ui->stackedWidget->setCurrentIndex(face ? 0 : 1);
    if (!face)
        ui->leftColumn->setStretchFactor(ui->m_pGrpTree, 1);
    ui->m_pSearchPic->setFaceMode(face);
    ui->m_pInfoStacked->setCurrentIndex(face ? 0 : 1);
    if (face) {
        ui->m_pBtnAlarmGrp->show();
        ui->m_pBtnAttributes->show();
        ui->radioPD->hide();
        ui->radioPID->hide();
        ui->radioLCD->hide();
        // A view does not take ownership of its delegate, so the page is given as its parent.
        ui->m_pGrpTree->setItemDelegate(new ZTFaceIDModelDelege(this));
        // UniqueConnection keeps a repeated call for the same mode from building the tabs twice
        // per signal. Each mode listens to its own signal of the model, and both end in
        // createFaceDevBtnRsp, whose argument tells which list to read.
        if (m_pGroupModel)
            connect(m_pGroupModel, &ztTreeModel::createFaceDevBtnReq, this, &ZTFaceID::createFaceDevBtnRsp,
                    Qt::UniqueConnection);
    } else {
        ui->m_pBtnAlarmGrp->hide();
        ui->m_pBtnAttributes->hide();
        ui->radioPD->setChecked(true);
        ui->m_pGrpTree->setItemDelegate(new ZTHVObjectModelDelege(this));
        if (m_pGroupModel)
            connect(m_pGroupModel, &ztTreeModel::createHVObjDevBtnReq, this, &ZTFaceID::createFaceDevBtnRsp,
                    Qt::UniqueConnection);
        ui->leftColumn->setStretchFactor(ui->m_FilterEdit, 1);
    }
}

void ZTFaceID::Get_AllDeviceItemInfo(QList<DeviceIteminfo*>& list, int kind) const
{
    if (!m_pGroupModel)
        return;
    // Kind 1 reads the channels checked for objects, and any other value those checked for faces.
    // Each device is listed once, in the order of its first checked channel: channels A1, A2 and
    // B1 give A, B.
    const QList<ztChannelData*> checks = kind == 1 ? m_pGroupModel->hvSearchCheckLs() : m_pGroupModel->faceSearchCheckLs();
    for (ztChannelData* c : checks) {
        DeviceIteminfo* d = c ? c->getDevice() : nullptr;
        if (d && !list.contains(d))
            list.append(d);
    }
}

// A reply is known only by the hub that sent it, so its device is looked up here among the devices
// with checked channels. Once all channels of a device are unchecked this returns null, and the
// handlers drop whatever still arrives from it.
DeviceIteminfo* ZTFaceID::Get_DeviceItemInfo(FaceOperateObj* hub, int kind) const
{
    QList<DeviceIteminfo*> list;
    Get_AllDeviceItemInfo(list, kind);
    for (DeviceIteminfo* d : list)
        if (hub && d->m_pFaceObj == hub)
            return d;
    return nullptr;
}

QList<int> ZTFaceID::channelsOf(const QList<ztChannelData*>& checks, DeviceIteminfo* device)
{
    QList<int> out;
    for (ztChannelData* c : checks)
        if (c && c->getDevice() == device)
            out.append(int(c->m_chNo));
    return out;
}

void ZTFaceID::sendRequest(DeviceIteminfo* device, const ZtFaceRequest& request, const QJsonObject& body)
{
    // Without direct HTTP the request needs the device's hub and its session.
    FaceOperateObj* hub = hubOf(device);
    if (!hub)
        return;
    // A request outside the search chain goes out as it is. One of the chain gets its MsgId
    // replaced in a copy of the body, so the caller's object stays unchanged.
    QJsonObject data = body.value(QStringLiteral("data")).toObject();
    const QString tag = data.value(QStringLiteral("MsgId")).toString();
    if (!isChainTag(tag)) {
        hub->sendFaceRequest(device, QLatin1String(request.path), body, request.index);
        return;
    }
    // With m_requestNo at 6, the tag "FaceID_getSnapedFaces_VMS" goes out as
    // "FaceID_getSnapedFaces_VMS_7". The counter serves all devices of the page, so no two of its
    // requests share an id.
    const QString id = tag + QLatin1Char('_') + QString::number(++m_requestNo);
    data.insert(QStringLiteral("MsgId"), id);
    QJsonObject numbered = body;
    numbered.insert(QStringLiteral("data"), data);
    // One id is kept per device, so a new request replaces the one before it, whose late answer
    // then no longer matches and is dropped. The entries are made before the request is sent, so
    // that an answer or failure delivered during the send already finds them.
    m_awaited.insert(device, id);
    if (isSearchTag(tag))
        m_searching.insert(device);
    hub->sendFaceRequest(device, QLatin1String(request.path), numbered, request.index);
}

void ZTFaceID::beginSearch()
{
    // Lists still being read belong to the search before and are thrown away. The round number
    // tells a readListSlices call that is further up the stack that the list it was walking has
    // been replaced.
    m_listReads.clear();
    ++m_listReadRound;
    m_searching.clear();
    m_searchFound = false;
    m_searchNothing = false;
    for (DevBtnInfo* info : m_devBtnMap)
        if (info) {
            info->nPageIndex = 0;
            info->nListed = 0;
        }
}

void ZTFaceID::searchEnded(DeviceIteminfo* device, bool found, bool failed)
{
    // Does nothing for a device not in a search, so it can be called at every end of a chain, also
    // when a later page flip fails. Each device therefore counts once per search.
    if (!m_searching.remove(device))
        return;
    m_searchFound = m_searchFound || found;
    // A failure is kept apart from an empty result. If A finds nothing and B fails, the message
    // that nothing was found appears once both have ended; if both fail it does not, as no device
    // has said so.
    m_searchNothing = m_searchNothing || (!found && !failed);
    // A device that found nothing while another found results reads "[0]"
    // on its tab; only a search that found nothing anywhere says so.
    if (m_searching.isEmpty() && !m_searchFound && m_searchNothing)
        showNothingFound();
}

bool ZTFaceID::readCount(DeviceIteminfo* device, const QJsonObject& data, int* count)
{
    // On false the user has already been told, with the device's name and the value it sent, and
    // the caller must drop the device's results and not use the count.
    const QJsonValue v = data.value(QStringLiteral("Count"));
    if (ZtFaceSearchReplies::readCount(v, count))
        return true;
    Msg().error(LoadStringFromID(kImpossibleCount).arg(device->m_Name, valueText(v)));
    return false;
}

void ZTFaceID::forgetResults(DeviceIteminfo* device, bool objects)
{
    if (objects)
        m_mapHVResult.insert(device, HVSearchResult());
    else {
        // Only the compare pictures survive: the answer to an upload still on its way is paired
        // with them.
        FaceSearchResult none;
        none.comparePics = m_mapFaceResult.value(device).comparePics;
        m_mapFaceResult.insert(device, none);
    }
}

void ZTFaceID::dropResults(DeviceIteminfo* device, bool objects)
{
    // The common end of a search that failed: stored results, the count on the tab and, if the tab
    // is selected, the grid and pager are emptied. The wait ends too, although other devices may
    // still be searching; their answers are still accepted, since m_awaited keeps their ids.
    forgetResults(device, objects);
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it) {
        if (!it.value() || it.value()->pDev != device)
            continue;
        // No count: the device sent none for this search.
        it.key()->setName(it.key()->name());
        if (it.key()->isSelectedEx()) {
            updatePageCountRsp(0);
            ui->m_pSearchPic->AddPicWidget({});
        }
    }
    searchEnded(device, false, true);
    stopWaitForDialg();
}

void ZTFaceID::connectHub(DeviceIteminfo* device, bool on)
{
    FaceOperateObj* hub = hubOf(device);
    if (!hub)
        return;
    // Disconnecting first makes the call repeatable. Rebuilding tabs connects a device that may
    // already be connected, and a second connection would run the slot twice for each reply.
    disconnect(hub, &FaceOperateObj::FaceID_Req, this, &ZTFaceID::On_FaceID_Req_Slot);
    disconnect(hub, &FaceOperateObj::Req_Failed, this, &ZTFaceID::On_Req_Failed_Slot);
    if (on) {
        connect(hub, &FaceOperateObj::FaceID_Req, this, &ZTFaceID::On_FaceID_Req_Slot);
        connect(hub, &FaceOperateObj::Req_Failed, this, &ZTFaceID::On_Req_Failed_Slot);
    }
}

namespace {

// Emptied without a repaint of what is empty already: a page flip redraws
// what changes on the screen, not the details it found empty.
void emptyPicture(ZTFacePicWidget* w)
{
    // Shared by the face and object details; the caller does not need to know whether a picture is
    // shown.
    if (w->m_picData.isEmpty())
        return;
    w->m_picData.clear();
    w->update();
}

void emptyFields(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* e : fields)
        if (!e->text().isEmpty())
            e->clear();
}

} // namespace

void ZTFaceID::resetPanelAndDetails(bool faceOnly)
{
    // A null device and empty times take the last picked result out of the player, so the player
    // never belongs to a tile that is no longer on the screen.
    ui->m_pVideo->setPlaybackParam(nullptr, QDateTime(), QDateTime(), QByteArray());
    emptyPicture(ui->m_pFacePicWidget);
    emptyFields({ui->m_pEditChEx, ui->m_pEditStartEx, ui->m_pEditSimi, ui->m_pEditDevNameEx});
    if (faceOnly)
        return;
    emptyPicture(ui->m_pHVPicWidget);
    emptyFields({ui->m_pEditCh, ui->m_pEditStart, ui->m_pEditID, ui->m_pEditType, ui->m_pEditDevName});
}

void ZTFaceID::setBeforeSwitchPage()
{
    // Clears both details pages, whichever is visible, as the page flip and the closing of a tab
    // do not ask for the mode.
    resetPanelAndDetails(false);
}

// --- busy dialog

void ZTFaceID::startWaitForDialg(QWidget* parent)
{
    m_pWaitBox->open(parent);
}

void ZTFaceID::stopWaitForDialg()
{
    m_pWaitBox->close();
}

void ZTFaceID::On_Req_Failed_Slot(const QString& msgId)
{
    // Only a failure of this page's own requests ends its wait.
    if (!msgId.startsWith(QLatin1String("FaceID_")))
        return;
    // Failures of requests outside the chain skip the matching and only end the wait.
    const QString tag = tagOf(msgId);
    if (isChainTag(tag)) {
        // The tag tells the mode: those for humans and vehicles contain "Objects", and the device
        // must then be looked up among the channels checked for objects. sender() is valid because
        // the hub's signal calls this slot directly.
        DeviceIteminfo* device =
            Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), tag.contains(QLatin1String("Objects")) ? 1 : 0);
        // A failure of a request given up for a later one changes nothing.
        if (!device || m_awaited.value(device) != msgId)
            return;
        // Removed before the handling, so that a later reply with the same id finds nothing
        // awaited.
        m_awaited.remove(device);
        chainStepFailed(device, tag);
    }
    stopWaitForDialg();
}

void ZTFaceID::chainStepFailed(DeviceIteminfo* device, const QString& tag)
{
    // A page that did not come leaves the page shown; a search or its list
    // that did not come leaves no results of the search before.
    if (tag.endsWith(QLatin1String("ById_VMS"))) {
        // endListRead has normally ended the search before the first page was asked, in which case
        // this call changes nothing.
        searchEnded(device, false, true);
        pageNotShown(device);
    } else {
        dropResults(device, tag.contains(QLatin1String("Objects")));
    }
}

void ZTFaceID::pageNotShown(DeviceIteminfo* device)
{
    // A page that did not come: the pager goes back to the page shown.
    if (device != m_pCurDev || m_shownPage <= 0)
        return;
    // m_nCurPage and m_shownPage count from 1 and nPageIndex from 0. If page 4 fails while 3 is
    // shown, the pager returns to 3 and the tab remembers 2. m_shownPage is 0 after a new count or
    // a tab switch, when there is no page to go back to.
    m_nCurPage = m_shownPage;
    ui->m_pEditPage->setText(QString::number(m_shownPage));
    for (DevBtnInfo* info : m_devBtnMap)
        if (info && info->pDev == device)
            info->nPageIndex = m_shownPage - 1;
}

void ZTFaceID::onWaitTimedOut()
{
    // Given up: what is still awaited is no longer, and is said by the
    // devices that did not answer; a late answer changes nothing.
    QStringList late;
    // Only the current device is checked for a missing page, since the wait for a flip is for the
    // page on the screen.
    const QString id = m_awaited.value(m_pCurDev);
    if (m_pCurDev && tagOf(id).endsWith(QLatin1String("ById_VMS"))) {
        // Taking the id out of m_awaited is what makes a late answer harmless: the reply slot
        // compares against this entry and finds none.
        m_awaited.remove(m_pCurDev);
        FaceOperateObj::forgetRequest(m_pCurDev, id);
        pageNotShown(m_pCurDev);
        late << m_pCurDev->m_Name;
    }
    // A search or its list not answered: no results of it, and no count.
    QList<DeviceIteminfo*> searching;
    // Collected into a list first, because dropResults takes each device out of m_searching while
    // the loop below is running. Walking the tabs also gives the names in a fixed order and each
    // device once.
    for (DevBtnInfo* info : m_devBtnMap)
        if (info && info->pDev && m_searching.contains(info->pDev) && !searching.contains(info->pDev))
            searching << info->pDev;
    for (DeviceIteminfo* d : searching) {
        FaceOperateObj::forgetRequest(d, m_awaited.take(d));
        if (!late.contains(d->m_Name))
            late << d->m_Name;
        dropResults(d, !m_bFaceSearch);
    }
    if (!late.isEmpty())
        Msg().error(LoadStringFromID(kNotInTime).arg(late.join(QStringLiteral(", "))));
}

void ZTFaceID::pageShown(DeviceIteminfo* device)
{
    // A page of another device leaves the pager's fallback alone. Page 1 is assumed for a device
    // that has no page on record as asked.
    if (device == m_pCurDev)
        m_shownPage = m_askedPage.value(device, 1);
}

void ZTFaceID::showNothingFound()
{
    Msg().info(LoadStringFromID(kNothingFound));
}

// --- snapped faces

void ZTFaceID::OnSearchBtnClick()
{
    // A search would replace the tiles and details that the running playback belongs to, so the
    // user has to stop it first.
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    QList<QJsonObject> checked, compare;
    ui->m_pComparePic->getSelPic(checked, true);
    // A picture the device refused is on no device to compare with.
    for (const QJsonObject& f : checked) {
        // Only an explicit false excludes a picture; a missing or non-boolean value lets it
        // through. If every checked picture was refused, the list stays empty and a plain search
        // without comparison runs.
        const QJsonValue upload = f.value(QStringLiteral("bUpload"));
        if (!(upload.isBool() && !upload.toBool()))
            compare.append(f);
    }
    if (!compare.isEmpty()) {
        OnCompareReq(compare);
        return;
    }
    OnSearchReq();
}

void ZTFaceID::OnSearchReq()
{
    resetPanelAndDetails(true);
    // These two are static and thus common to all hubs. The answers read them again:
    // parseFaceObj_SearchSnapedFaces puts both into the list request, and the page request uses
    // the engine.
    FaceOperateObj::s_SearchType = 0;
    FaceOperateObj::s_EngineType = 0;
    const QList<ztChannelData*> checks = m_pGroupModel ? m_pGroupModel->faceSearchCheckLs() : QList<ztChannelData*>();
    if (checks.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    QList<DeviceIteminfo*> devices;
    Get_AllDeviceItemInfo(devices, 0);
    beginSearch();
    for (DeviceIteminfo* d : devices) {
        // The period is the same for every device, so a start after the end stops the loop at the
        // first one, before anything is sent. Equal start and end give 0 and are allowed.
        const QDateTime start = ui->m_pDateStart->dateTime(), end = ui->m_pDateEnd->dateTime();
        if (start.msecsTo(end) < 0) {
            Msg().error(LoadStringFromID(1349));
            return;
        }
        // Each device is sent its own checked channels only, so one search over several devices
        // becomes one request per device.
        QJsonArray chn;
        for (int c : channelsOf(checks, d))
            chn.append(c);
        // Until its answer, the device's tab shows nothing rather than the
        // last period's faces.
        forgetResults(d, false);
        QJsonArray gender, age, mask, glasses, expression;
        m_pAttributesWidget->getZTAttributesValue(gender, age, mask, glasses, expression);
        QJsonObject data{{QStringLiteral("StartTime"), timeText(start)},
                         {QStringLiteral("EndTime"), timeText(end)},
                         {QStringLiteral("Chn"), chn},
                         {QStringLiteral("Similarity"), -1},
                         {QStringLiteral("WithRecord"), 0},
                         {QStringLiteral("Engine"), 0},
                         {QStringLiteral("count"), 0},
                         {QStringLiteral("Gender"), gender},
                         {QStringLiteral("fAttrAge"), age},
                         {QStringLiteral("MouthMask"), mask},
                         {QStringLiteral("GlassesType"), glasses},
                         {QStringLiteral("Expression"), expression},
                         {QStringLiteral("AlarmGroup"), QJsonArray()}};
        sendRequest(d, ZtFaceRequests::FaceSearch,
                    FaceApiMessage::make(QStringLiteral("AI_searchSnapedFaces"), QStringLiteral("FaceID_searchSnapedFaces_VMS"), data));
    }
    startWaitForDialg();
}

void ZTFaceID::On_FaceID_Req_Slot(QJsonObject reply)
{
    // All answers of the connected hubs arrive here, also those to requests of other pages. What
    // is not recognised by its tag falls through the chain of tests below without effect.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString msgId = data.value(QStringLiteral("MsgId")).toString();
    const QString id = tagOf(msgId);
    if (isChainTag(id)) {
        const bool objects = id.contains(QLatin1String("Objects"));
        DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), objects ? 1 : 0);
        // Only the answer to the device's last request of the chain counts,
        // and only once.
        if (!device || msgId == id || m_awaited.value(device) != msgId)
            return;
        // Cleared even if the answer turns out to be a refusal, so a repeated delivery of the same
        // reply is ignored either way. The msgId == id test before it turns away a chain reply
        // without a number, which no request of this page can have caused.
        m_awaited.remove(device);
        // A step of the chain reads: only "Result" 0 is a whole answer (an
        // array with a failed entry, or none at all, is not).
        if (!ReplyResult::read(data).ok()) {
            Msg().error(LoadStringFromID(kRefusedText));
            chainStepFailed(device, id);
            stopWaitForDialg();
            return;
        }
    }
    if (id == QLatin1String("FaceID_searchSnapedFaces_VMS") || id == QLatin1String("FaceID_SnapedFacesCompare_VMS"))
        parseFaceObj_SearchSnapedFaces(data);
    else if (id == QLatin1String("FaceID_getSnapedFaces_VMS"))
        parseFaceObj_GetSnapedFaces(data);
    else if (id == QLatin1String("FaceID_getSnapedFacesById_VMS"))
        parseFaceObj_GetSnapedFacesById(data);
    else if (id == QLatin1String("FaceID_SearchSnapedObjects_VMS"))
        parseHVObj_SearchSnapedObjects(data);
    else if (id == QLatin1String("FaceID_GetSnapedObjects_VMS"))
        parseHVObj_GetSnapedObjects(data);
    else if (id == QLatin1String("FaceID_GetSnapedObjectsById_VMS"))
        parseHVObj_GetSnapedObjectsById(data);
    else if (id == QLatin1String("FaceID_GetAddedFacesId_VMS"))
        parseFaceObj_GetAddedFacesId(data);
    else if (id == QLatin1String("FaceID_GetAddedFacesById_VMS"))
        parseFaceObj_GetAddedFacesById(data);
    else if (id == QLatin1String("FaceID_Add_ComparePic_VMS") || id == QLatin1String("FaceID_Add_ManualComparePic_VMS"))
        parseFaceObj_Add_ComparePic(data, id);
}

void ZTFaceID::parseFaceObj_SearchSnapedFaces(QJsonObject data)
{
    // sender() still names the hub here because the reply slot calls this function directly.
    // Called from a timer or by other code it would be null, and the function would do nothing.
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 0);
    if (!device)
        return;
    int count = 0;
    if (!readCount(device, data, &count)) {
        dropResults(device, false);
        return;
    }
    // Two numbers are kept apart from here on: the tab shows what the device found, while the
    // pager and nListed use what will be listed. If the bound were 10000 and the count 12000, the
    // tab would say 12000 and the pages end at 10000.
    const int listed = std::min(count, kMaxListed);
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it) {
        if (!it.value() || it.value()->pDev != device)
            continue;
        it.value()->nListed = listed;
        if (it.key()->isSelectedEx()) {
            // The last search's tiles go with its count (the wait goes on
            // for this search's first page).
            updatePageCountRsp(listed);
            // Blocks addPicFinish, which is connected to the end of the wait.
            const QSignalBlocker quiet(ui->m_pSearchPic);
            ui->m_pSearchPic->AddPicWidget({});
            resetPanelAndDetails(true);
            // Marks that no page of this search is on the screen, so a failing first page does not
            // send the pager back to a page of the search before.
            m_shownPage = 0;
        }
        it.key()->updateBtnName(count);
    }
    if (count > kMaxListed) {
        Msg().warning(LoadStringFromID(kListBounded).arg(device->m_Name).arg(count).arg(kMaxListed));
        count = kMaxListed;
    }
    const int engine = FaceOperateObj::s_EngineType;
    // Sent even for a count of 0: the empty list that comes back ends the search in endListRead.
    // The pictures are left out here and fetched a page at a time by Get_PicInfo_By_Page.
    const QJsonObject req{{QStringLiteral("Engine"), engine},
                          {QStringLiteral("MatchedFaces"), FaceOperateObj::s_SearchType},
                          {QStringLiteral("StartIndex"), 0},
                          {QStringLiteral("Count"), count},
                          {QStringLiteral("SimpleInfo"), 1},
                          {QStringLiteral("WithFaceImage"), 0},
                          {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), engine == 0 ? 1 : 0},
                          {QStringLiteral("WithFeature"), 0}};
    sendRequest(device, ZtFaceRequests::FaceSearchList,
                FaceApiMessage::make(QStringLiteral("AI_getSnapedFaces"), QStringLiteral("FaceID_getSnapedFaces_VMS"), req));
}

void ZTFaceID::parseFaceObj_GetSnapedFaces(QJsonObject data)
{
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 0);
    if (!device)
        return;
    // The list is not read here but queued and taken in small turns by readListSlices, so that a
    // long one does not freeze the window.
    ListRead read;
    read.device = device;
    read.records = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    // At most one read per device stays queued, and a newer list replaces one still being read.
    // Walking backwards keeps the remaining indexes right while entries are removed.
    for (int i = m_listReads.size() - 1; i >= 0; --i)
        if (m_listReads.at(i).device == device)
            m_listReads.removeAt(i);
    m_listReads.append(read);
    // The flag allows a single pending timer, however many devices answer before it fires.
    if (!m_listSliceQueued) {
        m_listSliceQueued = true;
        QTimer::singleShot(0, this, &ZTFaceID::readListSlices);
    }
}

void ZTFaceID::readListSlices()
{
    // At most this long and this many records a turn, over all devices.
    constexpr qint64 kSliceNs = 2000000;
    constexpr int kSliceRecords = 500;
    m_listSliceQueued = false;
    const quint64 round = m_listReadRound;
    QElapsedTimer turn;
    turn.start();
    int taken = 0;
    QList<QPair<QPointer<DeviceIteminfo>, QPair<int, int>>> progress;
    // The loop has no increment of its own: n stays where it is when a read is removed and moves
    // on only past an unfinished one. An unfinished read means the turn is used up, so in effect
    // one device's list is read to its end before the next begins.
    for (int n = 0; n < m_listReads.size() && taken < kSliceRecords && turn.nsecsElapsed() < kSliceNs;) {
        ListRead& read = m_listReads[n];
        if (!read.device) {
            m_listReads.removeAt(n);
            continue;
        }
        FaceSearchResult& r = read.result;
        // Bounds a device that sends more records than it was asked for. An empty list gives 0,
        // skips the inner loop and goes straight to endListRead.
        const int total = std::min(read.records.size(), kMaxListed);
        // The clock is read only when taken is a multiple of 64; for 65 to 127 the remainder is
        // not 0 and the time is not asked. A turn can therefore run over its limit by up to 63
        // records.
        while (read.next < total && taken < kSliceRecords && (taken % 64 || turn.nsecsElapsed() < kSliceNs)) {
            const QJsonObject o = read.records.at(read.next++).toObject();
            const QJsonValue id = o.value(QStringLiteral("UUId"));
            // Appended in step with allObjs, so the same index in both lists means the same
            // record.
            r.uuids.append(id.toVariant());
            r.allObjs.append(o);
            ++taken;
        }
        // Noted now and reported after the loop: a receiver of the signal may change m_listReads,
        // which would leave the reference to this entry dangling.
        progress.append({read.device, {read.next, total}});
        if (read.next < total) {
            ++n;
            continue;
        }
        // Taken out of the list before it is finished, because endListRead can reach code that
        // starts a search and clears m_listReads.
        ListRead done = m_listReads.takeAt(n);
        endListRead(done);
        if (round != m_listReadRound)
            return; // a new search began from what the end showed
    }
    for (const auto& p : progress) {
        if (p.first)
            emit searchListRead(p.first, p.second.first, p.second.second);
        // A receiver may have begun a new search; the progress still to be reported would then
        // describe lists that no longer exist.
        if (round != m_listReadRound)
            return;
    }
    if (!m_listReads.isEmpty() && !m_listSliceQueued) {
        m_listSliceQueued = true;
        QTimer::singleShot(0, this, &ZTFaceID::readListSlices);
    }
}

void ZTFaceID::endListRead(ListRead& read)
{
    DeviceIteminfo* device = read.device;
    // Frees the reply as soon as its records have been copied. The compare pictures are fetched
    // only now, not when the read began, because an upload may have added some between the turns.
    read.records = QJsonArray();
    // The pictures of an upload still under way stay paired with its answer.
    read.result.comparePics = m_mapFaceResult.value(device).comparePics;
    if (read.result.allObjs.isEmpty()) {
        // Nothing found is no failure: the empty grid and a message saying so.
        FaceSearchResult none;
        none.comparePics = read.result.comparePics;
        m_mapFaceResult.insert(device, none);
        updatePicForPageRsp(device);
        // Closed here explicitly because the grid is redrawn only when the device's tab is
        // selected. searchEnded comes last, as it may put up the message that nothing was found.
        stopWaitForDialg();
        searchEnded(device, false);
        return;
    }
    searchEnded(device, true);
    // The list has to be stored before the page is asked for, since Get_PicInfo_By_Page takes its
    // ids from the map. The first page is requested for an unselected tab too; its answer is
    // stored and leaves the grid alone.
    m_mapFaceResult.insert(device, read.result);
    Get_PicInfo_By_Page(device, 0);
}

ZtFaceSearchReplies::Range ZTFaceID::askPage(DeviceIteminfo* device, const QList<QJsonObject>& all, int start)
{
    // With 30 to a page, start 60 is recorded as page 3. Page and range are remembered per device
    // because the answer comes later and names neither; it is checked against what was asked, even
    // if the sort order has changed since.
    m_askedPage.insert(device, start / kPage + 1);
    const ZtFaceSearchReplies::Range r =
        ZtFaceSearchReplies::pageRange(all.size(), start, ui->m_pSortComboBox->currentIndex() == 1);
    m_askedRange.insert(device, r);
    return r;
}

void ZTFaceID::Get_PicInfo_By_Page(DeviceIteminfo* device, int start)
{
    auto it = m_mapFaceResult.find(device);
    // The old page goes as soon as a new one is asked, while its tiles stay on the screen until
    // the new ones are drawn.
    if (it != m_mapFaceResult.end())
        it->pageObjs.clear();
    // A device without an entry gives an empty list and so a request with no ids. The copy is
    // cheap, as Qt shares the data until one side changes it.
    const QList<QJsonObject> all = it != m_mapFaceResult.end() ? it->allObjs : QList<QJsonObject>();
    const ZtFaceSearchReplies::Range range = askPage(device, all, start);
    QJsonArray ids;
    // The range is half open: from is included and to is not. Records that already carry their
    // picture are not asked for again.
    for (int i = range.from; i < range.to; ++i)
        if (!all.at(i).contains(QStringLiteral("FaceImage")))
            ids.append(all.at(i).value(QStringLiteral("UUId")));
    const int engine = FaceOperateObj::s_EngineType;
    const QJsonObject req{{QStringLiteral("Engine"), engine},
                          {QStringLiteral("UUIds"), ids},
                          {QStringLiteral("WithFaceImage"), 1},
                          {QStringLiteral("WithBodyImage"), 0},
                          {QStringLiteral("WithBackgroud"), engine == 0 ? 1 : 0},
                          {QStringLiteral("WithFeature"), 1}};
    sendRequest(device, ZtFaceRequests::FaceSearchPage,
                FaceApiMessage::make(QStringLiteral("AI_getSnapedFacesById"), QStringLiteral("FaceID_getSnapedFacesById_VMS"), req));
}

void ZTFaceID::parseFaceObj_GetSnapedFacesById(QJsonObject data)
{
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 0);
    if (!device)
        return;
    // The entry is copied, changed and put back whole; the list of all records and the compare
    // pictures pass through unchanged.
    FaceSearchResult r = m_mapFaceResult.value(device);
    // The records of the page asked, each once: a reply with other records
    // of the list, or with one record many times, shows no more tiles.
    r.pageObjs = ZtFaceSearchReplies::facePage(r.allObjs, m_askedRange.value(device),
                                               data.value(QStringLiteral("SnapedFaceInfo")).toArray());
    m_mapFaceResult.insert(device, r);
    updatePicForPageRsp(device);
}

void ZTFaceID::updatePicForPageRsp(DeviceIteminfo* device)
{
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it) {
        // Only the selected tab is drawn, and only if the answer is for its device; a null device
        // stands for whichever tab is selected.
        if (!it.key()->isSelectedEx() || !it.value() || (device && it.value()->pDev != device))
            continue;
        QList<QJsonObject> page = m_mapFaceResult.value(it.value()->pDev).pageObjs;
        FacePicSortByTime(page);
        DeviceIteminfo* shown = it.value()->pDev;
        if (!page.isEmpty()) {
            // A search's first page or a flip: the pictures are decoded off
            // this thread before the tiles show (a flip's 30 held the event
            // loop 3-5 ms on a busy machine, most of it waiting for the
            // pool's helpers); the page shown until then stays. The page is
            // the one asked now, whatever is asked meanwhile.
            QPointer<DeviceIteminfo> guard(shown);
            // Copied now because m_askedPage can change before the decoding ends. The callback
            // also checks that the device still exists and is still the current one, as the user
            // may have changed tabs meanwhile.
            const int asked = m_askedPage.value(shown, 1);
            ui->m_pSearchPic->AddPicWidgetDecoded(page, [this, guard, asked] {
                if (guard && guard == m_pCurDev)
                    m_shownPage = asked;
            });
            return;
        }
        ui->m_pSearchPic->AddPicWidget(page);
        pageShown(shown);
        return;
    }
}

void ZTFaceID::updatePageCountRsp(int count)
{
    // Rounds up: with 30 to a page, 60 results give 2 pages and 61 give 3. No results still give
    // one page, so the label reads "/1". The current page goes back to 1, so a caller that wants
    // another page must set it afterwards, as onSwitchDevBtn does.
    int pages = count / kPage + (count % kPage ? 1 : 0);
    if (pages == 0)
        pages = 1;
    m_nPageCount = pages;
    ui->m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    m_nCurPage = 1;
    ui->m_pEditPage->setText(QStringLiteral("1"));
}

void ZTFaceID::FacePicSortByTime(QList<QJsonObject>& list) const
{
    // Without a selection the combo box gives -1, and the list keeps its order.
    const int order = ui->m_pSortComboBox->currentIndex();
    if (order != 0 && order != 1)
        return;
    // A plain exchange sort whose cost grows with the square of the length, which is acceptable
    // because it only ever gets one page.
    for (int i = 0; i < list.size(); ++i)
        for (int j = i + 1; j < list.size(); ++j) {
            // Subtracting as unsigned and reading the result as signed keeps the order right
            // across a 32-bit wrap: 4294967290 minus 5 becomes -11, so the first counts as the
            // earlier one. Equal times give 0 and are not exchanged.
            const qint32 d = qint32(startKey(list[i]) - startKey(list[j]));
            if ((order == 0 && d > 0) || (order == 1 && d < 0))
                list.swapItemsAt(i, j);
        }
}

void ZTFaceID::OnPageBtnClick()
{
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    QObject* s = sender();
    // The first-page button asks for page 1 again even when it is shown, while the others return
    // early at their end of the range.
    if (s == ui->m_pBtnFirst) {
        m_nCurPage = 1;
    } else if (s == ui->m_pBtnLast) {
        if (m_nCurPage == m_nPageCount)
            return;
        m_nCurPage = m_nPageCount;
    } else if (s == ui->m_pBtnPrev) {
        if (m_nCurPage == 1)
            return;
        --m_nCurPage;
    } else if (s == ui->m_pBtnNext) {
        if (m_nCurPage == m_nPageCount)
            return;
        ++m_nCurPage;
    }
    // The pager already shows the new page while its data is on the way. If the page does not
    // come, pageNotShown restores the number.
    ui->m_pEditPage->setText(QString::number(m_nCurPage));
    setBeforeSwitchPage();
    if (!hubOf(m_pCurDev))
        return;
    // The page number becomes a record index: page 4 with 30 to a page starts at 90.
    if (ui->stackedWidget->currentIndex() == 0)
        Get_PicInfo_By_Page(m_pCurDev, (m_nCurPage - 1) * kPage);
    else
        Get_HVPicInfo_By_Page(m_pCurDev, (m_nCurPage - 1) * kPage);
    startWaitForDialg();
}

// --- humans and vehicles

void ZTFaceID::OnHVSearchBtnClick()
{
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    resetPanelAndDetails(false);
    FaceOperateObj::s_EngineType = 0;
    const QList<ztChannelData*> checks = m_pGroupModel ? m_pGroupModel->hvSearchCheckLs() : QList<ztChannelData*>();
    if (checks.isEmpty()) {
        Msg().warning(LoadStringFromID(626));
        return;
    }
    // The grid is emptied before the kinds are checked, so the old tiles are gone even when the
    // user is then told to choose a kind.
    ui->m_pSearchPic->AddPicWidget({});
    const bool human = ui->m_pChkHuman->isChecked(), vehicle = ui->m_pChkVehicle->isChecked();
    if (!human && !vehicle) {
        Msg().warning(LoadStringFromID(1426));
        return;
    }
    // Each source has two consecutive type numbers, the human first and the vehicle one above it:
    // 1 and 2 for radioPD, 3 and 4 for radioPID, 5 and 6 otherwise. With radioPID and both kinds
    // checked, the request carries [3, 4].
    const int base = ui->radioPD->isChecked() ? 1 : ui->radioPID->isChecked() ? 3 : 5;
    QJsonArray types;
    if (human)
        types.append(base);
    if (vehicle)
        types.append(base + 1);
    QList<DeviceIteminfo*> devices;
    Get_AllDeviceItemInfo(devices, 1);
    beginSearch();
    for (DeviceIteminfo* d : devices) {
        const QDateTime start = ui->m_pDateStart->dateTime(), end = ui->m_pDateEnd->dateTime();
        if (start.msecsTo(end) < 0) {
            Msg().error(LoadStringFromID(1349));
            return;
        }
        QJsonArray chn;
        for (int c : channelsOf(checks, d))
            chn.append(c);
        // Until its answer, the device's tab shows nothing rather than the
        // last period's objects.
        forgetResults(d, true);
        const QJsonObject data{{QStringLiteral("StartTime"), timeText(start)},
                               {QStringLiteral("EndTime"), timeText(end)},
                               {QStringLiteral("Chn"), chn},
                               {QStringLiteral("Type"), types},
                               {QStringLiteral("Engine"), 0}};
        sendRequest(d, ZtFaceRequests::ObjectSearch,
                    FaceApiMessage::make(QStringLiteral("AI_searchSnapedObjects"), QStringLiteral("FaceID_SearchSnapedObjects_VMS"), data));
    }
    startWaitForDialg();
}

void ZTFaceID::parseHVObj_SearchSnapedObjects(QJsonObject data)
{
    auto* hub = qobject_cast<FaceOperateObj*>(sender());
    DeviceIteminfo* device = Get_DeviceItemInfo(hub, 1);
    if (!hub || !device)
        return;
    int count = 0;
    if (!readCount(device, data, &count)) {
        dropResults(device, true);
        return;
    }
    const int listed = std::min(count, kMaxListed);
    // The grid and pager are reset only for the device on the screen; for another one just its
    // tab's count changes. The grid's signals are blocked so that emptying it does not end the
    // wait.
    if (device == m_pCurDev) {
        updatePageCountRsp(listed);
        const QSignalBlocker quiet(ui->m_pSearchPic);
        ui->m_pSearchPic->AddHVPicWidget({});
        resetPanelAndDetails(false);
        m_shownPage = 0;
    }
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it)
        if (it.value() && it.value()->pDev == device) {
            it.value()->nListed = listed;
            it.key()->updateBtnName(count);
            // A device has one tab at most, because createDevBtn gets each device once, so the
            // search can stop here.
            break;
        }
    if (count > kMaxListed) {
        Msg().warning(LoadStringFromID(kListBounded).arg(device->m_Name).arg(count).arg(kMaxListed));
        count = kMaxListed;
    }
    const QJsonObject req{{QStringLiteral("Engine"), 0},        {QStringLiteral("StartIndex"), 0},
                          {QStringLiteral("Count"), count},     {QStringLiteral("SimpleInfo"), 1},
                          {QStringLiteral("WithFaceImage"), 1}, {QStringLiteral("WithBackgroud"), 1}};
    sendRequest(device, ZtFaceRequests::ObjectSearchList,
                FaceApiMessage::make(QStringLiteral("AI_getSnapedObjects"), QStringLiteral("FaceID_GetSnapedObjects_VMS"), req));
}

void ZTFaceID::parseHVObj_GetSnapedObjects(QJsonObject data)
{
    // Unlike the face list this one is converted in a single pass, without readListSlices, so the
    // first page can be asked for directly below.
    const QList<QJsonObject> objs =
        ZtFaceSearchReplies::objectList(data.value(QStringLiteral("SnapedObjInfo")).toArray());
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 1);
    if (!device)
        return;
    if (objs.isEmpty()) {
        // The device's earlier results go: back on its tab, the grid and the
        // pager show this search's nothing, not the last period's objects.
        m_mapHVResult.insert(device, HVSearchResult());
        stopWaitForDialg();
        searchEnded(device, false);
        return;
    }
    // Ended as found before the page is asked for: from here on a lost page is a failed flip and
    // no longer a failed search.
    searchEnded(device, true);
    HVSearchResult r;
    r.allObjs = objs;
    m_mapHVResult[device] = r;
    Get_HVPicInfo_By_Page(device, 0);
}

void ZTFaceID::Get_HVPicInfo_By_Page(DeviceIteminfo* device, int start)
{
    // The counterpart of Get_PicInfo_By_Page for objects; the two share askPage, and the picture
    // key tested here is ObjectImage. Going through sendRequest, it also replaces any page still
    // awaited from the device.
    auto it = m_mapHVResult.find(device);
    if (it != m_mapHVResult.end())
        it->pageObjs.clear();
    const QList<QJsonObject> all = it != m_mapHVResult.end() ? it->allObjs : QList<QJsonObject>();
    const ZtFaceSearchReplies::Range range = askPage(device, all, start);
    QJsonArray ids;
    for (int i = range.from; i < range.to; ++i)
        if (!all.at(i).contains(QStringLiteral("ObjectImage")))
            ids.append(all.at(i).value(QStringLiteral("UUId")));
    const QJsonObject req{{QStringLiteral("UUIds"), ids},
                          {QStringLiteral("Engine"), 0},
                          {QStringLiteral("WithObjectImage"), 1},
                          {QStringLiteral("WithBackgroud"), 1}};
    sendRequest(device, ZtFaceRequests::ObjectSearchPage,
                FaceApiMessage::make(QStringLiteral("AI_getSnapedObjectsById"), QStringLiteral("FaceID_GetSnapedObjectsById_VMS"), req));
}

void ZTFaceID::parseHVObj_GetSnapedObjectsById(QJsonObject data)
{
    DeviceIteminfo* device = Get_DeviceItemInfo(qobject_cast<FaceOperateObj*>(sender()), 1);
    if (device) {
        HVSearchResult r = m_mapHVResult.value(device);
        // Matched against the range that was asked for, as with faces, so records outside the page
        // are not shown.
        r.pageObjs = ZtFaceSearchReplies::objectPage(r.allObjs, m_askedRange.value(device),
                                                     data.value(QStringLiteral("SnapedObjInfo")).toArray());
        m_mapHVResult[device] = r;
    }
    updateHVPicForPageRsp();
}

void ZTFaceID::updateHVPicForPageRsp()
{
    bool found = false;
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it) {
        if (!it.key()->isSelectedEx() || !it.value())
            continue;
        // Takes the device from the selected tab and not from the reply, which also brings
        // m_pCurDev back in line with the tabs. A selected device without a hub ends the function
        // with the grid unchanged.
        m_pCurDev = it.value()->pDev;
        if (hubOf(m_pCurDev)) {
            found = true;
            break;
        }
    }
    if (!found)
        return;
    QList<QJsonObject> page = m_mapHVResult.value(m_pCurDev).pageObjs;
    FacePicSortByTime(page);
    ui->m_pSearchPic->AddHVPicWidget(page);
    pageShown(m_pCurDev);
}

// --- filters

void ZTFaceID::SearchFilter()
{
    // FixedString makes the text literal, so a dot or bracket in a device name matches itself, and
    // upper and lower case are treated alike. An empty text shows the whole tree again.
    m_pTreeProxy->setRegExp(QRegExp(ui->m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pTreeProxy->update();
    // Opens every branch so that matches below a closed group can be seen.
    ui->m_pGrpTree->expandAll();
}

void ZTFaceID::OnAlarmGrpClick()
{
    if (!m_pCurDev) {
        Msg().warning(LoadStringFromID(642));
        return;
    }
    const QList<ztChannelData*> checks = m_pGroupModel ? m_pGroupModel->faceSearchCheckLs() : QList<ztChannelData*>();
    if (checks.isEmpty())
        return;
    m_chkDevList.clear();
    for (ztChannelData* c : checks) {
        DeviceIteminfo* d = c ? c->getDevice() : nullptr;
        if (!d || m_chkDevList.contains(d))
            continue;
        // Ticks from an earlier opening are kept: only a device not yet in the map gets a fresh
        // set of groups, all unticked. Group 4 and a group named "Stranger" are not offered, and a
        // device left with no groups stays out of the map.
        if (!m_devGrpMap.contains(d)) {
            QMap<qint64, bool> groups;
            for (auto g = d->m_FaceGroups.constBegin(); g != d->m_FaceGroups.constEnd(); ++g)
                if (g.key() != 4 && g->value(QStringLiteral("Name")).toString() != QLatin1String("Stranger"))
                    groups.insert(g.key(), false);
            if (!groups.isEmpty())
                m_devGrpMap.insert(d, groups);
        }
        m_chkDevList.append(d);
    }
    // Devices whose channels have been unchecked since the last opening are removed. erase returns
    // the following iterator, so the loop must not advance a second time.
    for (auto it = m_devGrpMap.begin(); it != m_devGrpMap.end();)
        it = m_chkDevList.contains(it.key()) ? std::next(it) : m_devGrpMap.erase(it);
    if (m_devGrpMap.isEmpty()) {
        Msg().warning(LoadStringFromID(1296));
        return;
    }
    auto* picker = new GroupWidget(this);
    // The device picked last time is offered again if it is still in the map, otherwise the first.
    // firstKey needs a map that is not empty, which the check above guarantees.
    if (!m_devGrpMap.contains(m_pGrpDev))
        m_pGrpDev = m_devGrpMap.firstKey();
    picker->InitsingerWidget(m_devGrpMap, m_pGrpDev, m_devGrpMap.value(m_pGrpDev));
    Dialog_Base dialog(picker, LoadStringFromID(1639), nullptr, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (dialog.exec() != ResultType_Done)
        return;
    // Reached only after the dialog was accepted, so cancelling leaves the strip of compare faces
    // as it was. The picker is still alive here, because the dialog holding it lives until the end
    // of the function.
    ClearCompareFaceInfo();
    QList<qint64> ids;
    DeviceIteminfo* device = nullptr;
    picker->getSelGrpIds(m_devGrpMap, ids, device);
    qCDebug(ztDebugLog) << "face search: groups picked" << ids;
    if (device) {
        m_pGrpDev = device;
        // No group picked: nothing to ask for (a device may read an empty
        // group list as every group).
        if (!ids.isEmpty())
            Get_AllFaceId_ByGrpId(device, ids);
    }
}

void ZTFaceID::OnAttributesClick()
{
    const QPoint at = mapToGlobal(ui->m_pBtnAttributes->mapTo(this, QPoint(0, 0)));
    // The panel opens to the right of the button, centred on the height of its top edge. With the
    // button at (300, 500), 80 wide, and a panel 200 high, it goes to (380, 400). The position is
    // in screen coordinates.
    m_pAttributesWidget->move(at.x() + ui->m_pBtnAttributes->width(), at.y() - m_pAttributesWidget->height() / 2);
    m_pAttributesWidget->show();
}

void ZTFaceID::OnSortComboBoxChanged(int)
{
    const int order = ui->m_pSortComboBox->currentIndex();
    FaceOperateObj* hub = hubOf(m_pCurDev);
    // The hub keeps a page order for each mode. It is set before the checks below, so the choice
    // is stored even when no page is asked for.
    if (hub) {
        if (ui->stackedWidget->currentIndex() == 1)
            hub->m_hvPageOrder = order;
        else
            hub->m_facePageOrder = order;
    }
    if (m_nPageCount == 0)
        return;
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(625));
        return;
    }
    // The field reads 0 when onSwitchDevBtn found no results for the device, and then there is
    // nothing to sort.
    if (ui->m_pEditPage->text().toInt() == 0) {
        Msg().error(LoadStringFromID(195));
        return;
    }
    if (!hub)
        return;
    // The same page number is asked for again, but askPage works out its range for the new order,
    // so the records on it can differ. Sorting the tiles already shown would only reorder that one
    // page.
    const int start = m_nCurPage * kPage - kPage;
    if (ui->stackedWidget->currentIndex() == 1)
        Get_HVPicInfo_By_Page(m_pCurDev, start);
    else
        Get_PicInfo_By_Page(m_pCurDev, start);
    startWaitForDialg();
}

void ZTFaceID::OnBackupClick()
{
    QList<QJsonObject> picked;
    ui->m_pSearchPic->getSelPic(picked);
    if (picked.isEmpty()) {
        Msg().warning(LoadStringFromID(1232));
        return;
    }
    auto* content = new ZTExportFacePicDlg(picked, nullptr);
    // Has to be set before exec, because the dialog runs its whole life inside that call.
    content->m_bFacePic = m_bFaceSearch;
    Dialog_Base dialog(content, LoadStringFromID(kExportTitle), nullptr, true, 0);
    dialog.exec();
}

// --- device tabs

void ZTFaceID::createFaceDevBtnRsp(bool faceList)
{
    if (!m_pGroupModel)
        return;
    // Serves both of the model's signals. The tabs are always rebuilt from the complete list of
    // checked channels and not adjusted by the one that changed.
    const QList<ztChannelData*> checks = faceList ? m_pGroupModel->faceSearchCheckLs() : m_pGroupModel->hvSearchCheckLs();
    QList<DeviceIteminfo*> devices;
    for (ztChannelData* c : checks) {
        DeviceIteminfo* d = c ? c->getDevice() : nullptr;
        if (d && !devices.contains(d))
            devices.append(d);
    }
    createDevBtn(devices);
    setTabButtonsEnabled(!m_devBtnMap.isEmpty());
}

void ZTFaceID::createDevBtn(QList<DeviceIteminfo*> devices)
{
    // A copy of the keys, because both branches of the loop take entries out of the map.
    const QList<ZTFaceDevBtn*> tabs = m_devBtnMap.keys();
    // Tells closeTabRespond not to select a neighbour and request its page, as that neighbour is
    // about to be replaced as well.
    m_bRebuilding = true;
    for (ZTFaceDevBtn* tab : tabs) {
        DevBtnInfo* info = m_devBtnMap.value(tab);
        bool listed = false;
        // Compared by id and not by pointer, so a device counts as the same even if its object is
        // another one.
        for (DeviceIteminfo* d : devices)
            listed = listed || (d && info && info->pDev && d->m_ID == info->pDev->m_ID);
        if (!devices.isEmpty() && listed) {
            // A device that stays loses its old tab at once and gets a new one below. One that is
            // no longer checked goes through closeTabRespond, which also disconnects its hub and
            // empties the grid if its tab was selected.
            ui->m_pDevBtnHBox->removeWidget(tab);
            m_devBtnMap.remove(tab);
            delete info;
            delete tab;
        } else {
            closeTabRespond(tab, false);
        }
    }
    m_bRebuilding = false;
    m_devBtnMap.clear();
    bool first = true;
    for (DeviceIteminfo* d : devices) {
        if (!d)
            continue;
        auto* tab = new ZTFaceDevBtn(this);
        // Exactly one tab is selected after a rebuild, the first one, and the loop at the end
        // makes its device the current one.
        if (first)
            tab->setSelectedEx(true, false);
        first = false;
        tab->setName(d->m_Name);
        tab->setObjectName(QStringLiteral("faceDevBtn"));
        m_devBtnMap.insert(tab, new DevBtnInfo{d, 0, 0});
        // Places the tab before the four fixed items. With two tabs present the layout has 6
        // items, so the third goes in at index 2. The max keeps the index from going below 0.
        ui->m_pDevBtnHBox->insertWidget(std::max(ui->m_pDevBtnHBox->count(), 4) - 4, tab);
        connect(tab, &ZTFaceDevBtn::btnClicked, this, [this, tab] { onTabClicked(tab); });
        connect(tab, &ZTFaceDevBtn::closeTabReq, this, [this, tab] { closeTabRespond(tab, true); });
        // A page its host hides stays deaf to the shared hubs, also after a rebuild.
        connectHub(d, m_bSignalsOn);
    }
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it)
        if (it.key()->isSelectedEx())
            m_pCurDev = it.value()->pDev;
}

void ZTFaceID::onTabClicked(ZTFaceDevBtn* tab)
{
    // A click on the selected tab must not reach onSwitchDevBtn, which would empty the grid and
    // ask for the same page again.
    if (tab->isSelectedEx())
        return;
    if (ui->m_pVideo->isPlaying()) {
        Msg().warning(LoadStringFromID(1377));
        return;
    }
    // All tabs are updated in one pass so that one stays selected; the redraw and the paging code
    // both look for the selected tab to find the device.
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it)
        it.key()->setSelectedEx(it.key() == tab, false);
    onSwitchDevBtn(tab);
}

void ZTFaceID::onSwitchDevBtn(ZTFaceDevBtn* button)
{
    ui->m_pSearchPic->AddPicWidget({});
    m_shownPage = 0;
    ui->m_pVideo->setPlaybackParam(nullptr, QDateTime(), QDateTime(), QByteArray());
    // The page typed or shown is stored from 0 for the tab being left: "3" becomes 2, and "0" or
    // an empty field becomes 0. This has to happen while m_pCurDev is still the old device.
    const int left = std::max(0, ui->m_pEditPage->text().toInt() - 1);
    for (DevBtnInfo* info : m_devBtnMap)
        if (info && info->pDev == m_pCurDev)
            info->nPageIndex = left;
    DevBtnInfo* info = m_devBtnMap.value(button);
    if (!info)
        return;
    m_pCurDev = info->pDev;
    FaceOperateObj* hub = hubOf(m_pCurDev);
    if (!hub)
        return;
    const int order = ui->m_pSortComboBox->currentIndex();
    // A device whose search is still coming shows its first page once its
    // list is there, paged by its count meanwhile: a page asked now would be
    // the answer awaited from it, and the list's would be dropped as stale.
    const bool listing = m_searching.contains(m_pCurDev);
    // While the list is still on its way the number comes from nListed, set with the count. The
    // page left earlier is then limited to the pages there are: 61 results at 30 to a page allow
    // index 2 at most, and no results work out at -1, which the max lifts to 0.
    const int n = listing ? info->nListed
                          : m_bFaceSearch ? m_mapFaceResult.value(m_pCurDev).allObjs.size()
                                          : m_mapHVResult.value(m_pCurDev).allObjs.size();
    // A page left on a tab before a search with fewer pages is no page now.
    info->nPageIndex = std::max(0, std::min(info->nPageIndex, (n + kPage - 1) / kPage - 1));
    // Sets the current page and the field to 1, so both are set again below to the remembered
    // page.
    updatePageCountRsp(n);
    if (m_bFaceSearch) {
        // One combo box serves all tabs, so its order is handed to the hub of the device now
        // shown.
        hub->m_facePageOrder = order;
        if (!listing)
            Get_PicInfo_By_Page(m_pCurDev, info->nPageIndex * kPage);
    } else {
        hub->m_hvPageOrder = order;
        if (!listing)
            Get_HVPicInfo_By_Page(m_pCurDev, info->nPageIndex * kPage);
    }
    // The pager follows the page shown.
    if (n > 0)
        m_nCurPage = info->nPageIndex + 1;
    // Shows 0 when there are no results, which OnSortComboBoxChanged takes as its sign to do
    // nothing.
    ui->m_pEditPage->setText(QString::number(n == 0 ? 0 : info->nPageIndex + 1));
    startWaitForDialg();
}

void ZTFaceID::closeTabRespond(ZTFaceDevBtn* btn, bool uncheck)
{
    // The neighbour is worked out before the tab leaves the layout, since the indexes shift
    // afterwards. With three tabs n is 7: the last tab, index 2, equals n - 5 and picks the one on
    // its left, and the others pick the one on their right. A single tab gives -1 and no
    // neighbour.
    const int i = ui->m_pDevBtnHBox->indexOf(btn);
    const int n = ui->m_pDevBtnHBox->count();
    const int neighbourIndex = i < 0 ? -1 : (i == n - 5 ? i - 1 : i + 1);
    QWidget* neighbourWidget = neighbourIndex >= 0 && neighbourIndex < n - 4
                                   ? ui->m_pDevBtnHBox->itemAt(neighbourIndex)->widget()
                                   : nullptr;
    auto* neighbour = qobject_cast<ZTFaceDevBtn*>(neighbourWidget);
    ui->m_pDevBtnHBox->removeWidget(btn);
    DevBtnInfo* info = m_devBtnMap.value(btn);
    const bool selected = btn->isSelectedEx();
    if (info && info->pDev && btn->name() == info->pDev->m_Name) {
        // Only the selected tab's results are on screen; another tab leaves them.
        if (selected) {
            ui->m_pSearchPic->AddPicWidget({});
            if (ui->m_pVideo->isPlaying())
                ui->m_pVideo->OnStopBtnClick();
            setBeforeSwitchPage();
        }
        // From here on the replies of this device no longer reach the page, including those to
        // requests already sent.
        connectHub(info->pDev, false);
    }
    // Set when the user closes the tab or its device is deleted. The rebuild passes false, because
    // there the change began in the tree and is already made.
    if (uncheck && info && info->pDev && m_pGroupModel) {
        if (ztGroupData* node = m_pGroupModel->getGroupByGrpID(info->pDev->m_GroupID)) {
            m_pGroupModel->updateTreeForface(node, m_bFaceSearch);
            ui->m_pGrpTree->viewport()->update();
        }
    }
    // A rebuild makes every tab anew: switching to a neighbour would only ask for a page it drops.
    if (neighbour && selected && !m_bRebuilding) {
        // onSwitchDevBtn walks m_devBtnMap, which still holds the closed tab's entry, so the info
        // may be deleted only after this call.
        neighbour->setSelectedEx(true, false);
        onSwitchDevBtn(neighbour);
    }
    delete info;
    m_devBtnMap.remove(btn);
    setTabButtonsEnabled(!m_devBtnMap.isEmpty());
    if (m_devBtnMap.isEmpty()) {
        ui->m_pChkAllEx->setChecked(false);
        ui->m_pEditPage->setText(QStringLiteral("1"));
        ui->m_pLabPage->setText(QStringLiteral("/1"));
    }
    // Last, because the button is used up to here. The connected handler deletes it in a later
    // turn of the event loop.
    emit removeDevBtn(btn);
}

void ZTFaceID::delDevByIDSlot(quint64 deviceId)
{
    for (auto it = m_devBtnMap.constBegin(); it != m_devBtnMap.constEnd(); ++it)
        if (it.value() && it.value()->pDev && quint64(it.value()->pDev->m_ID) == deviceId) {
            // Goes through the tab's own signal, so a deleted device takes the same way as a click
            // on the close button. The return is needed: closing removes the entry from the map,
            // and the iterator must not be used after that.
            emit it.key()->closeTabReq();
            return;
        }
}

void ZTFaceID::connectSignal(bool on)
{
    // Remembered as well as applied, because createDevBtn reads it for tabs made while the page is
    // switched off.
    m_bSignalsOn = on;
    for (DevBtnInfo* info : m_devBtnMap)
        if (info)
            connectHub(info->pDev, on);
}
