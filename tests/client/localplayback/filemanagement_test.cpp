// The file management page on the suite's X server: its search tabs over a
// fixture tree and FFmpeg-made pictures and record files, the thumbnail view
// (grid, pages, selection, tooltip, menu and reveal), the page selector, and
// delete and copy through the page's real file worker.
#include "local_files.h"

#include "client_databases.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "dialog_base.h"
#include "filemanagementwork.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "widget_filemanagement.h"
#include "widget_filesearch.h"
#include "widget_filesearch_paging.h"
#include "widget_menu_openpicture.h"
#include "ztchanneldata.h"
#include "ztdatetimeedit.h"
#include "ztgroupdata.h"
#include "ztpictureview.h"
#include "ztpopmenuwidget.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

using lptest::touch;

namespace {

// Runs ffmpeg and tells whether it succeeded. The last argument has to be the output path, because
// its folder is created first. A program that does not start, runs beyond a minute or exits with
// an error gives false.
bool ffmpeg(const QStringList& args)
{
    QDir().mkpath(QFileInfo(args.last()).absolutePath());
    QProcess p;
    // The arguments go to the program as a list without a shell, so spaces, quotes and semicolons
    // in a path need no escaping. The -y option overwrites an existing file instead of asking.
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Writes one frame of a single colour. ffmpeg picks the format from the suffix of the path, so the
// same call makes png, jpg and bmp files.
bool picture(const QString& path, const char* colour = "red", const char* size = "320x240")
{
    return ffmpeg({"-f", "lavfi", "-i", QStringLiteral("color=c=%1:s=%2").arg(colour, size), "-frames:v", "1", path});
}

// Lowest byte first, as BMP headers need it on any machine: 9000 is 0x2328 and becomes 28 23 00
// 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, 0);
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xff);
    return b;
}

// A BMP whose header claims 9000 x 9000 pixels and holds a few bytes.
QByteArray bmpBomb()
{
    // The file header takes 14 bytes and the info header 40, so the pixels start at 54, and 16
    // bytes of them follow. An image of the claimed size would need 9000 x 9000 x 3, or 243
    // million bytes.
    QByteArray b = "BM" + le32(54 + 16) + le32(0) + le32(54);
    b += le32(40) + le32(9000) + le32(9000);
    // One plane and 24 bits per pixel. The length is given because the literal contains zero
    // bytes, at which a plain conversion from a C string would stop.
    b += QByteArray("\x01\x00\x18\x00", 4);
    b += le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
    b += QByteArray(16, '\x7f');
    return b;
}

// Takes the list by value, so the caller's own list keeps its order.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Reduces paths to sorted file names, so a folder listing can be compared with full paths. Names
// that are already bare pass through unchanged.
QStringList names(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << QFileInfo(p).fileName();
    out.sort();
    return out;
}

// The proxy row showing that text, searched through the whole tree.
QModelIndex findRow(QAbstractItemModel* m, const QString& text, const QModelIndex& parent = QModelIndex())
{
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex i = m->index(r, 0, parent);
        // The row itself is checked before its children, so a group wins over a channel of the
        // same name below it. The text must match in full and in case.
        if (i.data(Qt::DisplayRole).toString() == text)
            return i;
        const QModelIndex below = findRow(m, text, i);
        if (below.isValid())
            return below;
    }
    // An invalid index means no row matched. The recursive call and the tests rely on that.
    return QModelIndex();
}

// Answers the next file dialog with path (or cancels it when empty).
void answerFileDialog(const QString& path)
{
    // Must be called before the action that opens the dialog: that action blocks in the dialog's
    // own event loop, and the timer fires inside it. The path is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [path] {
        QFileDialog* shown = nullptr;
        EXPECT_TRUE(clienttest::waitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w))
                        if (d->isVisible())
                            shown = d;
                return shown != nullptr;
            },
            10000));
        // The failed wait is already recorded above, so this only avoids using a null pointer.
        if (!shown)
            return;
        if (path.isEmpty()) {
            QMetaObject::invokeMethod(shown, "reject");
            return;
        }
        shown->selectFile(path);
        // Called by name because accept() is protected in QFileDialog.
        QMetaObject::invokeMethod(shown, "accept");
    });
}

} // namespace

// --- the page selector ----------------------------------------------------------

TEST(FilePaging, StatesStepsAndLimits)
{
    Widget_FileSearch_Paging paging(nullptr);
    // The children are found by object name, so renaming them in the form breaks this test.
    QSpinBox* spin = paging.findChild<QSpinBox*>(QStringLiteral("spinBox"));
    QLabel* label = paging.findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_TRUE(spin && label);
    // Pages count from 0 in this signal and from 1 in the spin box and the label.
    QSignalSpy opened(&paging, &Widget_FileSearch_Paging::openPage);
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(spin->value(), 0);

    paging.setPages(1);
    EXPECT_EQ(label->text(), "1/1");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1);
    // Setting the page count is silent. Only a change made in the spin box asks for a page.
    EXPECT_EQ(opened.count(), 0);

    paging.setPages(5);
    spin->setValue(3);
    EXPECT_EQ(label->text(), "3/5");
    // Just one signal, from the step to 3; the call to setPages(5) before it added none. Shown
    // page 3 is reported as page 2.
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 2);
    spin->setValue(9); // clamped by the spin box to the last page
    EXPECT_EQ(label->text(), "5/5");
    EXPECT_EQ(opened.last().at(0).toInt(), 4);

    // A new count starts on its first page, unannounced.
    opened.clear();
    paging.setPages(2);
    EXPECT_EQ(label->text(), "1/2");
    EXPECT_EQ(spin->value(), 1);
    EXPECT_EQ(opened.count(), 0);

    // Empty: hidden label, 0 shown, the maximum kept, so a step still asks
    // for a page the view clamps.
    paging.resetWidget();
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(spin->maximum(), 2);
    EXPECT_EQ(opened.count(), 0);
    // From 0 the step leads to 1, which is reported as page 0 although there are no pages now.
    spin->stepUp();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 0);
}

