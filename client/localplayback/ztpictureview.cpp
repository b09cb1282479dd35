/*
 * Shows one page of a file list as a grid of thumbnails and keeps a selection on it. The widget's
 * size decides the grid: resizeEvent lays out the cell rectangles, setPageCount derives the page
 * count from them, and showPage moves to a page that exists. The selection and the thumbnail cache
 * hold positions on the shown page, not file names, so they are dropped whenever the page, the
 * grid or the list shifts. Painting fills the cache as it goes. Copying and deleting are only
 * announced by signals; removePictures then takes files out of the list.
 */
#include "ztpictureview.h"

#include "cxmllanguage.h"
#include "filesearch.h"
#include "resfun.h"
#include "widget_menu_openpicture.h"
#include "widget_popup.h"
#include "ztpopmenuwidget.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// A thumbnail decoded straight to the cell's size; a picture whose header
// promises more pixels than the viewer takes is never decoded.
QImage loadThumbnail(const QString& path, const QSize& cell)
{
    if (!QFileInfo(path).isFile() && !path.startsWith(QLatin1Char(':')))
        return QImage();
    QImageReader reader(path);
    // The format is told from the content, so a picture with a wrong extension still loads.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A format that cannot tell its size up front gives an invalid QSize; such a picture is
    // decoded at its own size and scaled on the last line.
    if (size.isValid()) {
        // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, which an int cannot
        // hold.
        if (size.isEmpty() || qint64(size.width()) * size.height() > Widget_Menu_OpenPicture::kMaxPixels)
            return QImage();
        reader.setScaledSize(cell);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return QImage();
    return image.size() == cell ? image : image.scaled(cell, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

ZTPictureView::ZTPictureView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Without tracking, move events come only while a button is held, which is all the rubber band
    // needs.
    setMouseTracking(false);
    m_menu = new ztPopMenuWidget(this);
    m_menu->setObjectName(QStringLiteral("pictureViewMenu"));
    m_menu->setMinimumWidth(30);
    m_menu->setFixedHeight(80);
    QAction* reveal = m_menu->addAction(LoadStringFromID(1166));
    reveal->setObjectName(QStringLiteral("actionShowInFolder"));
    connect(reveal, &QAction::triggered, this, &ZTPictureView::showInFolder);
    m_menu->addSeparator();
    QAction* del = m_menu->addAction(LoadStringFromID(1141));
    del->setObjectName(QStringLiteral("actionDeleteFiles"));
    // Signal connected to signal: the view deletes nothing itself, it passes the request on.
    connect(del, &QAction::triggered, this, &ZTPictureView::ActionDelFileTrigger);
    QAction* copy = m_menu->addAction(LoadStringFromID(1164));
    copy->setObjectName(QStringLiteral("actionCopyFiles"));
    connect(copy, &QAction::triggered, this, &ZTPictureView::ActionCopyFileTrigger);
}

ZTPictureView::~ZTPictureView() = default;

void ZTPictureView::setViewType(unsigned isVideo, unsigned fileType)
{
    m_isVideo = isVideo;
    m_fileType = fileType;
    m_showPlayMark = isVideo != 0;
}

// The index of the last file divided by the capacity is its page: with 12 cells and 30 files, 29 /
// 12 = 2, the third page.
void ZTPictureView::addFiles(const QStringList& files)
{
    m_fileList << files;
    setPageCount();
    const int cap = capacity();
    if (cap > 0 && m_curPage >= 0 && (m_fileList.size() - 1) / cap == m_curPage)
        update();
}

void ZTPictureView::clear()
{
    m_fileList.clear();
    setPageCount();
}

// Going to the page already shown does nothing and emits nothing. Otherwise the cache and the
// selection must go, since position 0 now means another file.
void ZTPictureView::showPage(int page)
{
    if (page == m_curPage)
        return;
    m_curPage = page;
    m_thumbCache.clear();
    m_selected.clear();
    update();
    emit curPageChanged(m_curPage);
}

// Rounds up: 25 files in 12 cells give (25 + 11) / 12 = 3 pages. The current page is then pulled
// into range: -1 becomes 0 once there are files, page 2 becomes 0 when one page is left, and no
// files give -1, no page. Before the first layout the capacity is 0 and nothing is computed;
// resizeEvent calls again. The new count is stored before showPage, so a receiver of
// curPageChanged already reads it.
void ZTPictureView::setPageCount()
{
    const int cap = capacity();
    if (cap <= 0)
        return;
    const int count = (m_fileList.size() + cap - 1) / cap;
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    const int candidate = qMax(qMin(m_curPage < 0 ? 0 : m_curPage, count - 1), -1);
    showPage(candidate);
    emit pageCountChanged(count);
}

// Out-of-range pages are clamped: too high gives the last page, negative gives -1, which shows
// nothing.
void ZTPictureView::setCurPage(int page)
{
    showPage(qMax(qMin(page, m_pageCount - 1), -1));
}

// The last page may be partly filled: 25 files in 12 cells leave 25 - 24 = 1 cell on page 2.
int ZTPictureView::shownCells() const
{
    if (m_curPage < 0)
        return 0;
    const int cap = capacity();
    return qMax(0, qMin(cap, m_fileList.size() - m_curPage * cap));
}

// The gaps between cells and the unfilled cells of the last page both give -1.
int ZTPictureView::cellAt(const QPoint& pos) const
{
    const int n = qMin(shownCells(), m_cellRects.size());
    for (int i = 0; i < n; ++i)
        if (m_cellRects.at(i).contains(pos))
            return i;
    return -1;
}

QString ZTPictureView::fileAt(int position) const
{
    return m_fileList.value(m_curPage * capacity() + position);
}

// The files come in the order they were selected, not in the order on screen.
QStringList ZTPictureView::getSelectedFiles() const
{
    QStringList out;
    if (m_curPage < 0)
        return out;
    for (int i : m_selected)
        out << fileAt(i);
    return out;
}

void ZTPictureView::removePictures(const QStringList& files)
{
    for (const QString& f : files)
        m_fileList.removeOne(f);
    setPageCount();
    // Cleared here as well, because setPageCount resets them only when the page changes, while a
    // removal shifts the later files to other positions even on the same page.
    m_thumbCache.clear();
    m_selected.clear();
    update();
}

void ZTPictureView::showInFolder(bool)
{
    if (m_selected.isEmpty() || m_curPage < 0)
        return;
    QString path = fileAt(m_selected.first());
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    revealFileInFolder(path);
}

// Gives the picture to draw for a file: the file itself for snapshots, and for videos the snapshot
// stored for the record, or a stock cover where there is none.
QString ZTPictureView::createSnapImage(const QString& file) const
{
    if (!m_isVideo)
        return file;
    const QString snap = FileSearch::getRecordSnapName(file, false);
    if (QFileInfo(snap).isFile())
        return snap;
    return ResFun::GetPngResUrlByName(QStringLiteral("file/video_comm_cover"), true);
}

QSize ZTPictureView::minimumSizeHint() const
{
    return QSize(2 * m_spacing + m_cellSize.width(), 2 * m_spacing + m_cellSize.height());
}

bool ZTPictureView::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        if (m_curPage < 0)
            return QWidget::event(e);
        auto* help = static_cast<QHelpEvent*>(e);
        const int i = cellAt(help->pos());
        if (i >= 0) {
            QToolTip::showText(help->globalPos(), FileSearch::getFileInfo(fileAt(i)), this);
            return true;
        }
    }
    m_showPlayMark = m_isVideo != 0;
    return QWidget::event(e);
}

