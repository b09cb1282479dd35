#include "ztplaybackimagewidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztappsettings.h"
#include "ztfacepicwidget.h"
#include "ztopenplaybackpic.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QPointer<ZTPlayBackImageWidget> s_current;

const char kPlainBorder[] = "ZTPlayBackImageWidget {border:2px solid #f5f7f8;}";
const char kStem[] = "yyyy_MM_dd_hh_mm_ss";

QString highlightStyle()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const char* colour = "#336ed3";
    if (s && s->m_bDarkPalette)
        colour = "#1b2026";
    else if (s && (s->m_bGreenPalette || s->m_bGreenPalette2))
        colour = "#00b450";
    return QStringLiteral("ZTPlayBackImageWidget {border:2px solid %1;}").arg(QLatin1String(colour));
}

} // namespace

ZTPlayBackImageWidget::ZTPlayBackImageWidget(const QByteArray& image, int channel, const QJsonArray& time,
                                             QWidget* parent)
    : QFrame(parent), m_image(image), m_nChannel(channel), m_bSdk(true)
{
    m_strTitle = QStringLiteral("[CH%1]").arg(channel + 1);
    auto at = [&time](int i) { return i < time.size() ? time.at(i).toInt() : 0; };
    m_time = QDateTime(QDate(2000 + at(0), at(1), at(2)), QTime(at(3), at(4), at(5)));
    build();
}

ZTPlayBackImageWidget::ZTPlayBackImageWidget(const QByteArray& image, const QString& channel, const QString& time,
                                             QWidget* parent)
    : QFrame(parent), m_image(image), m_strTime(time)
{
    m_strTitle = QLatin1Char('[') + channel + QLatin1Char(']');
    build();
}

ZTPlayBackImageWidget::~ZTPlayBackImageWidget()
{
    if (s_current == this)
        s_current = nullptr;
}

void ZTPlayBackImageWidget::build()
{
    setObjectName(QStringLiteral("ZTPlayBackImageWidget"));
    setFixedSize(154, 196);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumWidth(154);
    auto* v = new QVBoxLayout(this);
    v->setSpacing(0);
    v->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_pLabTime = new QLabel(timeLabelText(), this);
    m_pLabTime->setObjectName(QStringLiteral("m_pLabTime"));
    m_pLabTime->setMinimumWidth(70);
    m_CheSelbox = new QCheckBox(this);
    m_CheSelbox->setObjectName(QStringLiteral("m_CheSelbox"));
    row->addWidget(m_pLabTime);
    row->addWidget(m_CheSelbox);
    v->addLayout(row);
    m_pPlayBackPic = new ZTFacePicWidget(this);
    m_pPlayBackPic->setObjectName(QStringLiteral("m_pPlayBackPic"));
    m_pPlayBackPic->setFixedSize(154, 150);
    m_pPlayBackPic->setPicData(m_image);
    v->addWidget(m_pPlayBackPic);
    m_pLabChannel = new QLabel(m_strTitle, this);
    m_pLabChannel->setObjectName(QStringLiteral("m_pLabChannel"));
    m_pLabChannel->setGeometry(52, 146, 50, 20);
    m_pLabChannel->setStyleSheet(QStringLiteral("color:white;"));
    m_pBtnDownload = new SSToolButton(this, false);
    m_pBtnDownload->setObjectName(QStringLiteral("m_pBtnDownload"));
    m_pBtnDownload->setGeometry(104, 126, 48, 48);
    m_pBtnDownload->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/Download"), true), 3, 48, 6, 0);
    m_pLabChannel->raise();
    m_pBtnDownload->raise();
    setStyleSheet(QLatin1String(kPlainBorder));
    connect(m_CheSelbox, &QCheckBox::stateChanged, this, &ZTPlayBackImageWidget::sendImageChkStatus);
    connect(m_pBtnDownload, &QAbstractButton::clicked, this, &ZTPlayBackImageWidget::DownLoadPic);
}

QString ZTPlayBackImageWidget::timeLabelText() const
{
    return m_bSdk ? m_time.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) : m_strTime;
}

QString ZTPlayBackImageWidget::viewerTitle() const
{
    return timeLabelText();
}

bool ZTPlayBackImageWidget::isSelPic() const
{
    return m_CheSelbox->isChecked();
}

void ZTPlayBackImageWidget::setChkState(bool on)
{
    m_CheSelbox->setChecked(on);
}

ZTPlayBackImageWidget* ZTPlayBackImageWidget::currentTile()
{
    return s_current;
}

void ZTPlayBackImageWidget::DrawColorRect()
{
    if (s_current && s_current != this)
        s_current->setStyleSheet(QLatin1String(kPlainBorder));
    s_current = this;
    setStyleSheet(highlightStyle());
}

QDateTime ZTPlayBackImageWidget::parseDeviceTime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})[/-](\\d{1,2})[/-](\\d{1,2})[ T](\\d{1,2}):(\\d{1,2}):(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

QString ZTPlayBackImageWidget::downloadFileName(qint64 nowMs, const QString& suffix) const
{
    QDateTime at = m_bSdk ? m_time : parseDeviceTime(m_strTime);
    if (!at.isValid())
        at = QDateTime::fromMSecsSinceEpoch(nowMs);
    return at.toString(QLatin1String(kStem)) + QLatin1Char('_') + QString::number(nowMs) + suffix;
}

void ZTPlayBackImageWidget::DownLoadPic()
{
    DrawColorRect();
    QPixmap pixmap;
    pixmap.loadFromData(m_image);
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const QString base = s ? s->getCapturePath() : QString();
    QDir dir(base);
    bool ok = !base.isEmpty() && dir.mkpath(QStringLiteral("Download Capture")) &&
              dir.cd(QStringLiteral("Download Capture"));
    const QString suffix = FileSearch::getLocalCaptureFileType();
    const QString path = dir.filePath(downloadFileName(QDateTime::currentMSecsSinceEpoch(), suffix));
    ok = ok && !pixmap.isNull() && pixmap.save(path, suffix.mid(1).toUpper().toLatin1().constData());
    if (!ok) {
        Msg().error(LoadStringFromID(1223));
        return;
    }
    m_strLastDownload = path;
    Msg().Popup(QDir::toNativeSeparators(path), 1, true, false, 3000, false);
}

void ZTPlayBackImageWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        DrawColorRect();
    QFrame::mousePressEvent(event);
}

void ZTPlayBackImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mouseDoubleClickEvent(event);
        return;
    }
    auto* viewer = new ztOpenPlayBackPic;
    viewer->showPic(m_image);
    Dialog_Base dialog(viewer, viewerTitle(), this, true, 0);
    dialog.setObjectName(QStringLiteral("playbackPictureViewer"));
    dialog.exec();
}
