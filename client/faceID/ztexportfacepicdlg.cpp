#include "ztexportfacepicdlg.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>

ZTExportFacePicDlg::ZTExportFacePicDlg(const QList<QJsonObject>& pictures, QWidget* parent)
    : Widget_DialogBase(parent), m_pictures(pictures)
{
    setObjectName(QStringLiteral("ZTExportFacePicDlg"));
    auto* g = new QGridLayout(this);
    m_pEditPath = new QLineEdit(this);
    m_pEditPath->setObjectName(QStringLiteral("m_pEditPath"));
    m_pBtnBrowse = new QPushButton(QStringLiteral("..."), this);
    m_pBtnBrowse->setObjectName(QStringLiteral("m_pBtnBrowse"));
    m_pBtnStart = new QPushButton(LoadStringFromID(1638), this);
    m_pBtnStart->setObjectName(QStringLiteral("m_pBtnStart"));
    m_pBtnStop = new QPushButton(LoadStringFromID(269), this);
    m_pBtnStop->setObjectName(QStringLiteral("m_pBtnStop"));
    m_pLabProgress = new QLabel(LoadStringFromID(1181) + QStringLiteral(" 0/%1").arg(m_pictures.size()), this);
    m_pLabProgress->setObjectName(QStringLiteral("m_pLabProgress"));
    g->addWidget(m_pEditPath, 0, 0, 1, 2);
    g->addWidget(m_pBtnBrowse, 0, 2);
    g->addWidget(m_pLabProgress, 1, 0);
    g->addWidget(m_pBtnStart, 1, 1);
    g->addWidget(m_pBtnStop, 1, 2);
    connect(m_pBtnBrowse, &QAbstractButton::clicked, this, &ZTExportFacePicDlg::browse);
    connect(m_pBtnStart, &QAbstractButton::clicked, this, &ZTExportFacePicDlg::start);
    connect(m_pBtnStop, &QAbstractButton::clicked, this, &ZTExportFacePicDlg::stop);
}

ZTExportFacePicDlg::~ZTExportFacePicDlg()
{
    m_bStop = true;
    if (m_pThread) {
        m_pThread->wait();
        delete m_pThread;
    }
}

void ZTExportFacePicDlg::browse()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.png *.jpg *.bmp"));
    if (path.isEmpty()) {
        Msg().warning(LoadStringFromID(1420));
        return;
    }
    m_pEditPath->setText(path);
}

QString ZTExportFacePicDlg::targetPath(const QString& picked, int index)
{
    const QFileInfo f(picked);
    QString name = f.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name = name.left(dot);
    if (index > 0)
        name += QLatin1Char('_') + QString::number(index);
    return QStringLiteral("%1/%2.%3").arg(f.absolutePath(), name, f.suffix());
}

void ZTExportFacePicDlg::start()
{
    const QString picked = m_pEditPath->text().trimmed();
    if (picked.isEmpty()) {
        Msg().warning(LoadStringFromID(1766));
        return;
    }
    if (m_pThread)
        return;
    m_bStop = false;
    m_nWritten = 0;
    m_pBtnStart->setEnabled(false);
    const QList<QJsonObject> pictures = m_pictures;
    QPointer<ZTExportFacePicDlg> self(this);
    m_pThread = QThread::create([this, self, pictures, picked] {
        const QString format = QFileInfo(picked).suffix().toUpper();
        for (int i = 0; i < pictures.size() && !m_bStop; ++i) {
            const QJsonObject& p = pictures[i];
            const QJsonValue v = p.contains(QStringLiteral("Image")) && !p.value(QStringLiteral("Image")).isNull()
                                     ? p.value(QStringLiteral("Image"))
                                     : p.value(QStringLiteral("image"));
            const QImage image = QImage::fromData(QByteArray::fromBase64(v.toString().toLatin1()));
            const bool ok = !image.isNull() && image.save(targetPath(picked, i), format.toLatin1().constData());
            QMetaObject::invokeMethod(this, [self, i, ok] {
                if (self)
                    self->progress(i + 1, ok);
            }, Qt::QueuedConnection);
        }
    });
    connect(m_pThread, &QThread::finished, this, [this] {
        m_pThread->deleteLater();
        m_pThread = nullptr;
        m_pBtnStart->setEnabled(true);
        emit exportFinished(m_nWritten);
    });
    m_pThread->start();
}

void ZTExportFacePicDlg::stop()
{
    m_bStop = true;
}

void ZTExportFacePicDlg::progress(int done, bool ok)
{
    if (ok)
        ++m_nWritten;
    m_pLabProgress->setText(LoadStringFromID(1181) + QStringLiteral(" %1/%2").arg(done).arg(m_pictures.size()));
}
