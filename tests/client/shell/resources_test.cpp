// Theme resources: path builders, the code-set style rules, and every
// picture this part of the client asks for, made from its drawing.
#include "shell_test_env.h"

#include "dialog_titlebar.h"
#include "resfun.h"
#include "ztstylesheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTextStream>

TEST(Resources, PathsAreBuiltFromShortNames)
{
    // The third argument asks for svg, yet the expected path ends in .png: the extension that
    // belongs to the method wins over the one passed in.
    EXPECT_EQ(ResFun::GetPngResUrlByName(QStringLiteral("login/Logo"), true, QStringLiteral("svg")),
              QStringLiteral(":/png/res/darkgreen/png/login/Logo.png"));
    EXPECT_EQ(ResFun::GetSvgResUrlByName(QStringLiteral("common/CustomDialog/success"), true),
              QStringLiteral(":/png/res/darkgreen/png/common/CustomDialog/success.svg"));
    // The flag decides whether the extension is added. With false the same name ends at "success",
    // so a caller that passes false has to add the extension itself.
    EXPECT_EQ(ResFun::GetSvgResUrlByName(QStringLiteral("common/CustomDialog/success"), false),
              QStringLiteral(":/png/res/darkgreen/png/common/CustomDialog/success"));
    EXPECT_EQ(ResFun::GetGifResUrlByName(QStringLiteral("splash/splash_load"), true),
              QStringLiteral(":/png/res/darkgreen/png/splash/splash_load.gif"));
    EXPECT_EQ(ResFun::GetBmpResUrlByName(QStringLiteral("common/Loading"), true),
              QStringLiteral(":/png/res/darkgreen/png/common/Loading.bmp"));
    // Kinds 1 and 2 give an empty path, with the flag set or not. QString compares null and empty
    // as equal, so either of them passes here.
    EXPECT_EQ(ResFun::GetResUrlByName(QStringLiteral("x"), 1, true), QString());
    EXPECT_EQ(ResFun::GetResUrlByName(QStringLiteral("x"), 2, false), QString());
}

TEST(Resources, APictureInSkinBesideTheExecutableReplacesTheThemedOne)
{
    EXPECT_EQ(ResFun::GetImageFromFile(QStringLiteral("app.png")), QStringLiteral(":/png/res/darkgreen/png/app.png"));
    EXPECT_FALSE(ResFun::GetWindowIcon(QStringLiteral("app.png")).isNull());
    const QString skin = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    // The process id keeps two test programs that run from the same folder from removing each
    // other's picture.
    const QString name = QStringLiteral("zt-shell-test-%1.png").arg(QCoreApplication::applicationPid());
    QDir().mkpath(skin);
    // QFile::copy neither creates folders nor overwrites, so the folder is made first and a
    // leftover file of this name fails the assertion.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/png/res/darkgreen/png/app.png"), skin + QLatin1Char('/') + name));
    // The name is made up for this run and has no themed picture, so the answer can come from
    // nowhere but the skin folder.
    EXPECT_EQ(ResFun::GetImageFromFile(name), skin + QLatin1Char('/') + name);
    QFile::remove(skin + QLatin1Char('/') + name);
    // rmdir removes an empty folder only, so a skin folder that holds other pictures survives the
    // test.
    QDir().rmdir(skin);
}

