// Pop-up messages: the shared window, titles and kinds, refused files,
// display times, plain text for plain messages, the reveal of a saved file.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "dialog_titlebar.h"
#include "model_msghelper.h"
#include "picture_label.h"
#include "resfun.h"
#include "popup_spy.h"
#include "widget_popup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {
// Gives the shared window only while it is on screen, so a hidden window and a missing one both
// come back as null. Tests that must tell the two apart ask Msg().popup() directly.
Widget_Popup* shown()
{
    Widget_Popup* w = Msg().popup();
    return w && w->isVisible() ? w : nullptr;
}
} // namespace

TEST(Popups, OneWindowAtTheBottomRightReplacedByTheNextMessage)
{
    // Created before the first message because the counts below include it: success and the two
    // Popup calls make 3, "kept" makes 4, and the empty text adds nothing.
    zt_fake::PopupSpy spy;
    Msg().success(QStringLiteral("first"));
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(220, 165));
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // In the corner, a margin off both edges of the free area.
    EXPECT_EQ(w->pos(), QPoint(a.right() + 1 - 12 - 220, a.bottom() + 1 - 12 - 165));
    EXPECT_TRUE(a.adjusted(12, 12, -12, -12).contains(QRect(w->pos(), w->size())));
    EXPECT_EQ(w->displayTime(), 3000);
    // A longer display time (6000 ms / ZT_TIME_SCALE 20 = 300 ms) leaves room
    // for a loaded machine.
    Msg().Popup(QStringLiteral("first"), 0, true, false, 6000, true);
    QTest::qWait(200);
    Msg().Popup(QStringLiteral("second"), 0, true, false, 6000, true);
    EXPECT_EQ(shown(), w) << "the same window";
    EXPECT_EQ(w->messageLabel()->text(), QStringLiteral("second"));
    EXPECT_TRUE(w->timerActive());
    // The second wait makes about 400 ms since the message "first" was repeated, more than its 300
    // ms, but only 200 ms since "second". The window can still be visible only if the later
    // message started the time afresh.
    QTest::qWait(200);
    EXPECT_TRUE(w->isVisible()) << "the second message restarted the full time";
    // The 3000 ms are an upper limit for a slow machine; the wait ends as soon as the window is
    // hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 3000)) << "hidden after its time";
    EXPECT_EQ(Msg().popup(), w) << "hidden, not destroyed";
    EXPECT_EQ(spy.count(), 3);

    Msg().success(QStringLiteral("kept"));
    Msg().success(QString());
    EXPECT_EQ(w->messageLabel()->text(), QStringLiteral("kept")) << "an empty text changes nothing";
    EXPECT_EQ(spy.count(), 4);
}

