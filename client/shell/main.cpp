// zentor: start-up in order, the event loop, and every way out with what it
// releases.
#include "cmergercfganddatabase.h"
#include "csingleapp.h"
#include "cxmllanguage.h"
#include "databasework.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "globalarg.h"
#include "httpobj.h"
#include "mainwindow.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_superuser_register.h"
#include "widget_userlogin.h"
#include "ztaccounttablemodel.h"
#include "ztchannelalarm.h"
#include "ztappsettings.h"
#include "ztdbsettings.h"
#include "ztdevbase.h"
#include "ztdoublecheckpross.h"
#include "ztcloseflash.h"
#include "ztequipmentmodel.h"
#include "ztgpudec.h"
#include "ztlocalrecordfileinfotable.h"
#include "ztlog.h"
#include "ztremotelogobj.h"
#include "ztdebuglog.h"
#include "ztsdkguard.h"
#include "ztsplashscreen.h"
#include "ztstartup.h"
#include "ztterminationsignals.h"
#include "ztuser.h"
#ifdef ZT_HAVE_WEBVIEW
#include "ztwebpage.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QtDebug>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A start that cannot go on with a sound database: notice 1144, nothing
// left running, exit code -1.
constexpr int kDatabaseHeldText = 10591;

int endWithNotice(const QString& text = QString())
{
    Msg().NoticeInfo(QString(), text.isEmpty() ? LoadStringFromID(1144) : text, 3, 0);
    ztSingleton<ztDoublecheckPross>::getInstance().ExitCurP2pPross();
    ZtStartup::releaseDatabases();
    ZtSdkGuard::releasePlayerAndNet();
    ZtSdkGuard::releaseOnvif();
    return -1;
}

// A start that stops once the database workers run: they end before the
// application object does (a worker starting after it would crash).
int endEarly()
{
    ZtStartup::releaseDatabases();
    return -1;
}

// Opens "Local" beside "Alarm"; false when its template cannot be copied.
bool openLocal(const QString& alarmPath, const QString& appDir)
{
    QString localPath = alarmPath;
    localPath.replace(QStringLiteral("Alarm.db"), QStringLiteral("Local.db"));
    if (!QFileInfo::exists(localPath) && !ZtStartup::copyTemplate(appDir + QStringLiteral("/Local.db"), localPath))
        return false;
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->setDBpath(localPath);
    // The worker's first job: old rows on the files' local time before any
    // row is read or written.
    DataBaseWrap::getSqlDB(QStringLiteral("Local"))->postSqlexec(
        [](ztDataBase* db) { ZTLocalRecordFileInfoTable::adoptLocalTimes(db); });
    qInfo() << "login done";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);

    QString scaleText;
    double scale = 0;
    if (ZtStartup::scaleFactorArgument(argc, argv, &scaleText, &scale)) {
        QThread::sleep(1);
        qputenv("QT_SCALE_FACTOR", scaleText.toLatin1());
        qCDebug(ztDebugLog) << "set scale factor:" << scale << " :" << scaleText;
    }
    std::signal(SIGPIPE, SIG_IGN);

    CSingleApp app(argc, argv);
    if (app.isRunning()) {
        qInfo() << "zentor already runs here: that window is brought forward, this start ends";
        return 0;
    }
    {
        // The only client of this folder now: a settings lock left by a
        // killed run (the settings, their twin, the window layouts) would
        // hold the next write of its file for 30 s.
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const QString& lock : dir.entryList({QStringLiteral("*.ini.lock")}, QDir::Files | QDir::Hidden))
            ZtStartup::clearAbandonedLock(dir.filePath(lock));
    }
#ifdef ZT_HAVE_WEBVIEW
    ztRegisterWebWindow();
