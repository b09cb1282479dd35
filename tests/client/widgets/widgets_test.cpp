// The password line edit and the image-strip tool button.
#include "inprocess_test.h"

#include "sstoolbutton.h"
#include "ztlineedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

TEST(PasswordLineEdit, TypedTextIsCheckedAndShortenedFromTheEnd)
{
    // Each row loads the field with before, puts the cursor at cursor, types the keys of typed one
    // by one and expects after.
    struct Row {
        const char* what;
        int length;
        const char* before;
        int cursor;
        const char* typed;
        const char* after;
    };
    // Rejected input leaves what stood there: with limit 16 and sixteen letters present, the typed
    // q is dropped. The exception is a blank typed at position 0, which clears the whole field, so
    // "abc" becomes "".
    const Row rows[] = {
        {"plain", 32, "", 0, "Secret42", "Secret42"},
        {"17th character of 16", 16, "abcdefghijklmnop", 16, "q", "abcdefghijklmnop"},
        {"a blank at the start empties the field", 32, "abc", 0, " ", ""},
        {"colon at the end", 32, "abc", 3, ":", "abc"},
        {"each forbidden character", 32, "", 0, "a;b'c\"d&e+f\tg", "abcdefg"},
        {"beyond 32", 32, "", 0, "0123456789012345678901234567890123", "01234567890123456789012345678901"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ztLineEdit e;
        e.SetLength(r.length);
        e.setText(QString::fromLatin1(r.before));
        e.setCursorPosition(r.cursor);
        // The spy is attached after setText, so it records only signals caused by typing, not by
        // loading the row.
        QSignalSpy changed(&e, &ztLineEdit::pwdChanged);
        QTest::keyClicks(&e, QString::fromLatin1(r.typed));
        EXPECT_EQ(e.text(), QString::fromLatin1(r.after));
        // A signal is expected even where the key was refused. This must be an ASSERT, because
        // last() on an empty list is invalid.
        ASSERT_FALSE(changed.isEmpty());
        EXPECT_EQ(changed.last().at(0).toString(), e.text()) << "the last signal carries the field's text";
    }
}

TEST(PasswordLineEdit, SelectAllButNoMouseSelectionNoClipboard)
{
    ztLineEdit e;
    e.resize(200, 30);
    e.show();
    e.setText("secret");
    // The clipboard text serves two checks: it must not get into the field by paste, and it must
    // still be there after cut and copy.
    QApplication::clipboard()->setText("pasted");
    QTest::keySequence(&e, QKeySequence::Paste);
    EXPECT_EQ(e.text(), "secret");
    // Ctrl+A selects the whole password; the clipboard still gets nothing.
    QTest::keySequence(&e, QKeySequence::SelectAll);
    EXPECT_EQ(e.selectedText(), "secret");
    QTest::keySequence(&e, QKeySequence::Cut);
    QTest::keySequence(&e, QKeySequence::Copy);
    EXPECT_EQ(e.text(), "secret");
    EXPECT_EQ(QApplication::clipboard()->text(), "pasted");
    // A key replaces the selected password.
    QTest::keyClicks(&e, "new1");
    // All of "secret" was still selected, so the n replaces it and "ew1" is typed behind it.
    EXPECT_EQ(e.text(), "new1");
    e.setText("secret");
    // Cursor keys move without selecting, also with Shift.
    e.setCursorPosition(3);
    // From position 3, Home goes to 0, Right to 1, End to 6 and Left to 5, each step starting
    // where the last one ended.
    QTest::keyClick(&e, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(e.cursorPosition(), 0);
    EXPECT_FALSE(e.hasSelectedText());
    QTest::keyClick(&e, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.cursorPosition(), 1);
    QTest::keyClick(&e, Qt::Key_End);
    EXPECT_EQ(e.cursorPosition(), 6);
    QTest::keyClick(&e, Qt::Key_Left);
    EXPECT_EQ(e.cursorPosition(), 5);
    EXPECT_FALSE(e.hasSelectedText());
    // The mouse places the cursor only.
    QTest::mouseDClick(&e, Qt::LeftButton, Qt::NoModifier, QPoint(30, 15));
    // A plain QLineEdit would select the word under a double click.
    EXPECT_FALSE(e.hasSelectedText());
    QTest::mousePress(&e, Qt::LeftButton, Qt::NoModifier, QPoint(5, 15));
    QTest::mouseMove(&e, QPoint(150, 15));
    QTest::mouseRelease(&e, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));
    EXPECT_FALSE(e.hasSelectedText());
}

namespace {
// Writes a red picture of the given size and returns its path. The directory is static, so the
// files last until the process ends; asking for the same size again rewrites the same file.
QString strip(int width, int height)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString("strip-%1x%2.png").arg(width).arg(height));
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(Qt::red);
    img.save(path);
    return path;
}
} // namespace

