// The current-password question offscreen: its object names and texts, OK
// and Cancel with their results, the hint at the field, a device password
// longer than eight characters, no trace of the expected password in tool
// tips or accessible names, and its size on large screens.
#include "checkcurrentpassword.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "inprocess_test.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Holds the last doneRequest a dialog sent and how many came. The count starts at 0, so a test can
// tell "never answered" from an answer whose result is 0.
struct Done {
    int result = 0;
    QObject* object = nullptr;
    int count = 0;
};

// The record belongs to the dialog: it is deleted when c is destroyed, so a caller reads it while
// the dialog lives and never deletes it.
Done* watch(CheckCurrentPassword* c)
{
    auto* d = new Done;
    QObject::connect(c, &Widget_DialogBase::doneRequest, c, [d](ResultType r, QObject* o) {
        d->result = int(r);
        d->object = o;
        ++d->count;
    });
    QObject::connect(c, &QObject::destroyed, [d] { delete d; });
    return d;
}

} // namespace

TEST(CurrentPassword, LayoutNamesAndTexts)
{
    CheckCurrentPassword c(nullptr, QStringLiteral("pw"));
    EXPECT_EQ(c.objectName(), QStringLiteral("CheckCurrentPassword"));
    auto* label = c.findChild<QLabel*>("label");
    auto* edit = c.findChild<QLineEdit*>("lineEdit");
    ASSERT_TRUE(label && edit);
    EXPECT_EQ(label->text(), LoadStringFromID(1265));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // Both buttons carry the same object name, so only their number is checked here; okButton()
    // and cancelButton() tell them apart.
    const QList<QPushButton*> buttons = c.findChildren<QPushButton*>("tablebtn");
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(c.okButton()->text(), LoadStringFromID(754));
    EXPECT_EQ(c.cancelButton()->text(), LoadStringFromID(28));
    // The comparisons above pass for whatever LoadStringFromID returns, as both sides use it. This
    // loop also rejects a result that begins with "[T".
    for (const QString& t : {label->text(), c.okButton()->text(), c.cancelButton()->text()})
        EXPECT_FALSE(t.startsWith("[T")) << t.toStdString();
    for (const char* name : {"verticalLayout_2", "verticalLayout", "horizontalLayout", "horizontalLayout_2"})
        EXPECT_TRUE(c.findChild<QLayout*>(name)) << name;
    EXPECT_EQ(c.findChild<QHBoxLayout*>("horizontalLayout")->spacing(), 5);
    EXPECT_GE(edit->minimumWidth(), 200);
    EXPECT_GE(label->minimumWidth(), 300);

    // Shown in its frame: a screenshot with the label's text painted.
    c.resize(614, 179);
    c.show();
    // Lets pending layout and paint events run, so the geometries read below belong to the resized
    // dialog.
    QApplication::processEvents();
    const QImage shot = c.grab().toImage();
    shot.save(QDir(clienttest::outputDir()).filePath("current_password.png"));
    // geometry() is relative to the parent widget but is used as a pixel position in the grab of
    // the whole dialog. That fits while the field and the label are direct children and the pixel
    // ratio is 1.
    const QRect field = edit->geometry();
    bool fieldDrawn = false;
    const QColor background = shot.pixelColor(2, 2);
    // One pixel on the field's top row that differs from the background is enough; the ends of the
    // row are left out.
    for (int x = field.left() + 2; x < field.right() - 2 && !fieldDrawn; ++x)
        fieldDrawn = shot.pixelColor(x, field.top()) != background;
    EXPECT_TRUE(fieldDrawn);
    bool labelInk = false;
    const QRect l = label->geometry();
    const QColor labelBg = shot.pixelColor(l.left(), l.top());
    for (int y = l.top(); y < l.bottom() && !labelInk; ++y)
        for (int x = l.left(); x < l.left() + 150 && !labelInk; ++x)
            labelInk = shot.pixelColor(x, y) != labelBg;
    EXPECT_TRUE(labelInk) << "the label's text is not painted";
}

