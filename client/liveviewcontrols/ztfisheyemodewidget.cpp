/*
 * Builds four mounting buttons and a stack of four pages, each a grid of checkable combination
 * buttons, from the tables kMountings and kPages. The tables and the form's lists share one index
 * per mounting, and a button's place in its page finds its image and value. setupUi makes the
 * widgets, Init gives them images, tips, first checks and groups, and createConncet then connects
 * the clicks. From then on a combination click emits its value, and a mounting click goes through
 * onMounting, which shows the page and clicks its checked button, so it ends in the same signal.
 */
#include "ztfisheyemodewidget.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ssradiobutton.h"
#include "sstoolbutton.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QStyle>

namespace {

struct Combination {
    const char* image;
    int value;
};

// One mounting's page: the object names of its widget and layouts, and its buttons in grid order.
struct Page {
    const char* widget;
    const char* layout;
    const char* grid;
    const char* buttonPrefix;
    // First grid row below the buttons. With three to a row, 13 buttons fill rows 0 to 4, so the
    // ceiling page has 5 here; buttons that start a new row mean raising it.
    int spacerRow;
    QVector<Combination> buttons;
};

// The values follow the player's list, not the buttons' order.
const Page kPages[] = {
    {"m_pCeilWidget", "verticalLayout", "gridLayout", "m_pBtnCeil", 5,
     {{"fisheye/Fisheye", 0}, {"fisheye/VR", 1}, {"fisheye/Cylinder", 2}, {"fisheye/2ptz", 5}, {"fisheye/4ptz", 6},
      {"fisheye/panorama180", 4}, {"fisheye/panorama360", 3}, {"fisheye/360_ptz", 7}, {"fisheye/360_3ptz", 8},
      {"fisheye/360_6ptz", 9}, {"fisheye/360_8ptz", 10}, {"fisheye/3ptz", 11}, {"fisheye/8ptz", 12}}},
    {"m_pWallWidget", "verticalLayout_2", "gridLayout_2", "m_pBtnWall", 3,
     {{"fisheye/Fisheye", 25}, {"fisheye/VR", 26}, {"fisheye/panorama", 27}, {"fisheye/4ptz", 28},
      {"fisheye/panorama180_3ptz", 29}, {"fisheye/panorama180_8ptz", 30}, {"fisheye/3ptz", 31}, {"fisheye/8ptz", 32}}},
    {"m_pDesktopWidget", "verticalLayout_3", "gridLayout_3", "m_pBtnDesktop", 4,
     {{"fisheye/Fisheye", 13}, {"fisheye/VR", 14}, {"fisheye/Cylinder", 15}, {"fisheye/4ptz", 18},
      {"fisheye/panorama180", 17}, {"fisheye/panorama360", 16}, {"fisheye/360_ptz", 19}, {"fisheye/360_3ptz", 20},
      {"fisheye/360_6ptz", 21}, {"fisheye/360_8ptz", 22}, {"fisheye/3ptz", 23}, {"fisheye/8ptz", 24}}},
    {"m_pTileWidget", "verticalLayout_4", "gridLayout_4", "m_pBtnTilt", 3,
     {{"fisheye/Fisheye", 33}, {"fisheye/VR", 34}, {"fisheye/panorama", 35}, {"fisheye/4ptz", 36},
      {"fisheye/panorama180_3ptz", 37}, {"fisheye/panorama180_8ptz", 38}, {"fisheye/3ptz", 39}, {"fisheye/8ptz", 40}}},
};

// Page index of each mounting button, in the order ceiling, wall, desktop, tilt.
struct Mounting {
    const char* name;
    const char* image;
    int tip;
};
// Row i makes the button that opens page i of kPages, so both tables must keep one order. Each row
// carries its own tip because the ids run differently: wall is 1394, desktop 1393.
const Mounting kMountings[] = {
    {"m_pBtnCeil", "fisheye/ceil", 1392},
    {"m_pBtnWall", "fisheye/wall", 1394},
    {"m_pBtnDesktop", "fisheye/desktop", 1393},
    {"m_pBtnTilt", "fisheye/tile", 1395},
};

// The place in kImages sets the string id: fisheye/VR at 1 gives 1397 and fisheye/8ptz at 15 gives
// 1411. A new image in the middle would shift the tips of those after it. An image not listed
// gives 0.
int tipOf(const QString& image)
{
    static const char* const kImages[] = {
        "fisheye/Fisheye",          "fisheye/VR",           "fisheye/Cylinder",    "fisheye/2ptz",
        "fisheye/4ptz",             "fisheye/panorama",     "fisheye/panorama180", "fisheye/panorama180_3ptz",
        "fisheye/panorama180_8ptz", "fisheye/panorama360",  "fisheye/360_ptz",     "fisheye/360_3ptz",
        "fisheye/360_6ptz",         "fisheye/360_8ptz",     "fisheye/3ptz",        "fisheye/8ptz",
    };
    for (int i = 0; i < int(sizeof kImages / sizeof *kImages); ++i)
        if (image == QLatin1String(kImages[i]))
            return 1396 + i;
    return 0;
}

} // namespace