TEST(ImageStripButton, SlicesAndRulesPerKind)
{
    struct Row {
        const char* what;
        int w, h, direction, size, kind, first;
        QStringList rules; // "<state>:<slice>", state "" for the plain rule
    };
    // The four numbers are the border-image cuts from top, right, bottom and left. Slice 1 of the
    // 80 wide strip, counted from the left in steps of 20, leaves 40 to its right and 20 to its
    // left: "0 40 0 20". Starting at slice 2, normal and hover take slices 2 and 3; pressed and
    // disabled would lie past the edge, so their cuts are empty though their rules remain.
    const Row rows[] = {
        {"80x20 by 20, four states", 80, 20, 3, 20, 6, 0,
         {":0 60 0 0", "hover:0 40 0 20", "pressed:0 20 0 40", "disabled:0 0 0 60"}},
        {"narrower than a slice", 40, 40, 3, 48, 6, 0, {":", "hover:", "pressed:", "disabled:"}},
        {"direction 0: the whole picture", 40, 40, 0, 20, 0, 0, {":0 0 0 0"}},
        {"direction 5: the whole picture", 40, 40, 5, 20, 0, 0, {":0 0 0 0"}},
        {"first slice 2 of four", 80, 20, 3, 20, 6, 2, {":0 20 0 40", "hover:0 0 0 60", "pressed:", "disabled:"}},
        {"from the bottom", 20, 60, 2, 20, 3, 0, {":40 0 0 0", "hover:20 0 20 0"}},
        {"from the right", 60, 20, 4, 20, 0, 1, {":0 20 0 20"}},
        {"checked look", 80, 20, 3, 20, 7, 0,
         {":0 60 0 0", "unchecked:0 60 0 0", "hover:0 40 0 20", "pressed:0 20 0 40", "checked:0 20 0 40",
          "disabled:0 0 0 60"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        SSToolButton b(nullptr, false);
        // The picture must be on disk before the call: setBorderImage is given the slice size but
        // not the picture's, and the expected cuts depend on both.
        const QString path = strip(r.w, r.h);
        b.setBorderImage(path, r.direction, r.size, r.kind, r.first);
        QString expected;
        for (const QString& rule : r.rules) {
            // The text before the first colon is the state, the rest the cuts: ":0 60 0 0" gives
            // an empty state and "0 60 0 0", while "hover:" gives empty cuts.
            const QString state = rule.section(':', 0, 0), slice = rule.section(':', 1);
            // The four values go into one arg() call, which fills all places at once, so a percent
            // sign in the path cannot be taken for a placeholder.
            expected += QString("QToolButton%1{border-image:url(%2) %3;%4}")
                            .arg(state.isEmpty() ? QString() : ":" + state, path, slice,
                                 state == "pressed" ? " padding: 1px; margin: 1px;" : "");
        }
        // The whole string is compared, so the order of the rules in a row matters as well.
        EXPECT_EQ(b.styleSheet(), expected);
    }
    // Kind 9 leaves the style sheet as it was.
    SSToolButton b(nullptr, false);
    b.setStyleSheet("kept");
    b.setBorderImage(strip(80, 20), 3, 20, 9, 0);
    EXPECT_EQ(b.styleSheet(), "kept");
    b.setImage("n.png", "", "", "d.png");
    // The two empty names yield no image: hover gets no rule at all, pressed keeps only its
    // padding and margin.
    EXPECT_EQ(b.styleSheet(), "QToolButton{image: url(n.png);}QToolButton:pressed{padding: 1px; margin: 1px;}"
                              "QToolButton:disabled{image: url(d.png);}");
}

TEST(ImageStripButton, IconSwapping)
{
    // Each picture has its own size, so the icon's size tells which of the four is on show.
    const QString n = strip(10, 10), h = strip(11, 11), p = strip(12, 12), d = strip(13, 13);
    SSToolButton b(nullptr, true);
    // Without this, setChecked(true) further down would have no effect.
    b.setCheckable(true);
    b.setStatusIcon(n, h, p, d);
    // value(0) gives an invalid size for an icon without pictures, so the comparison fails instead
    // of reading past the list.
    auto iconSize = [&] { return b.icon().availableSizes().value(0); };
    EXPECT_EQ(iconSize(), QSize(10, 10));
    QSignalSpy enter(&b, &SSToolButton::MouseEnter);
    QEvent hoverIn(QEvent::Enter);
    QApplication::sendEvent(&b, &hoverIn);
    EXPECT_EQ(iconSize(), QSize(11, 11));
    EXPECT_EQ(enter.count(), 1);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    EXPECT_EQ(iconSize(), QSize(12, 12));
    b.setChecked(true);
    // Checked with the pressed icon on show: hovering changes nothing.
    QEvent hoverOut(QEvent::Leave);
    QApplication::sendEvent(&b, &hoverOut);
    EXPECT_EQ(iconSize(), QSize(12, 12));
    b.setChecked(false);
    // The button is never shown, so no paint event reaches it by itself; one is sent by hand
    // before the icon is read.
    QEvent any(QEvent::Paint);
    QApplication::sendEvent(&b, &any);
    EXPECT_EQ(iconSize(), QSize(10, 10)) << "unchecked again: the normal icon";
    b.setEnabled(false);
    // No event is sent by hand here, since setEnabled itself delivers the change to the widget at
    // once.
    EXPECT_EQ(iconSize(), QSize(13, 13));
}