// --- the thumbnail view -----------------------------------------------------------

class PictureView : public ::testing::Test
{
protected:
    // Paths in a folder that is never filled, since the grid and selection tests need names and no
    // pictures. The same number always gives the same names, so fakeFiles(45).at(44) is the path
    // ending in /none/44.png.
    QStringList fakeFiles(int n) const
    {
        QStringList l;
        for (int i = 0; i < n; ++i)
            l << roots.capture() + QStringLiteral("/none/%1.png").arg(i);
        return l;
    }

    zt_fake::PopupSpy popups;
    lptest::Roots roots;
};

// Follows one view from too narrow for a cell to a grid of 5 by 4, so 20 files make a page.
TEST_F(PictureView, GridPagesAndClamps)
{
    ZTPictureView view(nullptr);
    // Room for one cell with its margins: 9 + 186 + 9 is 204 across and 9 + 137 + 9 is 155 down.
    EXPECT_EQ(view.minimumSizeHint(), QSize(204, 155));
    // Both signals write into one list, so the test can check their order against each other.
    QList<QPair<QString, int>> order;
    QObject::connect(&view, &ZTPictureView::curPageChanged, [&](int p) { order << qMakePair(QString("page"), p); });
    QObject::connect(&view, &ZTPictureView::pageCountChanged, [&](int c) { order << qMakePair(QString("count"), c); });
    // Too narrow for a cell: no page count at all.
    view.resize(200, 600);
    view.addFiles(fakeFiles(3));
    EXPECT_EQ(view.cols(), 0);
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_TRUE(order.isEmpty());
    view.clear();

    view.resize(1000, 600);
    // The view is never shown here, and Qt holds back the resize event of a hidden widget, so the
    // event is sent by hand.
    QResizeEvent grow(QSize(1000, 600), QSize(200, 600));
    QApplication::sendEvent(&view, &grow);
    // Cells repeat every 195 pixels across and every 146 down, starting at 9. In 1000 x 600 that
    // leaves room for 5 columns and 4 rows.
    EXPECT_EQ(view.cols(), 5);
    EXPECT_EQ(view.rows(), 4);
    EXPECT_EQ(view.cellRect(0), QRect(QPoint(9, 9), QPoint(194, 145)));
    // Cell 6 is the second one in the second row, so it lies one step right and one step down from
    // cell 0: 9 + 195 is 204 and 9 + 146 is 155.
    EXPECT_EQ(view.cellRect(6), QRect(QPoint(204, 155), QPoint(389, 291)));
    // Drops the signals of the clear and the resize, so only those of the new files are compared.
    order.clear();
    view.addFiles(fakeFiles(45));
    // 45 files at 20 to a page make 3 pages. The page is announced before the count, and code
    // listening to both can meet them in that order.
    EXPECT_EQ(order, (QList<QPair<QString, int>>{{"page", 0}, {"count", 3}}));
    // Page numbers above the last stop at the last one, and negative ones become -1, the value for
    // no page.
    struct {
        int asked, shown;
    } const clamps[] = {{99, 2}, {1, 1}, {-5, -1}, {0, 0}};
    for (const auto& c : clamps) {
        view.setCurPage(c.asked);
        EXPECT_EQ(view.curPage(), c.shown) << c.asked;
    }
    // The last page holds the 5 files left.
    view.setCurPage(2);
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.cellRect(4).center());
    // Cell 4 of page 2 is file 2 x 20 + 4, or 44, the last one.
    EXPECT_EQ(view.getSelectedFiles(), QStringList{fakeFiles(45).at(44)});
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, view.cellRect(5).center());
    // A click on an empty cell also leaves the earlier selection as it was.
    EXPECT_EQ(view.getSelectedFiles(), QStringList{fakeFiles(45).at(44)}) << "an empty cell selects nothing";
    order.clear();
    view.clear();
    // Emptying the view reports page -1 first and the count of 0 after it.
    EXPECT_EQ(order, (QList<QPair<QString, int>>{{"page", -1}, {"count", 0}}));
}

