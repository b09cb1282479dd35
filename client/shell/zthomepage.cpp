#include "zthomepage.h"

#include "cxmllanguage.h"
#include "hometoolbutton.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztcuruserright.h"
#include "ztuser.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
struct TileRow {
    const char* object;
    int caption;
    int id;
    const char* image;
    bool operation;
};
// In layout order: the operation group, then the configuration group.
const TileRow kTiles[] = {
    {"m_pBtnPreview", 647, 0, "home/controlPanel/01_MainView", true},
    {"m_pBtnRemotePlayBack", 648, 1, "home/controlPanel/02_RemotePB", true},
    {"m_pBtnLocalPlayBack", 649, 2, "home/controlPanel/03_LocalPB", true},
    {"m_pBtnLocalLog", 744, 3, "home/controlPanel/04_Log", true},
    {"m_pBtnFaceID", 651, 5, "home/controlPanel/06_Face", true},
    {"m_pBtnCarID", 1238, 14, "home/controlPanel/15_Car", true},
    {"m_pFaceAttendance", 1269, 16, "home/controlPanel/17_Attendance", true},
    {"m_pBtnAISearch", 1677, 15, "home/controlPanel/19_AI_Search", true},
    {"m_pDataAnalysis", 1678, 19, "home/controlPanel/20_Data_Analysis", true},
    {"m_pBtnScene", 1679, 20, "home/controlPanel/21_Scene", true},
    {"m_pBtnDeviceManege", 919, 6, "home/controlPanel/07_Device", false},
    {"m_pBtnAlarmConfig", 652, 7, "home/controlPanel/08_AlarmConfig", false},
    {"m_pBtnCruiseSetting", 653, 8, "home/controlPanel/09_Cruise", false},
    {"m_pBtnAccountManege", 654, 9, "home/controlPanel/10_Account", false},
    {"m_pBtnLocalRecord", 1152, 10, "home/controlPanel/11_Record", false},
    {"m_pBtnFileManege", 650, 4, "home/controlPanel/05_File", false},
    {"m_pBtnSystemConfig", 655, 11, "home/controlPanel/12_Config", false},
    {"m_pBtnIntelligentSearch", 656, 12, "home/controlPanel/13_Intelligent", false},
    {"m_pBtnEmap", 1236, 13, "home/controlPanel/14_Map", false},
    {"m_pBtnFaceConfig", 1523, 18, "home/controlPanel/16_AISearch", false},
};
const int kInfoTexts[21] = {657, 658, 659, 660, 661, 662, 663, 664, 665, 666, 667,
                            668, 669, 1237, 1239, 1680, 1271, 1276, 1304, 1681, 1682};
} // namespace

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
        for (const TileRow& r : kTiles) {
            if (r.operation != operation)
                continue;
            auto* tile = new HomeToolButton(fr);
            tile->setObjectName(QLatin1String(r.object));
            tile->setMinimumSize(112, 136);
            tile->setMaximumSize(QLatin1String(r.object) == QLatin1String("m_pBtnEmap") ? QSize(112, 136)
                                                                                      : QSize(116, 136));
            tileRow->addWidget(tile);
            m_pForm->tiles.append(tile);
        }
        tileRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        box->addLayout(titleRow, 1);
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
    f.m_pFrameOperation->setObjectName(QStringLiteral("HomepageOperationFrame"));
    f.m_pFrameConfig->setObjectName(QStringLiteral("HomepageOperationFrame"));
    f.m_pInfoBottom->setObjectName(QStringLiteral("HomepageBottomFrame"));
    f.m_pBtnMenuInfo->setObjectName(QStringLiteral("HomepageMenuInfo"));
    f.m_pBtnMenuInfo->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo"), true)));
    f.m_pInfoBottomLab->setObjectName(QStringLiteral("HomepageBottomLabe"));
    int i = 0;
    for (const TileRow& r : kTiles) {
        const QString name = QLatin1String(r.image);
        f.tiles.at(i++)->setStatusIcon(
            ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")),
            ResFun::GetPngResUrlByName(name + QStringLiteral("_hover"), true, QStringLiteral("svg")), QString(), QString());
    }
}

void ZTHomepage::translateLanguage()
{
    Form& f = *m_pForm;
    f.m_pOperationTitleLab->setText(LoadStringFromID(817));
    f.m_pConfigTitleLab->setText(LoadStringFromID(818));
    int i = 0;
    for (const TileRow& r : kTiles)
        f.tiles.at(i++)->setTextAndID(LoadStringFromID(r.caption), r.id);
}

// The connections (the construction's last step, under this name).
void ZTHomepage::CreateLayout()
{
    for (HomeToolButton* tile : m_pForm->tiles) {
        connect(tile, &HomeToolButton::mouseEnter, this, &ZTHomepage::showInfo);
        connect(tile, &HomeToolButton::mouseLeave, this, &ZTHomepage::clearInfo);
        connect(tile, &HomeToolButton::mouseClicked, this, &ZTHomepage::openPage);
    }
    if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
        connect(users, &ztAccountTableModel::curUserChangeSingal, this, &ZTHomepage::OnUserChangeResponse);
}

QList<HomeToolButton*> ZTHomepage::tiles() const
{
    return m_pForm->tiles;
}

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

int ZTHomepage::infoTextOf(int id)
{
    return id >= 0 && id <= 20 ? kInfoTexts[id] : -1;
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
    auto allowed = [rights](bool (ZTCurUserRight::*q)() const) { return rights && (rights->*q)(); };
    ZTUser* user = Model_ServiceLocator::getCurUser();
    ZTAppSettings* settings = ZTAppSettings::instance();
    for (HomeToolButton* tile : m_pForm->tiles) {
        bool show = true;
        switch (tile->id()) {
        case 3: show = allowed(&ZTCurUserRight::isPermissionLogOP); break;
        case 5:
        case 14:
        case 12: show = false; break;
        case 16: show = allowed(&ZTCurUserRight::isPermissionAttendanceOP); break;
        case 15: show = settings->m_bAlwaysOn && allowed(&ZTCurUserRight::isPermissionAISearchOP); break;
        case 19: show = allowed(&ZTCurUserRight::isPermissionDataAnalyzeOP); break;
        case 20: show = allowed(&ZTCurUserRight::isPermissionAISceneOP); break;
        case 6:
            // The account type first; the device right then decides.
            show = !(user && user->Type == 1);
            show = allowed(&ZTCurUserRight::isPermissionDevice);
            break;
        case 7: show = allowed(&ZTCurUserRight::isPermissionAlrmConfig); break;
        case 13: show = allowed(&ZTCurUserRight::isPermissionEmapOP); break;
        case 18: show = allowed(&ZTCurUserRight::isPermissionAIConfigOP); break;
        default: break;
        }
        tile->setVisible(show);
    }
}

void ZTHomepage::SetBtnDisable(bool disable)
{
    for (HomeToolButton* tile : m_pForm->tiles)
        tile->setDisable(disable);
}