TEST(CurrentPassword, ResultsOfOkAndCancel)
{
    // A device password of more than eight characters can be typed and confirmed.
    const QString expected = QStringLiteral("Long-Device-Pass-12345");
    struct Case {
        const char* name;
        QString expected;
        QStringList typed; // one OK after each
        int okCount;       // doneRequest after the last OK
        int result;
        // True if the hint appeared after any OK, not just the last: "wrong, then right" hints
        // once and still succeeds.
        bool hinted;
    } cases[] = {
        {"right at once", expected, {expected}, 1, 1, false},
        {"wrong, then right", expected, {"wrong", expected}, 1, 1, true},
        {"empty against a password", expected, {""}, 0, 0, true},
        {"case matters", "abc", {"ABC"}, 0, 0, true},
        {"nothing expected: the typed text", "", {"anything"}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CheckCurrentPassword dlg(nullptr, c.expected);
        Done* done = watch(&dlg);
        bool hinted = false;
        for (const QString& t : c.typed) {
            // keyClicks adds to the text already there, so a second attempt needs an empty field.
            dlg.passwordEdit()->clear();
            QTest::keyClicks(dlg.passwordEdit(), t);
            // Shows that no length limit cut the input; the expected password has 22 characters.
            ASSERT_EQ(dlg.passwordEdit()->text(), t);
            dlg.okButton()->click();
            hinted = hinted || dlg.hintText() == LoadStringFromID(1264);
        }
        EXPECT_EQ(done->count, c.okCount);
        EXPECT_EQ(hinted, c.hinted);
        if (c.okCount) {
            EXPECT_EQ(done->result, c.result);
            // With nothing to compare against, the dialog passes itself as the object, and the
            // caller reads the typed text from it. Otherwise the object is null.
            if (c.expected.isEmpty()) {
                ASSERT_EQ(done->object, &dlg);
                EXPECT_EQ(qobject_cast<CheckCurrentPassword*>(done->object)->typedText(), c.typed.last());
            } else {
                EXPECT_EQ(done->object, nullptr);
            }
        }
        // The expected password shows nowhere.
        if (!c.expected.isEmpty()) {
            // Skipped for an empty expected password, because contains() with an empty string is
            // true for every text.
            for (QWidget* w : dlg.findChildren<QWidget*>()) {
                EXPECT_FALSE(w->toolTip().contains(c.expected));
                EXPECT_FALSE(w->accessibleName().contains(c.expected));
                EXPECT_FALSE(w->accessibleDescription().contains(c.expected));
            }
            EXPECT_FALSE(dlg.hintText().contains(c.expected));
        }
    }
    CheckCurrentPassword dlg(nullptr, expected);
    Done* done = watch(&dlg);
    dlg.cancelButton()->click();
    EXPECT_EQ(done->count, 1);
    EXPECT_EQ(done->result, -1);

    // The caller's limit still holds.
    CheckCurrentPassword limited(nullptr, QString());
    // Six keys are typed and the first four stay.
    limited.SetMaxLength(4);
    QTest::keyClicks(limited.passwordEdit(), "123456");
    EXPECT_EQ(limited.passwordEdit()->text(), QStringLiteral("1234"));
}

TEST(CurrentPassword, SizeOnLargeScreens)
{
    struct Case {
        QSize screen;
        // The sizes grow with the screen and drop fractions: 5760 is 1.5 times 3840, so 930 x 307
        // becomes 1395 x 460 (from 460.5). An empty QSize is the invalid -1 x -1.
        QSize size; // invalid: the designed size stays
    } cases[] = {
        {{3840, 2160}, {930, 307}},
        {{5760, 3240}, {1395, 460}},
        {{2560, 1440}, {}},
        {{1920, 1080}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCurrentPassword::sizeForScreen(c.screen), c.size) << c.screen.width();
}
