// The local settings page: what Save writes (read back with Python's
// configparser and, for the automatic login, with sqlcipher), what Default
// and the refusals leave alone, start at login as an XDG autostart entry,
// the sound previews, the hot-key table and its clash check.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "filesearch.h"
#include "ztchanneldata.h"
#include "hotkeyitemdelegate.h"
#include "hotkeyitemmodel.h"
#include "hotkeylineedit.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "sound/alarmsoundplayer.h"
#include "widget_config.h"
#include "widget_config_file.h"
#include "widget_config_general.h"
#include "widget_config_hotkey.h"
#include "ztappsettings.h"
#include "ztautostart.h"
#include "ztdbsettings.h"
#include "ztfilecombobox.h"
#include "ztuser.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

ZtSettingsStore* store()
{
    return ZTAppSettingItemBase::settings();
}

QByteArray fileBytes()
{
    store()->sync();
    QFile f(store()->fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every key of the settings file as configparser reads it ("section/key").
QJsonObject readBack()
{
    store()->sync();
    const QString script = QStringLiteral(
        "import configparser, json, sys\n"
        "c = configparser.RawConfigParser(strict=False, interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1])\n"
        "print(json.dumps({s + '/' + k: v for s in c.sections() for k, v in c.items(s)}))\n");
    int rc = -1;
    const QString out = mwtest::run(QStringLiteral("python3"), {QStringLiteral("-c"), script, store()->fileName()}, &rc);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The keys the settings page owns, removed so that each test starts from the defaults.
void clearPageKeys()
{
    for (const QString& k : store()->allKeys())
        for (const char* section : {"gen/", "file/", "file-device/", "sound/", "hotkey/"})
            if (k.startsWith(QLatin1String(section)))
                store()->remove(k);
    store()->setValue(QStringLiteral("function-customize/LanguageMask"), 1u);
    store()->setValue(QStringLiteral("function-customize/LanguageCurrent"), 1u);
    store()->sync();
}

struct Mode {
    explicit Mode(int loginType) { Model_ServiceLocator::zt_nLoginType = loginType; }
    ~Mode() { Model_ServiceLocator::zt_nLoginType = 0; }
};

QString baseFile()
{
    return QDir(mwtest::home()).absoluteFilePath(QStringLiteral("../sqldatabase/base.db"));
}

QString userAutoLogin(qint64 id)
{
    const QString key = ZTDbSettings::baseKey().replace(QLatin1Char('\''), QLatin1String("''"));
    return mwtest::run(QStringLiteral("sqlcipher"),
                       {QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), baseFile(),
                        QStringLiteral("PRAGMA key='%1'; SELECT AutoLogin FROM TUser WHERE ID = %2;")
                            .arg(key)
                            .arg(id)})
        .trimmed()
        .split(QLatin1Char('\n'))
        .last();
}

QPushButton* button(QWidget* page, const char* name)
{
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->property("configButton").toString() == QLatin1String(name)
            || b->property("soundButton").toString() == QLatin1String(name))
            return b;
    return nullptr;
}

template <class T>
T* child(QWidget* page, const char* name)
{
    T* w = page->findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

TEST(LocalSettingsSave, AccountLoginWritesEveryKeyAndTheAutoLoginFlag)
{
    clearPageKeys();
    Mode mode(0);
    zt_fake::PopupSpy popups;
    ZTUser* user = Model_ServiceLocator::getCurUser();
    ASSERT_NE(user, nullptr);
    const QString pictures = mwtest::freshDir(QStringLiteral("pictures"));
    store()->setValue(QStringLiteral("file/picture"), pictures);
    store()->setValue(QStringLiteral("file/CaptureType"), 1);
    store()->setValue(QStringLiteral("sound/alarminput"), QString());
    Widget_Config page;
    ASSERT_EQ(page.tabWidget()->count(), 3);
    EXPECT_EQ(page.tabWidget()->tabText(0), LoadStringFromID(100));
    EXPECT_EQ(page.tabWidget()->tabText(1), LoadStringFromID(86));
    EXPECT_EQ(page.tabWidget()->tabText(2), LoadStringFromID(1547));
    EXPECT_EQ(page.objectName(), QStringLiteral("Widget_Config"));
    child<QComboBox>(&page, "logKTimecomboBox")->setCurrentIndex(2);
    child<QCheckBox>(&page, "logincheckBox")->setChecked(true);
    child<QCheckBox>(&page, "statuecheckBox")->setChecked(false);
    child<QCheckBox>(&page, "SynccheckBox")->setChecked(true);
    child<QLineEdit>(&page, "lineEdit")->setText(QStringLiteral("700"));
    child<QComboBox>(&page, "RecordTypeCombox")->setCurrentIndex(0); // "rf"
    const QString videos = mwtest::freshDir(QStringLiteral("videos"));
    auto* videoBox = child<ZtFileComboBox>(&page, "configfilevideoBox");
    videoBox->insertItem(0, videos);
    videoBox->setCurrentIndex(0);
    button(&page, "configsaveButton")->click();

    const QString sound = QCoreApplication::applicationDirPath() + QStringLiteral("/Alarm.WAV");
    const QJsonObject ini = readBack();
    const struct {
        const char* key;
        QString value;
    } expected[] = {
        {"function-customize/LanguageCurrent", "1"},
        {"gen/logkeepingtime", "2"},
        {"gen/autoopensound", "false"},
        {"gen/liveviewstatus", "false"},
        {"gen/synchronize", "true"},
        {"gen/autolive", "false"},
        {"gen/autoswitch", "true"},
        {"gen/substream", "false"},
        {"gen/liveDefaultStream", "1"},
        {"gen/autostart", "false"},
        {"file/video", videos},
        {"file/picture", pictures},
        {"file/DiskFree", "700"},
        {"file/IsSetDiskFree", "true"},
        {"file/RecordType", "0"},
        {"file/MaxSize", "0"},
        {"file/CaptureType", "1"},
        {"sound/alarminput", sound},
        {"sound/motiondetection", sound},
        {"sound/ccexception", sound},
        {"hotkey/RecordType", "12"},
        {"hotkey/LockScreen", "32"},
        {"hotkey/LocalRecord", "22"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(ini.value(QLatin1String(e.key)).toString(), e.value) << e.key;
    EXPECT_FALSE(ini.contains(QStringLiteral("sound/deviceexception")));
    EXPECT_FALSE(ini.contains(QStringLiteral("file-device/video")));
    EXPECT_TRUE(user->AutoLogin);
    EXPECT_EQ(userAutoLogin(user->ID), QStringLiteral("1"));
    EXPECT_TRUE(popups.showedText(228));

    child<QCheckBox>(&page, "logincheckBox")->setChecked(false);
    button(&page, "configsaveButton")->click();
    EXPECT_EQ(userAutoLogin(user->ID), QStringLiteral("0"));

    // A snapshot folder chosen and saved takes the next tile snapshot.
    const QString snapshots = mwtest::freshDir(QStringLiteral("new-snapshots"));
    auto* pictureBox = child<ZtFileComboBox>(&page, "configfilepictureBox");
    pictureBox->insertItem(0, snapshots);
    pictureBox->setCurrentIndex(0);
    button(&page, "configsaveButton")->click();
    ztChannelData channel;
    channel.setTreeItemName(QStringLiteral("Gate"));
    const QString shot = FileSearch::getCaptureFileName(QDateTime::currentDateTime(), &channel,
                                                        FileSearch::MainViewCapture, false, false);
    EXPECT_TRUE(shot.startsWith(snapshots + QStringLiteral("/Manual Capture/"))) << shot.toStdString();
    EXPECT_TRUE(shot.endsWith(QStringLiteral(".bmp"))) << "the stored BMP choice was kept";
}

TEST(LocalSettingsSave, DeviceLoginShowsTheFilePageAndWritesItsFolders)
{
    clearPageKeys();
    store()->setValue(QStringLiteral("function-customize/LanguageMask"), 1u | 8u);
    store()->setValue(QStringLiteral("function-customize/LanguageCurrent"), 1u);
    Mode mode(1);
    zt_fake::PopupSpy popups;
    const bool autoLoginBefore = Model_ServiceLocator::getCurUser()->AutoLogin;
    Widget_Config page;
    ASSERT_EQ(page.tabWidget()->count(), 1);
    EXPECT_EQ(page.tabWidget()->widget(0), page.filePage());
    EXPECT_EQ(page.hotkeyPage()->model()->rowCount(), 4);
    auto* language = child<QComboBox>(page.filePage(), "languagecomboBox");
    EXPECT_FALSE(language->isHidden());
    EXPECT_TRUE(child<QFrame>(page.filePage(), "m_DiskFrame")->isHidden());
    ASSERT_EQ(language->count(), 2);
    language->setCurrentIndex(1);
    const QString videos = mwtest::freshDir(QStringLiteral("device-videos"));
    auto* videoBox = child<ZtFileComboBox>(&page, "configfilevideoBox");
    videoBox->insertItem(0, videos);
    videoBox->setCurrentIndex(0);
    button(&page, "configsaveButton")->click();

    const QJsonObject ini = readBack();
    EXPECT_EQ(ini.value(QStringLiteral("function-customize/LanguageCurrent")).toString(), QStringLiteral("8"));
    EXPECT_EQ(ZTAppSettings::instance()->currentLanguageCode(), QStringLiteral("DEU"));
    EXPECT_EQ(ini.value(QStringLiteral("file-device/video")).toString(), videos);
    EXPECT_TRUE(ini.contains(QStringLiteral("file-device/picture")));
    EXPECT_FALSE(ini.contains(QStringLiteral("file/video")));
    EXPECT_FALSE(ini.contains(QStringLiteral("file/picture")));
    for (const QString& k : ini.keys())
        EXPECT_FALSE(k.startsWith(QStringLiteral("gen/"))) << k.toStdString();
    EXPECT_EQ(ini.value(QStringLiteral("hotkey/OpenEvent")).toString(), QStringLiteral("16"));
    EXPECT_FALSE(ini.contains(QStringLiteral("hotkey/OpenPreview"))) << "only the four offered bindings";
    EXPECT_EQ(Model_ServiceLocator::getCurUser()->AutoLogin, autoLoginBefore);
    EXPECT_TRUE(popups.showedText(228));
    ZTAppSettings::instance()->setCurrentLanguageCode(QStringLiteral("ENU"));
}

TEST(LocalSettingsSave, RefusalsAndOpeningWithoutSaveLeaveTheFileAlone)
{
    clearPageKeys();
    Mode mode(0);
    // A stored BMP choice and other values survive opening and closing the page.
    store()->setValue(QStringLiteral("file/CaptureType"), 1);
    store()->setValue(QStringLiteral("gen/logkeepingtime"), 1);
    const QByteArray before = fileBytes();
    {
        Widget_Config page;
    }
    EXPECT_EQ(fileBytes(), before) << "opening the page writes nothing";

    // The threshold: 499, empty and text are refused with the field restored.
    const struct {
        const char* typed;
        bool saved;
    } thresholds[] = {{"499", false}, {"", false}, {"abc", false}, {"0", false}, {"500", true}};
    for (const auto& t : thresholds) {
        clearPageKeys();
        store()->setValue(QStringLiteral("file/CaptureType"), 1);
        const QByteArray start = fileBytes();
        zt_fake::PopupSpy popups;
        Widget_Config page;
        auto* edit = child<QLineEdit>(&page, "lineEdit");
        edit->setText(QLatin1String(t.typed));
        button(&page, "configsaveButton")->click();
        if (t.saved) {
            EXPECT_EQ(readBack().value(QStringLiteral("file/DiskFree")).toString(), QStringLiteral("500"));
            EXPECT_EQ(readBack().value(QStringLiteral("file/CaptureType")).toString(), QStringLiteral("1"));
        } else {
            EXPECT_EQ(fileBytes(), start) << t.typed;
            EXPECT_EQ(edit->text(), QStringLiteral("500")) << t.typed;
            EXPECT_EQ(edit->property("shownTip").toString(), LoadStringFromID(317)) << t.typed;
            EXPECT_EQ(popups.count(), 0) << t.typed;
        }
    }

    // A key clash writes nothing at all, and says which keys clash.
    clearPageKeys();
    const QByteArray start = fileBytes();
    zt_fake::PopupSpy popups;
    Widget_Config page;
    child<QComboBox>(&page, "logKTimecomboBox")->setCurrentIndex(2);
    page.hotkeyPage()->model()->ModifyHotRes(1, 12);
    button(&page, "configsaveButton")->click();
    EXPECT_EQ(fileBytes(), start);
    EXPECT_EQ(popups.lastText(), QStringLiteral("Ctrl+A ") + LoadStringFromID(1533));
    EXPECT_FALSE(popups.showedText(228));
}

TEST(LocalSettingsDefault, EachTabResetsOnScreenAndWritesNothing)
{
    clearPageKeys();
    Mode mode(0);
    store()->setValue(QStringLiteral("gen/logkeepingtime"), 2);
    store()->setValue(QStringLiteral("gen/liveviewstatus"), false);
    store()->setValue(QStringLiteral("gen/synchronize"), true);
    store()->setValue(QStringLiteral("file/DiskFree"), 900);
    store()->setValue(QStringLiteral("file/IsSetDiskFree"), false);
    store()->setValue(QStringLiteral("file/RecordType"), 2);
    store()->setValue(QStringLiteral("file/MaxSize"), 1);
    store()->setValue(QStringLiteral("hotkey/OpenPreview"), 3);
    const QString sound = mwtest::freshDir(QStringLiteral("sounds")) + QStringLiteral("/bell.wav");
    store()->setValue(QStringLiteral("sound/motiondetection"), sound);
    const QByteArray before = fileBytes();

    for (int tab : {0, 1, 2}) {
        Widget_Config page;
        page.tabWidget()->setCurrentIndex(tab);
        EXPECT_EQ(page.hotkeyPage()->model()->rowValues().value(1), 3);
        button(&page, "configdefaultButton")->click();
        EXPECT_EQ(fileBytes(), before) << tab;
        EXPECT_EQ(page.hotkeyPage()->model()->rowValues().value(1), 13) << "every Default resets the hot keys";
        auto* log = child<QComboBox>(&page, "logKTimecomboBox");
        auto* status = child<QCheckBox>(&page, "statuecheckBox");
        auto* sync = child<QCheckBox>(&page, "SynccheckBox");
        auto* edit = child<QLineEdit>(&page, "lineEdit");
        auto* disk = child<QCheckBox>(&page, "m_DiskFreecheckBox");
        auto* type = child<QComboBox>(&page, "RecordTypeCombox");
        auto* size = child<QComboBox>(&page, "RecordSizeCombox");
        if (tab == 0) {
            EXPECT_EQ(log->currentIndex(), 0);
            EXPECT_TRUE(status->isChecked());
            EXPECT_FALSE(sync->isChecked());
            EXPECT_EQ(edit->text(), QStringLiteral("900")) << "the file tab stays";
        } else if (tab == 1) {
            EXPECT_EQ(log->currentIndex(), 2) << "the general tab stays";
            EXPECT_EQ(edit->text(), QStringLiteral("600"));
            EXPECT_TRUE(disk->isChecked());
            EXPECT_TRUE(edit->isEnabled());
            EXPECT_EQ(type->currentText(), QStringLiteral("rf"));
            EXPECT_EQ(size->currentIndex(), 0);
            EXPECT_EQ(child<ZtFileComboBox>(&page, "configsoundMotion")->currentText(), sound)
                << "the sound files stay";
        } else {
            EXPECT_EQ(log->currentIndex(), 2);
            EXPECT_EQ(edit->text(), QStringLiteral("900"));
        }
    }
}

TEST(LocalSettingsFile, ChoicesReadBackAndTheDiskSwitch)
{
    clearPageKeys();
    Mode mode(0);
    store()->setValue(QStringLiteral("file/CaptureType"), 7);
    store()->setValue(QStringLiteral("file/RecordType"), 2);
    store()->setValue(QStringLiteral("file/MaxSize"), 1);
    Widget_Config_File page;
    EXPECT_EQ(page.CaptureType(), 2) << "an unknown capture type selects PNG";
    EXPECT_EQ(page.RecordType(), 2);
    EXPECT_EQ(page.RecordSize(), 1);
    auto* type = child<QComboBox>(&page, "RecordTypeCombox");
    auto* size = child<QComboBox>(&page, "RecordSizeCombox");
    QStringList types;
    for (int i = 0; i < type->count(); ++i)
        types << type->itemText(i);
    EXPECT_EQ(types, (QStringList{"rf", "mp4"}));
    type->setCurrentIndex(0);
    EXPECT_EQ(size->count(), 2);
    EXPECT_EQ(size->currentIndex(), 0) << "a new record type starts at 1G";
    EXPECT_TRUE(child<QLabel>(&page, "m_pLabperson")->isHidden());
    EXPECT_TRUE(child<QComboBox>(&page, "CaptureTypeComboBox")->isHidden());
    EXPECT_TRUE(child<QComboBox>(&page, "languagecomboBox")->isHidden());

    auto* edit = child<QLineEdit>(&page, "lineEdit");
    auto* disk = child<QCheckBox>(&page, "m_DiskFreecheckBox");
    edit->setText(QStringLiteral("200"));
    disk->setChecked(false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("500"));
    disk->setChecked(true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QStringLiteral("500"));
    // Typing shows its tip; a chosen folder turns the disk alarm on.
    const struct {
        const char* typed;
        int tip;
    } tips[] = {{"499", 317}, {"500", -1}, {"abc", 97}};
    for (const auto& t : tips) {
        edit->setText(QString());
        QTest::keyClicks(edit, QLatin1String(t.typed));
        EXPECT_EQ(edit->property("shownTip").toString(), t.tip < 0 ? QString() : LoadStringFromID(t.tip)) << t.typed;
    }
    disk->setChecked(false);
    auto* pictures = child<ZtFileComboBox>(&page, "configfilepictureBox");
    const QString folder = mwtest::freshDir(QStringLiteral("snapshots"));
    pictures->insertItem(0, folder);
    pictures->setCurrentIndex(0);
    emit pictures->currentTextChanged();
    EXPECT_TRUE(disk->isChecked());
    EXPECT_EQ(page.picturePath(), folder);
    EXPECT_EQ(pictures->toolTip(), folder);
}

TEST(LocalSettingsFile, SoundPreviewGoesThroughTheNullDeviceOnlyForAReadableFile)
{
    clearPageKeys();
    Mode mode(0);
    qputenv("ZT_AUDIO_DEVICE", "null");
    const QString dir = mwtest::freshDir(QStringLiteral("preview"));
    const QString bell = dir + QStringLiteral("/bell \"quoted\" $x.wav");
    {
        QFile f(bell);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
    }
    // Not a regular file: a named pipe would block whoever opens it.
    const QString pipe = dir + QStringLiteral("/pipe.wav");
    mwtest::run(QStringLiteral("mkfifo"), {pipe});
    ASSERT_TRUE(QFileInfo::exists(pipe));
    const struct {
        const char* key;
        const char* button;
        QString file;
        bool plays;
    } rows[] = {
        {"sound/motiondetection", "hornButton_Motion", bell, true},
        {"sound/alarminput", "hornButton_Alarm", dir + QStringLiteral("/missing.wav"), false},
        {"sound/videoexception", "hornButton_Video", dir, false},
        {"sound/ccexception", "hornButton_CCAlarm", pipe, false},
    };
    for (const auto& r : rows)
        store()->setValue(QLatin1String(r.key), r.file);
    Widget_Config_File page;
    for (const auto& r : rows) {
        const int before = alarmSoundNullDevicePlays().size();
        QPushButton* b = button(&page, r.button);
        ASSERT_NE(b, nullptr) << r.button;
        b->click();
        const QStringList plays = alarmSoundNullDevicePlays();
        EXPECT_EQ(plays.size(), before + (r.plays ? 1 : 0)) << r.button;
        if (r.plays) {
            EXPECT_EQ(plays.last(), r.file);
        }
    }
    qunsetenv("ZT_AUDIO_DEVICE");
}

TEST(LocalSettingsAutostart, EntryComesAndGoesAndQuotesItsPath)
{
    const QString config = mwtest::freshDir(QStringLiteral("xdg"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString name = QCoreApplication::applicationName();
    const QString entry = config + QStringLiteral("/autostart/") + name + QStringLiteral(".desktop");
    EXPECT_EQ(ZtAutostart::entryPath(name), entry);

    // Through the page: the switch is offered by an edition flag.
    ZTAppSettings* s = ZTAppSettings::instance();
    s->editionOfferAutostart = true;
    {
        clearPageKeys();
        Mode mode(0);
        Widget_Config page;
        auto* box = child<QCheckBox>(&page, "AutostartcheckBox");
        EXPECT_FALSE(box->isHidden());
        box->setChecked(true);
        button(&page, "configsaveButton")->click();
        ASSERT_TRUE(QFile::exists(entry));
        int rc = -1;
        const QString out = mwtest::run(QStringLiteral("desktop-file-validate"), {entry}, &rc);
        EXPECT_EQ(rc, 0) << out.toStdString();
        EXPECT_EQ(readBack().value(QStringLiteral("gen/autostart")).toString(), QStringLiteral("true"));
        box->setChecked(false);
        button(&page, "configsaveButton")->click();
        EXPECT_FALSE(QFile::exists(entry));

        // An autostart folder that cannot be made is said, not hidden behind "saved".
        const QString blocker = mwtest::freshDir(QStringLiteral("xdg-blocked")) + QStringLiteral("/file");
        {
            QFile f(blocker);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
        zt_fake::PopupSpy popups;
        box->setChecked(true);
        button(&page, "configsaveButton")->click();
        EXPECT_EQ(popups.lastText(), LoadStringFromID(228) + QLatin1Char('\n') + LoadStringFromID(7950));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    s->editionOfferAutostart = false;
    {
        Mode mode(0);
        Widget_Config page;
        EXPECT_TRUE(child<QCheckBox>(&page, "AutostartcheckBox")->isHidden()) << "standard edition";
    }

    // Program paths with blanks, quotes, '%', '$' and backslashes round-trip
    // through the Exec line, and the entry stays valid.
    const QString paths[] = {
        QStringLiteral("/opt/zentor/zentor"),
        QStringLiteral("/home/a b/My \"VMS\"/zen tor"),
        QStringLiteral("/tmp/100%/x$HOME`id`"),
        QStringLiteral("/tmp/back\\slash/'single'"),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(ZtAutostart::apply(QStringLiteral("probe"), path, true));
        const QString file = ZtAutostart::entryPath(QStringLiteral("probe"));
        int rc = -1;
        const QString out = mwtest::run(QStringLiteral("desktop-file-validate"), {file}, &rc);
        EXPECT_EQ(rc, 0) << path.toStdString() << out.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString exec;
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Exec=")))
                exec = line.mid(5);
        EXPECT_EQ(ZtAutostart::unquoteExecArgument(exec), path) << exec.toStdString();
    }
    QString error;
    EXPECT_FALSE(ZtAutostart::apply(QStringLiteral("probe"), QStringLiteral("/tmp/a\nb"), true, &error))
        << "a line break cannot stand in Exec";
    EXPECT_TRUE(ZtAutostart::apply(QStringLiteral("probe"), QString(), false));
    EXPECT_FALSE(QFile::exists(ZtAutostart::entryPath(QStringLiteral("probe"))));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(LocalSettingsGeneral, LanguageBoxAndEditionRows)
{
    clearPageKeys();
    Mode mode(0);
    const struct {
        unsigned mask;
        unsigned current;
        int entries;
        unsigned saved;
        const char* code;
    } rows[] = {
        {1u, 1u, 1, 1u, "ENU"},
        {1u | 8u, 16u, 2, 1u, "ENU"},       // current outside the mask: entry 0
        {1u | 1024u, 1024u, 2, 1024u, "ENU"}, // bit 10 has no code of its own
        {2u | 4u | 8u, 4u, 3, 4u, "RUS"},
    };
    for (const auto& r : rows) {
        store()->setValue(QStringLiteral("function-customize/LanguageMask"), r.mask);
        store()->setValue(QStringLiteral("function-customize/LanguageCurrent"), r.current);
        Widget_Config_General page;
        auto* box = child<QComboBox>(&page, "languagecomboBox");
        EXPECT_EQ(box->count(), r.entries) << r.mask;
        QString code = QStringLiteral("XXX");
        EXPECT_EQ(page.language(code), r.saved) << r.mask;
        EXPECT_EQ(code, QLatin1String(r.code)) << r.mask;
    }
    EXPECT_EQ(Widget_Config_General::defaultLanguageIndex(2u | 4u | 8u, 8u), 2);
    EXPECT_EQ(Widget_Config_General::defaultLanguageIndex(2u | 4u, 8u), 0);
    clearPageKeys();
    Widget_Config_General page;
    EXPECT_EQ(child<QComboBox>(&page, "languagecomboBox")->itemText(0), LoadStringFromID(330));
    // The standard edition's rows.
    for (const char* shown : {"logincheckBox", "statuecheckBox", "SynccheckBox"})
        EXPECT_FALSE(child<QCheckBox>(&page, shown)->isHidden()) << shown;
    for (const char* hidden : {"mAutoOpensound", "autoLivecheckBox", "streamcheckBox", "substreamCheckBox",
                               "AutostartcheckBox"})
        EXPECT_TRUE(child<QCheckBox>(&page, hidden)->isHidden()) << hidden;
    EXPECT_TRUE(child<QWidget>(&page, "spinBox_GPUNumber")->isHidden());
    EXPECT_TRUE(child<QLabel>(&page, "m_pLabDefailtStream")->isHidden());
}

TEST(HotkeyTable, RowsDefaultsEditingAndValuesOutsideTheList)
{
    clearPageKeys();
    for (int mode : {0, 1}) {
        Mode m(mode);
        widget_config_hotkey page;
        HotkeyItemModel* model = page.model();
        const QList<int> texts = mode == 0 ? QList<int>{1534, 132, 216, 279, 4, 653, 919, 1541, 277, 1543, 1152}
                                           : QList<int>{1534, 4, 1541, 1543};
        const QList<int> keys = mode == 0 ? QList<int>{12, 13, 14, 15, 16, 17, 18, 32, 20, 21, 22}
                                          : QList<int>{12, 16, 32, 21};
        ASSERT_EQ(model->rowCount(), texts.size());
        EXPECT_EQ(model->columnCount(), 2);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), LoadStringFromID(1545));
        EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), LoadStringFromID(1546));
        for (int r = 0; r < texts.size(); ++r) {
            EXPECT_EQ(model->data(model->index(r, 0), Qt::DisplayRole).toString(), LoadStringFromID(texts[r]));
            EXPECT_EQ(model->data(model->index(r, 1), Qt::DisplayRole).toString(), HotkeyItemModel::m_KeyList[keys[r]]);
        }
        EXPECT_EQ(int(model->flags(model->index(0, 1))), 35);
        EXPECT_EQ(int(model->flags(model->index(0, 0))), 33);
        EXPECT_EQ(model->data(model->index(0, 0), Qt::TextAlignmentRole).toInt(), 132);
    }
    EXPECT_EQ(HotkeyItemModel::m_KeyList.value(32), QStringLiteral("Ctrl+U"));

    // A stored value outside the list: an empty cell that clashes with nothing.
    store()->setValue(QStringLiteral("hotkey/OpenPreview"), 99);
    store()->setValue(QStringLiteral("hotkey/OpenPlayBack"), 99);
    Mode m(0);
    widget_config_hotkey page;
    HotkeyItemModel* model = page.model();
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), QString());
    EXPECT_EQ(widget_config_hotkey::clashText(model->rowValues()), QString());

    // Editing a cell with the table's editor stores the key at once.
    page.resize(600, 400);
    page.show();
    QTableView* view = page.tableView();
    view->edit(model->index(1, 1));
    auto* editor = view->findChild<HotkeyLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_7);
    QTest::keyClick(editor, Qt::Key_B);
    EXPECT_EQ(model->rowValues()[1], 99) << "a digit or a bare letter changes nothing";
    QTest::keyClick(editor, Qt::Key_F2);
    EXPECT_EQ(editor->text(), QStringLiteral("F2"));
    EXPECT_EQ(model->rowValues()[1], 1);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(model->rowValues()[1], 1) << "cancelling keeps the captured key";
    EXPECT_EQ(model->data(model->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("F2"));
    page.setDefault();
    EXPECT_EQ(model->rowValues()[1], 13);
    EXPECT_EQ(model->rowValues()[2], 14);
}

TEST(HotkeyTable, ClashCheckNamesTheSharedKeysInOrder)
{
    const QString tail = LoadStringFromID(1533);
    const struct {
        QList<int> values;
        QString text;
    } rows[] = {
        {{12, 13, 14}, QString()},
        {{4, 4, 14}, QStringLiteral("F5 ") + tail},
        {{30, 4, 30, 4}, QStringLiteral("F5 Ctrl+S ") + tail},
        {{37, 37, 0}, QStringLiteral("Ctrl+Z ") + tail},
        {{-1, -1, 38, 38}, QString()},
        {{12, 16, 12, 21}, QStringLiteral("Ctrl+A ") + tail}, // the device-login rows
    };
    for (const auto& r : rows)
        EXPECT_EQ(widget_config_hotkey::clashText(r.values), r.text);
}