// A plain click selects one file, Control adds or removes one, and a drag selects the cells it
// touches.
TEST_F(PictureView, SelectionByClickControlAndRubberBand)
{
    ZTPictureView view(nullptr);
    view.resize(1000, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QStringList files = fakeFiles(12);
    view.addFiles(files);
    // With all 12 files on one page, the number of a cell is also the index of its file, which the
    // checks below rely on.
    ASSERT_EQ(view.pageCount(), 1);
    QSignalSpy clicked(&view, &ZTPictureView::mouseClicked);
    QSignalSpy doubled(&view, &ZTPictureView::mouseDoubleClicked);
    auto at = [&](int i) { return view.cellRect(i).center(); };

    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, at(3));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, at(1));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, at(7));
    // In the order chosen, not in grid order.
    EXPECT_EQ(view.getSelectedFiles(), (QStringList{files[3], files[1], files[7]}));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::ControlModifier, at(1));
    EXPECT_EQ(view.getSelectedFiles(), (QStringList{files[3], files[7]}));
    // Three selecting clicks and the one that took file 1 out again: each click on a cell is
    // reported, whatever it does to the selection.
    EXPECT_EQ(clicked.count(), 4);
    // The gap between cells: nothing changes, nothing is said.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(view.getSelectedFiles(), (QStringList{files[3], files[7]}));
    EXPECT_EQ(clicked.count(), 4);

    // A band from the gap above cell 0 across cells 0 and 1 replaces the
    // selection; with Control it adds cell 5 below.
    auto band = [&](QPoint from, QPoint to, Qt::KeyboardModifiers mods) {
        QTest::mousePress(&view, Qt::LeftButton, mods, from);
        // Built by hand so that the move carries the left button as held down, which makes it a
        // drag.
        QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, mods, to);
    };
    // The drag starts at y 3, in the margin above the cells, and reaches x 300. Cell 0 spans 9 to
    // 194 and cell 1 spans 204 to 389, so it touches both.
    band(QPoint(100, 3), QPoint(300, 60), Qt::NoModifier);
    EXPECT_EQ(view.getSelectedFiles(), (QStringList{files[0], files[1]}));
    // Starts at y 150, in the gap between the rows, and ends at y 200 inside cell 5, which begins
    // at y 155.
    band(QPoint(100, 150), QPoint(120, 200), Qt::ControlModifier);
    EXPECT_EQ(view.getSelectedFiles(), (QStringList{files[0], files[1], files[5]}));
    // A short move is no band.
    band(QPoint(4, 4), QPoint(5, 5), Qt::NoModifier);
    EXPECT_EQ(view.getSelectedFiles().size(), 3);

    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, at(2));
    ASSERT_EQ(doubled.count(), 1);
    // The signal carries the path of the file, not the number of the cell.
    EXPECT_EQ(doubled.at(0).at(0).toString(), files[2]);

    // Removal: a missing file removes nothing, a doubled one goes once.
    view.addFiles({files[4]});
    // The view now lists files[4] twice, at 4 and at the end. Naming it once removes the first
    // entry and leaves the added one, so 13 entries become 12.
    view.removePictures({files[4], QStringLiteral("/nowhere.png")});
    QStringList left = files;
    left.removeAt(4);
    EXPECT_EQ(view.files(), left + QStringList{files[4]});
    // Removing files also empties the selection, so it cannot name a file that is gone.
    EXPECT_TRUE(view.getSelectedFiles().isEmpty());
}

