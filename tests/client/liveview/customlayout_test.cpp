// The user layout editor (canvas drags, merge and unmerge, the name dialog,
// the list's limits) and "screen.xml" (export, import, damaged files).
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztaddcustomlayout.h"
#include "ztcustomcutwidget.h"
#include "ztcustomscreen.h"
#include "ztvideoscreenlayout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QXmlStreamReader>

namespace {

// A fresh list and a file of the test's own while the object lives.
class UserLayouts
{
public:
    // The editor keeps its list and its file path in static members, so both outlive a test. The
    // constructor drops whatever an earlier test left before it points the path into the temporary
    // directory, and the destructor undoes both, so declare this object before any editor or
    // dialog that uses the list.
    UserLayouts()
    {
        clear();
        ztcustomcutwidget::s_filePath = m_dir.filePath(QStringLiteral("screen.xml"));
    }
    ~UserLayouts()
    {
        clear();
        ztcustomcutwidget::s_filePath.clear();
    }
    // qDeleteAll deletes the objects but leaves their pointers in the list, so the list must be
    // cleared right after it. The list owns its layouts, which means a pointer taken from it is
    // dead once this has run.
    static void clear()
    {
        qDeleteAll(ztcustomcutwidget::m_CustomWidgets);
        ztcustomcutwidget::m_CustomWidgets.clear();
    }
    QString file() const { return ztcustomcutwidget::s_filePath; }
    // Truncate makes the file hold exactly the given text, even when it is shorter than the old
    // one. A failed ASSERT_TRUE returns from this helper only, so the test records the failure and
    // goes on. The file is closed, and so flushed, when f leaves the scope.
    void write(const QByteArray& text) const
    {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // A file that cannot be opened gives a marker text instead of an empty array, so that a check
    // for an empty file cannot pass when no file was written.
    QByteArray read() const
    {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private:
    // Removes the directory with its content on destruction. As a member it outlives the
    // destructor's body, so the path is reset before the directory goes.
    QTemporaryDir m_dir;
};

QPoint centre(int row, int column, int n)
{
    return ztCustomScreen::cellRect(row, column, n, n).center();
}

void drag(ztCustomScreen* canvas, QPoint from, QPoint to)
{
    // The stop at the midpoint gives the canvas a move between the press and the end, as in a real
    // drag. When from equals to, all events hit one point, which the tests use to select a single
    // cell.
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(canvas, (from + to) / 2);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
}

// value rowSpan columnSpan right_line buttom_line of every cell, row by row.
QString cells(const ztCustomScreen& s)
{
    // Five digits per cell, for example 12311: a window head (1) that is 2 rows high and 3 columns
    // wide, with both line flags set. The digits stay unambiguous because no grid used here has a
    // span above 9.
    QStringList out;
    for (const auto& c : s.m_screens)
        out << QStringLiteral("%1%2%3%4%5").arg(c.value).arg(c.rowSpan).arg(c.columnSpan).arg(c.right_line).arg(
                   c.buttom_line);
    return out.join(QLatin1Char(' '));
}

// Answers the name dialog with a name.
void answerName(QWidget* content, const QString& name)
{
    // The cast doubles as a check that the expected dialog came up; any other content fails here
    // and is left unanswered. The click runs the dialog's own check of the name, so a name it
    // refuses would leave the dialog open.
    auto* dialog = qobject_cast<ZTAddCustomLayout*>(content);
    ASSERT_TRUE(dialog) << "not the name dialog";
    dialog->findChild<QLineEdit*>(QStringLiteral("LayName"))->setText(name);
    dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
}

} // namespace

// In the expected text only cell 1 is a head: 12311 is 2 rows by 3 columns. The five cells it
// covers have value 0 and spans of 1. The last two digits are 1 where the neighbour to the right
// or below lies in the same window: cell 3, at the right edge of the merge, is 01101, and cell 5,
// in its bottom row, is 01110.
TEST(CustomLayoutCanvas, ADragMergesTheSameCellsInEveryDirection)
{
    // The drag from inside (0,1) to inside (1,3) of a 4 x 4 grid, and its
    // mirrors; a corner in the frame or past the canvas takes the nearest cell.
    const QString merged = QStringLiteral("11100 12311 01111 01101 11100 01110 01110 01100 "
                                          "11100 11100 11100 11100 11100 11100 11100 11100");
    struct Row {
        const char* what;
        QPoint from, to;
    };
    // The mirrored rows swap the x and y of these two points, so all four drags span the same
    // rectangle. The frame and past-the-canvas rows replace just one coordinate and keep the other
    // inside its cell.
    const QPoint a = centre(0, 1, 4), b = centre(1, 3, 4);
    const Row table[] = {
        {"top-left to bottom-right", a, b},
        {"bottom-right to top-left", b, a},
        {"top-right to bottom-left", {b.x(), a.y()}, {a.x(), b.y()}},
        {"bottom-left to top-right", {a.x(), b.y()}, {b.x(), a.y()}},
        {"from the top frame", {a.x(), 0}, b},
        {"to the right frame", a, {669, b.y()}},
        {"to past the canvas", a, {900, b.y()}},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        // A new canvas for each row keeps one drag's group out of the next. setLayout takes an
        // index and not a size: in these tests 0 gives 3 x 3, 1 gives 4 x 4, 2 gives 5 x 5 and 3
        // gives 6 x 6.
        ztCustomScreen canvas;
        canvas.initLayout();
        canvas.setLayout(1);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        drag(&canvas, r.from, r.to);
        EXPECT_TRUE(canvas.hasSelection());
        // The selection snaps to whole cells: it runs from the top left of the first cell to the
        // bottom right of the last, although the mouse only went from centre to centre.
        EXPECT_EQ(canvas.selection(), QRect(ztCustomScreen::cellRect(0, 1, 4, 4).topLeft(),
                                            ztCustomScreen::cellRect(1, 3, 4, 4).bottomRight()));
        canvas.mergeLayout();
        EXPECT_EQ(cells(canvas), merged);
        // The size is asserted because the next checks read element 0. Cells are numbered row by
        // row, so in the 4 x 4 grid (0,1) is 1 and (1,3) is 1 * 4 + 3 = 7; the group lists the
        // cells between them, leaving out 4, which lies in column 0.
        ASSERT_EQ(canvas.m_selScreens.size(), 1);
        EXPECT_EQ(canvas.m_selScreens.at(0).cells, QVector<int>({1, 2, 3, 5, 6, 7}));
        EXPECT_EQ(canvas.m_selScreens.at(0).SelRect_left_top, 1);
        EXPECT_EQ(canvas.m_selScreens.at(0).SelRect_right_bottom, 7);
        // Merging uses up the selection, so a second merge needs a new drag.
        EXPECT_FALSE(canvas.hasSelection());
    }
}

// A merge of k cells leaves one window and so takes k - 1 from the count: A and B take 3 each and
// C, with 2 x 5 cells, takes 9. The three groups together leave 25 - 15 = 10 windows before the
// last action.
TEST(CustomLayoutCanvas, MergingAndUnmergingDissolveTheGroupsTheyTouch)
{
    // 5 x 5: groups A (0,0)-(1,1), B (0,3)-(1,4), C (3,0)-(4,4); then one
    // more action; the groups left and the window count after it.
    struct Row {
        const char* what;
        // True merges the selection of the last drag, false unmerges it.
        bool merge;
        QPoint from, to;
        QVector<int> heads; // SelRect_left_top of the groups left, in order
        int windows;
    };
    // One touched cell is enough to dissolve a whole group. The drag from (1,1) to (1,3) covers
    // cells 6, 7 and 8, of which 6 is in A and 8 in B, so only C with head 15 is left. In the
    // third row the new window takes cell 6 from A, whose other three cells become single windows
    // again. Merging a single cell still records a group, head 12, but leaves the window count as
    // it was.
    const Row table[] = {
        {"unmerge touching A and B", false, centre(1, 1, 5), centre(1, 3, 5), {15}, 25 - 9},
        {"unmerge in plain cells", false, centre(2, 2, 5), centre(2, 2, 5), {0, 3, 15}, 25 - 3 - 3 - 9},
        {"merge over one cell of A", true, centre(1, 1, 5), centre(2, 2, 5), {3, 15, 6}, 25 - 3 - 9 - 3},
        {"merge a single cell", true, centre(2, 2, 5), centre(2, 2, 5), {0, 3, 15, 12}, 25 - 3 - 3 - 9},
        {"merge beside A, touching nothing", true, centre(0, 2, 5), centre(2, 2, 5), {0, 3, 15, 2}, 25 - 3 - 3 - 9 - 2},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        ztCustomScreen canvas;
        canvas.initLayout();
        canvas.setLayout(2);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        // The groups are made in the order A, B, C, whose heads are 0, 3 and 15. The second and
        // third drags run backwards, yet the head is still the top-left cell.
        drag(&canvas, centre(0, 0, 5), centre(1, 1, 5));
        canvas.mergeLayout();
        drag(&canvas, centre(1, 4, 5), centre(0, 3, 5));
        canvas.mergeLayout();
        drag(&canvas, centre(4, 4, 5), centre(3, 0, 5));
        canvas.mergeLayout();
        drag(&canvas, r.from, r.to);
        if (r.merge)
            canvas.mergeLayout();
        else
            canvas.unmergeLayout();
        // The comparison includes the order: surviving groups keep their places and a new one goes
        // to the end, as in {3, 15, 6}.
        QVector<int> heads;
        for (const auto& g : canvas.m_selScreens)
            heads << g.SelRect_left_top;
        EXPECT_EQ(heads, r.heads);
        // A covered cell has value 0, so counting the other values counts the window heads.
        int windows = 0;
        for (const auto& c : canvas.m_screens)
            windows += c.value != 0;
        EXPECT_EQ(windows, r.windows);
        // Every cell belongs to exactly one window.
        QVector<int> owners(25, 0);
        // Each head adds one to every cell its spans cover. Head 15 with spans 2 and 5 marks cells
        // 15 to 24. A 0 in the result would be a gap and a 2 an overlap, which the window count
        // alone could miss.
        for (int i = 0; i < 25; ++i) {
            const auto& c = canvas.m_screens.at(i);
            if (c.value)
                for (int y = 0; y < c.rowSpan; ++y)
                    for (int x = 0; x < c.columnSpan; ++x)
                        ++owners[i + y * 5 + x];
        }
        EXPECT_EQ(owners, QVector<int>(25, 1));
    }
    // Merge and unmerge without a selection do nothing; a new base grid
    // forgets the groups.
    ztCustomScreen canvas;
    canvas.initLayout();
    canvas.setLayout(0);
    drag(&canvas, centre(0, 0, 3), centre(1, 1, 3));
    canvas.mergeLayout();
    const QString before = cells(canvas);
    // The first merge has used up the selection, so these two calls run without one. The unmerge
    // must therefore leave the group at (0,0) standing.
    canvas.mergeLayout();
    canvas.unmergeLayout();
    EXPECT_EQ(cells(canvas), before);
    canvas.setLayout(3);
    EXPECT_TRUE(canvas.m_selScreens.isEmpty());
    EXPECT_EQ(canvas.m_screens.size(), 36);
    // Each of the 36 cells is a window of its own with no inner lines. trimmed() removes the last
    // blank, which the join in cells() does not produce.
    EXPECT_EQ(cells(canvas), QStringLiteral("11100 ").repeated(36).trimmed());
}

TEST(CustomLayoutNameDialog, KeepsFourCharactersAndRefusesEmptyAndTakenNames)
{
    UserLayouts layouts;
    // Allocated on the heap because the list owns its entries: the destructor of UserLayouts
    // deletes this one.
    auto* taken = new ztCustomScreen;
    taken->m_name = QStringLiteral("Cam");
    ztcustomcutwidget::m_CustomWidgets << taken;

    ZTAddCustomLayout dialog;
    dialog.show();
    QLineEdit* edit = dialog.findChild<QLineEdit*>(QStringLiteral("LayName"));
    QPushButton* ok = dialog.findChild<QPushButton*>(QStringLiteral("BtnOK"));
    QPushButton* cancel = dialog.findChild<QPushButton*>(QStringLiteral("BtnCancel"));
    ASSERT_TRUE(edit && ok && cancel);
    EXPECT_EQ(ok->text(), LoadStringFromID(762));
    // The dialog reports its end through this signal, so the spy tells an accepted or cancelled
    // dialog from one that stays open.
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);

