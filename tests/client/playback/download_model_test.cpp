// The download file table: its texts per column and role, the checked rows
// in checking order with the header box's state, the check-all size, the
// done test, what closing it leaves in the page's records, and the
// delegate's check clicks (ignored while a download runs).
#include "inprocess_test.h"
#include "recfile_info.h"
#include "ztpbdownloadfilemodel.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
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
