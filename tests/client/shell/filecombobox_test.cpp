// The path box: a left press runs the file chooser in the box's folder with
// its mode, filter and option; the choice becomes entry 0 and the folder of
// the next chooser (offscreen).
#include "shell_test_env.h"

#include "ztfilecombobox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What the chooser showed when it opened.
struct Shown {
    bool opened = false;
    QString directory;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    bool showDirsOnly = false;
};

// Presses the box with the button; act runs against the chooser once it is
// up (it is not when the press opens nothing).
Shown press(ZtFileComboBox& box, Qt::MouseButton button, const std::function<void(QFileDialog*)>& act)
{
    Shown shown;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible())
            return;
        poll.stop();
        shown.opened = true;
        shown.directory = d->directory().absolutePath();
        shown.mode = d->fileMode();
        shown.filters = d->nameFilters();
        shown.showDirsOnly = d->testOption(QFileDialog::ShowDirsOnly);
        act(d);
    });
    poll.start();
    // A chooser that never comes up must not hold the test: ends it.
    QTimer::singleShot(20000, [] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
            d->reject();
    });
    QTest::mouseClick(&box, button);
    poll.stop();
    return shown;
}

void choose(QFileDialog* d, const QString& path)
{
    d->selectFile(path);
    // selectFile() leaves the name field alone while it has the focus (a
    // chooser that came up active): the name typed there, as a person would.
    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    static_cast<QDialog*>(d)->accept();
}

QStringList entries(const ZtFileComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        out << box.itemText(i);
    return out;
}

} // namespace

TEST(PathBox, ChoicesBecomeEntryZeroAndTheFolderOfTheNextChooser)
{
    const QString root = shelltest::freshDir(QStringLiteral("path-box"));
    QDir(root).mkpath(QStringLiteral("pictures"));
    QDir(root).mkpath(QStringLiteral("videos"));
    QDir(root).mkpath(QStringLiteral("sounds"));
    {
        QFile f(root + QStringLiteral("/sounds/bell.wav"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    ZtFileComboBox box;
    box.resize(400, 25);
    box.show();
    QSignalSpy chosen(&box, &ZtFileComboBox::currentTextChanged);

    // Folder mode: each choice goes on top, the earlier stay below it.
    box.setFileMode(QFileDialog::Directory);
    box.setFileOption(QFileDialog::ShowDirsOnly);
    box.setCurrentDir(root);
    struct Step {
        const char* name;
        Qt::MouseButton button;
        QString pick;       // empty: cancel
        bool opens;
        QStringList after;  // the entries afterwards
        QString dirAfter;   // the box's folder afterwards
        int emitted;        // currentTextChanged so far
    };
    const Step folderSteps[] = {
        {"a right press opens nothing", Qt::RightButton, QString(), false, {}, root, 0},
        {"a folder chosen", Qt::LeftButton, root + QStringLiteral("/pictures"), true,
         {root + QStringLiteral("/pictures")}, root + QStringLiteral("/pictures"), 1},
        {"cancelled: nothing changes", Qt::LeftButton, QString(), true, {root + QStringLiteral("/pictures")},
         root + QStringLiteral("/pictures"), 1},
        {"a second folder goes on top", Qt::LeftButton, root + QStringLiteral("/videos"), true,
         {root + QStringLiteral("/videos"), root + QStringLiteral("/pictures")}, root + QStringLiteral("/videos"), 2},
    };
    QString expectedDir = root;
    for (const Step& s : folderSteps) {
        SCOPED_TRACE(s.name);
        const Shown shown = press(box, s.button, [&](QFileDialog* d) {
            if (s.pick.isEmpty())
                d->reject();
            else
                choose(d, s.pick);
        });
        EXPECT_EQ(shown.opened, s.opens);
        if (shown.opened) {
            EXPECT_EQ(shown.directory, expectedDir) << "the chooser opens in the box's folder";
            EXPECT_EQ(shown.mode, QFileDialog::Directory);
            EXPECT_TRUE(shown.showDirsOnly) << "the option set on the box";
        }
        EXPECT_EQ(entries(box), s.after);
        EXPECT_EQ(box.currentIndex(), s.after.isEmpty() ? -1 : 0);
        EXPECT_EQ(box.currentDir(), s.dirAfter);
        EXPECT_EQ(chosen.count(), s.emitted);
        expectedDir = s.dirAfter;
    }

    // File mode with a filter: the file is shown, its folder is kept.
    ZtFileComboBox sound;
    sound.resize(400, 25);
    sound.show();
    sound.setFileMode(QFileDialog::ExistingFile);
    sound.setNameFilter(QStringLiteral("Audio File(*.wav)"));
    sound.setCurrentDir(root + QStringLiteral("/sounds"));
    const QString bell = root + QStringLiteral("/sounds/bell.wav");
    const Shown first = press(sound, Qt::LeftButton, [&](QFileDialog* d) { choose(d, bell); });
    ASSERT_TRUE(first.opened);
    EXPECT_EQ(first.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(first.filters, QStringList{QStringLiteral("Audio File(*.wav)")});
    EXPECT_FALSE(first.showDirsOnly) << "no option set: none given";
    EXPECT_EQ(entries(sound), QStringList{bell});
    EXPECT_EQ(sound.currentText(), bell);
    EXPECT_EQ(sound.currentDir(), root + QStringLiteral("/sounds")) << "the file's folder, not the file";
    const Shown second = press(sound, Qt::LeftButton, [](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(second.directory, root + QStringLiteral("/sounds"));
    EXPECT_EQ(entries(sound), QStringList{bell});

    // The same folder again changes nothing; another replaces it, entries stay.
    sound.setCurrentDir(root + QStringLiteral("/sounds"));
    EXPECT_EQ(sound.currentDir(), root + QStringLiteral("/sounds"));
    sound.setCurrentDir(root);
    EXPECT_EQ(sound.currentDir(), root);
    EXPECT_EQ(entries(sound), QStringList{bell});
}