// The panel's layouts and buttons, built once in code.
class ZTFisheyeModeForm
{
public:
    QWidget* m_pFisheyeWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QList<SSRadioButton*> mountings;
    QList<QWidget*> pages;
    // By page, then by button; values has the same shape, so one pair of indexes finds a button
    // and its number.
    QList<QList<SSToolButton*>> combinations;
    QList<QList<int>> values;

    void setupUi(QWidget* form)
    {
        form->resize(237, 373);
        form->setWindowTitle(QStringLiteral("Form"));
        auto* outer = new QVBoxLayout(form);
        outer->setObjectName(QStringLiteral("verticalLayout_6"));
        outer->setSpacing(0);
        outer->setContentsMargins(0, 0, 0, 0);
        m_pFisheyeWidget = new QWidget(form);
        m_pFisheyeWidget->setObjectName(QStringLiteral("m_pFisheyeWidget"));
        outer->addWidget(m_pFisheyeWidget);
        auto* inner = new QVBoxLayout(m_pFisheyeWidget);
        inner->setObjectName(QStringLiteral("verticalLayout_5"));
        inner->setSpacing(0);
        inner->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        row->setObjectName(QStringLiteral("horizontalLayout"));
        row->setSpacing(16);
        inner->addLayout(row);
        for (const Mounting& m : kMountings) {
            auto* b = new SSRadioButton(m_pFisheyeWidget);
            b->setObjectName(QLatin1String(m.name));
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            b->setMinimumSize(32, 32);
            b->setIconSize(QSize(32, 32));
            row->addWidget(b);
            mountings << b;
        }
        stackedWidget = new QStackedWidget(m_pFisheyeWidget);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
        stackedWidget->setMinimumSize(200, 0);
        inner->addWidget(stackedWidget);
        for (const Page& p : kPages) {
            // Made without a parent; adding it to the stack below hands it over.
            auto* page = new QWidget;
            page->setObjectName(QLatin1String(p.widget));
            auto* v = new QVBoxLayout(page);
            v->setObjectName(QLatin1String(p.layout));
            v->setSpacing(0);
            v->setContentsMargins(0, 0, 0, 0);
            auto* grid = new QGridLayout;
            grid->setObjectName(QLatin1String(p.grid));
            grid->setSpacing(16);
            const int bottom = page->style()->pixelMetric(QStyle::PM_LayoutBottomMargin);
            grid->setContentsMargins(24, 24, 24, bottom);
            v->addLayout(grid);
            QList<SSToolButton*> buttons;
            QList<int> vals;
            // Counts from 1 for the object names, so the place is worked out from n - 1: the fifth
            // ceiling button is m_pBtnCeil5 at row 1, column 1.
            for (int n = 1; n <= p.buttons.size(); ++n) {
                auto* b = new SSToolButton(page, false);
                b->setObjectName(QLatin1String(p.buttonPrefix) + QString::number(n));
                b->setCheckable(true);
                b->setIconSize(QSize(40, 40));
                grid->addWidget(b, (n - 1) / 3, (n - 1) % 3);
                buttons << b;
                vals << p.buttons.at(n - 1).value;
            }
            grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), p.spacerRow, 0);
            stackedWidget->addWidget(page);
            pages << page;
            combinations << buttons;
            values << vals;
        }
        stackedWidget->setCurrentIndex(0);
    }
};

ZTFisheyeModeWidget::ZTFisheyeModeWidget(QWidget* parent) : QWidget(parent), ui(new ZTFisheyeModeForm)
{
    setObjectName(QStringLiteral("ZTFisheyeModeWidget"));
    // createConncet must come last, or the clicks made in Init would already run the handlers.
    ui->setupUi(this);
    Init();
    createConncet();
}

