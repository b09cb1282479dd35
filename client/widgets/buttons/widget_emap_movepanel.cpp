/*
 * Lays out the map controls and passes each click or slider move on as a signal of the panel. The
 * constructor creates all controls first, because init, createConnect and setSTyle use their
 * pointers without a check. setSliderValue is the way back, from the owner's zoom factor to the
 * slider.
 */
#include "widget_emap_movepanel.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QGridLayout>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

SSToolButton* panelButton(QWidget* parent, const char* name)
{
    auto* b = new SSToolButton(parent, false);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(25, 25);
    b->setIconSize(QSize(24, 24));
    // While an arrow is held down, clicked is repeated every 150 ms after the first delay, so the
    // map keeps moving without further clicks.
    b->setAutoRepeat(true);
    b->setAutoRepeatInterval(150);
    return b;
}

} // namespace

Widget_emap_movePanel::Widget_emap_movePanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_emap_movePanel"));
    setFixedSize(90, 250);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("layoutWidget"));
    inner->setGeometry(2, 2, 91, 247);
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(1);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pButtonTop = panelButton(inner, "m_pButtonTop");
    m_pButtonLtft = panelButton(inner, "m_pButtonLtft");
    m_pButtonFull = panelButton(inner, "m_pButtonFull");
    m_pButtonRight = panelButton(inner, "m_pButtonRight");
    m_pButtonBottom = panelButton(inner, "m_pButtonBottom");
    m_pSliderBarAdd = panelButton(inner, "m_pSliderBarAdd");
    m_pSliderbaReduce = panelButton(inner, "m_pSliderbaReduce");
    m_pSlider = new QSlider(Qt::Vertical, inner);
    m_pSlider->setObjectName(QStringLiteral("verticalSlider"));
    m_pSlider->setFixedSize(25, 100);
    // Setting the range lifts the slider from 0 to 33. As createConnect has not run yet, this
    // change does not go out as valueChangedReq.
    m_pSlider->setRange(33, 330);
    m_pSlider->setTracking(true);
    m_pSlider->setTickInterval(10);
    // The arrows form a cross in rows 0 to 2 around the full screen button; the zoom column sits
    // below it in row 3 of the middle column.
    grid->addWidget(m_pButtonTop, 0, 1);
    grid->addWidget(m_pButtonLtft, 1, 0);
    grid->addWidget(m_pButtonFull, 1, 1);
    grid->addWidget(m_pButtonRight, 1, 2);
    grid->addWidget(m_pButtonBottom, 2, 1);
    auto* zoom = new QVBoxLayout;
    zoom->setSpacing(0);
    zoom->addWidget(m_pSliderBarAdd, 0, Qt::AlignHCenter);
    zoom->addWidget(m_pSlider, 0, Qt::AlignHCenter);
    zoom->addWidget(m_pSliderbaReduce, 0, Qt::AlignHCenter);
    grid->addLayout(zoom, 3, 1);
    init();
    createConnect();
    setSTyle();
}

void Widget_emap_movePanel::init()
{
    for (SSToolButton* b : {m_pButtonTop, m_pButtonLtft, m_pButtonFull, m_pButtonRight, m_pButtonBottom,
                            m_pSliderBarAdd, m_pSliderbaReduce})
        b->setObjectName(QStringLiteral("movePanelButton"));
    // Replaces the name given in the constructor, so style rules and lookups must use this one.
    m_pSlider->setObjectName(QStringLiteral("movePanelSlider"));
    m_pSlider->setFocusPolicy(Qt::NoFocus);
    m_pSlider->setTickPosition(QSlider::TicksBothSides);
}

void Widget_emap_movePanel::createConnect()
{
    // Signals are connected straight to signals; the checked flag that clicked carries is dropped.
    connect(m_pButtonLtft, &QToolButton::clicked, this, &Widget_emap_movePanel::forwordToLeft);
    connect(m_pButtonTop, &QToolButton::clicked, this, &Widget_emap_movePanel::forwordToUp);
    connect(m_pButtonBottom, &QToolButton::clicked, this, &Widget_emap_movePanel::forwordToDown);
    connect(m_pButtonRight, &QToolButton::clicked, this, &Widget_emap_movePanel::forwordToRight);
    connect(m_pButtonFull, &QToolButton::clicked, this, &Widget_emap_movePanel::fullScreen);
    connect(m_pSliderBarAdd, &QToolButton::clicked, this, &Widget_emap_movePanel::larger);
    connect(m_pSliderbaReduce, &QToolButton::clicked, this, &Widget_emap_movePanel::smaller);
    connect(m_pSlider, &QSlider::valueChanged, this, &Widget_emap_movePanel::valueChangedReq);
}

void Widget_emap_movePanel::setSTyle()
{
    const struct {
        SSToolButton* button;
        const char* image;
    } looks[] = {
        {m_pButtonTop, "emap/emap-move-up"},         {m_pButtonLtft, "emap/emap-move-left"},
        {m_pButtonFull, "emap/emap-full-screen"},    {m_pButtonRight, "emap/emap-move-right"},
        {m_pButtonBottom, "emap/emap-move-down"},    {m_pSliderBarAdd, "emap/emap-scacle-add"},
        {m_pSliderbaReduce, "emap/emap-scacle-reduce"},
    };
    for (const auto& l : looks) {
        // Direction 3, slice size 24, kind 6 and first slice 0: each picture must hold four slices
        // of 24 pixels from the left, 96 in all, for normal, hover, pressed and disabled.
        l.button->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(l.image), true), 3, 24, 6, 0);
        // setSTyle runs after init, so this is the object name the buttons end up with.
        l.button->setObjectName(QStringLiteral("emapmovepanelbutton"));
    }
}

// A zoom of 1.5 sets 150, while 5.0 asks for 500 and ends at 330. A changed value also goes out as
// valueChangedReq, just as if the user had moved the slider; setting the same value again sends
// nothing, so an owner that answers the signal with this call does not loop.
void Widget_emap_movePanel::setSliderValue(double zoom)
{
    m_pSlider->setValue(int(std::trunc(zoom * 100)));
}
