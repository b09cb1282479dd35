/*
 * Shows one local picture at a time, with its path in a box that also browses. A change of the
 * box's current entry, by the user or by openNewPicture(), leads to OpenFile(), which checks the
 * suffix, has loadPicture() decode the file and stretches the result into the label. m_pixmap
 * keeps the decoded picture at full size for pixmap(), while the label holds a scaled copy.
 */
#include "widget_menu_openpicture.h"

#include "cxmllanguage.h"
#include "filesearch.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztfilecombobox.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int kNotAPicture = 7600;
constexpr int kTooLarge = 7601;

// A JPEG cut short decodes without an error (the rest is grey): its end
// marker tells.
bool jpegComplete(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4)
        return false;
    // Some writers pad after the end marker.
    const qint64 tail = qMin<qint64>(f.size(), 4096);
    // Only the end of the file is read: for 10000 bytes the read starts at 5904. A tail that is
    // nothing but padding is chopped down to empty and counts as incomplete.
    if (!f.seek(f.size() - tail))
        return false;
    QByteArray bytes = f.read(tail);
    while (!bytes.isEmpty() && (bytes.endsWith('\0') || bytes.endsWith('\n') || bytes.endsWith('\r')))
        bytes.chop(1);
    return bytes.endsWith("\xFF\xD9");
}

} // namespace

Widget_Menu_OpenPicture::Widget_Menu_OpenPicture(QObject* owner, QWidget* parent) : Widget_DialogBase(owner, parent)
{
    setObjectName(QStringLiteral("Widget_Menu_OpenPicture"));
    resize(630, 570);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMinimumSize(630, 570);
    setWindowTitle(QStringLiteral("Form"));
    m_pVerticalLayout = new QVBoxLayout(this);
    m_pVerticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_pHorizontalLayout = new QHBoxLayout;
    m_pHorizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins m = m_pHorizontalLayout->contentsMargins();
    m_pHorizontalLayout->setContentsMargins(m.left(), m.top(), m.right(), 10);
    m_pSelectPicture = new ZtFileComboBox(this);
    m_pSelectPicture->setObjectName(QStringLiteral("m_pSelectPicture"));
    QSizePolicy boxPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    boxPolicy.setHorizontalStretch(1);
    m_pSelectPicture->setSizePolicy(boxPolicy);
    m_pSelectPicture->setFixedHeight(25);
    m_pHorizontalLayout->addWidget(m_pSelectPicture);
    m_pHorizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pVerticalLayout->addLayout(m_pHorizontalLayout);
    m_pShowPictureLabel = new QLabel(this);
    m_pShowPictureLabel->setObjectName(QStringLiteral("showPictureLabel"));
    QSizePolicy labelPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelPolicy.setVerticalStretch(1);
    m_pShowPictureLabel->setSizePolicy(labelPolicy);
    m_pShowPictureLabel->setFixedSize(800, 600);
    m_pVerticalLayout->addWidget(m_pShowPictureLabel);
    InitWindows();
    // Connected after InitWindows(), so setting up the box cannot open a file.
    connect(m_pSelectPicture, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { OpenFile(m_pSelectPicture->itemText(index)); });
}

void Widget_Menu_OpenPicture::InitWindows()
{
    m_pSelectPicture->setFixedWidth(550);
    m_pSelectPicture->setFileMode(QFileDialog::ExistingFile);
    m_pSelectPicture->setTitle(LoadStringFromID(674));
    if (ZTAppSettings* s = Model_ServiceLocator::getSettings())
        m_pSelectPicture->setCurrentDir(s->picturePath.value());
    m_pSelectPicture->setNameFilter(FileSearch::captureFilter());
}

void Widget_Menu_OpenPicture::openNewPicture(const QString& file)
{
    m_pSelectPicture->insertItem(0, file);
    if (m_pSelectPicture->count() > 1)
        m_pSelectPicture->removeItem(m_pSelectPicture->count() - 1);
    // insertItem(0) on an empty box makes the item current; on a full one the
    // current item moves to row 1 and is removed above: item 0 becomes current.
    m_pSelectPicture->setCurrentIndex(0);
    // The browser then starts beside the picture: "/a/b.jpg" gives "/a".
    const int slash = file.lastIndexOf(QLatin1Char('/'));
    m_pSelectPicture->setCurrentDir(slash < 0 ? file : file.left(slash));
}

QPixmap Widget_Menu_OpenPicture::loadPicture(const QString& file)
{
    QImageReader reader(file);
    // The content decides, not the suffix, so format() below names the real format and the JPEG
    // end check also covers a JPEG stored under another suffix.
    reader.setDecideFormatFromContent(true);
    // The header's size first, so that a picture bomb is never decoded.
    const QSize size = reader.size();
    // A format that cannot tell its size before decoding gives an invalid size and is refused here
    // too.
    if (!size.isValid() || size.isEmpty()) {
        Msg().error(LoadStringFromID(kNotAPicture).arg(QFileInfo(file).fileName()));
        return QPixmap();
    }
    // Widened to 64 bits before multiplying, as 65536 x 65536 would overflow an int. 10000 x 5000
    // is exactly the limit and still passes.
    if (qint64(size.width()) * size.height() > kMaxPixels) {
        Msg().error(LoadStringFromID(kTooLarge).arg(size.width()).arg(size.height()).arg(kMaxPixels / 1000000));
        return QPixmap();
    }
    const bool jpeg = reader.format() == "jpeg" || reader.format() == "jpg";
    QImage image;
    if (!reader.read(&image) || image.isNull() || (jpeg && !jpegComplete(file))) {
        Msg().error(LoadStringFromID(kNotAPicture).arg(QFileInfo(file).fileName()));
        return QPixmap();
    }
    return QPixmap::fromImage(image);
}

void Widget_Menu_OpenPicture::OpenFile(QString file)
{
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString suffix = (dot < 0 ? file : file.mid(dot + 1)).toLower();
    if (!FileSearch::captureSuffixs().contains(suffix)) {
        // Removing the entry changes the current index; without the blocker that signal would
        // enter OpenFile() again from inside itself.
        const QSignalBlocker quiet(m_pSelectPicture);
        m_pSelectPicture->removeItem(0);
        m_pShowPictureLabel->clear();
        return;
    }
    m_pixmap = QFileInfo(file).isFile() ? loadPicture(file) : QPixmap();
    if (m_pixmap.isNull()) {
        // loadPicture() has already shown its own reason for a file that exists, so only a missing
        // file is reported here. That keeps it to one message per failure.
        if (!QFileInfo(file).isFile())
            Msg().error(LoadStringFromID(kNotAPicture).arg(QFileInfo(file).fileName()));
        m_pShowPictureLabel->clear();
        return;
    }
    m_pShowPictureLabel->setPixmap(
        m_pixmap.scaled(m_pShowPictureLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
