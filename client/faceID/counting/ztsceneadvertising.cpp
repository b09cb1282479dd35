#include "ztsceneadvertising.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztboundedpicture.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kTextPlease = 1654;
constexpr int kTextFull = 1655;

// The device sends the pictures; a header may claim any size.
const zt::PictureBound kSceneBound{8192, 8192, 40LL * 1000 * 1000, 48LL * 1024 * 1024};

QLabel* centred(QWidget* parent, QVBoxLayout* column, const char* name, const QString& text, int points)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignCenter);
    if (points > 0) {
        QFont f = l->font();
        f.setPointSize(points);
        l->setFont(f);
    }
    column->addWidget(l);
    return l;
}

} // namespace

ztSceneAdvertising::ztSceneAdvertising(QWidget* parent) : QWidget(parent)
{
    resize(860, 555);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_pWidImage = new QWidget(this);
    m_pWidImage->setObjectName(QStringLiteral("m_pWidImage"));
    m_pLabCh_2 = new QLabel(m_pWidImage);
    m_pLabCh_2->setObjectName(QStringLiteral("m_pLabCh_2"));
    m_pLabCh_2->setGeometry(10, 0, 151, 31);
    row->addWidget(m_pWidImage, 1);

    auto* side = new QWidget(this);
    side->setObjectName(QStringLiteral("widget_2"));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(10);
    auto* iconRow = new QHBoxLayout;
    iconRow->addStretch();
    label_2 = new QLabel(side);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedSize(88, 88);
    label_2->setScaledContents(true);
    iconRow->addWidget(label_2);
    iconRow->addStretch();
    column->addLayout(iconRow);
    m_pLabPlease_2 = centred(side, column, "m_pLabPlease_2", LoadStringFromID(kTextPlease), 20);
    m_pIntAvailable_2 = centred(side, column, "m_pIntAvailable_2", QStringLiteral("0"), 18);
    m_pLabAvailable_2 = centred(side, column, "m_pLabAvailable_2", LoadStringFromID(1653), 0);
    m_pIntStay_2 = centred(side, column, "m_pIntStay_2", QStringLiteral("0"), 18);
    m_pLabStay_2 = centred(side, column, "m_pLabStay_2", LoadStringFromID(1650), 0);
    m_pIntEnter_2 = centred(side, column, "m_pIntEnter_2", QStringLiteral("0"), 18);
    m_pLabEnter_2 = centred(side, column, "m_pLabEnter_2", LoadStringFromID(1649), 0);
    m_pIntExit_2 = centred(side, column, "m_pIntExit_2", QStringLiteral("0"), 18);
    m_pLabExit_2 = centred(side, column, "m_pLabExit_2", LoadStringFromID(1685), 0);
    sideLayout->addLayout(column);
    sideLayout->addStretch();
    row->addWidget(side);
    outer->addLayout(row, 0, 0);

    m_pLabPlease_2->setStyleSheet(QStringLiteral("font-size: 30px;"));
    m_pIntAvailable_2->setStyleSheet(QStringLiteral("font-size: 25px;color:green;"));
    for (QLabel* l : {m_pIntStay_2, m_pIntEnter_2, m_pIntExit_2, m_pLabCh_2})
        l->setStyleSheet(QStringLiteral("font-size: 25px;"));
    m_pLabAvailable_2->setStyleSheet(QStringLiteral("color:green;"));
    for (QLabel* l : {m_pLabStay_2, m_pLabEnter_2, m_pLabExit_2})
        l->setStyleSheet(QStringLiteral("color:rgba(0,0,0,60);"));
    setIcon(QStringLiteral("faceID/human_green"));
    setFocusPolicy(Qt::StrongFocus);

    connect(&m_timer, &QTimer::timeout, this, &ztSceneAdvertising::setNextImage);
}

void ztSceneAdvertising::setIcon(const QString& name)
{
    if (name == m_iconName && m_bIconShown)
        return;
    m_iconName = name;
    m_bIconShown = true;
    label_2->setPixmap(QPixmap(ResFun::GetPngResUrlByName(name, true)));
}

void ztSceneAdvertising::setScenedata(const QString& enter, const QString& exit, const QString& stay,
                                      const QString& available, const QString& title)
{
    m_pIntEnter_2->setText(enter);
    m_pIntExit_2->setText(exit);
    m_pIntStay_2->setText(stay);
    m_pIntAvailable_2->setText(available);
    m_pLabCh_2->setText(title);
    m_pLabCh_2->move(0, 0);
}