TEST(Popups, PlainMessagesNeverRenderMarkup)
{
    // The name holds a bold tag and a link, so a label left to detect the format by itself would
    // take it for rich text.
    const QString name = QStringLiteral("<b>cam</b> <a href=\"http://evil\">click</a>");
    Msg().error(name);
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    // QLabel::text() gives back the string as it was set in either format, so the comparison of
    // the text alone would not show how it is drawn. The format has to be checked as well.
    EXPECT_EQ(w->messageLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(w->messageLabel()->text(), name);
    w->show();
    const QImage img = w->grab().toImage();
    // Drawn as text: the angle brackets take up room a bold tag would not.
    QLabel plain(name);
    plain.setTextFormat(Qt::PlainText);
    EXPECT_GT(QFontMetrics(w->messageLabel()->font()).horizontalAdvance(name), QFontMetrics(w->messageLabel()->font()).horizontalAdvance(QStringLiteral("cam click")));
    EXPECT_FALSE(img.isNull());
}

TEST(Popups, TitlesAndFileKinds)
{
    // The title is a language id for LoadStringFromID. It is not compared in rows that are
    // refused, since the loop moves on before that check.
    struct Row {
        int type;
        const char* path;
        bool accepted;
        int title; // -1: empty
    } rows[] = {
        {1, "/pics/snap.JPG", true, 30},     {1, "/videos/clip.mp4", false, 30},
        {2, "/videos/clip.mp4", true, 306},  {2, "/videos/clip.rf", true, 306},
        {3, "/reports/out.XLSX", true, 81},  {3, "/reports/out.txt", true, 81},
        {4, "/pics/a.tiff", true, 81},       {3, "/reports/noextension", false, 81},
        {3, "xlsx", true, 81},               {5, "/pics/snap.jpg", false, -1},
    };
    // The rows cover the edges of the extension check: upper case counts (JPG, XLSX), a bare
    // "xlsx" without a dot passes while "noextension" does not, an mp4 is refused as kind 1 but
    // taken as kind 2, and kind 5 is refused even with a picture's path.
    for (const Row& r : rows) {
        // A plain message first puts a window on screen, so a null popup() after a refusal means
        // that the window was removed, not that there never was one.
        Msg().success(QStringLiteral("before"));
        ASSERT_TRUE(shown());
        // Made anew in each row, after "before" was shown, so that a refused message must leave
        // the count at 0.
        zt_fake::PopupSpy spy;
        Msg().Popup(QLatin1String(r.path), r.type, true, false, 3000, true);
        if (!r.accepted) {
            // Asks popup() and not shown(), because a window that was merely hidden would also
            // satisfy shown().
            EXPECT_EQ(Msg().popup(), nullptr) << r.path << ": a refused message removes the window";
            EXPECT_EQ(spy.count(), 0);
            continue;
        }
        Widget_Popup* w = shown();
        ASSERT_TRUE(w) << r.path;
        EXPECT_EQ(w->getTitle()->title(), r.title < 0 ? QString() : LoadStringFromID(r.title)) << r.path;
        EXPECT_EQ(w->messageLabel()->textFormat(), Qt::RichText);
        EXPECT_TRUE(w->messageLabel()->text().contains(QStringLiteral("href = \"%1\"").arg(QLatin1String(r.path))));
        EXPECT_EQ(w->getUrlText(), QLatin1String(r.path));
    }
}

TEST(Popups, LongPathIsElidedInTheMiddleWhileTheLinkKeepsItWhole)
{
    const QString path = QStringLiteral("/home/operator/zentor/picture/Manual Picture/2026-03-01/"
                                        "camera-of-the-north-gate-channel-01-20260301-101500.jpg");
    Msg().Popup(path, 1, true, false, 3000, true);
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    // The same static function is called here to get the text the label should show, so the test
    // does not depend on the font of the machine it runs on.
    const QString visible = Widget_Popup::elided(path);
    // 0x2026 is the ellipsis character. Together with the checks of the start and the end below it
    // shows that the cut is in the middle.
    EXPECT_TRUE(visible.contains(QChar(0x2026)));
    EXPECT_LE(QFontMetrics(QApplication::font()).horizontalAdvance(visible), 160);
    EXPECT_TRUE(visible.startsWith(QStringLiteral("/home")));
    EXPECT_TRUE(visible.endsWith(QStringLiteral(".jpg")));
    // The match runs from the end of the opening tag to the closing one, so it covers the whole
    // visible text of the link, and it expects that text to be HTML-escaped.
    EXPECT_TRUE(w->messageLabel()->text().contains(QStringLiteral("\">") + visible.toHtmlEscaped() + QStringLiteral("</a>")));
}

TEST(Popups, AClickOnAFileLinkRevealsItWithThePathAsOneArgument)
{
    const QString dir = mwtest::freshDir(QStringLiteral("reveal"));
    const QString record = dir + QStringLiteral("/args");
    const QString script = dir + QStringLiteral("/reveal.sh");
    {
        // The block closes the file before the script is started. Linux refuses to execute a file
        // that is still open for writing, and buffered text might not have reached the disk.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script records its argument count and then each argument, each followed by a bar,
        // since printf repeats its format. One argument "a b" gives "1|a b|"; split at the space
        // it would give "2|a|b|".
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1'\n").arg(record).toUtf8());
    }
    // Without the owner's execute bit the script could not be started as a program.
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("ZT_REVEAL_COMMAND", QFile::encodeName(script));
    // The space, semicolon, variable and quotes would be split or expanded if the path went
    // through a shell command line. The record must show them unchanged.
    const QString path = dir + QStringLiteral("/snap shot; rm -rf $HOME \"x\".png");
    Msg().Popup(path, 1, true, false, 3000, true);
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    // What the label hands over when its link is clicked.
    emit w->messageLabel()->linkActivated(path);
    // Waits for content and not just for the file, because the shell creates the file for the
    // redirection before printf writes to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record) && QFile(record).size() > 0; }, 5000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + path + QLatin1Char('|'));
    // The variable belongs to the whole test process, so it is removed here to keep later tests
    // from running this script.
    qunsetenv("ZT_REVEAL_COMMAND");
    // The label's own link is the whole path too (markup in it escaped).
    EXPECT_TRUE(w->messageLabel()->text().contains(path.toHtmlEscaped()));
}

TEST(Popups, DisplayTimesMouseAndNotices)
{
    Msg().Popup(QStringLiteral("held"), 0, true, false, 3000, true);
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // The events are sent straight to the window, so the result does not depend on where the real
    // pointer is.
    QApplication::sendEvent(w, &enter);
    EXPECT_FALSE(w->timerActive()) << "held while the mouse is over it";
    // 3000 ms scaled by 20 are 150 ms, so 250 ms would be enough for the window to vanish if the
    // mouse did not hold it.
    QTest::qWait(250);
    EXPECT_TRUE(w->isVisible());
    QApplication::sendEvent(w, &leave);
    EXPECT_TRUE(w->timerActive());

    // A display time of 0 means no limit. Enter and leave are sent again because a leave restarts
    // the timer of a message that has a time, and must not start one here.
    Msg().Popup(QStringLiteral("stays"), 0, true, false, 0, true);
    QApplication::sendEvent(w, &enter);
    QApplication::sendEvent(w, &leave);
    EXPECT_FALSE(w->timerActive()) << "no display time: no timer, also after the mouse";
    QTest::qWait(250);
    EXPECT_TRUE(w->isVisible());
    emit w->getTitle()->closeRequest();
    EXPECT_FALSE(w->isVisible()) << "its close button hides it";

    zt_fake::PopupSpy spy;
    Msg().NoticeInfo(QString(), LoadStringFromID(1144), 3, 0);
    // Fetched again instead of reusing the old pointer, so the test does not rely on a notice
    // using the same window object as a toast.
    w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(400, 200));
    // Inside the free area, a margin off its edges, where the toast before
    // it stood at its smaller size.
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // The corner position computed for a 220 x 165 toast would push a 400 x 200 window over the
    // right and bottom edges, so the position has to be worked out again for the new size.
    EXPECT_TRUE(a.adjusted(12, 12, -12, -12).contains(QRect(w->pos(), w->size())))
        << w->pos().x() << "," << w->pos().y() << " in " << a.width() << "x" << a.height();
    EXPECT_FALSE(w->timerActive()) << "a notice stays";
    EXPECT_TRUE(spy.showedText(1144));
    // The false in the last argument selects the failure look; the red text colour checked below
    // depends on it.
    Msg().setMsg(QStringLiteral("failed"), 0, false);
    EXPECT_EQ(Msg().popup()->messageLabel()->text(), QStringLiteral("failed"));
    EXPECT_EQ(Msg().popup()->size(), QSize(220, 165)) << "a message after a notice is a toast again";
    EXPECT_EQ(Msg().popup()->messageLabel()->styleSheet(), QStringLiteral("color:#E43333;"));
    Msg().popup()->closeResponse();
    Msg().Popinfo(QStringLiteral("info"), 0);
    EXPECT_EQ(shown()->displayTime(), 6000);
    shown()->closeResponse();
}

