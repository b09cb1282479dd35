#include "ztfaceimagewidget.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztfacepicwidget.h"
#include "ztpopmenuwidget.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCursor>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStyle>
#include <QHash>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <cstring>

namespace {

// A tile's frames and check box look the same on every tile of a page, and
// the style draws them slowly (a styled panel's outline with a non-cosmetic
// pen on the raster engine, about 50 µs a frame; the check box's shaded
// indicator 15 µs): each look is drawn once into a picture that every part
// with that look copies. The look is what the style is given: its option
// (size, state, palette, shape) and the part's name, which style sheets select on.
struct LookKey {
    quintptr style;
    quintptr name;
    qint64 palette;
    qreal ratio;
    int width, height, state, a, b, c, d;
};

QHash<QByteArray, QPixmap>& looks()
{
    // Kept to the end of the process: pictures must not outlive the
    // application's window system in a static destructor.
    static auto* cache = new QHash<QByteArray, QPixmap>;
    return *cache;
}

template <class Draw>
void paintLook(QWidget* w, const QStyleOption& opt, int a, int b, int c, int d, Draw draw)
{
    // A new application style sheet may draw every look otherwise. The sheet
    // last seen is held, so a new one cannot come at its text's address.
    static QString heldSheet;
    const QString sheet = qApp->styleSheet();
    if (sheet.constData() != heldSheet.constData() || sheet.size() != heldSheet.size()) {
        looks().clear();
        heldSheet = sheet;
    }
    LookKey k;
    std::memset(&k, 0, sizeof k);
    k.style = quintptr(w->style());
    k.name = qHash(w->objectName());
    k.palette = opt.palette.cacheKey();
    k.ratio = w->devicePixelRatioF();
    k.width = opt.rect.width();
    k.height = opt.rect.height();
    k.state = int(opt.state);
    k.a = a;
    k.b = b;
    k.c = c;
    k.d = d;
    const QByteArray key(reinterpret_cast<const char*>(&k), int(sizeof k));
    QHash<QByteArray, QPixmap>& cache = looks();
    auto it = cache.find(key);
    if (it == cache.end()) {
        QPixmap look(opt.rect.size() * k.ratio);
        look.setDevicePixelRatio(k.ratio);
        look.fill(Qt::transparent);
        QPainter p(&look);
        p.translate(-opt.rect.topLeft());
        draw(&p);
        p.end();
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, look);
    }
    QPainter p(w);
    p.drawPixmap(opt.rect.topLeft(), it.value());
}

void forgetLooksOn(QEvent* e)
{
    // A new style sheet, style or palette may draw them otherwise.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange)
        looks().clear();
}

class TileFrame : public QFrame
{
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionFrame opt;
        initStyleOption(&opt);
        paintLook(this, opt, int(opt.frameShape), opt.lineWidth, opt.midLineWidth, int(opt.features),
                  [&](QPainter* p) { style()->drawControl(QStyle::CE_ShapedFrame, &opt, p, this); });
    }
    void changeEvent(QEvent* e) override
    {
        forgetLooksOn(e);
        QFrame::changeEvent(e);
    }
};

class TileCheckBox : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOptionButton opt;
        initStyleOption(&opt);
        if (!opt.text.isEmpty() || !opt.icon.isNull()) {
            QCheckBox::paintEvent(nullptr);
            return;
        }
        paintLook(this, opt, int(opt.features), int(layoutDirection()), 0, 0,
                  [&](QPainter* p) { style()->drawControl(QStyle::CE_CheckBox, &opt, p, this); });
    }
    void changeEvent(QEvent* e) override
    {
        forgetLooksOn(e);
        QCheckBox::changeEvent(e);
    }
};

// A label's size hint measures its text, and a new text invalidates the
// tile's layouts, which ask for the hints again: a page of 30 tiles given
// new titles and channels shaped every text twice more. The tiles' labels
// take their room from the tile, not from their texts (see below), so their
// hints are kept.

// The title: the one label of its row that stretches, cut to the room it
// gets (fitTitle), so its hint is its minimum size and a text's height.
class TileTitleLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return hint(); }
    QSize minimumSizeHint() const override { return hint(); }

private:
    QSize hint() const
    {
        const QMargins m = contentsMargins();
        return QSize(m.left() + m.right(), fontMetrics().height() + m.top() + m.bottom());
    }
};

// The channel and similarity: the few texts they show (a page's channels)
// are measured once each; a new font or style measures them again.
class TileLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override { return hints().first; }
    QSize minimumSizeHint() const override { return hints().second; }

