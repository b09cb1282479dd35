// The dialog frame and its result protocol, the confirmation box and the
// file dialog wrapper (offscreen).
#include "shell_test_env.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "model_msghelper.h"
#include "sstoolbutton.h"
#include "widget_confirmbox.h"
#include "ztfiledialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QStyleOptionViewItem>
#include <QAbstractItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A content with one input, sized like most dialogs.
class Content : public Widget_DialogBase
{
public:
    // The content is made without a parent, because a test hands it to a Dialog_Base afterwards.
    // The fixed size matters too, since the frame takes its own size from it.
    explicit Content(int width = 400, int height = 200) : Widget_DialogBase(nullptr)
    {
        setFixedSize(width, height);
        edit = new QLineEdit(this);
    }
    // Takes a plain int and casts it, so a row can also send codes such as 7 and see them come
    // back unchanged from exec().
    void report(int code, QObject* object = nullptr) { emit doneRequest(ResultType(code), object); }
    void allowClose(bool on) { emit setCloseBtnEnable(on); }
    // Target of the Escape rows: the key goes to a child of the content, so these rows cover the
    // way from a focused input up to the frame.
    QLineEdit* edit = nullptr;
};

// Runs the frame; act is called once it shows.
int runFrame(Dialog_Base& frame, const std::function<void()>& act)
{
    // exec() blocks, so the action is queued first and runs inside the frame's own event loop.
    // Capturing by reference holds because this function does not return before exec() does. With
    // the frame as context object, a timer still pending when the frame dies is dropped; that
    // matters for the 10 second one, whose -99 matches no expected result and so turns a hang into
    // a failure.
    QTimer::singleShot(0, &frame, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isVisible(); }, 5000));
        act();
    });
    // Never hang a test on a frame that did not end.
    QTimer::singleShot(10000, &frame, [&] { frame.done(-99); });
    return frame.exec();
}

} // namespace

// Each row ends a new frame in its own way and checks three things: the code exec() returns, a
// single close request, and the stored result object. Escape, the title bar button and a
// window-manager close all have to give -1, the same as a content that reports -1.
TEST(DialogFrame, EveryWayOfEndingGivesItsResult)
{
    QObject result;
    struct Row {
        const char* name;
        std::function<void(Dialog_Base&, Content*)> act;
        int expected;
        bool object;
    };
    const std::vector<Row> rows = {
        {"content reports 1 with an object", [&](Dialog_Base&, Content* c) { c->report(1, &result); }, 1, true},
        {"content reports 0", [](Dialog_Base&, Content* c) { c->report(0); }, 0, false},
        {"content reports -1", [](Dialog_Base&, Content* c) { c->report(-1); }, -1, false},
        {"other codes pass through", [](Dialog_Base&, Content* c) { c->report(7); }, 7, false},
        {"title bar close button", [](Dialog_Base& f, Content*) { f.getDialogTitle()->closeButton()->click(); }, -1,
         false},
        {"Escape", [](Dialog_Base&, Content* c) { QTest::keyClick(c->edit, Qt::Key_Escape); }, -1, false},
        {"window-manager close", [](Dialog_Base& f, Content*) { f.close(); }, -1, false},
        {"Escape and close while closing is disabled, then done",
         [](Dialog_Base& f, Content* c) {
             // With closing disabled, Escape and close() must leave the frame open and record
             // nothing. The later report then decides alone: the row expects 1, not -1, and the
             // single sendCloseReq counted below shows that the two blocked attempts sent none.
             c->allowClose(false);
             QTest::keyClick(c->edit, Qt::Key_Escape);
             f.close();
             EXPECT_TRUE(f.isVisible());
             c->allowClose(true);
             c->report(1);
         },
         1, false},
    };
    for (const Row& r : rows) {
        auto* content = new Content;
        Dialog_Base frame(content, QStringLiteral("title"), nullptr, true, 0);
        // Connected before the frame runs, so that requests made while exec() is still active are
        // counted.
        QSignalSpy closeReq(&frame, &Dialog_Base::sendCloseReq);
        EXPECT_EQ(runFrame(frame, [&] { r.act(frame, content); }), r.expected) << r.name;
        EXPECT_EQ(closeReq.count(), 1) << r.name;
        // Rows without an object expect null, so a code alone must not leave a pointer behind.
        EXPECT_EQ(frame.m_resultObject, r.object ? &result : nullptr) << r.name;
    }
}

