/*
 * Hosts three settings pages and moves their values into the settings store. The constructor
 * builds the frame, CreatConfigWidget fills it with pages, and the two buttons lead to SaveSet and
 * DefaultSet. SaveSet checks the disk limit and the hot keys first, then writes through the keys
 * held by ZTAppSettings, applies the start at login and reports the result. The login type, read
 * anew in each step, decides which tabs show, which values are written and what Default resets, so
 * the three methods must agree on it.
 */
#include "widget_config.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_config_file.h"
#include "widget_config_general.h"
#include "widget_config_hotkey.h"
#include "hotkeyitemmodel.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztautostart.h"
#include "ztgpudec.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

Widget_Config::Widget_Config(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_Config"));
    resize(835, 560);
    auto* box = new QVBoxLayout(this);
    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    box->addWidget(m_pTabWidget);

    auto* labels = new QFrame(this);
    labels->setObjectName(QStringLiteral("configframe"));
    labels->setFrameShape(QFrame::StyledPanel);
    labels->setFrameShadow(QFrame::Raised);
    labels->setMinimumHeight(60);
    auto* lv = new QVBoxLayout(labels);
    m_pConfigLabel = new QLabel(labels);
    m_pConfigLabel->setObjectName(QStringLiteral("configlabel"));
    m_pConfigLabel2 = new QLabel(labels);
    m_pConfigLabel2->setObjectName(QStringLiteral("configlabel_2"));
    lv->addWidget(m_pConfigLabel);
    lv->addWidget(m_pConfigLabel2);
    box->addWidget(labels);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("configframe_2"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setFixedHeight(45);
    auto* bh = new QHBoxLayout(bar);
    bh->setSpacing(12);
    bh->addStretch();
    m_pDefaultButton = new QPushButton(bar);
    // Both buttons later get the same object name, so this property is what lets a style sheet
    // tell them apart.
    m_pDefaultButton->setProperty("configButton", QStringLiteral("configdefaultButton"));
    m_pDefaultButton->setFixedSize(180, 25);
    m_pSaveButton = new QPushButton(bar);
    m_pSaveButton->setProperty("configButton", QStringLiteral("configsaveButton"));
    m_pSaveButton->setMinimumSize(180, 25);
    m_pSaveButton->setFixedHeight(25);
    bh->addWidget(m_pDefaultButton);
    bh->addWidget(m_pSaveButton);
    box->addWidget(bar);

    // Must come after the tab widget, labels and buttons exist, since it sets text and names on
    // all of them.
    CreatConfigWidget();
    connect(m_pSaveButton, &QPushButton::clicked, this, &Widget_Config::SaveSet);
    connect(m_pDefaultButton, &QPushButton::clicked, this, &Widget_Config::DefaultSet);
    InitText();
}

void Widget_Config::CreatConfigWidget()
{
    // The pages start without a parent; addTab hands them to the tab widget, which then owns them.
    m_pFile = new Widget_Config_File(nullptr);
    m_pGeneral = new Widget_Config_General(nullptr);
    m_pHotkey = new widget_config_hotkey(nullptr);
    m_pTabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{width:200}"));
    // The order fixes the indexes that DefaultSet relies on: general 0, file 1, hot keys 2.
    m_pTabWidget->addTab(m_pGeneral, LoadStringFromID(100));
    m_pTabWidget->addTab(m_pFile, LoadStringFromID(86));
    m_pTabWidget->addTab(m_pHotkey, LoadStringFromID(1547));
    m_pTabWidget->setCurrentIndex(0);
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        // The two removed pages stay children of this page for Save and Default.
        m_pTabWidget->removeTab(0);
        // Indexes shift after each removal: once general (0) is gone, file is 0 and hot keys 1, so
        // this call takes out the hot keys and leaves file. removeTab does not delete the page.
        m_pTabWidget->removeTab(1);
        m_pGeneral->setParent(this);
        m_pGeneral->hide();
        m_pHotkey->setParent(this);
        m_pHotkey->hide();
    }
    m_pConfigLabel->setText(LoadStringFromID(236));
    m_pConfigLabel2->setText(LoadStringFromID(0));
    m_pDefaultButton->setObjectName(QStringLiteral("tablebtn"));
    m_pSaveButton->setObjectName(QStringLiteral("tablebtn"));
}

void Widget_Config::InitText()
{
    m_pDefaultButton->setText(LoadStringFromID(53));
    m_pSaveButton->setText(LoadStringFromID(224));
}