protected:
    void changeEvent(QEvent* e) override
    {
        m_hints.clear();
        QLabel::changeEvent(e);
    }

private:
    QPair<QSize, QSize> hints() const
    {
        const QString t = text();
        const auto it = m_hints.constFind(t);
        if (it != m_hints.constEnd())
            return it.value();
        if (m_hints.size() >= 64)
            m_hints.clear();
        const QPair<QSize, QSize> h(QLabel::sizeHint(), QLabel::minimumSizeHint());
        m_hints.insert(t, h);
        return h;
    }
    mutable QHash<QString, QPair<QSize, QSize>> m_hints;
};

} // namespace

void Ui::ZTFaceImageWidget::setupUi(QFrame* tile)
{
    if (tile->objectName().isEmpty())
        tile->setObjectName(QStringLiteral("ZTFaceImageWidget"));
    tile->resize(155, 200);
    tile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tile->setMinimumWidth(153);
    verticalLayout = new QVBoxLayout(tile);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_pFrameTitle = new TileFrame(tile);
    m_pFrameTitle->setObjectName(QStringLiteral("m_pFrameTitle"));
    m_pFrameTitle->setFrameShape(QFrame::StyledPanel);
    m_pFrameTitle->setFrameShadow(QFrame::Raised);
    horizontalLayout = new QHBoxLayout(m_pFrameTitle);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(2, 2, 2, 2);
    m_pLabTime = new TileTitleLabel(m_pFrameTitle);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumSize(100, 20);
    m_pLabTime->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    horizontalLayout->addWidget(m_pLabTime, 4);
    m_pBtnInfo = new SSToolButton(m_pFrameTitle, false);
    m_pBtnInfo->setObjectName(QStringLiteral("m_pBtnInfo"));
    m_pBtnInfo->setFixedSize(20, 20);
    horizontalLayout->addWidget(m_pBtnInfo);
    m_pChkSel = new TileCheckBox(m_pFrameTitle);
    m_pChkSel->setObjectName(QStringLiteral("m_pChkSel"));
    m_pChkSel->setLayoutDirection(Qt::RightToLeft);
    horizontalLayout->addWidget(m_pChkSel);
    verticalLayout->addWidget(m_pFrameTitle);

    m_pWidgetPic = new ZTFacePicWidget(tile);
    m_pWidgetPic->setObjectName(QStringLiteral("m_pWidgetPic"));
    m_pWidgetPic->setFixedSize(150, 140);
    verticalLayout->addWidget(m_pWidgetPic);

    m_pFrameBottom = new TileFrame(tile);
    m_pFrameBottom->setObjectName(QStringLiteral("m_pFrameBottom"));
    m_pFrameBottom->setFrameShape(QFrame::StyledPanel);
    m_pFrameBottom->setFrameShadow(QFrame::Raised);
    horizontalLayout_2 = new QHBoxLayout(m_pFrameBottom);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(2, 0, 2, 2);
    m_pLabCh = new TileLabel(m_pFrameBottom);
    m_pLabCh->setObjectName(QStringLiteral("m_pLabCh"));
    m_pLabCh->setMinimumHeight(20);
    m_pLabCh->setMaximumWidth(142);
    m_pLabCh->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout_2->addWidget(m_pLabCh);
    m_pLabSimilarity = new TileLabel(m_pFrameBottom);
    m_pLabSimilarity->setObjectName(QStringLiteral("m_pLabSimilarity"));
    m_pLabSimilarity->setMinimumHeight(20);
    m_pLabSimilarity->setLayoutDirection(Qt::LeftToRight);
    m_pLabSimilarity->setAlignment(Qt::AlignCenter);
    horizontalLayout_2->addWidget(m_pLabSimilarity);
    verticalLayout->addWidget(m_pFrameBottom);
}