// Any button selects, so the menu opened on a right release acts on the cell pressed. Control
// toggles the cell, a plain press makes it the whole selection, and a press beside the cells
// leaves the selection alone.
void ZTPictureView::mousePressEvent(QMouseEvent* e)
{
    m_pressed = true;
    m_pressPos = e->pos();
    if (m_curPage < 0)
        return;
    const int i = cellAt(e->pos());
    if (i < 0)
        return;
    emit mouseClicked(fileAt(i));
    if (e->modifiers() & Qt::ControlModifier) {
        if (!m_selected.removeOne(i))
            m_selected << i;
    } else {
        m_selected = {i};
    }
    update();
}

// Without Control the selection is rebuilt at each move, so it shrinks again with the band; with
// Control cells are only added. The old selection is cleared at the first cell hit, so a band
// touching no cell keeps it.
void ZTPictureView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed || m_curPage < 0)
        return;
    const QPoint d = e->pos() - m_pressPos;
    if (d.manhattanLength() < QApplication::startDragDistance())
        return;
    const QRect band = QRect(m_pressPos, e->pos()).normalized();
    const int n = qMin(shownCells(), m_cellRects.size());
    bool first = true;
    for (int i = 0; i < n; ++i) {
        if (!m_cellRects.at(i).intersects(band))
            continue;
        if (first && !(e->modifiers() & Qt::ControlModifier))
            m_selected.clear();
        first = false;
        if (!m_selected.contains(i))
            m_selected << i;
    }
    update();
}

