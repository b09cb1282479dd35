/*
 * Builds the page around one map view and wires the strip's buttons to it. The buttons work on
 * whatever object the view has selected, so they pass no arguments. The view reports back through
 * showEditEmapObjectButton, and the type it sends decides which buttons are visible. The checkable
 * preview button switches the view's edit mode and swaps the editing buttons for clear-alarm.
 * initEditEmapWidget has to run before the page shows a map.
 */
#include "ztconfigemapwidget.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemapsmodel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ZTConfigEmapWidget::ZTConfigEmapWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZTConfigEmapWidget"));
    resize(966, 705);
    m_pPaintMapWidget = new ZTEditEmapWidget(this);
    m_pPaintMapWidget->setObjectName(QStringLiteral("m_pPaintMapWidget"));
    m_pCtrFrame = new QFrame(this);
    m_pCtrFrame->setObjectName(QStringLiteral("m_pCtrFrame"));
    m_pCtrFrame->setFrameShape(QFrame::StyledPanel);
    m_pCtrFrame->setFrameShadow(QFrame::Raised);
    m_pBtnBack = makeButton("m_pBtnBack");
    m_pBtnBack->setIconSize(QSize(48, 48));
    m_pBtnAddMap = makeButton("m_pBtnAddMap");
    m_pBtnEditMap = makeButton("m_pBtnEditMap");
    m_pBtnDelMap = makeButton("m_pBtnDelMap");
    m_pBtnEditCh = makeButton("m_pBtnEditCh");
    m_pBtnDelCh = makeButton("m_pBtnDelCh");
    m_pBtnClearAlarm = makeButton("m_pBtnClearAlarm");
    m_pBtnPreview = new QPushButton(m_pCtrFrame);
    m_pBtnPreview->setObjectName(QStringLiteral("m_pBtnPreview"));
    m_pBtnPreview->setCheckable(true);
    m_pBtnPreview->setMinimumSize(110, 40);
    m_pBtnPreview->setMaximumHeight(48);

    auto* strip = new QHBoxLayout(m_pCtrFrame);
    strip->setContentsMargins(30, 20, 30, 20);
    strip->addWidget(m_pBtnBack);
    strip->addStretch();
    auto* six = new QHBoxLayout;
    six->setSpacing(20);
    for (SSToolButton* b : {m_pBtnAddMap, m_pBtnEditMap, m_pBtnDelMap, m_pBtnEditCh, m_pBtnDelCh, m_pBtnClearAlarm})
        six->addWidget(b);
    strip->addLayout(six);
    strip->addStretch();
    strip->addWidget(m_pBtnPreview);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    auto* viewRow = new QHBoxLayout;
    viewRow->addWidget(m_pPaintMapWidget, 1);
    main->addLayout(viewRow, 1);
    main->addWidget(m_pCtrFrame);
    // Both calls need all the widgets above, so they come last.
    Init();
    CreateConnect();
}

// The strip is the parent, so m_pCtrFrame must exist before the first call.
SSToolButton* ZTConfigEmapWidget::makeButton(const char* name)
{
    auto* button = new SSToolButton(m_pCtrFrame, false);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(48, 48);
    return button;
}

void ZTConfigEmapWidget::Init()
{
    m_pBtnPreview->setText(LoadStringFromID(1202));
    const QList<QPair<SSToolButton*, const char*>> images = {
        {m_pBtnBack, "emap/back"},
        {m_pBtnAddMap, "emap/emap-hot-region-add"},
        {m_pBtnEditMap, "emap/emap-hot-region-modify"},
        {m_pBtnDelMap, "emap/emap-hot-region-del"},
        {m_pBtnEditCh, "emap/emap-hotspot-modify"},
        {m_pBtnDelCh, "emap/emap-hotspot-del"},
        {m_pBtnClearAlarm, "emap/clear-alarm"},
    };
    for (const auto& image : images)
        image.first->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(image.second), true), 3, 48, 6, 0);
}