#endif

    // SIGTERM and SIGINT take the normal way out: frames cancelled, or the
    // main window's shutdown, which flushes the database workers.
    bool terminationPending = false;
    ZtTerminationSignals termination([&terminationPending](int) {
        if (!ZtTerminationSignals::endClient(Model_ServiceLocator::getMainWnd()))
            terminationPending = true;
    });

    ztDoublecheckPross& p2p = ztSingleton<ztDoublecheckPross>::getInstance();
    p2p.StartPross();
    app.setEffectEnabled(Qt::UI_AnimateCombo, false);

    if (!ZtStartup::takeShortTurns())
        qInfo() << "the user interface thread keeps the default scheduler slice";
    ZtSdkGuard::initAll();

    const QString appDir = QCoreApplication::applicationDirPath();
    QCoreApplication::addLibraryPath(appDir + QStringLiteral("/plugins"));
    qCDebug(ztDebugLog) << "plugins path" << appDir + QStringLiteral("/plugins");
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf8"));

    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Zentor_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            app.setStyleSheet(QString::fromUtf8(qss.readAll()));
    }

    GlobalArg::supportPlayBackWnd() = 16;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    GlobalArg::programName() = program;

    // Twins first, so a lost settings file comes back before it is read.
    const QString iniPath = appDir + QLatin1Char('/') + program + QStringLiteral(".ini");
    const QString iniTwin = appDir + QLatin1Char('/') + program + QStringLiteral("Ex.ini");
    ZtStartup::restoreTwin(iniPath, iniTwin);
    ZtStartup::restoreTwin(appDir + QLatin1Char('/') + program + QStringLiteral(".db"),
                           appDir + QLatin1Char('/') + program + QStringLiteral("Ex.db"));

    const QString settingPath = appDir + QLatin1Char('/') + program.toLower() + QStringLiteral(".ini");
    // The settings file holds the database keys: owner only, like its twin.
    ZtStartup::makePrivate(settingPath, true);
    if (QFileInfo::exists(iniTwin))
        ZtStartup::makePrivate(iniTwin, false);
    GlobalArg::settingConfigPath() = settingPath;
    GlobalArg::statusConfigPath() = appDir + QStringLiteral("/statusConfig.ini");
    GlobalArg::windowIconPath() = appDir + QStringLiteral("/window.png");
    ZTDbSettings::setFileName(settingPath);

    ZTAppSettings* settings = nullptr;
    {
        QSettings cfg(settingPath, QSettings::IniFormat);
        GlobalArg::companyName() = cfg.value(QStringLiteral("function-customize/company_name"), QStringLiteral("zentor")).toString();
        const bool alarmSound = ZtSettingConvert::toBool(cfg.value(QStringLiteral("function-customize/AlarmSound"), false));
        const QString version = cfg.value(QStringLiteral("function-customize/version"), QStringLiteral("1.0.0")).toString();
        const bool complete = ZtSettingConvert::toBool(cfg.value(QStringLiteral("function-customize/complete_version"), false));
        settings = Model_ServiceLocator::getSettings();
        settings->InitCampany(GlobalArg::companyName(), version, alarmSound, complete);
        if (settings->isVanticEdition())
            GlobalArg::supportPlayBackWnd() = 4;
    }
    app.setWindowIcon(QIcon(GlobalArg::windowIconPath()));

    const QString backupDir = QDir::homePath() + QLatin1Char('/') + program + QStringLiteral("/backup");
    const bool haveBackup = QFileInfo(backupDir).isDir();
    if (haveBackup) {
        const QString current = settings->fileName();
        CMergerCfgAndDatabase::MergerConfig(current, backupDir + QLatin1Char('/') + QFileInfo(current).fileName(), true);
        settings->sync();
    }

    // --- databases ---
    QDir(appDir).mkpath(QStringLiteral("sqldatabase"));
    QString basePath = settingPath;
    basePath = QFileInfo(basePath).absolutePath() + QStringLiteral("/sqldatabase/base.db");
    {
        // Made keyed in one step: a start killed half way never leaves the
        // plain template where every later start expects the keyed file.
        const QString templ = appDir + QStringLiteral("/base.db");
        qCDebug(ztDebugLog) << "base.db dir: " << templ;
        if (!ZtStartup::ensureKeyedBase(templ, basePath, haveBackup ? backupDir + QStringLiteral("/base.db") : QString(),
                                        ZTDbSettings::baseKey()))
            return -1;
    }
    qCDebug(ztDebugLog) << "base db: " << basePath;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->setDBpath(basePath);

    QString alarmPath = basePath;
    alarmPath.replace(QStringLiteral("base.db"), QStringLiteral("Alarm.db"));
    qCDebug(ztDebugLog) << "Alarm db: " << alarmPath;
    if (!QFileInfo::exists(alarmPath) && !ZtStartup::copyTemplate(appDir + QStringLiteral("/Alarm.db"), alarmPath))
        return endEarly();
    qCDebug(ztDebugLog) << "main" << "Alarm db: " << alarmPath;
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(alarmPath);
    qCDebug(ztDebugLog) << "main" << 357 << QSqlDatabase::drivers();

    // --- language ---
    QTranslator translator;
    const ZtStartup::Language language = ZtStartup::languageForId(settings->languageCurrent.value());
    settings->setCurrentLanguageCode(language.code);
    if (!language.qm.isEmpty())
        translator.load(appDir + language.qm);
    InitXmlLanguage(appDir + language.file);
    app.installTranslator(&translator);

    // A "base" that did not open (wrong key, damaged file) would let the
    // start go on with nothing stored.
    if (!DataBaseWrap::getSqlDB(QStringLiteral("base"))->isDBOpen()) {
        qWarning() << "base database cannot be opened:" << basePath;
        // The open waits out a short lock; one that lasts is said with the
        // program that holds it, so the operator knows what to close.
        const QString holder = ztDataBase::lockHolder(basePath);
        if (!holder.isEmpty()) {
            qWarning() << "base database held by" << holder;
            return endWithNotice(LoadStringFromID(kDatabaseHeldText).arg(holder, QDir::toNativeSeparators(basePath)));
        }
        return endWithNotice();
    }

    ZTRemoteLogObj::initOpert();
    // Made here and freed before the SDKs are released: its device objects
    // stop their HTTP clients and facades on the SDKs.
    auto registry = std::make_unique<Model_ServiceLocator>(nullptr);
    Model_ServiceLocator::m_pthis = registry.get();
    const auto releaseDevicesThenSdks = [&registry](int result) {
        registry.reset();
        if (!ZtStartup::awaitFreedDevices()) {
            // A device call still runs in the SDKs: they are not freed under
            // it, and the exit-time release must not either.
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(result);
        }
        // The device connections close while the application still stands.
        httpObj::releaseConnections();
        ZtSdkGuard::releasePlayerAndNet();
        ZtSdkGuard::releaseOnvif();
        return result;
    };
    Model_ServiceLocator::repairDB();
    Model_ServiceLocator::createUserServices();
    Model_ServiceLocator::initUserServices();
    ZTLog::delLogsAndSetLogTimer();

    // --- network SDK start parameters ---
    if (settings->isVanticEdition()) {
        QJsonObject o{{QStringLiteral("vantic p2p directory"), appDir + QStringLiteral("/Documents")}};
        const QByteArray json = QJsonDocument(o).toJson(QJsonDocument::Indented);
        qInfo() << "path:" << json;
        qInfo() << devBase::initVanticNetParam(json.constData());
    }
    {
        const int n = ztGpuDec::isSupportGpuDec() ? settings->gpuNumber.value() : 0;
        if (unsigned(n) <= 64) {
            QJsonObject o{{QStringLiteral("max hardware decode num"), n}};
            const int r = devBase::initVanticNetParam(QJsonDocument(o).toJson(QJsonDocument::Indented).constData());
            qCDebug(ztDebugLog) << "user gpu decoder r:" << r << "num:" << n;
        }
    }

    // --- login ---
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    const bool complete = settings->completeVersion();
    bool loggedIn = false;
    std::unique_ptr<ZTUser> superUser(users->getSuperUser());
    if (!superUser && complete) {
        // The accounts model keeps the account it adds.
        auto admin = std::make_unique<ZTUser>(nullptr);
        admin->Name = QStringLiteral("admin");
        admin->Type = 0;
        auto* content = new Widget_SuperUser_register(nullptr);
        auto frame = std::make_unique<Dialog_Base>(content, QString(), nullptr, true, 0);
        frame->setDialogTitle(LoadStringFromID(1871));
        frame->hideBtnInfo();
        frame->raise();
        frame->activateWindow();
        frame->setWindowStaysOnTopHint(true);
        if (frame->exec() != ResultType_Done) {
            p2p.ExitCurP2pPross();
            ZtStartup::releaseDatabases();
            return 0;
        }
        admin->Password = content->getPassword();
        admin->PwdLength = content->getPwdLehgth();
        if (!users->addUser(admin.get())) {
            qWarning() << "the administrator could not be stored";
            return endWithNotice();
        }
        const QString stored = admin->Password;
        Model_ServiceLocator::setCurUser(admin.release());
        if (content->getLoginStatus())
            loggedIn = users->userlogin(QStringLiteral("admin"), stored, false, false, false, ZTUser::StoredForm);
        superUser.reset(users->getSuperUser());
    }

    if ((loggedIn || !superUser) && complete) {
        if (!openLocal(alarmPath, appDir))
            return endEarly();
    } else {
        auto* content = new Widget_UserLogin(nullptr, false);
        auto frame = std::make_unique<Dialog_Base>(content, QString(), nullptr, true, 0);
        frame->getDialogTitle()->setVisible(false);
        if (settings->lastLoginType.value() && complete)
            content->lastLoginByDevice(true);
        ZTUser* current = Model_ServiceLocator::getCurUser();
        if (complete && current && current->AutoLogin) {
            if (!openLocal(alarmPath, appDir))
                return endEarly();
            if (!users->checkPwd(current)) {
                Msg().warning(LoadStringFromID(1143));
                frame->raise();
                frame->activateWindow();
                frame->setWindowStaysOnTopHint(true);
                if (frame->exec() != ResultType_Done) {
                    qInfo() << "not done";
                    p2p.ExitCurP2pPross();
                    frame.reset();
                    ZtStartup::releaseDatabases();
                    return releaseDevicesThenSdks(0);
                }
                qInfo() << "done";
            }
        } else {
            frame->setWindowModality(Qt::ApplicationModal);
            frame->raise();
            frame->activateWindow();
            content->setDefaultFouce();
            frame->setWindowStaysOnTopHint(true);
            if (frame->exec() == ResultType_Done) {
                if (!openLocal(alarmPath, appDir))
                    return endEarly();
            } else {
                p2p.ExitCurP2pPross();
                frame.reset();
                ZtStartup::releaseDatabases();
                qInfo() << "db close finished!";
                return releaseDevicesThenSdks(0);
            }
        }
    }

    // --- services and the main window ---
    Model_ServiceLocator::createServices();
    auto* mainWindow = new MainWindow(nullptr);
    Model_ServiceLocator::setMainWnd(mainWindow);
    app.setMainWindow(mainWindow);

    ZtSplashScreen* splash = nullptr;
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        splash = Model_ServiceLocator::getStartSplashScreen();
        splash->raise();
        splash->show();
        Model_ServiceLocator::initServices();
        mainWindow->WaitForSplashsreen();
        if (!mainWindow->getServiceState()) {
            Msg().NoticeInfo(QString(), LoadStringFromID(1144), 3, 0);
            if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
                devices->LogoutAllDevice();
            splash->finish(mainWindow);
            ZtStartup::releaseDatabases();
            delete mainWindow;
            return releaseDevicesThenSdks(-1);
        }
        mainWindow->onShowctrl();
    }
    mainWindow->showMaxReq();
    mainWindow->setServiceState(true);
    if (splash)
        splash->finish(mainWindow);

    if (terminationPending)
        QTimer::singleShot(0, mainWindow, &MainWindow::closeOnTermination);
    const int result = app.exec();
    p2p.ExitCurP2pPross();
    if (ZtCloseFlash::anyWorkerRunning()) {
        // A worker that never stopped may still use what the normal end
        // tears down (its database, the SDKs): the data is flushed and the
        // devices are logged out, so the process ends here, scripts started.
        qWarning() << "shutdown: ending with workers still running:" << ZtCloseFlash::runningWorkers();
        mainWindow->OnStopWait();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
    delete mainWindow;
    // The linkage entries of every channel live for the run; nothing uses them now.
    ztChannelAlarm::clearAlarmConfig();
    return releaseDevicesThenSdks(result);
}
