/*
 * Builds the home page from the ztPageKinds() table: each row that names a tile gets one, with
 * that name as its object name. Later steps find the row again through the name to give the tile
 * its pictures, caption, page id and visibility. The constructor creates the widgets, fills them,
 * then connects them, in that order, since the later steps walk the tile list that the first one
 * fills. From then on hovering changes the bottom bar, a click leaves as openPageRequest, and a
 * user change only recomputes which tiles are visible.
 */
#include "zthomepage.h"

#include "cxmllanguage.h"
#include "hometoolbutton.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztaccounttablemodel.h"
#include "ztpagekinds.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>


namespace {
// The table row of a tile, by the tile's object name.
const ZTPageKind* tileKind(const HomeToolButton* tile)
{
    // Tile names must stay unique in the table, as the first match wins. A tile must also keep the
    // name it was created with: SetStyle(), translateLanguage() and CheckBasePermission() rely on
    // finding its row.
    for (const ZTPageKind& k : ztPageKinds())
        if (k.tile && tile->objectName() == QLatin1String(k.tile))
            return &k;
    return nullptr;
}
} // namespace

// Borrowed pointers only: the widgets belong to the page or its frames through Qt's parent links,
// and tiles keeps the order of creation.
struct ZTHomepage::Form {
    QVBoxLayout* layout = nullptr;
    QFrame* m_pFrameOperation = nullptr;
    QFrame* m_pFrameConfig = nullptr;
    QFrame* m_pInfoBottom = nullptr;
    QLabel* m_pOperationTitleLab = nullptr;
    QLabel* m_pConfigTitleLab = nullptr;
    QToolButton* m_pBtnMenuInfo = nullptr;
    QLabel* m_pInfoBottomLab = nullptr;
    QList<HomeToolButton*> tiles;
};

ZTHomepage::ZTHomepage(QWidget* parent) : QWidget(parent), m_pForm(new Form)
{
    CreateWidget();
    InitWindows();
    CreateLayout();
}