    QTest::keyClicks(edit, QStringLiteral("abcde"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcd")) << "the fifth character is undone";
    // The limit counts characters and not bytes: the first four include the ä, which would take
    // two bytes in UTF-8. setText replaces the typed text in one step, a different path from the
    // single key presses above.
    edit->setText(QStringLiteral("Gäste-Eingang"));
    EXPECT_EQ(edit->text(), QStringLiteral("Gäst")) << "pasted text is cut to four";

    struct Row {
        QString name;
        int tip; // 0: accepted
    };
    // The empty name and the taken one have different messages. The last row shows that the
    // comparison heeds case: "cam" is accepted beside the existing "Cam".
    const Row table[] = {{QString(), 1292}, {QStringLiteral("Cam"), 1293}, {QStringLiteral("cam"), 0}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.name.toStdString());
        // The tooltip belongs to the whole application and the spy collects signals over all rows,
        // so both are reset before each try; otherwise the previous row's result could be taken
        // for this one's.
        QToolTip::hideText();
        done.clear();
        edit->setText(r.name);
        ok->click();
        if (r.tip) {
            EXPECT_EQ(done.size(), 0);
            EXPECT_EQ(QToolTip::text(), LoadStringFromID(r.tip));
            EXPECT_EQ(edit->text(), r.name) << "the text is kept";
        } else {
            ASSERT_EQ(done.size(), 1);
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Done);
            EXPECT_EQ(dialog.getName(), r.name);
        }
    }
    // Cancelling reports its own result even though the edit still holds a valid name.
    done.clear();
    cancel->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
}

TEST(CustomLayoutEditor, AddsUpToFiveAndDeletingAllLeavesAnEmptyFile)
{
    UserLayouts layouts;
    // The braces matter: with round brackets this line would declare a function that returns an
    // editor.
    ztcustomcutwidget editor{QString()};
    editor.show();
    auto* list = editor.findChild<QListWidget*>(QStringLiteral("listWidget"));
    auto* add = editor.findChild<QPushButton*>(QStringLiteral("addBtn"));
    auto* del = editor.findChild<QPushButton*>(QStringLiteral("deleteBtn"));
    auto* merge = editor.findChild<QPushButton*>(QStringLiteral("mergebtn"));
    auto* save = editor.findChild<QPushButton*>(QStringLiteral("SaveBtn"));
    ASSERT_TRUE(list && add && del && merge && save);
    EXPECT_TRUE(save->isHidden());
    EXPECT_FALSE(merge->isEnabled()) << "nothing to edit yet";
    EXPECT_FALSE(editor.canvas()->isEnabled());

    // Counts the dialogs answered, so the layouts are named L1 to L5 in the order they are added.
    int n = 0;
    {
    // The answerer lives only in this inner block. It has to be gone before the one that confirms
    // deletions is set up, since the two expect different dialogs.
    clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
        answerName(content, QStringLiteral("L%1").arg(++n));
    });
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(add->isEnabled());
        add->click();
        EXPECT_EQ(list->count(), i + 1);
        EXPECT_EQ(list->currentRow(), i);
        EXPECT_TRUE(merge->isEnabled());
        // Each layout gets a merge of its own, kept when the row changes.
        drag(editor.canvas(), centre(0, 0, 3), centre(0, i % 3, 3));
        // The drag covers columns 0 to i % 3 of the top row, so the five layouts get first windows
        // that are 1, 2, 3, 1 and 2 columns wide.
        merge->click();
    }
    EXPECT_FALSE(add->isEnabled()) << "five is the limit";
    EXPECT_EQ(answer.titles(), QVector<QString>(5, LoadStringFromID(1286)).toList());
    }
    // Leaving the fifth row must store the canvas in the list: layout index 4 was merged over 4 %
    // 3 + 1 = 2 columns. The canvas then shows L2, index 1, which is 2 columns wide too, so the
    // name check is what tells the two apart.
    list->setCurrentRow(1);
    EXPECT_EQ(ztcustomcutwidget::m_CustomWidgets.at(4)->m_screens.at(0).columnSpan, 2) << "stored on the row switch";
    EXPECT_EQ(editor.canvas()->m_screens.at(0).columnSpan, 2);
    EXPECT_EQ(editor.canvas()->m_name, QStringLiteral("L2"));

    clienttest::ModalAnswerer confirm([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
    // The list on screen and the static list must shrink together. The first deletion already
    // brings the count under the limit, so add is enabled from then on.
    for (int i = 5; i > 0; --i) {
        del->click();
        EXPECT_EQ(list->count(), i - 1);
        EXPECT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), i - 1);
        EXPECT_TRUE(add->isEnabled());
    }
    EXPECT_FALSE(merge->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    // The file gets some content first, so the empty result proves that exporting an empty list
    // overwrites the file rather than skipping the write. SaveCurLayout is called with no layout
    // left and must cope with that.
    layouts.write("<customScreenConfig/>");
    editor.SaveCurLayout();
    ztcustomcutwidget::ExportInfo();
    EXPECT_EQ(layouts.read(), QByteArray());
    ztcustomcutwidget::ImportInfo();
    EXPECT_TRUE(ztcustomcutwidget::m_CustomWidgets.isEmpty()) << "an empty file imports nothing";
}