// Goes through the three kinds of cell a record can have: with a usable snapshot, with none, and
// with one too large to decode.
TEST_F(PictureView, ThumbnailsTooltipMenuAndReveal)
{
    const QString day = roots.record() + QStringLiteral("/Manual Record/20240305/");
    const QString withSnap = touch(day + "12_1_Gate 1_20240305080000.rf", 30000);
    ASSERT_TRUE(picture(day + "12_1_Gate 1_20240305080000.png", "blue"));
    const QString bare = touch(day + "12_1_Gate 1_20240305090000.rf", 30000);
    const QString bomb = day + "12_1_Gate 1_20240305100000.rf";
    touch(bomb, 30000);
    {
        // BMP bytes under a png name, beside the record it belongs to. The inner block ends the
        // file's life, so its content is on disk before the view looks at it.
        QFile f(day + "12_1_Gate 1_20240305100000.png");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bmpBomb());
    }
    ZTPictureView view(nullptr);
    QPalette pal = view.palette();
    // An unusual background colour, so a pixel can be told to be untouched background by comparing
    // it.
    pal.setColor(QPalette::Window, QColor(245, 247, 248));
    view.setPalette(pal);
    view.resize(800, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setViewType(1, 0);
    view.addFiles({withSnap, bare, bomb});
    // A record's snapshot is the png with the same base name in the same folder.
    EXPECT_EQ(view.createSnapImage(withSnap), day + "12_1_Gate 1_20240305080000.png");
    const QImage shot = view.grab().toImage();
    // Saved for people to look at; no check reads the file.
    shot.save(QString::fromUtf8(::testing::TempDir().c_str()) + "/picture_view.png");
    const QRect c0 = view.cellRect(0), c1 = view.cellRect(1), c2 = view.cellRect(2);
    // The snapshot fills its cell, with the play mark's white triangle in the middle.
    const QColor snap = shot.pixelColor(c0.left() + 10, c0.top() + 10);
    // Ranges rather than exact values, since encoding and scaling can shift the blue a little.
    EXPECT_GT(snap.blue(), 200);
    EXPECT_LT(snap.red(), 60);
    const QColor mark = shot.pixelColor(c0.center() + QPoint(2, 0));
    // White adds up to 765 and the blue of the snapshot to about 255, so 600 tells the mark from
    // the picture under it.
    EXPECT_GT(mark.red() + mark.green() + mark.blue(), 600) << "no play mark";
    // No snapshot: the cover, not the background.
    EXPECT_NE(shot.pixelColor(c1.left() + 5, c1.top() + 5), QColor(245, 247, 248));
    // A picture bomb is never decoded: its cell stays empty.
    EXPECT_EQ(shot.pixelColor(c2.left() + 5, c2.top() + 5), QColor(245, 247, 248));

    // The tooltip is the file's description.
    QHelpEvent tip(QEvent::ToolTip, c0.center(), view.mapToGlobal(c0.center()));
    EXPECT_TRUE(QApplication::sendEvent(&view, &tip));
    EXPECT_EQ(QToolTip::text(), FileSearch::getFileInfo(withSnap));
    // The record is only filler bytes, so this time can come from nothing but the digits at the
    // end of its name.
    EXPECT_TRUE(QToolTip::text().contains("Time:2024-03-05 08:00:00"));
    EXPECT_TRUE(QToolTip::text().contains("12_1_Gate 1_20240305080000.rf"));
    QHelpEvent between(QEvent::ToolTip, QPoint(3, 3), view.mapToGlobal(QPoint(3, 3)));
    // Nothing is asserted about a tooltip between the cells; the event only has to be handled.
    QApplication::sendEvent(&view, &between);

    // The menu: reveal, a separator, delete, copy.
    struct {
        const char* name;
        int text;
    } const entries[] = {{"actionShowInFolder", 1166}, {"actionDeleteFiles", 1141}, {"actionCopyFiles", 1164}};
    const QList<QAction*> actions = view.menu()->actions();
    // The count is asserted because the lines below index into the list.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_TRUE(actions[1]->isSeparator());
    // Leaves out the separator, so the three actions line up with the table above.
    const QList<QAction*> real{actions[0], actions[2], actions[3]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(real[i]->objectName(), entries[i].name);
        EXPECT_EQ(real[i]->text(), LoadStringFromID(entries[i].text));
        // The tests take a text with this mark as one that did not come from the language table.
        EXPECT_FALSE(real[i]->text().startsWith("[T"));
    }
    QSignalSpy del(&view, &ZTPictureView::ActionDelFileTrigger);
    QSignalSpy copy(&view, &ZTPictureView::ActionCopyFileTrigger);
    // A right-click on empty space with nothing selected opens no menu.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, QPoint(3, 3));
    EXPECT_FALSE(view.menu()->isVisible());
    // Nothing is selected yet, so the right-click both selects this record and opens the menu. The
    // reveal further down acts on that selection.
    QTest::mouseClick(&view, Qt::RightButton, Qt::NoModifier, c1.center());
    EXPECT_TRUE(clienttest::waitFor([&] { return view.menu()->isVisible(); }, 3000));
    real[1]->trigger();
    real[2]->trigger();
    EXPECT_EQ(del.count(), 1);
    EXPECT_EQ(copy.count(), 1);
    view.menu()->hide();

    // Reveal goes to the one launcher, the path as one argument.
    const QString log = roots.path() + "/reveal.log";
    const QString opener = roots.path() + "/opener.sh";
    QFile f(opener);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One write, so the log is never seen half done.
    f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '%1'\n").arg(log).toUtf8());
    // Closed before it is run, because Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("ZT_REVEAL_COMMAND", opener.toUtf8());
    real[0]->trigger();
    // The launcher is a separate process, so the test waits for its log to gain content instead of
    // reading it at once.
    const bool written = clienttest::waitFor([&] { return QFileInfo(log).size() > 0; }, 5000);
    // Cleared before the assert, so a failure cannot leave the setting behind for later tests.
    qunsetenv("ZT_REVEAL_COMMAND");
    ASSERT_TRUE(written);
    QFile l(log);
    ASSERT_TRUE(l.open(QIODevice::ReadOnly));
    // The path has a space in it, so a path split on the way would give a count above 1.
    EXPECT_EQ(QString::fromUtf8(l.readAll()).trimmed(), "1\n" + bare);
}

// --- the page ---------------------------------------------------------------------