TEST(DialogFrame, AResultObjectStaysWhenALaterReportIsNotOne)
{
    auto* content = new Content;
    Dialog_Base frame(content, QString(), nullptr, true, 0);
    QObject first, second;
    EXPECT_EQ(runFrame(frame, [&] { content->report(1, &first); }), 1);
    // The frame has already ended with code 1 and the first object. These direct calls offer
    // another object under two other result codes, and neither may replace the stored pointer.
    frame.doneResponse(ResultType_Confirm, &second);
    frame.doneResponse(ResultType_Cancel, &second);
    EXPECT_EQ(frame.m_resultObject, &first);
}

// The box answers 0 for yes and -1 for cancel or Escape. Return depends on focus: on the box
// itself it means yes, on a focused button it means that button.
TEST(DialogFrame, TheConfirmationBoxAnswersByButtonsAndReturn)
{
    struct Row {
        const char* name;
        std::function<void(Widget_ConfirmBox*)> act;
        int expected;
    };
    const std::vector<Row> rows = {
        {"yes", [](Widget_ConfirmBox* b) { b->yesButton()->click(); }, 0},
        {"cancel", [](Widget_ConfirmBox* b) { b->cancelButton()->click(); }, -1},
        {"Return with no button focused",
         [](Widget_ConfirmBox* b) {
             // Takes the focus to the box itself, so that the key reaches no button and the box's
             // own handling of Return gives the 0.
             b->setFocus();
             QTest::keyClick(b, Qt::Key_Return);
         },
         0},
        {"Return on the focused cancel button",
         [](Widget_ConfirmBox* b) {
             b->cancelButton()->setFocus();
             QTest::keyClick(b->cancelButton(), Qt::Key_Return);
         },
         -1},
        {"Enter on the focused cancel button",
         [](Widget_ConfirmBox* b) {
             // Qt has separate codes for Return and the keypad's Enter, so a handler that knows
             // only one of them would pass the row above and fail here.
             b->cancelButton()->setFocus();
             QTest::keyClick(b->cancelButton(), Qt::Key_Enter);
         },
         -1},
        {"Return on the focused yes button",
         [](Widget_ConfirmBox* b) {
             b->yesButton()->setFocus();
             QTest::keyClick(b->yesButton(), Qt::Key_Return);
         },
         0},
        {"Tab from yes to cancel, then Return",
         [](Widget_ConfirmBox* b) {
             b->yesButton()->setFocus();
             QTest::keyClick(b->yesButton(), Qt::Key_Tab);
             // The next key goes to whichever widget has the focus, so this check makes sure that
             // Tab moved it to cancel before Return is read as an answer.
             EXPECT_EQ(b->focusWidget(), b->cancelButton());
             QTest::keyClick(b->focusWidget(), Qt::Key_Return);
         },
         -1},
        {"Escape", [](Widget_ConfirmBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, -1},
    };
    for (const Row& r : rows) {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
        Dialog_Base frame(box, LoadStringFromID(108), nullptr, true, 0);
        EXPECT_EQ(runFrame(frame, [&] { r.act(box); }), r.expected) << r.name;
    }
}

TEST(DialogFrame, TheConfirmationBoxShowsItsCheckBoxOnlyWhenAsked)
{
    Widget_ConfirmBox plain(QStringLiteral("q"), nullptr, false, QStringLiteral("never"));
    // isVisible() is true for a child only while its parents are shown too. Without show() the
    // check box would count as hidden in both halves of the test and the first check would prove
    // nothing.
    plain.show();
    EXPECT_FALSE(plain.checkBox()->isVisible());
    EXPECT_FALSE(plain.isChecked());
    EXPECT_EQ(plain.size(), QSize(330, 120));
    EXPECT_EQ(plain.yesButton()->text(), LoadStringFromID(315));
    EXPECT_EQ(plain.cancelButton()->text(), LoadStringFromID(151));

    Widget_ConfirmBox checked(QStringLiteral("q"), nullptr, true, QStringLiteral("remember"));
    checked.show();
    EXPECT_TRUE(checked.checkBox()->isVisible());
    EXPECT_EQ(checked.checkBox()->text(), QStringLiteral("remember"));
    checked.checkBox()->setChecked(true);
    EXPECT_TRUE(checked.isChecked());
    checked.hideCancelBtn();
    EXPECT_FALSE(checked.cancelButton()->isVisible());
}

TEST(DialogFrame, CountedFramesAreCountedWhileTheyLive)
{
    // The count is shared by all frames of the process, so the test compares with its value at the
    // start and not with zero.
    const int before = Dialog_Base::m_wincount;
    {
        Dialog_Base a(new Content, QString(), nullptr, true, 0);
        Dialog_Base b(new Content, QString(), nullptr, true, 0);
        // The fourth argument decides whether a frame is counted: two frames with true and one
        // with false raise the count by 2.
        Dialog_Base quiet(new Content, QString(), nullptr, false, 0);
        EXPECT_EQ(Dialog_Base::m_wincount, before + 2);
        // A frame without content, built with the default arguments, is counted as well. It is
        // deleted by hand, while the end of the block destroys the other three; after that the
        // count must be back at its start.
        auto* empty = new Dialog_Base(nullptr);
        EXPECT_EQ(Dialog_Base::m_wincount, before + 3);
        delete empty;
    }
    EXPECT_EQ(Dialog_Base::m_wincount, before);
}

TEST(DialogFrame, TheFrameFitsItsContentAndTheSizeMenuPresets)
{
    auto* content = new Content(352, 288);
    Dialog_Base frame(content, QStringLiteral("video"), nullptr, true, 0);
    // The title bar adds 30 to the content's height: 288 + 30 = 318. The width is the content's
    // own.
    EXPECT_EQ(frame.size(), QSize(352, 318));
    // The window type bits are masked out and the remaining hints compared exactly, so an extra
    // hint fails as much as a missing one.
    EXPECT_EQ(frame.windowFlags() & ~Qt::WindowType_Mask,
              (Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    EXPECT_EQ(frame.objectName(), QStringLiteral("dialog_base"));
    EXPECT_EQ(frame.getDialogTitle()->objectName(), QStringLiteral("dialog_titlebar"));
    EXPECT_EQ(frame.getDialogTitle()->height(), 30);

    frame.OnChangeDialogSize(0);
    EXPECT_EQ(content->size(), QSize(352, 288)) << "already that width";
    // Index 0 is the 352x288 preset and index 1, used below, is 704x576. Index 2 must leave the
    // content as it is.
    frame.OnChangeDialogSize(2);
    EXPECT_EQ(content->size(), QSize(352, 288));

    Dialog_TitleBar* bar = frame.getDialogTitle();
    bar->setMoreBtnVisble(true);
    // The preset in force is checked and disabled, so it cannot be chosen again; the other one
    // stays enabled. Choosing a preset must swap both states on both actions.
    EXPECT_TRUE(bar->cifAction()->isChecked());
    EXPECT_FALSE(bar->cifAction()->isEnabled());
    QSignalSpy preset(bar, &Dialog_TitleBar::onChangedDialogSize);
    // One trigger runs the whole chain: the title bar emits index 1, the content becomes 704x576
    // and the frame follows with 576 + 30 = 606.
    bar->cif4Action()->trigger();
    ASSERT_EQ(preset.count(), 1);
    EXPECT_EQ(preset.at(0).at(0).toInt(), 1);
    EXPECT_EQ(content->size(), QSize(704, 576));
    EXPECT_EQ(frame.size(), QSize(704, 606));
    EXPECT_TRUE(bar->cif4Action()->isChecked());
    EXPECT_FALSE(bar->cif4Action()->isEnabled());
    EXPECT_FALSE(bar->cifAction()->isChecked());
    EXPECT_TRUE(bar->cifAction()->isEnabled());
}

TEST(DialogFrame, MaximiseAndRestoreBringBackTheGeometryAndTheSizeChoice)
{
    auto* content = new Content(352, 288);
    Dialog_Base frame(content, QStringLiteral("video"), nullptr, false, 0);
    frame.setMaxOrMinEnable(true);
    Dialog_TitleBar* bar = frame.getDialogTitle();
    bar->setMoreBtnVisble(true);
    // Chooses the larger preset, which is not the one matching the content's first size, so that
    // the restore below has to remember a choice and cannot pass by falling back to the initial
    // state.
    bar->cif4Action()->trigger();
    frame.move(100, 80);
    frame.show();
    QTest::qWait(20);
    const QRect normal = frame.geometry();
    // Created after the preset and the first show, so that only size changes from the two toggles
    // below are counted.
    QSignalSpy sizes(&frame, &Dialog_Base::sendSizechangeSig);

    // The same call maximises and restores, depending on the current state; the second call below
    // is the restore.
    frame.SetMaxWidget();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(bar->isMaximised());
    EXPECT_EQ(frame.geometry(), avail);
    EXPECT_EQ(content->size(), QSize(avail.width(), avail.height() - 30));
    // A maximised frame has neither preset size, so no action is checked and the earlier choice
    // can be picked again.
    EXPECT_FALSE(bar->cifAction()->isChecked());
    EXPECT_FALSE(bar->cif4Action()->isChecked());
    EXPECT_TRUE(bar->cif4Action()->isEnabled());

    frame.SetMaxWidget();
    EXPECT_FALSE(bar->isMaximised());
    EXPECT_EQ(frame.geometry(), normal);
    EXPECT_EQ(content->size(), QSize(normal.width(), normal.height() - 30));
    EXPECT_TRUE(bar->cif4Action()->isChecked()) << "the size chosen before maximising";
    EXPECT_FALSE(bar->cif4Action()->isEnabled());
    QTest::qWait(20);
    // A lower bound, one signal for each toggle; further resize events on the way are allowed.
    EXPECT_GE(sizes.count(), 2);
    EXPECT_EQ(bar->maxButton()->imagePath(), QStringLiteral(":/png/res/darkgreen/png/home/Header/max.png"));
}

TEST(DialogFrame, DraggingTheTitleBarMovesTheFrame)
{
    Dialog_Base frame(new Content, QString(), nullptr, false, 0);
    frame.move(200, 150);
    frame.show();
    QTest::qWait(20);
    Dialog_TitleBar* bar = frame.getDialogTitle();
    // The local position is worked out anew for each event, because the bar moves with the frame
    // and the same screen point then lies elsewhere in it. Note the order: this helper takes the
    // held buttons before the changed button, QMouseEvent the other way round.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons, Qt::MouseButton button) {
        QMouseEvent e(type, bar->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    // The frame stands at (200, 150), so this press grabs it at offset (50, 10). The moves then
    // put it at (270, 175) - (50, 10) = (220, 165) and at (280, 170) - (50, 10) = (230, 160).
    send(QEvent::MouseButtonPress, QPoint(250, 160), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(270, 175), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseMove, QPoint(280, 170), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonRelease, QPoint(280, 170), Qt::NoButton, Qt::LeftButton);
    // After the release a move must be ignored; if the drag were still active, the frame would end
    // at (350, 390).
    send(QEvent::MouseMove, QPoint(400, 400), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame.pos(), QPoint(230, 160));
}

TEST(DialogFrame, AFileDialogContentIsFixedAndEndsTheFrameWithItsCode)
{
    auto* files = new QFileDialog(nullptr);
    // Qt's own widget dialog is needed here: a native one is drawn by the platform and could not
    // sit inside the frame.
    files->setOption(QFileDialog::DontUseNativeDialog, true);
    Dialog_Base frame(files, QString(), nullptr, true, 0);
    EXPECT_EQ(files->size(), QSize(590, 365));
    EXPECT_EQ(frame.size(), QSize(590, 395));
    // done() is protected in QFileDialog but public in QDialog, hence the cast; the virtual call
    // still reaches the file dialog's version.
    EXPECT_EQ(runFrame(frame, [&] { static_cast<QDialog*>(files)->done(1); }), 1);
}

// --- file dialog wrapper -------------------------------------------------------------

namespace {

// Runs showDialog(); act runs against the open QFileDialog.
void runFileDialog(ZTFileDialog& w, const std::function<void(QFileDialog*)>& act)
{
    // showDialog() blocks while the dialog is open, so the action is queued before it. The wait
    // checks the pointer before the visibility, as there may be no dialog yet, and the action is
    // skipped if none appears.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.m_pFileDialog && w.m_pFileDialog->isVisible(); }, 5000));
        if (w.m_pFileDialog)
            act(w.m_pFileDialog);
    });
    w.showDialog();
}

} // namespace

TEST(FileDialog, FiltersModesAndResults)
{
    const QString dir = shelltest::freshDir(QStringLiteral("files"));
    // Real files, because QFileDialog in ExistingFile mode does not accept a name that is not on
    // the disk.
    for (const char* name : {"a.xml", "b.db"}) {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
    }
    // Taken from an untouched QFileDialog, so that the directory case compares with Qt's own
    // default and not with a fixed text.
    QStringList defaultFilters = QFileDialog().nameFilters();

    {
        ZTFileDialog w;
        w.m_fileMode = QFileDialog::Directory;
        w.m_nameFilter = QStringLiteral("*.xml");
        w.m_nameFilters = QStringList{QStringLiteral("*.db")};
        w.m_directory = dir;
        runFileDialog(w, [&](QFileDialog* d) {
            EXPECT_EQ(d->nameFilters(), defaultFilters) << "directory mode sets no filter";
            EXPECT_EQ(d->fileMode(), QFileDialog::Directory);
            // A rejected dialog must leave the selection empty.
            d->reject();
        });
        EXPECT_TRUE(w.m_selectedFile.isEmpty());
    }
    {
        ZTFileDialog w;
        w.m_fileMode = QFileDialog::ExistingFile;
        w.m_nameFilter = QStringLiteral("*.xml");
        w.m_nameFilters = QStringList{QStringLiteral("Databases (*.db)"), QStringLiteral("XML (*.xml)")};
        w.m_directory = dir;
        runFileDialog(w, [&](QFileDialog* d) {
            EXPECT_EQ(d->nameFilters(), w.m_nameFilters) << "the list wins over the single filter";
            EXPECT_EQ(d->directory().absolutePath(), dir);
            d->selectFile(dir + QStringLiteral("/b.db"));
            // accept() is protected in QFileDialog too, so it is called through the base class.
            static_cast<QDialog*>(d)->accept();
        });
        EXPECT_EQ(w.m_selectedFile, dir + QStringLiteral("/b.db"));
        EXPECT_EQ(w.m_selectedFiles, QStringList{dir + QStringLiteral("/b.db")});
        EXPECT_EQ(w.m_selectedNameFilter, QStringLiteral("Databases (*.db)"));

        // Used once: a second call shows nothing and keeps the results.
        bool shown = false;
        // Guards the second call: should a dialog open after all, the timer notes it and rejects
        // it, so that showDialog() can return.
        QTimer::singleShot(1500, [&] {
            if (w.m_pFileDialog->isVisible()) {
                shown = true;
                w.m_pFileDialog->reject();
            }
        });
        w.showDialog();
        // When showDialog() returns at once, the timer is still pending. Waiting past its 1500 ms
        // lets it fire while the wrapper and the flag it refers to still exist.
        QTest::qWait(1600);
        EXPECT_FALSE(shown);
        EXPECT_EQ(w.m_selectedFile, dir + QStringLiteral("/b.db"));
    }
}

// The detail view shows every text of a file whole, its date and time too,
// in each mode a page opens the dialog with.
TEST(FileDialog, TheDetailViewShowsEveryTextWhole)
{
    const QString dir = shelltest::freshDir(QStringLiteral("detail"));
    for (const char* name : {"a record of the first channel.mp4", "b.db"}) {
        QFile f(dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly);
        // One byte of content, so that the files are not empty when their size is listed.
        f.write("x");
    }
    struct Case {
        const char* name;
        int accept_mode;
        int file_mode;
    };
    const Case cases[] = {
        {"Save As", QFileDialog::AcceptSave, QFileDialog::AnyFile},
        {"Open", QFileDialog::AcceptOpen, QFileDialog::ExistingFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTFileDialog w;
        w.m_acceptMode = c.accept_mode;
        w.m_fileMode = c.file_mode;
        w.m_directory = dir;
        runFileDialog(w, [&](QFileDialog* d) {
            d->setViewMode(QFileDialog::Detail);
            // The object name is the one Qt gives the detail view inside its own file dialog.
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(tree, nullptr);
            QAbstractItemModel* m = tree->model();
            const QModelIndex root = tree->rootIndex();
            // Qt's file system model reads the directory in the background, so the rows arrive
            // some time after the dialog shows. The further wait lets the columns settle before
            // they are measured.
            ASSERT_TRUE(QTest::qWaitFor([&] { return m->rowCount(root) >= 2; }, 5000));
            QTest::qWait(300);
            // Columns 1 onward are size, type and date; column 0, the file name, is not measured.
            for (int row = 0; row < m->rowCount(root); ++row)
                for (int column = 1; column < m->columnCount(root); ++column) {
                    const QModelIndex i = m->index(row, column, root);
                    if (tree->isColumnHidden(column) || i.data().toString().isEmpty())
                        continue;
                    QStyleOptionViewItem o;
                    o.initFrom(tree);
                    o.rect = tree->visualRect(i);
                    // The delegate's size hint is the width the whole text needs with the view's
                    // font. A hint of 130 in a column of 100 would mean a shortened text and fail
                    // the check.
                    const int wanted = tree->itemDelegate(i)->sizeHint(o, i).width();
                    EXPECT_LE(wanted, tree->columnWidth(column))
                        << "column " << column << " cuts \"" << i.data().toString().toStdString() << "\"";
                }
            d->reject();
        });
    }
}

namespace {
// A Qt message handler is a plain function without a context pointer, so the lines it collects
// have to be kept in a global.
QStringList g_console;
void keepConsoleLine(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_console << text;
}
} // namespace

// A message shown to the operator is no console line of a normal run; with
// the program's debug lines switched on it is one of them.
TEST(PopupMessages, AMessageIsAConsoleLineOnlyAmongTheDebugLines)
{
    struct Case {
        const char* rules;
        bool line;
    };
    const Case cases[] = {{"zentor.debug=false", false}, {"zentor.debug=true", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rules);
        QLoggingCategory::setFilterRules(QLatin1String(c.rules));
        g_console.clear();
        const QtMessageHandler before = qInstallMessageHandler(keepConsoleLine);
        Msg().success(LoadStringFromID(18));
        // The previous handler is put back before the check, so that nothing printed from here on
        // lands in the list.
        qInstallMessageHandler(before);
        bool found = false;
        for (const QString& l : g_console)
            found = found || l.contains(LoadStringFromID(18));
        EXPECT_EQ(found, c.line) << g_console.join(QLatin1Char('\n')).toStdString();
    }
    // Filter rules apply to the whole process; without this call the last row's rule would stay in
    // force for the tests that follow.
    QLoggingCategory::setFilterRules(QString());
}

TEST(FileDialog, ASuffixTheFilterDoesNotHoldIsRefused)
{
    struct Row {
        const char* filter;
        const char* choice;
        bool kept;
    };
    // The comparison is case-sensitive, so a.XML fails against *.xml, and a name without a suffix
    // fails too. With several patterns one match is enough: b.db passes *.db *.xml.
    const Row rows[] = {
        {"*.xml", "/x/a.xml", true},
        {"*.xml", "/x/a.XML", false},
        {"*.xml", "/x/abc", false},
        {"", "/x/a.XML", true},
        {"*.db *.xml", "/x/b.db", true},
    };
    for (const Row& r : rows) {
        ZTFileDialog w;
        w.m_nameFilter = QLatin1String(r.filter);
        w.m_selectedFile = QLatin1String(r.choice);
        w.m_selectedFiles = QStringList{QLatin1String(r.choice)};
        // Leaves a known text as the last message. If it is still there after the check,
        // verifySuffix() showed nothing; a refusal replaces it with text 112.
        Msg().success(QStringLiteral("-"));
        w.verifySuffix();
        // A refusal has to clear the single choice and the list together, or a caller reading the
        // other one would still get the refused file.
        EXPECT_EQ(w.m_selectedFile.isEmpty(), !r.kept) << r.choice;
        EXPECT_EQ(w.m_selectedFiles.isEmpty(), !r.kept) << r.choice;
        EXPECT_EQ(Msg().lastText(), r.kept ? QStringLiteral("-") : LoadStringFromID(112)) << r.choice;
    }
}