ZTFisheyeModeWidget::~ZTFisheyeModeWidget()
{
    // Frees only the form object with its lists; the widgets belong to their Qt parents.
    delete ui;
}

void ZTFisheyeModeWidget::Init()
{
    for (int i = 0; i < ui->mountings.size(); ++i) {
        const QString image = QLatin1String(kMountings[i].image);
        ui->mountings.at(i)->setImage(ResFun::GetPngResUrlByName(image, true), QString(),
                                      ResFun::GetPngResUrlByName(image + QStringLiteral("_on"), true), QString(), 32);
        ui->mountings.at(i)->setToolTip(LoadStringFromID(kMountings[i].tip));
    }
    for (int p = 0; p < ui->combinations.size(); ++p)
        for (int n = 0; n < ui->combinations.at(p).size(); ++n) {
            const QString image = QLatin1String(kPages[p].buttons.at(n).image);
            ui->combinations.at(p).at(n)->setBorderImage(ResFun::GetPngResUrlByName(image, true), 3, 48, 7, 0);
            ui->combinations.at(p).at(n)->setToolTip(LoadStringFromID(tipOf(image)));
        }
    auto* mounts = new QButtonGroup(this);
    for (SSRadioButton* b : ui->mountings)
        mounts->addButton(b);
    ui->mountings.at(0)->click();
    // Ceiling, desktop, tilt, wall: no handler is connected yet, so these
    // clicks only check.
    for (int p : {0, 2, 3, 1})
        ui->combinations.at(p).at(0)->click();
    for (SSRadioButton* b : ui->mountings)
        m_mountBtnList << b;
    // In page order, as the loop pairs list p with page p.
    QList<QAbstractButton*>* lists[] = {&m_ceilBtnList, &m_wallBtnList, &m_desktopBtnList, &m_tiltBtnList};
    for (int p = 0; p < ui->combinations.size(); ++p) {
        // One group for each page, so every mounting keeps its own choice. Being exclusive, the
        // group also keeps a checked button checked when it is clicked again, which onMounting
        // relies on.
        auto* group = new QButtonGroup(this);
        group->setExclusive(true);
        for (SSToolButton* b : ui->combinations.at(p)) {
            *lists[p] << b;
            group->addButton(b);
        }
    }
}

void ZTFisheyeModeWidget::createConncet()
{
    for (int i = 0; i < ui->mountings.size(); ++i)
        connect(ui->mountings.at(i), &QAbstractButton::clicked, this, [this, i] { onMounting(i); });
    for (int p = 0; p < ui->combinations.size(); ++p)
        for (int n = 0; n < ui->combinations.at(p).size(); ++n) {
            const auto value = FISHEYE_COMB_TYPE_E(ui->values.at(p).at(n));
            connect(ui->combinations.at(p).at(n), &QAbstractButton::clicked, this,
                    [this, value] { emit setFisheyeModeReq(value); });
        }
}

// Runs on each click of a mounting button, also of the one already checked. Say the operator
// picked the fourth wall button, 28, and then ceiling: going back to wall clicks that button again
// and 28 is emitted once more.
void ZTFisheyeModeWidget::onMounting(int mounting)
{
    ui->stackedWidget->setCurrentWidget(ui->pages.at(mounting));
    // The page's own choice, last made there, is applied again.
    for (SSToolButton* b : ui->combinations.at(mounting))
        if (b->isChecked())
            b->click();
}

void ZTFisheyeModeWidget::restoreFishMode()
{
    for (QAbstractButton* b : {m_mountBtnList.at(0), m_ceilBtnList.at(0), m_desktopBtnList.at(0), m_tiltBtnList.at(0),
                               m_wallBtnList.at(0)}) {
        // Blocking holds back clicked, so neither onMounting nor the mode signal runs, while the
        // button still gets checked and its group unchecks the former one.
        const QSignalBlocker block(b);
        b->click();
    }
    // onMounting did not run, so the page is switched here.
    ui->stackedWidget->setCurrentWidget(ui->pages.at(0));
}

// setChecked sends no clicked signal, so the four pages go back silently. The mounting click then
// runs onMounting(0), which clicks the first ceiling button and emits its 0. The pages must come
// first, or that click would emit the former ceiling choice.
void ZTFisheyeModeWidget::resetFishBtn()
{
    for (QList<QAbstractButton*>* list : {&m_ceilBtnList, &m_wallBtnList, &m_desktopBtnList, &m_tiltBtnList})
        list->at(0)->setChecked(true);
    m_mountBtnList.at(0)->click();
}