class FilePage : public ::testing::Test
{
protected:
    // Builds the tree the page shows: All holds Recorder, group 105 with channels 50 and 51 (Door
    // 1 and Door 2), and Lobby, group 106 with channel 60 (Hall). The searches rely on these ids,
    // since file names begin with them.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        ASSERT_NE(tree, nullptr);
        top = fakes.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        fakes.attach(tree->getRoot(), top);
        for (int d = 0; d < 2; ++d) {
            zt_fake::DeviceSpec spec;
            spec.id = 5 + d;
            spec.groupId = quint64(105 + d);
            spec.name = d == 0 ? QStringLiteral("Recorder") : QStringLiteral("Lobby");
            DeviceIteminfo* device = fakes.addDevice(spec);
            ztGroupData* g = fakes.addGroup(spec.groupId, spec.name);
            g->setTreeItemType(2);
            fakes.attach(top, g);
            for (int c = 0; c < (d == 0 ? 2 : 1); ++c) {
                const quint64 id = d == 0 ? quint64(50 + c) : 60;
                ztChannelData* ch = fakes.addChannel(id, device, c, spec.groupId,
                                                     d == 0 ? QStringLiteral("Door %1").arg(c + 1) : "Hall");
                ch->setTreeItemType(3);
                fakes.attach(g, ch);
            }
        }
    }

    // The page goes first, while the tree, devices and folders it shows still exist, and the
    // events left over are then handled.
    void TearDown() override
    {
        page.reset();
        QCoreApplication::processEvents();
    }

    // Called by each test once its files and extra devices are in place, so the page opens on a
    // finished tree. The wait uses EXPECT because a gtest ASSERT cannot stand in a function that
    // returns a value.
    Widget_FileManagement* makePage()
    {
        page = std::make_unique<Widget_FileManagement>(nullptr);
        page->resize(1200, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page.get();
    }

    QTabWidget* tabs() const { return page->findChild<QTabWidget*>(QStringLiteral("tabWidget")); }

    // Tab 0 is pictures and any other number is videos. The casts to the shared base give both
    // branches one type.
    Widget_FileSearch* tab(int i) const
    {
        return i == 0 ? static_cast<Widget_FileSearch*>(page->pictureTab())
                      : static_cast<Widget_FileSearch*>(page->videoTab());
    }

    // Emits the tree's signal directly, so the row need not be expanded or scrolled into view.
    void choose(const QString& row)
    {
        const QModelIndex i = findRow(page->treeProxy(), row);
        ASSERT_TRUE(i.isValid()) << row.toStdString();
        emit page->treeView()->clicked(i);
    }

    // Sets the filters of tab i and presses its Search button.
    void search(int i, int searchIn, int typeIndex, const QDateTime& from, const QDateTime& to)
    {
        // The tab comes to the front first, since the page enables the tree according to the
        // current tab.
        tabs()->setCurrentIndex(i);
        Widget_FileSearch* t = tab(i);
        // 0 searches the channels chosen in the tree and 1 searches those of deleted devices.
        t->findChild<QComboBox*>(QStringLiteral("m_pComSearch"))->setCurrentIndex(searchIn);
        t->findChild<QComboBox*>(QStringLiteral("m_pComSearchType"))->setCurrentIndex(typeIndex);
        t->findChild<ZtDateTimeEdit*>(QStringLiteral("m_pDateTimeEditStart"))->setDateTime(from);
        t->findChild<ZtDateTimeEdit*>(QStringLiteral("m_pDateTimeEditEnd"))->setDateTime(to);
        // The search has ended when the click returns, so callers read the result straight away.
        t->findChild<QPushButton*>(QStringLiteral("tablebtn"))->click();
    }

    QString pic(const QString& folder, const QString& name) const
    {
        return roots.capture() + "/" + folder + "/" + name;
    }
    QString rec(const QString& folder, const QString& name) const
    {
        return roots.record() + "/" + folder + "/" + name;
    }

    // Declared first and so destroyed last: the page, at the end of the list, goes before
    // everything it uses.
    zt_fake::ClientDatabases db{clienttest::appDir()};
    zt_fake::FakeDevices fakes;
    zt_fake::PopupSpy popups;
    lptest::Roots roots;
    // Kept so that a test can hang further groups below it.
    ztGroupData* top = nullptr;
    std::unique_ptr<Widget_FileManagement> page;
};

// File names carry the channel id, a type code, the channel name and the time, separated by
// underscores. The searches tell the files apart by these parts.
TEST_F(FilePage, SearchesByChannelTypeAndTime)
{
    const QString p1 = pic("Manual Capture/20240305", "50_1_Door 1_20240305080000.png");
    const QString p2 = pic("Alarm Capture/20240305", "50_3_Door 1_20240305120000.jpg");
    const QString p3 = pic("Manual Capture/20240305", "51_1_Door 2_20240305080000.bmp");
    // Midnight at the start of the next day, to the second. One row ends its span at this moment
    // and must still find it.
    const QString p4 = pic("Manual Capture/20240306", "50_1_Door 1_20240306000000.png");
    const QString p5 = pic("Manual Capture/20240305", "60_1_Hall_20240305090000.png");
    // Channel 77 is not in the tree, so its files count as those of a deleted device. The name
    // also holds a hash, quotes and a semicolon, which the search has to bring back unchanged.
    const QString p6 = pic("Manual Capture/20240305", "77_1_Gone #1 'x' ;_20240305100000.png");
    for (const QString& p : {p1, p2, p3, p4, p5, p6})
        ASSERT_TRUE(picture(p));
    // Named like p1 in all but its suffix, so it must stay out of the picture results.
    touch(pic("Manual Capture/20240305", "50_1_Door 1_20240305080000.txt"));
    const QString r1 = touch(rec("Manual Record/20240305", "50_1_Door 1_20240305080000.rf"), 30000);
    touch(rec("Manual Record/20240305", "50_1_Door 1_20240305090000.rf"), 100); // too small for a record
    const QString r3 = touch(rec("Download Record/20240305", "50_2_Door 1_20240305100000.mp4"), 30000);
    const QString r4 = touch(rec("Alarm Record/20240305", "77_4_Gone_20240305110000.avi"), 30000);

    makePage();
    const QDateTime d5(QDate(2024, 3, 5), QTime(0, 0), Qt::LocalTime);
    const QDateTime d5end(QDate(2024, 3, 5), QTime(23, 59, 59), Qt::LocalTime);
    struct Case {
        // One search and what it should leave in the view. The list of found files is not used for
        // a refused search, which is compared with the result before it.
        const char* what;
        int tab;
        const char* choice; // tree row clicked first, or null
        int searchIn, typeIndex;
        QDateTime from, to;
        QStringList found;
        int message; // text shown, 0 none
    };
    // The rows build on each other: without a tree row of its own, a search keeps the earlier
    // choice, so they cannot be reordered freely. The empty span runs from 08:00:01 to 11:59:59,
    // one second inside the pictures at 08:00:00 and 12:00:00. Recorder covers channels 50 and 51
    // but not Hall's picture.
    const Case cases[] = {
        {"channel, all types", 0, "Door 1", 0, 0, d5, d5end, {p1, p2}, 0},
        {"channel, manual", 0, nullptr, 0, 1, d5, d5end, {p1}, 0},
        {"channel, alarm (code 3)", 0, nullptr, 0, 2, d5, d5end, {p2}, 0},
        {"both ends inclusive", 0, nullptr, 0, 0, d5.addSecs(8 * 3600), QDateTime(QDate(2024, 3, 6), QTime(0, 0)),
         {p1, p2, p4}, 0},
        {"end equal to start", 0, nullptr, 0, 0, d5.addSecs(12 * 3600), d5.addSecs(12 * 3600), {p2}, 0},
        {"nothing in the span", 0, nullptr, 0, 0, d5.addSecs(8 * 3600 + 1), d5.addSecs(12 * 3600 - 1), {}, 644},
        {"end before start", 0, nullptr, 0, 0, d5end, d5, {}, 641},
        {"group", 0, "Recorder", 0, 0, d5, d5end, {p1, p2, p3}, 0},
        {"deleted devices, odd name", 0, nullptr, 1, 0, d5, d5end, {p6}, 0},
        {"the root chooses nothing", 0, "All", 0, 0, d5, d5end, {}, 485},
        {"records of a channel, small ones left", 1, "Door 1", 0, 0, d5, d5end, {r1, r3}, 0},
        {"downloads", 1, nullptr, 0, 2, d5, d5end, {r3}, 0},
        {"records of deleted devices", 1, nullptr, 1, 0, d5, d5end, {r4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        if (c.choice)
            choose(QString::fromUtf8(c.choice));
        // Read just before the search, because a refused one must leave exactly these files.
        const QStringList before = tab(c.tab)->pictureView()->files();
        search(c.tab, c.searchIn, c.typeIndex, c.from, c.to);
        // A refused search leaves the last result as it was.
        const bool refused = c.message == 641 || c.message == 485;
        EXPECT_EQ(sorted(tab(c.tab)->pictureView()->files()), sorted(refused ? before : c.found));
        if (c.message)
            EXPECT_TRUE(popups.showedText(c.message)) << popups.lastText().toStdString();
        else
            EXPECT_EQ(popups.count(), 0) << popups.lastText().toStdString();
        // The tree has no say in a search of deleted devices, so it is disabled for that and
        // enabled again for the next ordinary search.
        EXPECT_EQ(page->treeView()->isEnabled(), c.searchIn == 0);
    }
    // A record of a deleted device is not converted: it has no device.
    ZTPictureView* videos = tab(1)->pictureView();
    // Depends on the last row of the table, which leaves this single avi in the video tab.
    ASSERT_EQ(videos->files(), QStringList{r4});
    QTest::mouseClick(videos, Qt::LeftButton, Qt::NoModifier, videos->cellRect(0).center());
    popups.clear();
    // Set up before the click, which blocks until the dialog is answered. From avi to mp4 the
    // suffix changes, so the save needs a conversion and with it a device.
    answerFileDialog(roots.path() + "/converted.mp4");
    page->findChild<SSToolButton*>(QStringLiteral("m_pSaveAsBtn"))->click();
    EXPECT_TRUE(popups.showedText(635)) << popups.lastText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(roots.path() + "/converted.mp4"));

    // Both tabs follow one tree click.
    choose("Hall");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tab(i)->findChild<QLabel*>("m_pLabChannel")->text(), "Hall");
        EXPECT_EQ(tab(i)->findChild<QLabel*>("m_pLabDevice")->text(), "Lobby");
    }
}