TEST(Resources, TitleBarsAndDayButtonsGetTheStandardRules)
{
    // The position in the list is the title bar's index. The comparison is exact, so spaces count:
    // "rgb(15,76,178)" has none after its commas, "rgb(228, 51, 51)" has. Indexes 1 and 3 differ
    // only by the 20px font.
    const char* titles[] = {"background: rgb(15,76,178);color: white;",
                            "background: rgb(228, 51, 51);font-size:20px;color: white;",
                            "background: rgb(15,76,178);color: white;", "background: rgb(228, 51, 51);color: white;"};
    for (int i = 0; i < 4; ++i) {
        // Nothing is called on the bar after its construction, so the constructor has to have set
        // the rule by itself.
        Dialog_TitleBar bar(i, nullptr);
        EXPECT_EQ(bar.styleSheet(), QLatin1String(titles[i])) << i;
    }
    Dialog_TitleBar other(4, nullptr);
    EXPECT_TRUE(other.styleSheet().isEmpty()) << "index 4 keeps the application style sheet's look";
    Dialog_TitleBar bar(0, nullptr);
    // "x{}" is a marker: had the lower-case command been accepted, the standard rule for the bar
    // would have replaced it.
    bar.setStyleSheet(QStringLiteral("x{}"));
    ZTStyleSheet().DialogTitleBar(QStringLiteral("setstyle"), &bar);
    EXPECT_EQ(bar.styleSheet(), QStringLiteral("x{}")) << "the command is case-sensitive";

    QPushButton day;
    ZTStyleSheet sheet;
    // The known statuses are 0 to 3. They share the opening of the sheet, here the grey border of
    // the calendar button; single colours are checked after the loop.
    for (int status = 0; status < 4; ++status) {
        sheet.ZtCalendarButton_(QStringLiteral("select_true"), &day, status);
        EXPECT_TRUE(day.styleSheet().startsWith(QStringLiteral("QPushButton{border-color:rgb(135,135,135)"))) << status;
        sheet.ZtHolidayCalendarButton_(QStringLiteral("select_true"), &day, status);
        EXPECT_TRUE(day.styleSheet().startsWith(QStringLiteral("QPushButton{"))) << status;
    }
    // The loop leaves the holiday sheet of status 3 on the button, so status 1 is applied again
    // before its red is looked for.
    sheet.ZtCalendarButton_(QStringLiteral("select_true"), &day, 1);
    EXPECT_TRUE(day.styleSheet().contains(QStringLiteral("color:red;")));
    // Status 5 lies outside 0 to 3. The sheet of status 1 is still on the button, so an empty
    // result shows that it was taken off and the red does not linger.
    sheet.ZtCalendarButton_(QStringLiteral("select_true"), &day, 5);
    EXPECT_TRUE(day.styleSheet().isEmpty()) << "an unknown status clears the button's own style sheet";
    // The button starts without a sheet here, so the colour found can come from this call alone.
    sheet.ZtHolidayCalendarButton_(QStringLiteral("select_true"), &day, 2);
    EXPECT_TRUE(day.styleSheet().contains(QStringLiteral("rgb(51,110,211)")));
}

TEST(Resources, EveryPictureAskedForExistsAtItsSizeWithItsDrawing)
{
    struct Row {
        // The name carries no extension because it serves twice: "common/CustomDialog/info"
        // becomes the built .png or .svg in the resources, and the .svg drawing in the source
        // tree.
        const char* name;
        const char* ext;
        QSize size;
    };
    // The names the shell, the dialog frame and the start-up contents use.
    const Row rows[] = {
        {"app", "png", {64, 64}},
        {"splash/splash", "png", {598, 366}},
        {"splash/splash_load", "gif", {40, 40}},
        {"common/CustomDialog/info", "png", {20, 20}},
        {"common/CustomDialog/info", "svg", {20, 20}},
        {"common/CustomDialog/urgentAlarm", "png", {20, 20}},
        {"common/CustomDialog/dialog-closebutton", "png", {16, 16}},
        {"login/DownInput", "png", {16, 16}},
        {"login/Close", "png", {160, 40}},
        {"home/Header/max", "png", {64, 16}},
        {"home/Header/restore", "png", {64, 16}},
    };
    // The source tree orders its folders as res/png/darkgreen, the resources as res/darkgreen/png.
    // Without ZT_TEST_SOURCE_DIR the path starts at the root folder and the check for the drawings
    // fails.
    const QString src = qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/png/darkgreen/");
    for (const Row& r : rows) {
        const QString path = QStringLiteral(":/png/res/darkgreen/png/%1.%2").arg(QLatin1String(r.name), QLatin1String(r.ext));
        QImageReader reader(path);
        EXPECT_TRUE(reader.canRead()) << path.toStdString();
        EXPECT_EQ(reader.size(), r.size) << path.toStdString();
        // Reading decodes the pixels, while the two checks before it can be met by a good header,
        // so a picture with a damaged body shows up here.
        EXPECT_FALSE(reader.read().isNull()) << path.toStdString();
        EXPECT_TRUE(QFileInfo::exists(src + QLatin1String(r.name) + QStringLiteral(".svg"))) << "drawing of " << r.name;
    }
    QMovie wheel(QStringLiteral(":/png/res/darkgreen/png/splash/splash_load.gif"));
    EXPECT_TRUE(wheel.isValid());
    // The loop above decoded just the first frame of the GIF; the count shows that the animation
    // is complete.
    EXPECT_EQ(wheel.frameCount(), 8);

    // The strips hold four slices whose states differ.
    const QImage strip(QStringLiteral(":/png/res/darkgreen/png/home/Header/max.png"));
    // A strip of 64 by 16 has slices 16 pixels wide. x = 8 is the middle of the first slice, and x
    // = 24 = 16 + 8 is the same column in the second.
    EXPECT_NE(strip.pixel(8, 3), strip.pixel(24, 8)) << "hover differs from normal";

    // The application folder's own pictures and sound.
    EXPECT_EQ(QImageReader(shelltest::appDir() + QStringLiteral("/window.png")).size(), QSize(64, 64));
    int rc = -1;
    // csv=p=0 leaves out the section name, so the output is the bare values: codec, sample rate,
    // channels.
    const QString probe = shelltest::run(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"), QStringLiteral("csv=p=0"),
         shelltest::appDir() + QStringLiteral("/Alarm.WAV")},
        &rc);
    EXPECT_EQ(rc, 0);
    // run() merges the error output into the text, so a complaint from ffprobe breaks the
    // comparison even if it exits with 0.
    EXPECT_EQ(probe.trimmed(), QStringLiteral("pcm_s16le,22050,1"));
}

