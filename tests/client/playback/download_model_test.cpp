// The download file table: its texts per column and role, the checked rows
// in checking order with the header box's state, the check-all size, the
// done test, what closing it leaves in the page's records, the
// delegate's check clicks (ignored while a download runs) and the saved
// file's folder drawn with both its ends in the table's font.
#include "inprocess_test.h"
#include "recfile_info.h"
#include "ztpbdownloadfilemodel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <climits>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace {

QList<_recfile_info_t> sixFiles()
{
    QList<_recfile_info_t> list;
    for (int i = 0; i < 6; ++i) {
        _recfile_info_t r;
        r.searchIndex = uint32_t(100 + i);
        r.begin = makeRecDateTime(2024, 10, 27, i, 30, 0);
        r.end = makeRecDateTime(2024, 10, 27, i, 40, 0);
        r.size = uint32_t(1048576 * (i + 1));
        list << r;
    }
    return list;
}

} // namespace

TEST(DownloadFileModel, TextsByColumnAndRole)
{
    QList<_recfile_info_t> list = sixFiles();
    list[2].begin = makeRecDateTime(2024, 10, 27, 2, 30, 0) | (DateTime(2) << 56);
    list[2].end = makeRecDateTime(2024, 10, 27, 2, 40, 0) | (DateTime(1) << 56);
    list[3].size = 1572864;
    list[4].size = 0;
    ZTPBDownloadFileModel m;
    EXPECT_EQ(m.rowCount(), 0);
    m.setRecfileInfo(&list);
    EXPECT_EQ(m.rowCount(), 6);
    EXPECT_EQ(m.columnCount(), 6);
    auto text = [&](int row, int col) { return m.data(m.index(row, col), Qt::DisplayRole).toString(); };
    EXPECT_EQ(text(2, 1), QStringLiteral("2024-10-27 DST2-02:30:00"));
    EXPECT_EQ(text(1, 1), QStringLiteral("2024-10-27 01:30:00"));
    EXPECT_EQ(text(2, 2), QStringLiteral("2024-10-27 02:40:00")) << "the end never shows a marker";
    EXPECT_EQ(text(0, 3), QStringLiteral("1.00M"));
    EXPECT_EQ(text(3, 3), QStringLiteral("1.50M"));
    EXPECT_EQ(text(4, 3), QStringLiteral("0.00M"));
    // States 0, 1 and 3 as text; 2 shows a bar only once it has a percent.
    const struct {
        int state, percent;
        bool text;
        QVariant bar;
    } states[] = {{0, 0, true, {}}, {1, 0, true, {}}, {2, 0, false, {}}, {2, 40, false, 40}, {3, 100, true, {}}};
    for (const auto& s : states) {
        m.updateDownloadState(0, s.percent, s.state);
        EXPECT_EQ(!text(0, 4).isEmpty(), s.text) << s.state;
        EXPECT_EQ(m.data(m.index(0, 4), ZTPBDownloadFileModel::PercentRole), s.bar) << s.state;
    }
    EXPECT_FALSE(m.data(m.index(0, 5), ZTPBDownloadFileModel::PathRole).isValid()) << "no path yet";
    m.updateDownloadFilePath(0, QStringLiteral("/x/y.mp4"));
    EXPECT_EQ(m.data(m.index(0, 5), ZTPBDownloadFileModel::PathRole).toString(), QStringLiteral("/x/y.mp4"));
    EXPECT_FALSE(m.data(m.index(6, 1), Qt::DisplayRole).isValid());
    EXPECT_TRUE(m.flags(m.index(0, 0)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
}

TEST(DownloadFileModel, CheckingOrderHeaderStateAndDone)
{
    QList<_recfile_info_t> list = sixFiles();
    {
        ZTPBDownloadFileModel m;
        m.setRecfileInfo(&list);
        QSignalSpy header(&m, &ZTPBDownloadFileModel::checkStateToHeaderView);
        QSignalSpy size(&m, &ZTPBDownloadFileModel::updateSelectFileSizeReq);
        EXPECT_TRUE(m.IsDownloadCompleted()) << "nothing checked";
        for (int row : {5, 1, 3})
            EXPECT_TRUE(m.setData(m.index(row, 0), 2, ZTPBDownloadFileModel::CheckRole));
        EXPECT_EQ(m.getChkFileLs(), (QList<int>{5, 1, 3}));
        EXPECT_EQ(list[5].downloadState, 1);
        m.setData(m.index(1, 0), 0, ZTPBDownloadFileModel::CheckRole);
        EXPECT_EQ(m.getChkFileLs(), (QList<int>{5, 3}));
        EXPECT_EQ(list[1].downloadState, 0);
        EXPECT_EQ(header.last().at(0).toInt(), 1) << "some rows";
        EXPECT_FALSE(m.setData(m.index(9, 0), 2, ZTPBDownloadFileModel::CheckRole));
        EXPECT_FALSE(m.setData(m.index(0, 0), 2, Qt::EditRole));

        m.updateDownloadState(5, 0, 3);
        EXPECT_FALSE(m.IsDownloadCompleted());
        m.updateDownloadState(3, 0, 3);
        EXPECT_TRUE(m.IsDownloadCompleted());

        // Check all: row order, every state waiting (done rows too), the sum.
        header.clear();
        m.headerViewStateToTable(2);
        EXPECT_EQ(m.getChkFileLs(), (QList<int>{0, 1, 2, 3, 4, 5}));
        for (const _recfile_info_t& r : list)
            EXPECT_EQ(r.downloadState, 1);
        ASSERT_EQ(size.size(), 1);
        EXPECT_DOUBLE_EQ(size.last().at(0).toDouble(), 21.0);
        EXPECT_TRUE(header.isEmpty());
        m.updateHeaderView();
        EXPECT_EQ(header.last().at(0).toInt(), 2);
        m.headerViewStateToTable(0);
        EXPECT_TRUE(m.getChkFileLs().isEmpty());
        EXPECT_DOUBLE_EQ(size.last().at(0).toDouble(), 0.0);
        m.headerViewStateToTable(2);
        m.updateDownloadState(2, 55, 2);
    }
    // The dialog closed: the page's records forget the download.
    for (const _recfile_info_t& r : list) {
        EXPECT_EQ(r.downloadState, 0);
        EXPECT_EQ(r.downloadPercent, 0);
    }
}

TEST(DownloadFileModel, TheDelegateFlipsChecksUnlessDownloading)
{
    QList<_recfile_info_t> list = sixFiles();
    ZTPBDownloadFileModel m;
    m.setRecfileInfo(&list);
    ZTPBDownloadFileDelegate d;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 50);
    const QPoint inside = ZTPBDownloadFileDelegate::getCheckBoxRect(option).center();
    EXPECT_NEAR(ZTPBDownloadFileDelegate::getCheckBoxRect(option).center().x(), 20, 1) << "at a quarter of the cell";
    auto press = [&](const QPoint& at) {
        QMouseEvent e(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return d.editorEvent(&e, &m, option, m.index(2, 0));
    };
    EXPECT_TRUE(press(inside));
    EXPECT_EQ(m.getChkFileLs(), QList<int>{2});
    EXPECT_TRUE(press(inside));
    EXPECT_TRUE(m.getChkFileLs().isEmpty());
    press(QPoint(75, 45));
    EXPECT_TRUE(m.getChkFileLs().isEmpty()) << "outside the box";
    d.setDownloading(true);
    EXPECT_FALSE(press(inside));
    EXPECT_TRUE(m.getChkFileLs().isEmpty()) << "no change while downloading";
}

namespace {

bool strongInk(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return qBlue(p) > 200 && qRed(p) < 110 && qGreen(p) < 110;
}

// The folder cell of a row saved to `path`, painted by the delegate in a
// cell `width` wide whose font is `font`, on white.
QImage folderCell(const QString& path, int width, const QFont& font)
{
    QStandardItemModel m(1, 6);
    m.setData(m.index(0, 5), path, ZTPBDownloadFileModel::PathRole);
    ZTPBDownloadFileDelegate d;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 50);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    QImage img(width + 200, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setFont(font);
    d.paint(&painter, option, m.index(0, 5));
    return img;
}

// The last `span` columns of the path's ink (above its underline), as
// they end at the ink's right edge; null when there is no ink.
QImage inkEnd(const QImage& cell, int span)
{
    int right = -1;
    const int lineRow = cell.height() - 1 - 8;
    for (int x = 0; x < cell.width(); ++x)
        for (int y = 0; y < lineRow - 1; ++y)
            if (strongInk(cell, x, y))
                right = qMax(right, x);
    if (right < span)
        return QImage();
    return cell.copy(right - span + 1, 0, span, lineRow - 1);
}

} // namespace

// A saved file's folder shows both its ends in the table's own font, which
// the style sheet makes other than the application's: the end of a long
// path is the same as in a cell wide enough for all of it.
TEST(DownloadFileModel, TheFolderKeepsItsEndInTheTablesFont)
{
    const QString path = QStringLiteral("/home/an-operator-with-a-long-name/zentor/download/"
                                        "ONVIF camera 12/20261231_183000_ch12_main.mp4");
    for (const int px : {QApplication::font().pixelSize() > 0 ? QApplication::font().pixelSize() * 2 : 24, 9}) {
        SCOPED_TRACE(px);
        QFont font = QApplication::font();
        font.setPixelSize(px);
        const QImage whole = inkEnd(folderCell(path, 3000, font), 40);
        const QImage narrow = inkEnd(folderCell(path, 220, font), 40);
        ASSERT_FALSE(whole.isNull());
        ASSERT_FALSE(narrow.isNull());
        // The glyphs may sit a fraction of a pixel apart and their edges
        // differ (about a quarter of the ink at 24 pixels); a cut end differs
        // in half of it or more.
        int ink = 0, best = INT_MAX;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                ink += strongInk(whole, x, y);
        for (int shift = -2; shift <= 2; ++shift) {
            int differ = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 2; x + 2 < whole.width(); ++x)
                    differ += strongInk(whole, x, y) != strongInk(narrow, x + shift, y);
            best = qMin(best, differ);
        }
        ASSERT_GT(ink, 20);
        EXPECT_LT(best, ink / 3) << "the path's end is cut: " << best << " of " << ink << " ink pixels differ";
    }
}