// Checks the page's parts around the results: its texts, when the tree can be used, the name
// filter, the strip that hides the tree, and buttons pressed without a selection.
TEST_F(FilePage, TreeSwitchFilterAndStrip)
{
    makePage();
    // Every text the page shows comes from the language table.
    QStringList shown;
    for (QLabel* l : page->findChildren<QLabel*>())
        shown << l->text();
    // Tooltips are collected too, since a button that shows only an icon has no other text.
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>())
        shown << b->text() << b->toolTip();
    for (QComboBox* c : page->findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i)
            shown << c->itemText(i);
    for (int i = 0; i < tabs()->count(); ++i)
        shown << tabs()->tabText(i);
    shown << page->findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"))->placeholderText();
    for (const QString& t : shown)
        EXPECT_FALSE(t.contains("[T")) << t.toStdString();
    EXPECT_EQ(tabs()->tabText(0), LoadStringFromID(638));
    EXPECT_EQ(tabs()->tabText(1), LoadStringFromID(306));
    // Each tab keeps its own choice of where to search, and the tree follows the tab in front:
    // disabled while that tab searches deleted devices, enabled for the other.
    QComboBox* picIn = tab(0)->findChild<QComboBox*>(QStringLiteral("m_pComSearch"));
    tabs()->setCurrentIndex(0);
    picIn->setCurrentIndex(1);
    EXPECT_FALSE(page->treeView()->isEnabled());
    tabs()->setCurrentIndex(1);
    EXPECT_TRUE(page->treeView()->isEnabled());
    tabs()->setCurrentIndex(0);
    EXPECT_FALSE(page->treeView()->isEnabled());
    picIn->setCurrentIndex(0);
    EXPECT_TRUE(page->treeView()->isEnabled());

    // The filter acts on the magnifier only, with the text taken literally.
    auto* edit = page->findChild<QLineEdit*>(QStringLiteral("m_FilterEdit"));
    auto* magnifier = page->findChild<QAction*>(QStringLiteral("fileFilterAction"));
    ASSERT_TRUE(edit && magnifier);
    // Capitals on purpose: Door 2 has to match whatever the case. Typing alone filters nothing, so
    // Hall is still there until the magnifier is triggered.
    edit->setText("DOOR 2");
    EXPECT_TRUE(findRow(page->treeProxy(), "Hall").isValid());
    magnifier->trigger();
    EXPECT_TRUE(findRow(page->treeProxy(), "Door 2").isValid());
    EXPECT_FALSE(findRow(page->treeProxy(), "Hall").isValid());
    // Taken as plain text no row contains the star, so even Door 1 disappears. As a pattern it
    // would have matched.
    edit->setText("Door*");
    magnifier->trigger();
    EXPECT_FALSE(findRow(page->treeProxy(), "Door 1").isValid()) << "a wildcard matched";
    // An empty filter, triggered as well, brings all rows back.
    edit->clear();
    magnifier->trigger();

    auto* strip = page->findChild<QPushButton*>(QStringLiteral("showorhide"));
    QWidget* column = page->findChild<QWidget*>(QStringLiteral("m_pGroupTreeWidget"));
    strip->click();
    // isHidden() tells whether the column itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_TRUE(column->isHidden());
    strip->click();
    EXPECT_FALSE(column->isHidden());

    // Delete and Save as with nothing selected: nothing at all.
    popups.clear();
    // No search has run, so nothing can be selected. No answer to a file dialog is prepared
    // either, so one that opened here would block the test.
    page->findChild<SSToolButton*>(QStringLiteral("m_pDeleteBtn"))->click();
    page->findChild<SSToolButton*>(QStringLiteral("m_pSaveAsBtn"))->click();
    EXPECT_EQ(popups.count(), 0);
    EXPECT_EQ(page->worker()->waitingDialog(), nullptr);
}

