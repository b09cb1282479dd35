/*
 * Builds a picture tile: a label fills the space above a bottom bar with the name, an edit and a
 * delete button. The constructor makes the bar for both kinds of tile and hides it when taskTile
 * is false, so the other methods need no null checks. Pictures come from loadPicture, which gives
 * a null pixmap when nothing could be read. setLabDrawPic scales to the label's present size, so
 * it belongs after setWidgetSize when both are called.
 */
#include "ztcruisetaskwidget.h"

#include "resfun.h"
#include "sstoolbutton.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

ZTCruiseTaskWidget::ZTCruiseTaskWidget(const QString& picture, bool taskTile, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ZTCruiseTaskWidget"));
    resize(165, 127);
    m_pLabPic = new QLabel(this);
    m_pLabPic->setObjectName(QStringLiteral("m_pLabPic"));
    m_pLabPic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLabPic->setMinimumSize(0, 0);
    m_pFrameBottom = new QFrame(this);
    m_pFrameBottom->setObjectName(QStringLiteral("m_pFrameBottom"));
    m_pFrameBottom->setMinimumHeight(35);
    m_pFrameBottom->setFrameShape(QFrame::StyledPanel);
    m_pFrameBottom->setFrameShadow(QFrame::Raised);
    m_pLabName = new QLabel(m_pFrameBottom);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pBtnModify = new SSToolButton(m_pFrameBottom, false);
    m_pBtnModify->setObjectName(QStringLiteral("m_pBtnModify"));
    m_pBtnModify->setIconSize(QSize(20, 20));
    m_pBtnModify->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true), 3, 20, 6, 0);
    m_pBtnDel = new SSToolButton(m_pFrameBottom, false);
    m_pBtnDel->setObjectName(QStringLiteral("m_pBtnDel"));
    m_pBtnDel->setIconSize(QSize(20, 20));
    m_pBtnDel->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true), 3, 20, 6, 0);

    auto* bar = new QHBoxLayout(m_pFrameBottom);
    bar->setContentsMargins(8, 0, 6, 0);
    bar->addWidget(m_pLabName, 1);
    bar->addWidget(m_pBtnModify);
    bar->addWidget(m_pBtnDel);
    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_pLabPic);
    main->addWidget(m_pFrameBottom);

    // The selectors match object names, so these rules depend on the names set above.
    setStyleSheet(QStringLiteral("#ZTCruiseTaskWidget{border:2px solid #d3e5da;}"
                                 "#ZTCruiseTaskWidget:hover{border:2px solid #00b450;}"
                                 "#m_pFrameBottom{background:#f5f7f8;}"));
    const QPixmap pixmap = loadPicture(picture);
    m_pLabPic->setPixmap(pixmap);
    if (!pixmap.isNull())
        m_pLabPic->resize(pixmap.size());
    m_pFrameBottom->setVisible(taskTile);

    connect(m_pBtnModify, &QToolButton::clicked, this, [this] { emit ModifyOrDelReq(true); });
    connect(m_pBtnDel, &QToolButton::clicked, this, [this] { emit ModifyOrDelReq(false); });
}

QPixmap ZTCruiseTaskWidget::loadPicture(const QString& path)
{
    QPixmap pixmap;
    // A tile made without a picture (the map list sets it afterwards) reads
    // no file at all.
    if (path.isEmpty())
        return pixmap;
    // The format is found from the bytes read here, so a file with a misleading suffix still
    // loads. The path itself goes to QPixmap only when the file can't be opened.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        pixmap.loadFromData(file.readAll());
        file.close();
    } else {
        pixmap.load(path);
    }
    return pixmap;
}

void ZTCruiseTaskWidget::setLabDrawPic(const QString& picture)
{
    // A null pixmap is set unscaled, which clears the picture shown before.
    const QPixmap pixmap = loadPicture(picture);
    m_pLabPic->setPixmap(pixmap.isNull() ? pixmap
                                         : pixmap.scaled(m_pLabPic->size(), Qt::IgnoreAspectRatio,
                                                         Qt::FastTransformation));
}

void ZTCruiseTaskWidget::setNameText(const QString& name)
{
    m_pLabName->setText(name);
    setToolTip(name);
}

void ZTCruiseTaskWidget::setWidgetSize(QSize size, bool wholeTile)
{
    // Only the label is fixed here; the tile gets no fixed size and the pixmap on show is not
    // rescaled.
    if (!wholeTile) {
        m_pLabPic->setFixedSize(size);
        return;
    }
    setFixedSize(size);
    // The pixmap on show is what gets rescaled below, so no file is read again.
    const QPixmap shown = m_pLabPic->pixmap(Qt::ReturnByValue);
    // A bar not laid out yet counts with its least height.
    const int bar = m_pFrameBottom->isHidden() ? 0 : qMax(m_pFrameBottom->height(), m_pFrameBottom->minimumHeight());
    // A 165 by 127 tile with a 35 high bar leaves 165 by 92 for the picture; with the bar hidden
    // it gets the full 127. isHidden looks at the bar's own flag, so this also works before the
    // tile is shown.
    const QSize pic(size.width(), size.height() - bar);
    m_pLabPic->setFixedSize(pic);
    if (!shown.isNull())
        m_pLabPic->setPixmap(shown.scaled(pic, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