void ztSceneAdvertising::setnumber(const displayNumbar* record)
{
    if (!record)
        return;
    const displayNumbar r = *record;
    m_pIntAvailable_2->setText(QString::number(r.AvailableCnt));
    m_pIntStay_2->setText(QString::number(r.StayCnt));
    m_pIntEnter_2->setText(QString::number(r.EnterCnt));
    m_pIntExit_2->setText(QString::number(r.ExitCnt));
    QString kind;
    bool full = false;
    if (r.EnterCnt == 0) {
        // Nobody has entered: free, shown for the kind the scene counts.
        kind = r.ObjType == 2 ? QStringLiteral("car") : QStringLiteral("human");
    } else if (r.ObjType == 1 || r.ObjType == 2) {
        kind = r.ObjType == 1 ? QStringLiteral("human") : QStringLiteral("car");
        full = r.AvailableCnt == 0;
    } else {
        return;
    }
    const QString colour = full ? QStringLiteral("red") : QStringLiteral("green");
    setSceneStyle(m_pLabAvailable_2, QStringLiteral("color:%1;").arg(colour));
    setSceneStyle(m_pIntAvailable_2, QStringLiteral("font-size: 25px;color:%1;").arg(colour));
    setIcon(QStringLiteral("faceID/%1_%2").arg(kind, colour));
    m_pLabPlease_2->setText(LoadStringFromID(full ? kTextFull : kTextPlease));
}

void ztSceneAdvertising::setCurIcon(const QPixmap* pixmap)
{
    if (!pixmap)
        return;
    label_2->setPixmap(*pixmap);
    m_bIconShown = false; // the next count sets its icon again
}

void ztSceneAdvertising::setImageMap(const QMap<QString, QByteArray>& pictures)
{
    m_pictures = pictures;
    m_bHasPosition = false;
    m_curName.clear();
}

void ztSceneAdvertising::setCurImageConfig(bool keepAspect, int seconds)
{
    m_bKeepAspect = keepAspect;
    m_nInterval = seconds > 0 ? quint32(seconds) * 1000u : 0u;
}

void ztSceneAdvertising::showPicture(const QString& name, const QByteArray& base64)
{
    m_curName = name;
    m_bHasPosition = true;
    m_curPicture = base64;
    m_curImage = QImage();
    QString why;
    if (!zt::decodeBoundedPicture(QByteArray::fromBase64(base64), zt::PictureJpeg | zt::PicturePng | zt::PictureBmp,
                                  kSceneBound, &m_curImage, &why))
        m_curImage = QImage();
    update();
}

void ztSceneAdvertising::openOrcloseTimer(bool on)
{
    if (!on || m_nInterval == 0 || m_pictures.isEmpty()) {
        m_timer.stop();
        return;
    }
    showPicture(m_pictures.firstKey(), m_pictures.first());
    m_timer.start(int(m_nInterval));
}

void ztSceneAdvertising::setNextImage()
{
    if (m_pictures.isEmpty())
        return;
    auto it = m_bHasPosition ? m_pictures.constFind(m_curName) : m_pictures.constEnd();
    if (!m_curPicture.isEmpty() && it != m_pictures.constEnd() && std::next(it) != m_pictures.constEnd())
        ++it;
    else
        it = m_pictures.constBegin();
    showPicture(it.key(), it.value());
}

QRect ztSceneAdvertising::pictureTarget(const QSize& area, const QSize& image, bool keepAspect)
{
    const int W = area.width(), H = area.height();
    const int iw = image.width(), ih = image.height();
    if (!keepAspect || iw <= 0 || ih <= 0)
        return QRect(0, 0, W, H);
    if (iw > ih) {
        const int h = int(double(W) / iw * ih);
        if (H - h >= 0)
            return QRect(0, (H - h) / 2, W, h);
    }
    const int w = int(double(H) / ih * iw);
    return QRect((W - w) / 2, 0, w, H);
}

void ztSceneAdvertising::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_curPicture.isEmpty() || m_curImage.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(pictureTarget(m_pWidImage->size(), m_curImage.size(), m_bKeepAspect), m_curImage);
}

void ztSceneAdvertising::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        emit exitFullScreen();
    QWidget::mousePressEvent(event);
}

void ztSceneAdvertising::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        emit exitFullScreen();
        return;
    }
    QWidget::keyPressEvent(event);
}