void ZTHomepage::CreateWidget()
{
    Form& f = *m_pForm;
    resize(1251, 592);
    setMinimumWidth(1000);
    f.layout = new QVBoxLayout(this);
    f.layout->setSpacing(20);
    f.layout->setContentsMargins(10, 10, 10, 10);

    // Builds one group, hands its title label back through title and appends the group's tiles to
    // the form's list. The operation group is requested first, so tiles() lists operations before
    // configuration, each in table order.
    auto frame = [this](const char* name, QLabel** title, int spacing, bool operation) {
        auto* fr = new QFrame(this);
        fr->setObjectName(QLatin1String(name));
        fr->setMinimumHeight(200);
        fr->setFrameShape(QFrame::StyledPanel);
        fr->setFrameShadow(QFrame::Raised);
        auto* box = new QVBoxLayout(fr);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(spacing);
        auto* titleRow = new QHBoxLayout();
        titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        *title = new QLabel(fr);
        titleRow->addWidget(*title);
        titleRow->addItem(new QSpacerItem(418, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        auto* tileRow = new QHBoxLayout();
        tileRow->setSpacing(16);
        tileRow->setContentsMargins(-1, 15, -1, 25);
        tileRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        for (const ZTPageKind& r : ztPageKinds()) {
            if (!r.tile || r.operation != operation)
                continue;
            auto* tile = new HomeToolButton(fr);
            tile->setObjectName(QLatin1String(r.tile));
            tile->setMinimumSize(112, 136);
            tile->setMaximumSize(QLatin1String(r.tile) == QLatin1String("m_pBtnEmap") ? QSize(112, 136)
                                                                                    : QSize(116, 136));
            tileRow->addWidget(tile);
            m_pForm->tiles.append(tile);
        }
        tileRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        box->addLayout(titleRow, 1);
        // Stretch decides where spare height goes: 1 to 0 gives it to the title row in the
        // operation group, 1 to 5 gives most of it to the tiles in the configuration group.
        box->addLayout(tileRow, operation ? 0 : 5);
        return fr;
    };
    auto spacer = [](int h) { return new QSpacerItem(20, h, QSizePolicy::Minimum, QSizePolicy::Expanding); };

    f.layout->addItem(spacer(40));
    f.m_pFrameOperation = frame("m_pFrameOperation", &f.m_pOperationTitleLab, 6, true);
    f.layout->addWidget(f.m_pFrameOperation);
    f.layout->addItem(spacer(40));
    f.m_pFrameConfig = frame("m_pFrameConfig", &f.m_pConfigTitleLab, 3, false);
    f.layout->addWidget(f.m_pFrameConfig);
    f.layout->addItem(spacer(40));
    f.m_pInfoBottom = new QFrame(this);
    f.m_pInfoBottom->setMinimumSize(740, 52);
    auto* bottom = new QVBoxLayout(f.m_pInfoBottom);
    bottom->setSpacing(2);
    bottom->setContentsMargins(3, 3, 3, 3);
    auto* infoRow = new QHBoxLayout();
    infoRow->setSpacing(10);
    infoRow->setContentsMargins(3, 3, 3, 3);
    f.m_pBtnMenuInfo = new QToolButton(f.m_pInfoBottom);
    f.m_pBtnMenuInfo->setFixedSize(27, 27);
    f.m_pBtnMenuInfo->setIconSize(QSize(27, 27));
    f.m_pInfoBottomLab = new QLabel(f.m_pInfoBottom);
    infoRow->addWidget(f.m_pBtnMenuInfo);
    infoRow->addWidget(f.m_pInfoBottomLab, 1);
    bottom->addLayout(infoRow);
    f.layout->addWidget(f.m_pInfoBottom);
    f.layout->addItem(spacer(1));
}

ZTHomepage::~ZTHomepage()
{
    // Frees the struct alone; the widgets go afterwards, when the QWidget base deletes its
    // children.
    delete m_pForm;
}

void ZTHomepage::InitWindows()
{
    SetStyle();
    translateLanguage();
    CheckBasePermission();
}

void ZTHomepage::SetStyle()
{
    Form& f = *m_pForm;
    setObjectName(QStringLiteral("ZTHomepage"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, QColor(245, 247, 248));
    setPalette(pal);
    f.m_pOperationTitleLab->setObjectName(QStringLiteral("HomepageTitleLabe"));
    f.m_pConfigTitleLab->setObjectName(QStringLiteral("HomepageTitleLabe"));
    // Replaces the names given in CreateWidget(). Both frames now share one name, so a single
    // style sheet selector covers them, and a search by the earlier names finds nothing.
    f.m_pFrameOperation->setObjectName(QStringLiteral("HomepageOperationFrame"));
    f.m_pFrameConfig->setObjectName(QStringLiteral("HomepageOperationFrame"));
    f.m_pInfoBottom->setObjectName(QStringLiteral("HomepageBottomFrame"));
    f.m_pBtnMenuInfo->setObjectName(QStringLiteral("HomepageMenuInfo"));
    f.m_pBtnMenuInfo->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo"), true)));
    f.m_pInfoBottomLab->setObjectName(QStringLiteral("HomepageBottomLabe"));
    for (HomeToolButton* tile : f.tiles) {
        // The log tile, for example, asks for home/controlPanel/04_Log and
        // home/controlPanel/04_Log_hover, so a new tile needs both pictures as svg.
        const QString name = QLatin1String(tileKind(tile)->tileImage);
        tile->setStatusIcon(
            ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")),
            ResFun::GetPngResUrlByName(name + QStringLiteral("_hover"), true, QStringLiteral("svg")), QString(), QString());
    }
}

void ZTHomepage::translateLanguage()
{
    Form& f = *m_pForm;
    f.m_pOperationTitleLab->setText(LoadStringFromID(817));
    f.m_pConfigTitleLab->setText(LoadStringFromID(818));
    for (HomeToolButton* tile : f.tiles) {
        const ZTPageKind* k = tileKind(tile);
        // The tile receives its page id together with the caption, so tileForPage() depends on
        // this step having run.
        tile->setTextAndID(LoadStringFromID(k->tileCaption), k->id);
    }
}

// The connections (the construction's last step, under this name).
void ZTHomepage::CreateLayout()
{
    // Run this once: the connections are not marked unique, so a second run would make one click
    // emit openPageRequest twice.
    for (HomeToolButton* tile : m_pForm->tiles) {
        connect(tile, &HomeToolButton::mouseEnter, this, &ZTHomepage::showInfo);
        connect(tile, &HomeToolButton::mouseLeave, this, &ZTHomepage::clearInfo);
        connect(tile, &HomeToolButton::mouseClicked, this, &ZTHomepage::openPage);
    }
    // Without an account model nothing is connected, and visibility stays as set until
    // CheckBasePermission() is called again.
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, &ZTHomepage::OnUserChangeResponse);
}

QList<HomeToolButton*> ZTHomepage::tiles() const
{
    return m_pForm->tiles;
}

// Finds hidden tiles as well. The result is null for a kind without a tile, such as 17, and for an
// unknown id.
HomeToolButton* ZTHomepage::tileForPage(int id) const
{
    for (HomeToolButton* t : m_pForm->tiles)
        if (t->id() == id)
            return t;
    return nullptr;
}

QLabel* ZTHomepage::infoLabel() const
{
    return m_pForm->m_pInfoBottomLab;
}

QToolButton* ZTHomepage::infoButton() const
{
    return m_pForm->m_pBtnMenuInfo;
}

QFrame* ZTHomepage::operationFrame() const
{
    return m_pForm->m_pFrameOperation;
}

QFrame* ZTHomepage::configFrame() const
{
    return m_pForm->m_pFrameConfig;
}

// Covers kinds without a tile too: 17 gives 1276. An id that is not in the table, such as 22,
// gives -1, which showInfo() turns into an empty text.
int ZTHomepage::infoTextOf(int id)
{
    const ZTPageKind* k = ztPageKind(id);
    return k ? k->info : -1;
}

void ZTHomepage::openPage(int id)
{
    emit openPageRequest(id);
}

void ZTHomepage::showInfo(int id)
{
    const int text = infoTextOf(id);
    m_pForm->m_pInfoBottomLab->setText(text < 0 ? QString() : LoadStringFromID(text));
    m_pForm->m_pBtnMenuInfo->show();
    m_pForm->m_pInfoBottomLab->show();
}

void ZTHomepage::clearInfo(int)
{
    // The surrounding frame stays visible, and its minimum height of 52 keeps the tiles from
    // shifting as the mouse comes and goes.
    m_pForm->m_pBtnMenuInfo->hide();
    m_pForm->m_pInfoBottomLab->hide();
}

void ZTHomepage::OnUserChangeResponse()
{
    CheckBasePermission();
}

void ZTHomepage::CheckBasePermission()
{
    ZTCurUserRight* rights = Model_ServiceLocator::getCurUserRight();
    for (HomeToolButton* tile : m_pForm->tiles) {
        const ZTPageKind* k = tileKind(tile);
        // A row without a test is visible to everyone. Null rights are passed on as they are, and
        // the row's test has to cope: the log tile (3) is then hidden, while the live view tile
        // (0) stays.
        tile->setVisible(!k->shown || k->shown(rights));
    }
}

void ZTHomepage::SetBtnDisable(bool disable)
{
    for (HomeToolButton* tile : m_pForm->tiles)
        tile->setDisable(disable);
}