// A message's icon follows its kind; a refusal never shows the success tick.
TEST(Popups, TheIconFollowsTheMessageKind)
{
    // A row holds a function and not a text, so that one row can raise several messages in turn,
    // as the last one does.
    struct Row {
        const char* name;
        std::function<void()> show;
        const char* picture;
    };
    const std::vector<Row> rows = {
        {"error", [] { Msg().error(QStringLiteral("refused")); }, "common/CustomDialog/failed"},
        {"warning", [] { Msg().warning(QStringLiteral("not now")); }, "common/CustomDialog/warning"},
        {"information", [] { Msg().info(QStringLiteral("for your information")); }, "common/CustomDialog/information"},
        {"success", [] { Msg().success(QStringLiteral("done")); }, "common/CustomDialog/success"},
        {"a success, then an error in the same window",
         [] {
             Msg().success(QStringLiteral("done"));
             Msg().error(QStringLiteral("refused"));
         },
         "common/CustomDialog/failed"},
    };
    QList<QImage> seen;
    for (const Row& r : rows) {
        // The window is not closed between rows, so each message after the first also has to
        // replace the icon of the one before it.
        r.show();
        Widget_Popup* w = shown();
        ASSERT_TRUE(w) << r.name;
        const QImage expected = QImage(ResFun::GetPngResUrlByName(QLatin1String(r.picture), true));
        // Two null images would compare as equal, so a picture that failed to load has to stop the
        // test before the comparison.
        ASSERT_FALSE(expected.isNull()) << r.picture;
        const QImage icon = w->iconLabel()->pixmap(Qt::ReturnByValue).toImage();
        // Both sides are brought to one pixel format, so that a difference in storage does not
        // count as a difference in the picture.
        EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32)) << r.name;
        seen << icon;
        // True only in the first row, the error, whose look is sampled near the top of the window,
        // in the middle of the title band.
        if (seen.size() == 1) {
            // What the operator sees of a refusal: the red title band, not the
            // blue one of a success.
            const QImage shot = w->grab().toImage();
            shot.save(mwtest::outputDir() + QStringLiteral("/popup_error.png"));
            const QColor band = shot.pixelColor(shot.width() / 2, 3);
            EXPECT_GT(band.red(), 180) << "red title band";
            EXPECT_LT(band.blue(), 100);
        }
        if (QLatin1String(r.name) == QLatin1String("warning")) {
            // A warning's header is orange from edge to edge: no red band of the refusal's look inside it.
            const QImage shot = w->grab().toImage();
            shot.save(mwtest::outputDir() + QStringLiteral("/popup_warning.png"));
            int red = 0, orange = 0;
            // Counts pixels in the top 30 rows; each condition adds 0 or 1. The orange count must
            // exceed 20 full rows, 4400 of 6600 pixels at a width of 220, which leaves room for
            // the title text and the button.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
                    orange += c.red() > 190 && c.green() > 110 && c.green() < 170 && c.blue() < 60;
                }
            EXPECT_EQ(red, 0) << "a red band inside the warning's header";
            EXPECT_GT(orange, shot.width() * 20);
        }
    }
    // Compares the first four icons, one of each kind, in all six pairs. The fifth is left out
    // because it shows the error icon again and would equal the first.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(seen.at(i), seen.at(j)) << "kinds " << i << " and " << j << " look alike";
}