ZTFaceImageWidget::ZTFaceImageWidget(QByteArray picture, int kind, QWidget* parent, bool showInfo)
    : QFrame(parent), m_kind(kind), ui(new Ui::ZTFaceImageWidget), m_bShowInfo(showInfo), m_picData(picture)
{
    ui->setupUi(this);
    ui->m_pLabTime->installEventFilter(this);
    // The time ("yyyy-MM-dd hh:mm:ss") is what tells tiles apart: the label
    // takes the row's room before the buttons beside it.
    ui->m_pLabTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui->horizontalLayout->setSpacing(0);
    // The box has no text: no room beyond its indicator.
    ui->m_pChkSel->setMaximumWidth(16);
    // The picture is only ever given through its setters.
    ui->m_pWidgetPic->setOpaqueWhenFilled(true);
    ui->m_pWidgetPic->setPicData(m_picData);
    ui->m_pWidgetPic->update();
    ui->m_pBtnInfo->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true,
                                                              QStringLiteral("PNG")),
                                   3, 20, 6, 0);
    ui->m_pBtnInfo->setToolTip(LoadStringFromID(1010));
    ui->m_pBtnInfo->setVisible(m_bShowInfo);
    setProperty("upload", true);
    setProperty("hover", false);
    setProperty("selected", false);
    setProperty("pressed", false);
    switch (m_kind) {
    case 0:
    case 3: ui->m_pFrameBottom->hide(); break;
    case 2: ui->m_pLabSimilarity->hide(); break;
    case 5: ui->m_pChkSel->hide(); break;
    case 6:
        ui->m_pLabSimilarity->hide();
        ui->m_pFrameBottom->hide();
        break;
    default: break;
    }
    ui->m_pChkSel->setTristate(false);
    connect(ui->m_pChkSel, &QCheckBox::stateChanged, this, &ZTFaceImageWidget::sendChkStatus);
    connect(ui->m_pChkSel, &QCheckBox::stateChanged, this, [this](int state) { emit SendCurPicStatus(this, state); });
    connect(ui->m_pBtnInfo, &QToolButton::clicked, this, &ZTFaceImageWidget::OnInfoClick);

    m_pMenu = new ztPopMenuWidget(this);
    m_pActMoveTo = new QAction(LoadStringFromID(1551), this);
    m_pActMoveTo->setData(1);
    m_pActEdit = new QAction(LoadStringFromID(1010), this);
    m_pActDelete = new QAction(LoadStringFromID(54), this);
    m_pActDelete->setData(2);
    m_pMenu->addAction(m_pActMoveTo);
    m_pMenu->addAction(m_pActDelete);
    connect(m_pActEdit, &QAction::triggered, this, &ZTFaceImageWidget::setFaceInfoEdit);
    connect(m_pActDelete, &QAction::triggered, this, &ZTFaceImageWidget::setFaceInfoDelete);
    connect(m_pActMoveTo, &QAction::triggered, this, &ZTFaceImageWidget::setFaceInfoMoveTo);
}

ZTFaceImageWidget::~ZTFaceImageWidget()
{
    delete ui;
}

void ZTFaceImageWidget::reuse(const QByteArray& picture, const QImage* decoded)
{
    m_picData = picture;
    if (decoded)
        ui->m_pWidgetPic->setDecodedPicData(m_picData, *decoded);
    else
        ui->m_pWidgetPic->setPicData(m_picData);
    ui->m_pWidgetPic->update();
    {
        // A new tile starts unticked without saying so; the grid's owner
        // counts its ticks from nothing at each fill. A box that was ticked
        // repaints itself; one that was not looks the same.
        const QSignalBlocker quiet(ui->m_pChkSel);
        ui->m_pChkSel->setChecked(false);
    }
    if (!ui->m_pLabTime->toolTip().isEmpty())
        ui->m_pLabTime->setToolTip(QString());
    m_bLeftPressed = false;
    m_bTitleElided = false;
    m_fitValid = false;
    m_objectId = -1;
    m_listRow = 0;
    setSelectRes(false);
    setLook("pressed", false);
    setLook("upload", true);
    if (isHidden())
        show();
}

void ZTFaceImageWidget::setTitleText(QString text)
{
    m_fullTitle = text;
    fitTitle();
}

void ZTFaceImageWidget::fitTitle()
{
    // A resize or font change that leaves the room, font and title as they
    // were cut the same text.
    const QFont font = ui->m_pLabTime->font();
    const int width = ui->m_pLabTime->contentsRect().width();
    if (m_fitValid && m_fitWidth == width && m_fitTitle == m_fullTitle && m_fitFont == font
        && ui->m_pLabTime->text() == m_fitShown)
        return;
    QString text = m_fullTitle;
    if (m_prepValid && m_prepWidth == width && m_prepTitle == m_fullTitle && m_prepFont == font) {
        text = m_prepShown;
        m_bTitleElided = m_prepElided;
    } else {
        m_bTitleElided = elide(font, text, width);
    }
    if (m_bTitleElided)
        ui->m_pLabTime->setToolTip(m_fullTitle);
    ui->m_pLabTime->setText(text);
    m_fitValid = true;
    m_fitWidth = width;
    m_fitTitle = m_fullTitle;
    m_fitFont = font;
    m_fitShown = text;
}