// Takes one layout through the whole path: drag and merge in the editor, export, two outside
// readers and Qt's own, then import into an emptied list and from there into the layout manager.
TEST(UserLayoutFile, TheWorkedExampleIsWrittenAndReadBack)
{
    UserLayouts layouts;
    {
        ztcustomcutwidget editor{QString()};
        editor.show();
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) { answerName(content, QStringLiteral("A1")); });
        editor.findChild<QPushButton*>(QStringLiteral("addBtn"))->click();
        ASSERT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), 1);
        // Dragged from the bottom right to the top left, so the file also shows that the stored
        // corners are in order: 0 first, then 4.
        drag(editor.canvas(), centre(1, 1, 3), centre(0, 0, 3));
        editor.findChild<QPushButton*>(QStringLiteral("mergebtn"))->click();
        // The borders inside the merged window are dashed, the others solid.
        const QImage shot = editor.canvas()->grab().toImage();
        shot.save(clienttest::outputDir() + QStringLiteral("/layout-editor-A1.png"));
        // Counts the pixel rows from y0 to y1 that have a bright pixel within two columns of x.
        // The margin allows for a line that is not exactly on x.
        auto lineRun = [&shot](int x, int y0, int y1) {
            int n = 0;
            for (int y = y0; y <= y1; ++y) {
                bool lit = false;
                for (int dx = -2; dx <= 2; ++dx)
                    lit = lit || qGray(shot.pixel(x + dx, y)) > 100;
                n += lit;
            }
            return n;
        };
        // The border between the first two columns lies at 2 + 222 = 224. Rows 10 to 140 are in
        // the top cells, inside the merged window, and 310 to 440 are in the bottom cells, which
        // start at 299. Both runs have 131 rows, so a solid line gives nearly 131 and a dashed one
        // clearly less, but not nothing.
        const int inside = lineRun(224, 10, 140), outside = lineRun(224, 310, 440);
        EXPECT_GT(outside, 120) << "a solid border";
        EXPECT_LT(inside, outside - 20) << "a dashed border";
        EXPECT_GT(inside, 20);
        // ExportInfo is static and writes the static list, not this editor's canvas, so the merge
        // has to be saved into the list first.
        editor.SaveCurLayout();
        ztcustomcutwidget::ExportInfo();
    }
    const QByteArray text = layouts.read();
    // The real tools read it: xmllint, and Python's xml.etree attribute by attribute.
    QProcess lint;
    // waitForFinished also returns false when the program cannot be started, so a machine without
    // xmllint fails here rather than skipping the check.
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), layouts.file()});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xml.etree.ElementTree as E\n"
                             "s = E.parse(sys.argv[1]).getroot().find('screenName')\n"
                             "print(s.get('name'), s.get('row'), s.get('colum'))\n"
                             "for c in s.findall('elementScreen'):\n"
                             "    print(' '.join(c.get(k) for k in ['value', 'rowSpan', 'columnSpan', 'right_line',"
                             " 'buttom_line', 'Rect_x', 'Rect_y', 'Rect_w', 'Rect_h']))\n"
                             "for g in s.findall('elementSelScreen'):\n"
                             "    print(g.get('SelRect_left_top'), g.get('SelRect_right_bottom'))\n"),
              layouts.file()});
    ASSERT_TRUE(py.waitForFinished(30000));
    // A missing attribute would make the join in the script fail, so each of the nine is proved
    // present. The head keeps the rectangle of its own cell, 222 x 149, although it spans 2 x 2.
    // The last line is the group: its first cell 0 and its last, 1 * 3 + 1 = 4.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed(),
              QStringLiteral("A1 3 3\n"
                             "1 2 2 1 1 2 2 222 149\n0 1 1 0 1 224 2 222 149\n1 1 1 0 0 446 2 222 149\n"
                             "0 1 1 1 0 2 150 222 149\n0 1 1 0 0 224 150 222 149\n1 1 1 0 0 446 150 222 149\n"
                             "1 1 1 0 0 2 299 222 149\n1 1 1 0 0 224 299 222 149\n1 1 1 0 0 446 299 222 149\n"
                             "0 4"))
        << py.readAllStandardError().constData();
    EXPECT_FALSE(text.startsWith("<?xml")) << "no declaration";
    EXPECT_TRUE(text.contains("\n    <screenName ")) << text.constData();
    EXPECT_TRUE(text.contains("\n        <elementScreen ")) << "indented by four per level";

    const char* expected[] = {
        "1 2 2 1 1 2 2 222 149",     "0 1 1 0 1 224 2 222 149",   "1 1 1 0 0 446 2 222 149",
        "0 1 1 1 0 2 150 222 149",   "0 1 1 0 0 224 150 222 149", "1 1 1 0 0 446 150 222 149",
        "1 1 1 0 0 2 299 222 149",   "1 1 1 0 0 224 299 222 149", "1 1 1 0 0 446 299 222 149",
    };
    // readNextStartElement steps into the children of the current element, so the first call
    // reaches the root and the second its first layout.
    QXmlStreamReader xml(text);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("customScreenConfig"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("screenName"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("name")), QLatin1String("A1"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("row")), QLatin1String("3"));
    EXPECT_EQ(xml.attributes().value(QLatin1String("colum")), QLatin1String("3"));
    int cell = 0, groups = 0;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("elementScreen")) {
            QStringList got;
            for (const char* key : {"value", "rowSpan", "columnSpan", "right_line", "buttom_line", "Rect_x", "Rect_y",
                                    "Rect_w", "Rect_h"})
                got << a.value(QLatin1String(key)).toString();
            // Asserted before the lookup, because a tenth cell would read past the end of the
            // expected table.
            ASSERT_LT(cell, 9);
            EXPECT_EQ(got.join(' ').toStdString(), expected[cell]) << "cell " << cell;
            EXPECT_EQ(groups, 0) << "cells come before groups";
            ++cell;
        } else if (xml.name() == QLatin1String("elementSelScreen")) {
            EXPECT_EQ(a.value(QLatin1String("SelRect_left_top")), QLatin1String("0"));
            EXPECT_EQ(a.value(QLatin1String("SelRect_right_bottom")), QLatin1String("4"));
            ++groups;
        }
        // Moves to the end of this child. Without it the next readNextStartElement would meet the
        // child's own end tag, return false and finish the loop after one cell.
        xml.skipCurrentElement();
    }
    EXPECT_FALSE(xml.hasError());
    EXPECT_EQ(cell, 9);
    EXPECT_EQ(groups, 1);

    // A copy, taken before clear() deletes the layout it comes from. With the list emptied, what
    // is compared below can only come from the file.
    const QVector<ztCustomScreen::ScreenInfo> written = ztcustomcutwidget::m_CustomWidgets.at(0)->m_screens;
    UserLayouts::clear();
    ztcustomcutwidget::ImportInfo();
    ASSERT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), 1);
    const ztCustomScreen* back = ztcustomcutwidget::m_CustomWidgets.at(0);
    EXPECT_EQ(back->m_name, QStringLiteral("A1"));
    ASSERT_EQ(back->m_screens.size(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(back->m_screens.at(i).value, written.at(i).value) << i;
        EXPECT_EQ(back->m_screens.at(i).rowSpan, written.at(i).rowSpan) << i;
        EXPECT_EQ(back->m_screens.at(i).columnSpan, written.at(i).columnSpan) << i;
        EXPECT_EQ(back->m_screens.at(i).rect, written.at(i).rect) << i;
    }
    ASSERT_EQ(back->m_selScreens.size(), 1);
    // The file names just the two corners, so the import rebuilds the cell list from them: 0 and 4
    // in a 3 x 3 grid give rows 0 to 1 and columns 0 to 1.
    EXPECT_EQ(back->m_selScreens.at(0).cells, QVector<int>({0, 1, 3, 4}));
    // The import also installs the layouts in the shared manager, where the user layouts start at
    // slot 21. Six windows are the nine cells less the three covered ones.
    const ZTVideoScreenLayout* slot = ZTVideoScreenLayoutManager::instance()->getLayout(21);
    EXPECT_TRUE(slot->m_bCustom);
    EXPECT_EQ(slot->count(), 6) << "like fixed layout 2";
    EXPECT_EQ(slot->getScreenRowSize(0, 0), 2);
}