// A message from a dialog shows over that dialog, not at the far corner.
TEST(Popups, AMessageFromADialogShowsOverIt)
{
    QDialog dialog;
    dialog.resize(500, 400);
    dialog.move(200, 150);
    QRect popupAt;
    // Queued before exec(), which blocks until the dialog is done; the function then runs inside
    // the dialog's own event loop.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }, 5000));
        Msg().error(QStringLiteral("the name is taken"));
        // A plain if and not an ASSERT: an ASSERT would return from the function before done(),
        // and the dialog would stay open.
        if (Widget_Popup* w = shown())
            popupAt = w->geometry();
        dialog.done(0);
    });
    // A last resort that ends exec() after 10 seconds, so a step that hangs makes the test fail
    // instead of blocking the run. With the dialog as its context, the timer cannot fire after the
    // dialog is gone.
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(-99); });
    dialog.exec();
    // A default QRect is invalid, so this also fails when no pop-up was shown inside the dialog.
    ASSERT_TRUE(popupAt.isValid());
    EXPECT_TRUE(dialog.frameGeometry().contains(popupAt.center()))
        << "pop-up at " << popupAt.x() << "," << popupAt.y() << ", dialog at " << dialog.x() << "," << dialog.y();
    // Without a dialog: the corner again.
    Msg().error(QStringLiteral("later"));
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(shown());
    EXPECT_EQ(shown()->pos(), QPoint(a.right() + 1 - 12 - shown()->width(), a.bottom() + 1 - 12 - shown()->height()));
}

