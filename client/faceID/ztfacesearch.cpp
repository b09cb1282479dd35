#include "ztfacesearch.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztfaceid.h"
#include "ztfaceidex.h"
#include "ztrepeatvisitors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

ztFaceSearch::ztFaceSearch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztFaceSearch"));
    resize(1140, 710);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(9, m.top(), 0, m.bottom());
    auto* h = new QHBoxLayout;
    h->setSpacing(3);
    auto* v = new QVBoxLayout;
    v->setSpacing(6);
    const QMargins vm = v->contentsMargins();
    v->setContentsMargins(vm.left(), vm.top(), vm.right(), 6);
    m_pBtnFace = new QPushButton(this);
    m_pBtnHumanVehicle = new QPushButton(this);
    m_pBtnRepeatVisitors = new QPushButton(this);
    m_pBtnFaceDevices = new QPushButton(this);
    for (QPushButton* b : {m_pBtnFace, m_pBtnHumanVehicle, m_pBtnRepeatVisitors, m_pBtnFaceDevices}) {
        b->setMinimumSize(48, 48);
        v->addWidget(b);
    }
    v->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* g2 = new QGridLayout(widget);
    g2->setSpacing(0);
    g2->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(widget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    g2->addWidget(stackedWidget);
    auto page = [this](const char* name, const char* outer, QGridLayout*& inner, const char* innerName) {
        auto* p = new QWidget;
        p->setObjectName(QLatin1String(name));
        auto* o = new QGridLayout(p);
        o->setObjectName(QLatin1String(outer));
        o->setSpacing(0);
        o->setContentsMargins(0, 0, 6, 0);
        inner = new QGridLayout;
        inner->setObjectName(QLatin1String(innerName));
        o->addLayout(inner, 0, 0);
        stackedWidget->addWidget(p);
    };
    page("m_facePage", "gridLayout_4", gridLayout_3, "gridLayout_3");
    page("m_HumanVehiclePage", "gridLayout_6", gridLayout_5, "gridLayout_5");
    page("m_RepeatVisitorsPage", "gridLayout_8", gridLayout_7, "gridLayout_7");
    page("m_FaceDevicesPage", "gridLayout_10", m_pFaceDevicesGrid, "gridLayout_9");
    stackedWidget->setCurrentIndex(1);
    h->addLayout(v);
    h->addWidget(widget, 1);
    grid->addLayout(h, 0, 0);
    init();
    CreateConnect();
    stackedWidget->setCurrentIndex(0);
}

ztFaceSearch::~ztFaceSearch() = default;

void ztFaceSearch::init()
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(QColor(214, 226, 236)));
    setPalette(pal);
    m_pBtnFace->setToolTip(LoadStringFromID(1431));
    m_pBtnHumanVehicle->setToolTip(LoadStringFromID(1238));
    m_pBtnRepeatVisitors->setToolTip(LoadStringFromID(1270));
    m_pBtnFaceDevices->setToolTip(LoadStringFromID(9354));
    for (QPushButton* b : {m_pBtnFace, m_pBtnHumanVehicle, m_pBtnRepeatVisitors, m_pBtnFaceDevices}) {
        b->setObjectName(QStringLiteral("tabbutton"));
        b->setIconSize(QSize(48, 48));
    }
    setLooks(0);
}

void ztFaceSearch::setLooks(int shown)
{
    auto icon = [](const char* name, bool on) {
        return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name) + (on ? QStringLiteral("_on") : QStringLiteral("_off")),
                                                true, QStringLiteral("png")));
    };
    m_pBtnFace->setIcon(icon("faceID/Faceid", shown == 0));
    m_pBtnHumanVehicle->setIcon(icon("faceID/humanAndvehicle", shown == 1));
    m_pBtnRepeatVisitors->setIcon(icon("faceID/Repeat_Visitors", shown == 2));
    m_pBtnFaceDevices->setIcon(icon("faceID/faceDevices", shown == 3));
    setbuttonUpdata(m_pBtnFace, shown == 0);
    setbuttonUpdata(m_pBtnHumanVehicle, shown == 1);
    setbuttonUpdata(m_pBtnRepeatVisitors, shown == 2);
    setbuttonUpdata(m_pBtnFaceDevices, shown == 3);
}

void ztFaceSearch::holdReplies(int shown)
{
    // The pages' hub connections carry every search reply of their devices:
    // only the page in view may take them.
    if (m_pFaceSearch)
        m_pFaceSearch->connectSignal(shown == 0);
    if (m_pHumanVehicle)
        m_pHumanVehicle->connectSignal(shown == 1);
    if (m_pFaceDevices && m_pFaceDevices->facePage())
        m_pFaceDevices->facePage()->connectSignal(shown == 3);
}

void ztFaceSearch::setbuttonUpdata(QWidget* button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void ztFaceSearch::CreateConnect()
{
    connect(stackedWidget, &QStackedWidget::currentChanged, this, &ztFaceSearch::stackedWidgetChange);
    connect(m_pBtnFace, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(0);
        holdReplies(0);
        setLooks(0);
    });
    connect(m_pBtnHumanVehicle, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(1);
        holdReplies(1);
        setLooks(1);
    });
    connect(m_pBtnRepeatVisitors, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(2);
        setLooks(2);
    });
    connect(m_pBtnFaceDevices, &QPushButton::clicked, this, [this] {
        stackedWidget->setCurrentIndex(3);
        holdReplies(3);
        setLooks(3);
    });
}

void ztFaceSearch::stackedWidgetChange(int index)
{
    if (index == 0 && !m_pFaceSearch) {
        m_pFaceSearch = new ZTFaceID(nullptr, this);
        m_pFaceSearch->setFaceSearch(true);
        gridLayout_3->addWidget(m_pFaceSearch);
    } else if (index == 1 && !m_pHumanVehicle) {
        m_pHumanVehicle = new ZTFaceID(nullptr, this);
        m_pHumanVehicle->setFaceSearch(false);
        gridLayout_5->addWidget(m_pHumanVehicle);
    } else if (index == 2 && !m_pRepeatVisitors) {
        m_pRepeatVisitors = new ZTRepeatVisitors(this);
        gridLayout_7->addWidget(m_pRepeatVisitors);
    } else if (index == 3 && !m_pFaceDevices) {
        m_pFaceDevices = new ZTFaceIDEx(this);
        m_pFaceDevicesGrid->addWidget(m_pFaceDevices);
        // A face page opened from the tiles takes the replies while shown.
        auto hold = [this] {
            if (stackedWidget->currentIndex() == 3)
                holdReplies(3);
        };
        connect(m_pFaceDevices->grid(), &ZTFaceDevWidget::openFaceIDOPReq, this, hold);
        connect(m_pFaceDevices->stack(), &QStackedWidget::currentChanged, this, hold);
    }
}