TEST(UserLayoutFile, DamagedLayoutsAreSkippedAndTheGoodOnesInstall)
{
    // A good 3 x 3 layout with a 2 x 2 window (six windows) around each case.
    const QByteArray cell0 = "<elementScreen value=\"0\" rowSpan=\"1\" columnSpan=\"1\"/>";
    const QByteArray one = "<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\"/>";
    // The nine cells row by row: the 2 x 2 head, then 1, 3 and 4 as covered cells with value 0,
    // and 2, 5, 6, 7 and 8 as single windows.
    const QByteArray good = "<screenName name=\"ok\" row=\"3\" colum=\"3\">"
                            "<elementScreen value=\"1\" rowSpan=\"2\" columnSpan=\"2\"/>" +
                            cell0 + one + cell0 + cell0 + one + one + one + one +
                            "<elementSelScreen SelRect_left_top=\"0\" SelRect_right_bottom=\"4\"/></screenName>";
    // Writes only the cells passed in extra, which may be fewer than the grid has, so a case names
    // just the cells up to the damaged one.
    auto plain = [](int rows, int columns, const QByteArray& extra = QByteArray()) {
        QByteArray s = "<screenName name=\"bad\" row=\"" + QByteArray::number(rows) + "\" colum=\"" +
                       QByteArray::number(columns) + "\">";
        return s + extra + "</screenName>";
    };
    struct Row {
        const char* what;
        QByteArray body; // between two good layouts
        int imported;    // layouts in the list afterwards
    };
    // Cells take their place from their order. In "span past the bottom" six single cells come
    // first, so the damaged one is cell 6 in the last row and its second row would be row 3 of a
    // grid that ends at 2. In "overlapping windows" cell 0 covers 0, 1, 3 and 4, and cell 1 claims
    // 1 and 4 again. In "uncovered cell" no window reaches the cell with value 0.
    const Row table[] = {
        {"a bad layout between good ones is skipped", plain(9, 9), 2},
        {"grid too small", plain(2, 2), 2},
        {"grid not square", plain(3, 4), 2},
        {"rows not a number", plain(0, 0).replace("row=\"0\"", "row=\"x\""), 2},
        {"span past the right edge",
         plain(3, 3, "<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"4\"/>"), 2},
        {"span past the bottom",
         plain(3, 3, one + one + one + one + one + one + "<elementScreen value=\"1\" rowSpan=\"2\" columnSpan=\"1\"/>"), 2},
        {"negative span", plain(3, 3, "<elementScreen value=\"1\" rowSpan=\"-1\" columnSpan=\"1\"/>"), 2},
        {"overlapping windows",
         plain(3, 3, "<elementScreen value=\"1\" rowSpan=\"2\" columnSpan=\"2\"/>"
                     "<elementScreen value=\"1\" rowSpan=\"2\" columnSpan=\"1\"/>"), 2},
        {"uncovered cell", plain(3, 3, "<elementScreen value=\"0\"/>"), 2},
        {"no cells at all is a plain grid", plain(4, 4), 3},
        {"a comment and other elements shift nothing", "<!-- c --><other/>", 2},
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.what);
        UserLayouts layouts;
        // The second good layout proves that reading goes on after a damaged one. Both have the
        // same name, so the import accepts duplicates, unlike the name dialog.
        layouts.write("<customScreenConfig>" + good + r.body + good + "</customScreenConfig>");
        ztcustomcutwidget::ImportInfo();
        ASSERT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), r.imported);
        EXPECT_EQ(ztcustomcutwidget::m_CustomWidgets.first()->m_name, QStringLiteral("ok"));
        EXPECT_EQ(ztcustomcutwidget::m_CustomWidgets.last()->m_name, QStringLiteral("ok"));
        ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
        EXPECT_EQ(manager->getLayout(21)->count(), 6);
        // Slots are filled without gaps: with two imported layouts the last good one is in slot
        // 22, and with the plain grid between them it is in slot 23.
        EXPECT_EQ(manager->getLayout(20 + r.imported)->count(), 6) << "the second good one takes the next slot";
    }
    // Not well-formed, empty or missing: nothing at all.
    for (const QByteArray& text : {QByteArray("<customScreenConfig>" + good), QByteArray(), QByteArray("<<>")}) {
        // The first text holds a complete good layout and only lacks the root's end tag, yet
        // nothing of it may stay: an error anywhere in the file discards the layouts read before
        // it.
        UserLayouts layouts;
        layouts.write(text);
        ztcustomcutwidget::ImportInfo();
        EXPECT_TRUE(ztcustomcutwidget::m_CustomWidgets.isEmpty()) << text.constData();
    }
    // No write() here, so the path names a file that was never created.
    UserLayouts missing;
    ztcustomcutwidget::ImportInfo();
    EXPECT_TRUE(ztcustomcutwidget::m_CustomWidgets.isEmpty());
}