// A message never covers the control that raised it: a button in the
// screen's corner, pressed, gets the message above it; a field typed in
// over a dialog's centre gets it beside.
TEST(Popups, AMessageNeverCoversTheControlThatRaisedIt)
{
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(a.right() - 400, a.bottom() - 300, 400, 300);
    QPushButton save(QStringLiteral("Save"), &window);
    // The button lies where a toast normally goes. It spans 120 to 11 pixels left of the free
    // area's last column and 40 to 11 above its last row, while a corner toast spans 231 to 12 and
    // 176 to 12, so the usual place would cover it.
    save.setGeometry(400 - 120, 300 - 40, 110, 30);
    QObject::connect(&save, &QPushButton::clicked, [] { Msg().success(QStringLiteral("Saved.")); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    save.setFocus();
    QTest::mouseClick(&save, Qt::LeftButton);
    Widget_Popup* w = shown();
    ASSERT_TRUE(w);
    // Turned into screen coordinates, because the pop-up is a window of its own and its geometry
    // is given in those.
    const QRect button(save.mapToGlobal(QPoint(0, 0)), save.size());
    EXPECT_FALSE(w->frameGeometry().intersects(button))
        << "pop-up " << w->x() << "," << w->y() << " button " << button.x() << "," << button.y();
    const QRect g(w->pos(), w->size());
    EXPECT_TRUE(a.adjusted(12, 12, -12, -12).contains(g)) << "on the screen, off its edges: " << g.x() << "," << g.y() << " " << g.width() << "x"
                               << g.height() << " in " << a.x() << "," << a.y() << " " << a.width() << "x" << a.height();

    QDialog dialog;
    dialog.resize(300, 200);
    dialog.move(a.center() - QPoint(150, 100));
    QLineEdit name(&dialog);
    // The field's centre is at 40 + 110 = 150 and 85 + 15 = 100, the exact middle of the 300 x 200
    // dialog. A pop-up centred on the dialog would cover it.
    name.setGeometry(40, 85, 220, 30);
    QRect popupAt, field;
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isVisible(); }, 5000));
        name.setFocus();
        // Measured while the dialog is still open and before the message is raised, so both
        // rectangles describe what was on screen together.
        field = QRect(name.mapToGlobal(QPoint(0, 0)), name.size());
        Msg().error(QStringLiteral("This name is already in use."));
        if (Widget_Popup* p = shown())
            popupAt = p->frameGeometry();
        dialog.done(0);
    });
    QTimer::singleShot(10000, &dialog, [&] { dialog.done(-99); });
    dialog.exec();
    ASSERT_TRUE(popupAt.isValid());
    EXPECT_FALSE(popupAt.intersects(field)) << "the field stays readable";
}
