/*
 * Draws named base64 pictures as a four-column grid of thumbnails and turns mouse input into a
 * selection over them. getImageMap replaces pictures, cells and selection together and marks the
 * grid dirty; the next paint decodes the pictures into a cached pixmap and fills in the cell
 * rectangles that the mouse is tested against. Later paints only lay selection frames over that
 * cache. Adding and deleting leave the shown set alone: they emit signals, and a change appears
 * when a new set comes in through getImageMap.
 */
#include "ztsceneimagewidget.h"

#include "cxmllanguage.h"
#include "ztaiconfirm.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "resfun.h"
#include "ztboundedpicture.h"
#include "ztfiledialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Four rows of four fit the fixed 920 by 780 window: the last cell starts at 690, 590 and ends 200
// by 150 further, at 890, 740, with its name below.
constexpr int kMaxPictures = 16;
constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;
const zt::PictureBound kBound{8192, 8192, 40LL * 1000 * 1000, 48LL * 1024 * 1024};
constexpr int kFormats = zt::PictureJpeg | zt::PicturePng | zt::PictureBmp;

QPoint rounded(const QMouseEvent* event)
{
    return event->localPos().toPoint();
}

} // namespace

ztSceneImageWidget::ztSceneImageWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    auto* outer = new QVBoxLayout(this);
    int l, t, r, b;
    outer->getContentsMargins(&l, &t, &r, &b);
    outer->setContentsMargins(l, t, 0, b);
    auto* top = new QHBoxLayout;
    top->getContentsMargins(&l, &t, &r, &b);
    top->setContentsMargins(10, t, 5, b);
    m_LabHint = new QLabel(this);
    m_LabHint->setObjectName(QStringLiteral("m_LabHint"));
    m_btnAdd = new QPushButton(this);
    m_btnDelete = new QPushButton(this);
    top->addWidget(m_LabHint);
    top->addStretch(1);
    top->addWidget(m_btnAdd);
    top->addWidget(m_btnDelete);
    outer->addLayout(top);
    outer->addStretch(1);
    init();
    createConnect();
}