void ZTFaceImageWidget::prepareTitle(const QString& text)
{
    m_prepFont = ui->m_pLabTime->font();
    m_prepWidth = ui->m_pLabTime->contentsRect().width();
    m_prepTitle = text;
    m_prepShown = text;
    m_prepElided = elide(m_prepFont, m_prepShown, m_prepWidth);
    m_prepValid = true;
}

bool ZTFaceImageWidget::elide(const QFont& font, QString& text, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return false;
    // The room kept for the dots is measured once a font.
    if (!m_dotsValid || m_dotsFont != font) {
        m_dotsWidth = fm.horizontalAdvance(QStringLiteral("..."));
        m_dotsFont = font;
        m_dotsValid = true;
    }
    text = fm.elidedText(text, Qt::ElideRight, width - m_dotsWidth);
    return true;
}

bool ZTFaceImageWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->m_pLabTime && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitTitle();
    return QFrame::eventFilter(watched, event);
}

void ZTFaceImageWidget::setLabText(QString text)
{
    setTitleText(text);
}

QString ZTFaceImageWidget::getTitleText() const
{
    return m_bTitleElided ? ui->m_pLabTime->toolTip() : ui->m_pLabTime->text();
}

QString ZTFaceImageWidget::getName() const
{
    return ui->m_pLabTime->text();
}

bool ZTFaceImageWidget::geteElidedText(QFont font, QString& text, int width)
{
    const QFontMetrics fm(font);
    if (fm.horizontalAdvance(text) <= width)
        return false;
    text = fm.elidedText(text, Qt::ElideRight, width - fm.horizontalAdvance(QStringLiteral("...")));
    return true;
}

void ZTFaceImageWidget::setChNameText(QString text)
{
    ui->m_pLabCh->setText(text);
}

void ZTFaceImageWidget::setSimilarityText(QString text)
{
    ui->m_pLabSimilarity->setText(text);
}

bool ZTFaceImageWidget::isSel() const
{
    return ui->m_pChkSel->isChecked();
}

void ZTFaceImageWidget::setChkState(bool checked)
{
    ui->m_pChkSel->setChecked(checked);
}

void ZTFaceImageWidget::setChkVisible(bool visible)
{
    ui->m_pChkSel->setVisible(visible);
}

void ZTFaceImageWidget::setUploadSuccess(bool success)
{
    if (m_kind == 0)
        setLook("upload", success);
}

void ZTFaceImageWidget::setSelectRes(bool current)
{
    m_bCurrent = current;
    setLook("selected", current);
}

void ZTFaceImageWidget::OnInfoClick()
{
    emit OpenInfo(m_picId);
}

void ZTFaceImageWidget::setLook(const char* property, bool value)
{
    if (this->property(property).toBool() == value)
        return;
    setProperty(property, value);
    ++m_nRepolish;
    style()->unpolish(this);
    style()->polish(this);
    update();
}

bool ZTFaceImageWidget::isPlaceholderPicture() const
{
    // The add tile of a library grid shows the theme's "add" picture as its bytes.
    QByteArray placeholder;
    QBuffer buffer(&placeholder);
    buffer.open(QIODevice::WriteOnly);
    QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true, QStringLiteral("png"))).save(&buffer, "png");
    return placeholder == m_picData;
}

void ZTFaceImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_picId != QVariant(0))
        emit picIsClick(m_picId);
    if (!property("pressed").toBool()) {
        m_bLeftPressed = true;
        setLook("pressed", true);
        QFrame::mousePressEvent(event);
    }
}

void ZTFaceImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (!property("pressed").toBool())
            return;
        setLook("pressed", false);
        QFrame::mouseReleaseEvent(event);
        if (m_bLeftPressed) {
            m_bLeftPressed = false;
            emit LeftbtnClicked();
        }
        return;
    }
    if (event->button() == Qt::RightButton && m_kind == 6 && !isPlaceholderPicture()) {
        m_pMenu->move(QCursor::pos());
        m_pMenu->show();
    }
}

void ZTFaceImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit DoubleClicked(m_picId);
}

void ZTFaceImageWidget::enterEvent(QEvent* event)
{
    setLook("hover", true);
    QFrame::enterEvent(event);
}

void ZTFaceImageWidget::leaveEvent(QEvent* event)
{
    setLook("hover", false);
    QFrame::leaveEvent(event);
}
