#include "ztexportfacepicdlg.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztboundedpicture.h"
#include "ztfileworker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Snapped and playback pictures are small; a header claiming more is refused before decoding.
const zt::PictureBound kExportBound{8192, 8192, 8192LL * 8192, 32LL << 20};
constexpr int kEarlierExportInTheWayText = 10357;

// The name of picture i of an export: the chosen name, then name_1, name_2 ...
QString exportFileName(const QString& name, int i)
{
    return i == 0 ? name : name + QLatin1Char('_') + QString::number(i);
}
} // namespace

ZTExportFacePicDlg::ZTExportFacePicDlg(QList<QJsonObject> pictures, QWidget* parent)
    : Widget_DialogBase(parent), m_pictures(std::move(pictures))
{
    setObjectName(QStringLiteral("ZTExportFacePicDlg"));
    resize(288, 100);
    auto* grid = new QGridLayout(this);
    auto* rows = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    m_plabPlease = new QLabel(LoadStringFromID(1181), this);
    m_plabPlease->setObjectName(QStringLiteral("m_plabPlease"));
    m_pLineeditPath = new QLineEdit(this);
    m_pLineeditPath->setObjectName(QStringLiteral("m_pLineeditPath"));
    m_pLineeditPath->setReadOnly(true);
    m_pSelPath = new QToolButton(this);
    m_pSelPath->setText(QStringLiteral("..."));
    top->addWidget(m_plabPlease);
    top->addWidget(m_pLineeditPath, 1);
    top->addWidget(m_pSelPath);
    m_pProgressBar = new QProgressBar(this);
    m_pProgressBar->setObjectName(QStringLiteral("m_pProgressBar"));
    m_pProgressBar->setRange(0, 100);
    m_pProgressBar->setValue(0);
    auto* bottom = new QHBoxLayout;
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pStart = new QToolButton(this);
    m_pStart->setText(LoadStringFromID(1638));
    m_pBtnCancel = new QToolButton(this);
    m_pBtnCancel->setText(LoadStringFromID(269));
    bottom->addWidget(m_pStart);
    bottom->addWidget(m_pBtnCancel);
    rows->addLayout(top);
    rows->addWidget(m_pProgressBar);
    rows->addLayout(bottom);
    grid->addLayout(rows, 0, 0);
    for (QToolButton* b : {m_pSelPath, m_pStart, m_pBtnCancel})
        b->setObjectName(QStringLiteral("compareOPBtn"));
    m_pBtnCancel->setEnabled(false);

    m_pDisk = new ZtFileWorker(this);
    m_pDisk->startWork(0, threadCallback(), false);
    connect(m_pSelPath, &QToolButton::clicked, this, &ZTExportFacePicDlg::browse);
    connect(m_pStart, &QToolButton::clicked, this, &ZTExportFacePicDlg::start);
    connect(m_pBtnCancel, &QToolButton::clicked, this, &ZTExportFacePicDlg::stop);
    // Emitted on the worker: the handlers run on the GUI thread.
    connect(this, &ZTExportFacePicDlg::exportPicPro, this, &ZTExportFacePicDlg::progress, Qt::QueuedConnection);
    connect(this, &ZTExportFacePicDlg::SendStopExport, this, &ZTExportFacePicDlg::stopped, Qt::QueuedConnection);
}

ZTExportFacePicDlg::~ZTExportFacePicDlg()
{
    // Closing the frame mid-export stops as Cancel does: at most the picture
    // being written is waited for.
    m_bStop = true;
    m_pDisk->stop();
}

QString ZTExportFacePicDlg::targetPath(const QString& picked, int index)
{
    const QFileInfo f(picked);
    const QString file = f.fileName();
    const int first = file.indexOf(QLatin1Char('.'));
    const int last = file.lastIndexOf(QLatin1Char('.'));
    QString name = first >= 0 ? file.left(first) : file;
    const QString extension = last >= 0 ? file.mid(last + 1) : QString();
    if (index > 0)
        name += QLatin1Char('_') + QString::number(index);
    return QStringLiteral("%1/%2.%3").arg(f.absolutePath(), name, extension);
}

QString ZTExportFacePicDlg::pictureOf(const QJsonObject& r, bool playback, bool face)
{
    if (playback) {
        const QJsonValue image = r.value(QStringLiteral("Image"));
        if (!image.isUndefined() && !image.isNull())
            return image.toString();
        return r.value(QStringLiteral("image")).toString();
    }
    return r.value(face ? QStringLiteral("FaceImage") : QStringLiteral("ObjectImage")).toString();
}