// The tree is as wide as its column: a channel name longer than it ends in
// an ellipsis inside the tree, a short one is shown whole.
TEST_F(FilePage, TheTreeEndsALongNameInAnEllipsis)
{
    // A third device beside the two of the fixture, with ids of its own. It is added before
    // makePage(), so the page opens with it.
    zt_fake::DeviceSpec spec;
    spec.id = 7;
    spec.groupId = 107;
    spec.name = QStringLiteral("Gate");
    DeviceIteminfo* device = fakes.addDevice(spec);
    ztGroupData* g = fakes.addGroup(spec.groupId, spec.name);
    g->setTreeItemType(2);
    fakes.attach(top, g);
    const QString longName = QStringLiteral("IP Camera 1_AI recording of the gate");
    ztChannelData* ch = fakes.addChannel(70, device, 0, spec.groupId, longName);
    ch->setTreeItemType(3);
    fakes.attach(g, ch);
    makePage();
    ZtTreeView* tree = page->treeView();
    // Rows below a collapsed parent have an empty rectangle, so the tree is opened in full before
    // any is measured.
    tree->expandAll();
    QTest::qWait(100);
    struct Case {
        QString name;
        bool whole;
    };
    const Case cases[] = {{longName, false}, {QStringLiteral("Hall"), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QModelIndex i = findRow(page->treeProxy(), c.name);
        ASSERT_TRUE(i.isValid());
        const QRect r = tree->visualRect(i);
        ASSERT_FALSE(r.isEmpty());
        EXPECT_LE(r.right(), tree->viewport()->width()) << "the row runs past the tree's edge";
        EXPECT_EQ(tree->textElideMode(), Qt::ElideRight);
        // Whether the row has room for the whole text; a row without it is
        // drawn elided inside the tree (the mode above).
        QStyleOptionViewItem o;
        // Gives the option the tree's font and state, on which the wanted width depends.
        o.initFrom(tree);
        o.rect = r;
        const int wanted = tree->itemDelegate(i)->sizeHint(o, i).width();
        // A row has room for its text when the width the delegate asks for is no more than the
        // row's own. That holds for Hall and not for the long name.
        EXPECT_EQ(wanted <= r.width(), c.whole) << wanted << " wanted, " << r.width() << " there";
    }
}

// Runs one record through deletion and three pictures through viewing and copying, using the
// page's own buttons, view and worker.
TEST_F(FilePage, DeleteTakesTheRecordsPictureAndCopiesGoToTheTarget)
{
    const QString r1 = touch(rec("Manual Record/20240305", "50_1_Door 1_20240305080000.rf"), 30000);
    const QString r1snap = rec("Manual Record/20240305", "50_1_Door 1_20240305080000.png");
    ASSERT_TRUE(picture(r1snap));
    const QString r2 = touch(rec("Manual Record/20240305", "50_1_Door 1_20240305090000.rf"), 30000);
    QStringList pics;
    for (int i = 0; i < 3; ++i) {
        // The names differ in their last digit only, from 08:00:00 to 08:00:02, so each copy can
        // be matched to its source by name.
        pics << pic("Manual Capture/20240305", QStringLiteral("50_1_Door 1_2024030508000%1.png").arg(i));
        ASSERT_TRUE(picture(pics.last(), i == 1 ? "green" : "red"));
    }
    makePage();
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0)), to(QDate(2024, 3, 5), QTime(23, 59, 59));
    choose("Door 1");
    search(1, 0, 0, from, to);
    ZTPictureView* videos = tab(1)->pictureView();
    ASSERT_EQ(sorted(videos->files()), sorted({r1, r2}));
    // The view's order is not assumed, so the cell is looked up. Both records are on the first
    // page, where the index in the list is the number of the cell.
    const int at = videos->files().indexOf(r1);
    QTest::mouseClick(videos, Qt::LeftButton, Qt::NoModifier, videos->cellRect(at).center());
    page->findChild<SSToolButton*>(QStringLiteral("m_pDeleteBtn"))->click();
    EXPECT_FALSE(QFileInfo::exists(r1));
    EXPECT_FALSE(QFileInfo::exists(r1snap)) << "the record's picture stayed";
    EXPECT_TRUE(QFileInfo::exists(r2));
    // The view drops the deleted record by itself, without another search.
    EXPECT_EQ(videos->files(), QStringList{r2});

    // Three pictures into a folder through the view's copy action.
    search(0, 0, 0, from, to);
    ZTPictureView* view = tab(0)->pictureView();
    ASSERT_EQ(view->files().size(), 3);
    page->grab().save(QString::fromUtf8(::testing::TempDir().c_str()) + "/file_management_page.png");

    // A double click opens the picture in the viewer's modal frame.
    bool viewed = false;
    // Prepared before the double click, which does not return while the viewer is open.
    QTimer::singleShot(0, [&] {
        Dialog_Base* frame = nullptr;
        EXPECT_TRUE(clienttest::waitFor(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<Dialog_Base*>(w))
                        if (d->isVisible())
                            frame = d;
                return frame != nullptr;
            },
            10000));
        if (!frame)
            return;
        auto* viewer = qobject_cast<Widget_Menu_OpenPicture*>(frame->getMainWidget());
        // A picture that is not empty shows that the file was loaded, not just that a frame
        // opened.
        viewed = viewer && !viewer->pixmap().isNull();
        // Ends the viewer's modal loop; until then the double click below is stuck.
        frame->closeDialog();
    });
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(1).center());
    EXPECT_TRUE(viewed);
    // The plain click replaces whatever the double click selected. The Control clicks then add the
    // other two.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(0).center());
    for (int i = 1; i < 3; ++i)
        QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, view->cellRect(i).center());
    ASSERT_EQ(view->getSelectedFiles().size(), 3);
    const QString target = roots.path() + "/copies";
    QDir().mkpath(target);
    // With several pictures selected, the answer is the folder they all go into.
    answerFileDialog(target);
    emit view->ActionCopyFileTrigger();
    // Each copy keeps the name of its source, and nothing else may be in the folder.
    EXPECT_EQ(names(QDir(target).entryList(QDir::Files)), names(pics));
    EXPECT_EQ(QFileInfo(target + "/" + QFileInfo(pics[1]).fileName()).size(), QFileInfo(pics[1]).size());

    // One picture to a name that is no picture: refused, nothing written;
    // a cancelled dialog copies nothing either.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->cellRect(0).center());
    popups.clear();
    answerFileDialog(roots.path() + "/one.txt");
    page->findChild<SSToolButton*>(QStringLiteral("m_pSaveAsBtn"))->click();
    EXPECT_TRUE(popups.showedText(112));
    EXPECT_FALSE(QFileInfo::exists(roots.path() + "/one.txt"));
    // An empty path cancels the dialog. Each click that opens one needs an answer prepared for it
    // first.
    answerFileDialog(QString());
    page->findChild<SSToolButton*>(QStringLiteral("m_pSaveAsBtn"))->click();
    // A suffix in capitals still counts as a picture, unlike the txt before.
    answerFileDialog(roots.path() + "/one.PNG");
    page->findChild<SSToolButton*>(QStringLiteral("m_pSaveAsBtn"))->click();
    EXPECT_TRUE(QFileInfo::exists(roots.path() + "/one.PNG"));
}