void ZTPictureView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton && !m_selected.isEmpty())
        m_menu->popup(mapToGlobal(e->pos()));
    m_pressed = false;
}

void ZTPictureView::mouseDoubleClickEvent(QMouseEvent* e)
{
    const int i = cellAt(e->pos());
    if (i >= 0)
        emit mouseDoubleClicked(fileAt(i));
}

void ZTPictureView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().brush(QPalette::Window));
    if (m_curPage < 0)
        return;
    const int n = qMin(shownCells(), m_cellRects.size());
    QImage mark;
    if (m_showPlayMark && n > 0) {
        mark = QImage(ResFun::GetPngResUrlByName(QStringLiteral("file/video_playBtn"), true));
        if (!mark.isNull())
            mark = mark.scaled(m_markSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    for (int i = 0; i < n; ++i) {
        QImage thumb;
        // Cells are loaded in order from 0, so the cache holds the keys 0 to size - 1 and its size
        // alone tells whether cell i is in it. Filling it in another order would break this test.
        if (m_thumbCache.size() > i) {
            thumb = m_thumbCache.value(i);
        } else {
            // A file that does not load is kept as a null entry, so it is
            // not read again at every paint.
            thumb = loadThumbnail(createSnapImage(fileAt(i)), m_cellSize);
            m_thumbCache.insert(i, thumb);
        }
        if (thumb.isNull())
            continue;
        const QRect cell = m_cellRects.at(i);
        p.drawImage(cell, thumb);
        if (!mark.isNull())
            p.drawImage(QRect(cell.left() + cell.width() / 2 - 19, cell.top() + cell.height() / 2 - 19, 38, 38),
                        mark);
    }
    p.setPen(QPen(QColor(255, 85, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    for (int i : m_selected) {
        const QRect cell = m_cellRects.value(i);
        p.drawRect(QRect(QPoint(cell.left() - 2, cell.top() - 2), QPoint(cell.left() + cell.width(),
                                                                          cell.top() + cell.height())));
    }
}

// Each cell takes its width plus one spacing, after one leading spacing: a width of 600 gives (600
// - 9) / 195 = 3 columns. Nothing is laid out again while the row and column counts stay the same.
void ZTPictureView::resizeEvent(QResizeEvent* e)
{
    const int s = m_spacing, w = m_cellSize.width(), h = m_cellSize.height();
    const int rows = (height() - s) / (s + h);
    const int cols = (width() - s) / (s + w);
    if (rows != m_rows || cols != m_cols) {
        m_rows = qMax(rows, 0);
        m_cols = qMax(cols, 0);
        m_selected.clear();
        m_thumbCache.clear();
        m_cellRects.clear();
        for (int i = 0; i < m_rows * m_cols; ++i) {
            const int c = i % m_cols, r = i / m_cols;
            // QRect includes its bottom right corner, hence the - 1: the second column runs from
            // 204 to 389, which is 186 pixels.
            m_cellRects << QRect(QPoint(s + c * (s + w), s + r * (s + h)),
                                 QPoint((s + w) * (c + 1) - 1, (s + h) * (r + 1) - 1));
        }
        setPageCount();
        update();
    }
    QWidget::resizeEvent(e);
}