void ZTExportFacePicDlg::browse()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.png *.jpg *.bmp"));
    if (path.isEmpty()) {
        Msg().warning(LoadStringFromID(1420));
        return;
    }
    m_nDone = 0;
    m_nWritten = 0;
    m_pProgressBar->setValue(0);
    m_pLineeditPath->setText(path);
    m_pLineeditPath->setToolTip(path);
}

void ZTExportFacePicDlg::start()
{
    const QString picked = m_pLineeditPath->text();
    if (picked.isEmpty()) {
        Msg().warning(LoadStringFromID(1766));
        return;
    }
    m_strPath = picked;
    const QFileInfo f(picked);
    // The name is all before the last dot: "a.b.jpg" makes a.b.jpg,
    // a.b_1.jpg ..., never a.jpg of another export.
    const QString name = f.completeBaseName().isEmpty() ? f.fileName() : f.completeBaseName();
    QString extension = f.suffix().toLower();
    const QString folder = f.absolutePath();
    // A name typed without a picture format gets the first the dialog offers.
    if (!QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp")}
             .contains(extension)) {
        extension = QStringLiteral("jpg");
        m_strPath = QStringLiteral("%1/%2.%3").arg(folder, name, extension);
    }
    // The file chosen was confirmed in the file dialog; the numbered ones
    // beside it, and the first one when it took a format the name did not
    // have, would replace an earlier export's without a word.
    QStringList inTheWay;
    const int firstChecked = QFileInfo(m_strPath) == QFileInfo(picked) ? 1 : 0;
    for (int i = firstChecked; i < m_pictures.size(); ++i) {
        const QString path = QStringLiteral("%1/%2.%3").arg(folder, exportFileName(name, i), extension);
        if (QFileInfo::exists(path))
            inTheWay << QFileInfo(path).fileName();
    }
    if (!inTheWay.isEmpty()) {
        Msg().warning(LoadStringFromID(kEarlierExportInTheWayText).arg(inTheWay.join(QStringLiteral(", "))));
        return;
    }
    m_bStop = false;
    m_pDisk->postWork([this, name, extension, folder] { OnExportFacePic(name, extension, folder); });
    m_pStart->setEnabled(false);
    m_pSelPath->setEnabled(false);
    m_pBtnCancel->setEnabled(true);
}

void ZTExportFacePicDlg::OnExportFacePic(QString name, QString extension, QString folder)
{
    const bool playback = m_bPlaybackPic, face = m_bFacePic;
    for (int i = 0; i < m_pictures.size(); ++i) {
        if (m_bStop.exchange(false)) {
            emit SendStopExport();
            return;
        }
        QImage image;
        const QByteArray bytes = QByteArray::fromBase64(pictureOf(m_pictures.at(i), playback, face).toLatin1());
        bool ok = !bytes.isEmpty() &&
                  zt::decodeBoundedPicture(bytes, zt::PictureJpeg | zt::PicturePng | zt::PictureBmp, kExportBound, &image);
        const QString file = exportFileName(name, i);
        // Written as decoded in the chosen format, never the bytes as received.
        ok = ok && image.save(QStringLiteral("%1/%2.%3").arg(folder, file, extension));
        emit exportPicPro(ok);
    }
}

void ZTExportFacePicDlg::progress(bool ok)
{
    if (ok)
        ++m_nWritten;
    ++m_nDone;
    const int value = m_pictures.isEmpty() ? 100 : int(float(m_nDone) / float(m_pictures.size()) * 100);
    m_pProgressBar->setValue(value);
    if (m_pProgressBar->value() != 100)
        return;
    if (m_nWritten == 0)
        Msg().warning(LoadStringFromID(1421));
    else if (m_nWritten >= m_nDone)
        Msg().Popup(m_strPath, 4, true, false, 3000, true);
    else
        Msg().warning(LoadStringFromID(1422));
    emit exportFinished(m_nWritten);
    emit doneRequest(ResultType(1), nullptr);
}

void ZTExportFacePicDlg::stop()
{
    m_bStop = true;
    m_pDisk->stopWork();
    m_pStart->setEnabled(true);
    m_pSelPath->setEnabled(true);
    m_pBtnCancel->setEnabled(false);
}

void ZTExportFacePicDlg::stopped()
{
    Msg().warning(LoadStringFromID(1423));
    emit exportFinished(m_nWritten);
    emit doneRequest(ResultType(1), nullptr);
}