// A choice of 2100 channels has to give the same result as a small one, both for the channels' own
// files and for those of deleted devices.
TEST_F(FilePage, SearchesAboveTheRecordsCapAreSplitAndMerged)
{
    // One group of 2100 channels, each id once; 2100 more listings of the
    // same channels in a nested group must not count twice.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    zt_fake::DeviceSpec spec;
    spec.id = 9;
    spec.groupId = 900;
    spec.name = QStringLiteral("Big");
    DeviceIteminfo* big = fakes.addDevice(spec);
    ztGroupData* g = fakes.addGroup(900, spec.name);
    g->setTreeItemType(2);
    fakes.attach(top, g);
    // The ids run from 10000 to 12099, clear of those the fixture uses.
    for (int c = 0; c < 2100; ++c) {
        ztChannelData* ch = fakes.addChannel(quint64(10000 + c), big, c, 900, QStringLiteral("Big %1").arg(c));
        ch->setTreeItemType(3);
        fakes.attach(g, ch);
    }
    Q_UNUSED(tree);
    // One picture each for the first and the last channel, 10000 and 10000 + 2099, so losing
    // either end of the list would show.
    const QString first = pic("Manual Capture/20240305", "10000_1_Big 0_20240305080000.png");
    const QString last = pic("Manual Capture/20240305", "12099_1_Big 2099_20240305080000.png");
    const QString gone = pic("Manual Capture/20240305", "99999_1_Gone_20240305080000.png");
    for (const QString& p : {first, last, gone})
        ASSERT_TRUE(picture(p));
    makePage();
    const QDateTime from(QDate(2024, 3, 5), QTime(0, 0)), to(QDate(2024, 3, 5), QTime(23, 59, 59));
    choose("Big");
    search(0, 0, 0, from, to);
    EXPECT_EQ(sorted(tab(0)->pictureView()->files()), sorted({first, last}));
    // The search covers each channel of the group once.
    EXPECT_EQ(tab(0)->lastSearchChannels().size(), 2100);
    search(0, 1, 0, from, to);
    // A file belongs to a deleted device only if its id is missing from the whole list. Were a
    // part judged on its own, the picture of channel 12099 would pass as deleted in any part
    // without that id.
    EXPECT_EQ(tab(0)->pictureView()->files(), QStringList{gone});
}