// The editor keeps at most five user layouts: a file listing more installs
// the first five good ones (a damaged layout takes no place), and the rest
// reach no slot.
TEST(UserLayoutFile, AFileWithMoreLayoutsThanTheEditorKeepsInstallsTheFirstFive)
{
    // Builds an n x n grid of single windows, so the window count n * n later tells which layout
    // is in a slot.
    auto layout = [](const QByteArray& name, int n) {
        QByteArray s = "<screenName name=\"" + name + "\" row=\"" + QByteArray::number(n) + "\" colum=\"" +
                       QByteArray::number(n) + "\">";
        for (int i = 0; i < n * n; ++i)
            s += "<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\"/>";
        return s + "</screenName>";
    };
    QByteArray body = layout("bad", 2); // too small: skipped, no place taken
    for (int i = 0; i < 12; ++i)
        body += layout("L" + QByteArray::number(i), 3 + i % 2);
    // And thousands of groups in one layout are read no further than its cells.
    QByteArray groups = layout("G", 3);
    // All the groups name cell 0 alone, so they merge nothing and the layout keeps its nine
    // windows. They go in just before the end tag, after the cells.
    QByteArray many;
    for (int i = 0; i < 5000; ++i)
        many += "<elementSelScreen SelRect_left_top=\"0\" SelRect_right_bottom=\"0\"/>";
    groups.insert(groups.size() - QByteArray("</screenName>").size(), many);
    UserLayouts layouts;
    layouts.write("<customScreenConfig>" + groups + body + "</customScreenConfig>");
    ztcustomcutwidget::ImportInfo();
    ASSERT_EQ(ztcustomcutwidget::m_CustomWidgets.size(), ztcustomcutwidget::kMaxLayouts);
    QStringList names;
    for (const ztCustomScreen* s : ztcustomcutwidget::m_CustomWidgets)
        names << s->m_name;
    // G takes the first place, the 2 x 2 layout takes none, and L0 to L3 fill the other four. The
    // sizes alternate, 3 + i % 2, so L3 is 4 x 4 and its 16 windows identify it in slot 25.
    EXPECT_EQ(names, QStringList({"G", "L0", "L1", "L2", "L3"}));
    EXPECT_LE(ztcustomcutwidget::m_CustomWidgets.first()->m_selScreens.size(), 9) << "no more groups than cells";
    ZTVideoScreenLayoutManager* manager = ZTVideoScreenLayoutManager::instance();
    EXPECT_EQ(manager->getLayout(21)->count(), 9);
    EXPECT_EQ(manager->getLayout(25)->count(), 16) << "L3, a 4 x 4 grid, in the fifth slot";
}