void Widget_Config::SaveSet()
{
    // 500 is the lowest limit accepted. At 499 or below the field goes back to its default and the
    // Save ends with nothing written, so the user has to press Save again.
    if (m_pFile->diskFreeAlarm() <= 499) {
        m_pFile->setDiskFreeAlarmDefault();
        return;
    }
    // A key clash stops the Save before anything is written.
    const QString clash = widget_config_hotkey::clashText(m_pHotkey->model()->rowValues());
    if (!clash.isEmpty()) {
        Msg().error(clash);
        return;
    }
    ZtSettingsStore* store = ZTAppSettingItemBase::settings();
    ZTAppSettings* s = ZTAppSettings::instance();
    // A device login takes the language from the file page, because the general page is hidden,
    // and keeps its video and picture paths under their own keys. Saving there leaves the paths
    // used by the other login types untouched, along with the general page's stored values.
    if (Model_ServiceLocator::zt_nLoginType == 1) {
        // Starts as the current language, so that code is set again below unless language()
        // changes it.
        QString code = s->currentLanguageCode();
        store->setValue(s->languageCurrent.key(), m_pFile->language(code));
        s->setCurrentLanguageCode(code);
        store->setValue(s->deviceVideoPath.key(), m_pFile->videoPath());
        store->setValue(s->devicePicturePath.key(), m_pFile->picturePath());
    } else {
        QString code = s->currentLanguageCode();
        store->setValue(s->languageCurrent.key(), m_pGeneral->language(code));
        s->setCurrentLanguageCode(code);
        store->setValue(s->logKeepingTime.key(), m_pGeneral->LogKTime());
        // With no current user the choice is skipped. The user object is changed first, and the
        // account table model follows only when the database update succeeded, so the list does
        // not show a value that was not stored.
        if (ZTUser* user = Model_ServiceLocator::getCurUser()) {
            user->AutoLogin = m_pGeneral->autologin();
            if (ZTUserTable().modifyUserAutoLogin(*user))
                if (ztAccountTableModel* users = Model_ServiceLocator::getUsers())
                    users->setUserAutoLogin(user);
        }
        store->setValue(s->autoOpenSound.key(), m_pGeneral->enableAutoOpensound());
        store->setValue(s->liveViewStatus.key(), m_pGeneral->liveViewStatus());
        store->setValue(s->synchronize.key(), m_pGeneral->SyncAllChnName());
        store->setValue(s->autoLive.key(), m_pGeneral->autoLiveStatus());
        store->setValue(s->autoSwitch.key(), m_pGeneral->autoSwitchStream());
        store->setValue(s->subStream.key(), m_pGeneral->substream());
        store->setValue(s->liveDefaultStream.key(), m_pGeneral->liveDefaultStream());
        store->setValue(s->autoStart.key(), m_pGeneral->autostart());
        store->setValue(s->videoPath.key(), m_pFile->videoPath());
        store->setValue(s->picturePath.key(), m_pFile->picturePath());
    }
    // From here on the values come from the file page, which is visible after either kind of
    // login, so they are written in both cases.
    store->setValue(s->diskFree.key(), m_pFile->diskFreeAlarm());
    store->setValue(s->isSetDiskFree.key(), m_pFile->isSetDiskFreeAlarm());
    store->setValue(s->recordType.key(), m_pFile->RecordType());
    store->setValue(s->reportPath.key(), m_pFile->reportPath());
    store->setValue(s->maxSize.key(), m_pFile->RecordSize());
    store->setValue(s->captureType.key(), m_pFile->CaptureType());
    // Pairs each sound setting with the file page's choice for it; a new alarm sound needs one
    // more row here and no other change to the loop. The pointers refer to members of the settings
    // instance.
    const QList<QPair<SettingItem<QString>*, QString>> sounds = {
        {&s->soundAlarmInput, m_pFile->AlarmIput()},     {&s->soundMotion, m_pFile->AlarmMotion()},
        {&s->soundPerson, m_pFile->AlarmPerson()},       {&s->soundVideoLoss, m_pFile->AlarmVideo()},
        {&s->soundPir, m_pFile->AlarmPir()},             {&s->soundOffline, m_pFile->AlarmOffLine()},
        {&s->soundPerimeter, m_pFile->AlarmPid()},       {&s->soundStationary, m_pFile->AlarmSod()},
        {&s->soundLineCrossing, m_pFile->AlarmLcd()},    {&s->soundFace, m_pFile->AlarmFd()},
        {&s->soundPedestrian, m_pFile->AlarmPd()},       {&s->soundCrossCounting, m_pFile->AlarmCc()},
    };
    for (const auto& sound : sounds)
        store->setValue(sound.first->key(), sound.second);
    bool decoderChanged = false;
    // Written only for login type 0, with GPU decoding supported and a number that differs from
    // the stored one. If 0 is stored and 1 chosen, 1 is written and the message gets an extra
    // sentence; choosing 0 again does neither.
    if (Model_ServiceLocator::zt_nLoginType == 0 && ztGpuDec::isSupportGpuDec()
        && m_pGeneral->GpuNumSave() != s->gpuNumber.value()) {
        store->setValue(s->gpuNumber.key(), m_pGeneral->GpuNumSave());
        decoderChanged = true;
    }
    if (!m_pHotkey->SaveCurHotConfig())
        return;
    QString message = LoadStringFromID(228);
    if (decoderChanged)
        message += LoadStringFromID(989);
    // Runs before the message is shown because its result picks both text and kind: on failure a
    // second line is added and the message is a warning instead of a success. The settings already
    // written are kept either way.
    const bool autostartDone = SetAutostart();
    if (!autostartDone)
        message += QLatin1Char('\n') + LoadStringFromID(7950);
    store->sync();
    Msg().show(message, autostartDone ? Model_MsgHelper::Kind::Success : Model_MsgHelper::Kind::Warning, 7000);
}

// The choice is read from the general page's control, not from the store, so it works even when
// that page is hidden. The path is converted to the platform's separators, on Windows
// "C:/app/viewer.exe" to "C:\app\viewer.exe".
bool Widget_Config::SetAutostart()
{
    return ZtAutostart::apply(QCoreApplication::applicationName(),
                              QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                              m_pGeneral->autostart());
}

void Widget_Config::DefaultSet()
{
    const int index = m_pTabWidget->currentIndex();
    // The login type has to be tested before the index: after a device login the file page is the
    // only tab and sits at index 0, which otherwise means the general page. Only the controls
    // change here; nothing reaches the store until Save.
    if (Model_ServiceLocator::zt_nLoginType == 1 || index == 1)
        m_pFile->setDefault();
    else if (index == 0)
        m_pGeneral->setDefault();
    m_pHotkey->setDefault();
}