void ztSceneImageWidget::init()
{
    setFixedSize(920, 780);
    m_LabHint->setText(LoadStringFromID(1688));
    for (QPushButton* b : {m_btnAdd, m_btnDelete}) {
        b->setFixedSize(30, 30);
        b->setText(QString());
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    // Both are "tablebtn" for the theme; their own names tell them apart in accessibility.
    m_btnAdd->setAccessibleName(QStringLiteral("m_btnAdd"));
    m_btnDelete->setAccessibleName(QStringLiteral("m_btnDelete"));
    m_btnAdd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"), true)));
    m_btnDelete->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"), true)));
}

void ztSceneImageWidget::createConnect()
{
    connect(this, &ztSceneImageWidget::mouseDoubleSig, this, &ztSceneImageWidget::mouseDoubleSlot);
    connect(m_btnDelete, &QPushButton::clicked, this, &ztSceneImageWidget::deleteBtnClicked);
    connect(m_btnAdd, &QPushButton::clicked, this, &ztSceneImageWidget::addBtnClicked);
}

// m_cells and m_selected get the same keys as m_pictures. The cells stay null until the next paint
// lays them out, and updateState never counts a null cell as hit. The old selection is dropped,
// even for names that are in the new set too.
void ztSceneImageWidget::getImageMap(QMap<QString, QByteArray> pictures)
{
    m_dirty = true;
    m_pictures = pictures;
    m_cells.clear();
    m_selected.clear();
    for (auto it = m_pictures.constBegin(); it != m_pictures.constEnd(); ++it) {
        m_cells.insert(it.key(), QRect());
        m_selected.insert(it.key(), false);
    }
    update();
}

QImage ztSceneImageWidget::decode(const QByteArray& base64)
{
    QImage image;
    if (!zt::decodeBoundedPicture(QByteArray::fromBase64(base64), kFormats, kBound, &image))
        return QImage();
    return image;
}

// Fits a picture into the 200 by 150 cell without enlarging it. One that fits is centred at its
// own size. Otherwise the side that exceeds its limit by the larger factor decides: 400 by 200 has
// factors 2 and 1.33, so it becomes 200 by 100, moved down by 25; 300 by 600 has 1.5 and 4, so it
// becomes 75 by 150, moved right by 62. An empty size gives a null rectangle.
QRect ztSceneImageWidget::thumbnailTarget(const QPoint& origin, const QSize& picture)
{
    const int w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return QRect();
    if (w <= 200 && h <= 150)
        return QRect(origin.x() + (200 - w) / 2, origin.y() + (150 - h) / 2, w, h);
    const float rh = float(h) / 150.0f, rw = float(w) / 200.0f;
    if (h > 150 && (w <= 200 || rh > rw)) {
        const int sw = int(qint64(w) * 150 / h);
        return QRect(origin.x() + (200 - sw) / 2, origin.y(), sw, 150);
    }
    const int sh = int(qint64(h) * 200 / w);
    return QRect(origin.x(), origin.y() + (150 - sh) / 2, 200, sh);
}

void ztSceneImageWidget::paintEvent(QPaintEvent*)
{
    // The expensive path, taken once for each new picture set. It draws no frames and needs none:
    // getImageMap has cleared the selection, and the null cells could not be hit before this
    // paint.
    if (m_dirty) {
        m_dirty = false;
        m_grid = QPixmap(size());
        QPainter p(&m_grid);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.fillRect(rect(), palette().brush(QPalette::Window));
        int i = 0;
        for (auto it = m_pictures.constBegin(); it != m_pictures.constEnd(); ++it, ++i) {
            // Cells follow the map's key order, so pictures are sorted by name. The seventh, i =
            // 6, lands in column 2 of row 1, at 470, 230.
            const QPoint origin(30 + 220 * (i % 4), 50 + 180 * (i / 4));
            // A picture that does not decode leaves its cell empty; the cell stays usable.
            const QImage image = decode(it.value());
            if (!image.isNull()) {
                const QRect target = thumbnailTarget(origin, image.size());
                // The target already has the picture's proportions, so the ratio can be ignored
                // here and the pixmap fills the target exactly.
                const QPixmap pix = QPixmap::fromImage(image).scaled(target.size(), Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
                p.drawPixmap(target.topLeft(), pix);
            }
            // The hit area is the whole cell, not the smaller thumbnail drawn inside it.
            m_cells.insert(it.key(), QRect(origin, QSize(200, 150)));
            p.setPen(Qt::black);
            const QRect br = p.fontMetrics().boundingRect(it.key());
            // A name wider than the cell starts at the cell's left edge, so that its beginning
            // stays under its own picture.
            const int x = br.width() <= 200 ? origin.x() + (200 - br.width()) / 2 : origin.x();
            p.drawText(QPoint(x, origin.y() + 152 + br.height()), it.key());
        }
        QPainter w(this);
        w.setRenderHint(QPainter::SmoothPixmapTransform);
        w.drawPixmap(0, 0, m_grid);
        return;
    }
    // Frames go onto a copy, so m_grid stays without them and a deselected frame disappears with
    // no decoding. The inner block ends the painter on the copy before the copy itself is drawn.
    QPixmap framed = m_grid;
    {
        QPainter p(&framed);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setPen(QPen(QColor(255, 85, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        for (auto it = m_selected.constBegin(); it != m_selected.constEnd(); ++it)
            if (it.value())
                p.drawRect(m_cells.value(it.key()).adjusted(-1, -1, 1, 1));
    }
    QPainter w(this);
    w.setRenderHint(QPainter::SmoothPixmapTransform);
    w.drawPixmap(0, 0, framed);
}

// Applies the rectangle between press and end point to the selection. Mode 0 selects exactly the
// cells it touches; mode 1 flips the touched cells and leaves the others. With A selected, mode 1
// on B gives A and B, and mode 1 on A again leaves B. A plain click still hits, as a rectangle
// with equal corners is one pixel in size.
void ztSceneImageWidget::updateState(int mode)
{
    const QRect sel = QRect(m_pressPoint, m_endPoint).normalized();
    for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
        const bool overlap = !it.value().isNull() && sel.intersects(it.value());
        bool& state = m_selected[it.key()];
        if (overlap)
            state = !(mode == 1 && state);
        else if (mode == 0)
            state = false;
    }
}

QStringList ztSceneImageWidget::selectedNames() const
{
    QStringList out;
    for (auto it = m_selected.constBegin(); it != m_selected.constEnd(); ++it)
        if (it.value())
            out << it.key();
    return out;
}

// Control flips a cell here, on the press. The move and release handlers skip updateState while
// Control is down, since a second call would flip the same cell back.
void ztSceneImageWidget::mousePressEvent(QMouseEvent* event)
{
    m_pressPoint = m_endPoint = rounded(event);
    updateState(event->modifiers() & Qt::ControlModifier ? 1 : 0);
    event->accept();
    update();
}

void ztSceneImageWidget::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint at = rounded(event);
    // The distance is measured from the last accepted point, not from the press, so a slow drag
    // still advances in steps of more than 10 pixels. The release takes its point without this
    // threshold.
    if (qAbs(at.x() - m_endPoint.x()) <= 10 && qAbs(at.y() - m_endPoint.y()) <= 10)
        return;
    m_endPoint = at;
    if (!(event->modifiers() & Qt::ControlModifier))
        updateState(0);
    update();
}

void ztSceneImageWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_endPoint = rounded(event);
    if (!(event->modifiers() & Qt::ControlModifier))
        updateState(0);
    event->accept();
    update();
}

// Selects with mode 0, so at most the one cell under the pointer remains selected before the
// preview is asked for. A double click between cells empties the selection, and mouseDoubleSlot
// then returns at once.
void ztSceneImageWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressPoint = m_endPoint = rounded(event);
    updateState(0);
    update();
    emit mouseDoubleSig();
}

void ztSceneImageWidget::mouseDoubleSlot()
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return;
    auto* label = new QLabel;
    label->setObjectName(QStringLiteral("scenePicturePreview"));
    label->setFixedSize(700, 500);
    label->setAlignment(Qt::AlignCenter);
    // If the picture does not decode, the dialog still opens, with an empty label under the
    // picture's name.
    const QImage image = decode(m_pictures.value(names.first()));
    if (!image.isNull())
        label->setPixmap(QPixmap::fromImage(image).scaled(700, 500, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Dialog_Base frame(label, names.first(), nullptr, true, 0);
    frame.exec();
}

void ztSceneImageWidget::deleteBtnClicked()
{
    // The question is asked only when something is selected. The pictures stay on show after the
    // signal, until getImageMap brings the set without them.
    const QStringList names = selectedNames();
    if (!names.isEmpty() && confirmIrreversible(LoadStringFromID(10307)))
        emit deleteImage(names, this);
}

void ztSceneImageWidget::addBtnClicked()
{
    // Checked before the dialog, so nobody picks a file in vain. addFile checks again because it
    // is a public slot that can be called directly.
    if (m_pictures.size() >= kMaxPictures) {
        Msg().warning(LoadStringFromID(1419));
        return;
    }
    ZTFileDialog dialog;
    dialog.m_caption = LoadStringFromID(1687);
    dialog.m_fileMode = 1;
    dialog.m_directory = QCoreApplication::applicationDirPath();
    dialog.m_nameFilter = QStringLiteral("(*.jpg *.png *.bmp)");
    dialog.showDialog();
    if (!dialog.m_selectedFile.isEmpty())
        addFile(dialog.m_selectedFile);
}

// Checks run from cheap to costly: the count, the file size, then decoding. What is sent is the
// decoded image saved again in the format its extension names, not the bytes of the file.
void ztSceneImageWidget::addFile(const QString& path)
{
    if (m_pictures.size() >= kMaxPictures) {
        Msg().warning(LoadStringFromID(1419));
        return;
    }
    if (QFileInfo(path).size() > kMaxFileBytes) {
        Msg().warning(LoadStringFromID(1690));
        return;
    }
    // The operator's own file, but read through the same bounded decoder.
    QImage image;
    // Without a slash lastIndexOf gives -1, so the whole path is the name. From "pics/hall.JPG"
    // comes "hall.JPG", and below that the format "jpg".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    if (!zt::decodeBoundedPictureFile(path, kFormats, kBound, &image)) {
        Msg().error(LoadStringFromID(10310).arg(name));
        return;
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        Msg().error(LoadStringFromID(10311).arg(name));
        return;
    }
    const QByteArray format = name.mid(dot + 1).toLatin1().toLower();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Qt lists its formats in lower case, which is why the extension was lowered. A name that ends
    // in a dot gives an empty format and is refused here.
    if (!QImageWriter::supportedImageFormats().contains(format) || !image.save(&buffer, format.constData())) {
        Msg().error(LoadStringFromID(10312).arg(name));
        return;
    }
    emit addImage(name, QString::fromLatin1(bytes.toBase64()), this);
}