TEST(Resources, TheStyleSheetLoadsAndEveryPictureItNamesExists)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Zentor_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(qss.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("font-family: Verdana")));
    // A match ends at the first ".png" and holds letters, digits, underscores, slashes and
    // hyphens. In "url(:/png/res/darkgreen/png/a/b.png)" it stops before the bracket.
    const QRegularExpression ref(QStringLiteral(":/png/res/darkgreen/png/[A-Za-z0-9_/\\-]+\\.png"));
    for (auto it = ref.globalMatch(text); it.hasNext();) {
        const QString path = it.next().captured(0);
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // Every entry of the picture list was made.
    QFile list(qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/png/darkgreen/pictures.list"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream ts(&list);
    int entries = 0;
    while (!ts.atEnd()) {
        // simplified() turns tabs and runs of spaces into single spaces. A line such as "a/b
        // png:16 svg" gives the fields "a/b", "png:16" and "svg".
        const QStringList fields = ts.readLine().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The test for an empty list comes first, because first() may not be called on one.
        if (fields.isEmpty() || fields.first().startsWith(QLatin1Char('#')))
            continue;
        for (int i = 1; i < fields.size(); ++i) {
            // Whatever follows the first colon is dropped: "png:16" asks for a/b.png, and a field
            // without a colon is the extension as it stands.
            const QString ext = fields[i].section(QLatin1Char(':'), 0, 0);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/png/res/darkgreen/png/%1.%2").arg(fields[0], ext)))
                << fields[0].toStdString() << "." << ext.toStdString();
        }
        ++entries;
    }
    // An empty list would pass the loop without checking a thing; the lower bound catches that. It
    // counts lines, not pictures.
    EXPECT_GE(entries, 10);
}

TEST(Resources, TheApplicationFolderHoldsWhatTheClientReadsBesideItself)
{
    struct Row {
        const char* file;
        // False means that the execute permission is not looked at, not that the file must lack
        // it.
        bool executable;
    };
    const Row rows[] = {
        {"zentor", true},        {"zentor.ini", false},  {"Language/ENU.xml", false}, {"base.db", false},
        {"Alarm.db", false},     {"Local.db", false},    {"ZTP2PServer", true},       {"delfile.sh", true},
        {"v.sh", true},          {"Alarm.WAV", false},   {"window.png", false},
        {"plugins/sqldrivers/libqsqlitecipher.so", false},
    };
    for (const Row& r : rows) {
        const QFileInfo fi(shelltest::appDir() + QLatin1Char('/') + QLatin1String(r.file));
        EXPECT_TRUE(fi.isFile()) << r.file;
        if (r.executable) {
            EXPECT_TRUE(fi.isExecutable()) << r.file;
        }
    }
    // The shipped settings: the complete version, English only, owner only.
    const QFileInfo ini(shelltest::appDir() + QStringLiteral("/zentor.ini"));
    // The mask keeps the read and write bits of group and others, and none may be left. Mode 0600
    // passes; 0640 leaves ReadGroup and fails.
    EXPECT_EQ(ini.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                   | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    // The file is opened on its own, not through the shared store, which works on the test's
    // private settings file. Nothing is set here, so the shipped file stays as it is.
    QSettings shipped(ini.filePath(), QSettings::IniFormat);
    EXPECT_TRUE(shipped.value(QStringLiteral("function-customize/complete_version")).toBool());
    // A missing key would read as 0, so the 1 also shows that the key is in the file.
    EXPECT_EQ(shipped.value(QStringLiteral("function-customize/LanguageMask")).toUInt(), 1u);
    EXPECT_EQ(shipped.value(QStringLiteral("function-customize/LanguageCurrent")).toUInt(), 1u);
}
