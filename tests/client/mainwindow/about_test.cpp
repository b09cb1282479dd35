// The About box: name without ".exe", the version line, the icon from the
// skin folder or the theme, and the contact line only in its edition
// (screenshots of both editions in the test output folder).
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "widget_about.h"
#include "ztappsettings.h"
#include "ztfacepicwidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>

namespace {
QString labelText(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

bool labelShown(QWidget* w, const char* name)
{
    auto* l = w->findChild<QLabel*>(QLatin1String(name));
    return l && !l->isHidden();
}
} // namespace

TEST(AboutBox, ProgramNameWithoutExe)
{
    const struct {
        const char* path;
        const char* name;
    } rows[] = {
        {"/opt/zentor/zentor", "zentor"},
        {"C:/Program Files/zentor.exe", "zentor"},
        {"/x/a.exe.b.exe", "a.b"},
        {"/x/Setup.EXE", "Setup.EXE"},
        {"zentor", "zentor"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(Widget_About::programName(QLatin1String(r.path)), QLatin1String(r.name)) << r.path;
}

TEST(AboutBox, LinesIconAndTheContactEdition)
{
    ZTAppSettings* s = ZTAppSettings::instance();
    const QString name = Widget_About::programName(QCoreApplication::applicationFilePath());
    const QString version = s->versionText().isEmpty() ? s->versionItem.value() : s->versionText();
    {
        Widget_About about;
        about.resize(about.sizeHint().expandedTo(QSize(281, 134)));
        about.show();
        EXPECT_EQ(about.objectName(), QStringLiteral("Mydialogwidget"));
        EXPECT_EQ(labelText(&about, "m_NameLab"), LoadStringFromID(761));
        EXPECT_EQ(labelText(&about, "m_VersionLab"), LoadStringFromID(906));
        EXPECT_EQ(labelText(&about, "m_LabName"), QStringLiteral(":  ") + name);
        EXPECT_EQ(labelText(&about, "m_LabVersion"), QStringLiteral(":  ") + version);
        EXPECT_FALSE(labelShown(&about, "m_EmailLab")) << "two lines only in the standard edition";
        EXPECT_FALSE(labelShown(&about, "m_LabEmail"));
        auto* icon = about.findChild<ZTFacePicWidget*>(QStringLiteral("m_LabIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->size(), QSize(48, 48));
        EXPECT_FALSE(icon->picture().isNull()) << "the themed program icon";
        const QImage shot = about.grab().toImage();
        shot.save(mwtest::outputDir() + QStringLiteral("/about-standard.png"));
        const QPoint c = icon->geometry().center();
        EXPECT_NE(shot.pixelColor(c), about.grab(QRect(0, 0, 1, 1)).toImage().pixelColor(0, 0))
            << "the icon is painted";
    }

    // A picture in the skin folder beside the program replaces the themed one;
    // the contact edition adds its line.
    const QString skin = QCoreApplication::applicationDirPath() + QStringLiteral("/skin");
    const bool hadSkin = QDir(skin).exists();
    QDir().mkpath(skin);
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(skin + QStringLiteral("/app.png")));
    s->editionAboutContact = true;
    s->aboutContactEmail = QStringLiteral("support@example.com");
    s->editionAboutProductName = true;
    s->aboutProductName = QStringLiteral("Example VMS");
    {
        Widget_About about;
        about.resize(about.sizeHint().expandedTo(QSize(281, 134)));
        about.show();
        EXPECT_EQ(labelText(&about, "m_LabName"), QStringLiteral("Example VMS"));
        EXPECT_TRUE(labelShown(&about, "m_EmailLab"));
        EXPECT_EQ(labelText(&about, "m_EmailLab"), LoadStringFromID(907));
        EXPECT_EQ(labelText(&about, "m_LabEmail"), QStringLiteral(":  support@example.com"));
        auto* icon = about.findChild<ZTFacePicWidget*>(QStringLiteral("m_LabIcon"));
        ASSERT_NE(icon, nullptr);
        const QImage shot = about.grab().toImage();
        shot.save(mwtest::outputDir() + QStringLiteral("/about-contact-edition.png"));
        EXPECT_EQ(shot.pixelColor(icon->geometry().center()), QColor(Qt::red)) << "the skin folder's icon";
    }
    s->editionAboutContact = false;
    s->editionAboutProductName = false;
    QFile::remove(skin + QStringLiteral("/app.png"));
    if (!hadSkin)
        QDir().rmdir(skin);
}