void ZTConfigEmapWidget::CreateConnect()
{
    // Going back also stores the view: saveData runs the view's saveStateToDB, which writes zoom,
    // view rectangle and objects. The receiver of onBackReq gets the target that was set with
    // setBackTarget.
    connect(m_pBtnBack, &QToolButton::clicked, this, [this] {
        emit onBackReq(m_pBackTarget);
        emit saveData();
    });
    connect(this, &ZTConfigEmapWidget::saveData, m_pPaintMapWidget, &ZTEditEmapWidget::saveStateToDB);
    connect(m_pBtnPreview, &QPushButton::clicked, this, &ZTConfigEmapWidget::OnPreviewBtnClick);
    connect(m_pPaintMapWidget, &ZTEditEmapWidget::showEditEmapObjectButton, this,
            &ZTConfigEmapWidget::showEditEmapObjectButtonResp);
    connect(m_pPaintMapWidget, &ZTEditEmapWidget::pressEmaoObjectReq, this, &ZTConfigEmapWidget::pressEmapObjSig);
    // The page adds itself, so the receiver knows from where the linked map was opened.
    connect(m_pPaintMapWidget, &ZTEditEmapWidget::onDbClickRegion, this,
            [this](ZTEmap* linked) { emit openRegionReq(linked, this); });
    // Both edit buttons share one slot, as do both delete buttons, because the view reads the type
    // from the selected object.
    connect(m_pBtnEditCh, &QToolButton::clicked, m_pPaintMapWidget, &ZTEditEmapWidget::modifyEmapObject);
    connect(m_pBtnEditMap, &QToolButton::clicked, m_pPaintMapWidget, &ZTEditEmapWidget::modifyEmapObject);
    connect(m_pBtnAddMap, &QToolButton::clicked, m_pPaintMapWidget, &ZTEditEmapWidget::addHotRegion);
    connect(m_pBtnClearAlarm, &QToolButton::clicked, m_pPaintMapWidget, &ZTEditEmapWidget::clearAllAlarm);
    // deleteEmapObject has two overloads; the empty qOverload picks the one that removes the
    // selected object.
    connect(m_pBtnDelCh, &QToolButton::clicked, m_pPaintMapWidget, qOverload<>(&ZTEditEmapWidget::deleteEmapObject));
    connect(m_pBtnDelMap, &QToolButton::clicked, m_pPaintMapWidget, qOverload<>(&ZTEditEmapWidget::deleteEmapObject));
}

void ZTConfigEmapWidget::initEditEmapWidget(ZTEmap* map, int width, int height)
{
    m_pMap = map;
    // The id is copied, so SetEmapID can use it later without reading the map record.
    if (map)
        m_mapId = map->ID;
    // The view gets what the strip leaves: of a page height of 700 with a strip of 88 it is told
    // 612.
    m_pPaintMapWidget->init(map, width, height - m_pCtrFrame->height());
    // No object is selected in a map just opened, and clear-alarm belongs to the preview.
    for (SSToolButton* b : {m_pBtnClearAlarm, m_pBtnDelCh, m_pBtnEditCh, m_pBtnDelMap, m_pBtnEditMap})
        b->hide();
}

void ZTConfigEmapWidget::SetEmapID()
{
    if (ZTEMapsModel* model = Model_ServiceLocator::getEmapmodel())
        model->m_curEmapID = m_mapId;
}

void ZTConfigEmapWidget::OnPreviewBtnClick(bool checked)
{
    // A checked button means preview, which is edit mode switched off.
    m_pPaintMapWidget->setEditMode(!checked);
    m_pBtnPreview->setText(LoadStringFromID(checked ? 1201 : 1202));
    if (checked) {
        m_pBtnClearAlarm->show();
        for (SSToolButton* b : {m_pBtnBack, m_pBtnAddMap, m_pBtnEditMap, m_pBtnDelMap, m_pBtnEditCh, m_pBtnDelCh})
            b->hide();
    } else {
        // The edit and delete buttons stay hidden until the view reports an object again through
        // showEditEmapObjectButtonResp.
        m_pBtnBack->show();
        m_pBtnAddMap->show();
        m_pBtnClearAlarm->hide();
    }
}

void ZTConfigEmapWidget::showEditEmapObjectButtonResp(bool show, int type)
{
    // On a press the view sends its edit mode as show, so in preview the editing buttons go.
    // Clear-alarm is left alone here, as the preview needs it.
    if (!show) {
        for (SSToolButton* b : {m_pBtnAddMap, m_pBtnEditMap, m_pBtnDelMap, m_pBtnEditCh, m_pBtnDelCh})
            b->hide();
    } else if (type == 0) {
        // Type 0 is an object that stands for a channel.
        m_pBtnEditCh->show();
        m_pBtnDelCh->show();
        m_pBtnEditMap->hide();
        m_pBtnDelMap->hide();
    } else if (type == 1) {
        // Type 1 is a region that links to another map.
        m_pBtnEditMap->show();
        m_pBtnDelMap->show();
        m_pBtnEditCh->hide();
        m_pBtnDelCh->hide();
    } else {
        // Reached with -1, which the view sends when a press selects nothing or an object was
        // deleted. The add button keeps its state.
        for (SSToolButton* b : {m_pBtnClearAlarm, m_pBtnEditMap, m_pBtnDelMap, m_pBtnEditCh, m_pBtnDelCh})
            b->hide();
    }
}

void ZTConfigEmapWidget::onTreeChannelClicked(quint64 channel)
{
    m_pPaintMapWidget->onTreeChannelResp(channel);
}
