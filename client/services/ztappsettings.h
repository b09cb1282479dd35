// The one settings file of the installation (INI, beside the executable) and
// the settings object that names every key once with its default.
//
// Reading an item asks the shared store for its key with the default as
// fallback: a stored value of the item's type comes back as it is, any other
// is converted, and one that cannot be converted reads as 0, false or an
// empty text (not as the default). Writers go through
// ZTAppSettingItemBase::settings() with the item's key.
//
// The store is shared by every thread; each access is serialised inside it.
#pragma once

#include <QMutex>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// The shared QSettings on GlobalArg::settingConfigPath, behind a lock.
class ZtSettingsStore
{
public:
    explicit ZtSettingsStore(const QString& path);

    QVariant value(const QString& key, const QVariant& fallback = QVariant()) const;
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    bool contains(const QString& key) const;
    QStringList allKeys() const;
    void sync();
    QString fileName() const;
    // Array sections ("LocalRecordSaveMng"): run fn on the settings under the lock.
    template <class Fn>
    void withSettings(Fn fn)
    {
        QMutexLocker l(&m_lock);
        fn(m_settings);
    }

private:
    mutable QMutex m_lock;
    mutable QSettings m_settings;
};

class ZTAppSettingItemBase
{
public:
    // Created on first use on the file GlobalArg::settingConfigPath names, so
    // start-up sets that path before anything reads a setting.
    static ZtSettingsStore* settings();
};

template <class T>
class SettingItem : public ZTAppSettingItemBase
{
public:
    SettingItem(const char* key, const T& def) : m_key(QString::fromLatin1(key)), m_default(def) {}
    T value() const;
    const QString& key() const { return m_key; }
    const T& defaultValue() const { return m_default; }
    void setDefault(const T& def) { m_default = def; }

private:
    QString m_key;
    T m_default;
};

// Conversion of a stored value to an item's type; exposed for the table test.
namespace ZtSettingConvert {
bool toBool(const QVariant& v);
int toInt(const QVariant& v);
unsigned int toUInt(const QVariant& v);
quint64 toUInt64(const QVariant& v);
QString toText(const QVariant& v);
} // namespace ZtSettingConvert

// One entry of the "LocalRecordSaveMng" array (the local record folders).
struct ZtSavePathSetting {
    QString path;               // "Filepath"
    int status = 0;             // 0 not in use, 1 enabled, 2 current
    quint64 reservedSize = 3072; // MB
    QString retainSize = QStringLiteral("3"); // the reserve in GB as shown
};

class ZTAppSettings : public ZTAppSettingItemBase
{
public:
    static ZTAppSettings* instance();

    // Edition switch: the company name picks at most one edition; every other
    // name is the standard edition. Also keeps the company name, the version
    // text and the complete-version switch, and writes "AlarmSound".
    void InitCampany(const QString& companyName, const QString& versionText, bool alarmSound, bool completeVersion);

    QString fileName() const;
    void sync();

    // Snapshot and record folders: the "file-device" keys in device-login
    // mode, the "file" keys otherwise.
    QString getCapturePath() const;
    QString getRecordPath() const;

    // Company names of the editions this build knows (compared case-sensitively).
    static const char* const kVanticCompany;
    static const char* const kAltLookCompany;
    enum Edition { StandardEdition, VanticEdition, AltLookEdition };
    static Edition editionOf(const QString& companyName);

    // Creates the data folder <home>/<program name> and the folders in it;
    // a folder that exists already gets no subfolders. Returns its path.
    static QString makeDataFolders(const QString& home, const QString& programName);

    // --- edition switches ---
    bool isInitialised() const { return m_initialised; }
    bool isVanticEdition() const { return m_vanticEdition; }
    bool isAltLookEdition() const { return m_altLookEdition; }
    // Fisheye functions of the playback windows (a group of editions clears it).
    bool m_bFisheyeEnabled = true;
    // Always on; no edition changes it.
    bool m_bAlwaysOn = true;
    // Local recording of some editions (all off here): private-format files
    // end in ".lf", the 2-day overwrite choice, two page backgrounds.
    bool m_bLfRecordFiles = false;
    bool m_bTwoDayOverwrite = false;
    bool m_bLocalRecordBackground1 = false;
    bool m_bLocalRecordBackground2 = false;
    // Set by the capability parser when a logged-in device reports the
    // stream capability that the playback option panels look for.
    bool m_bStreamCapability = false;
    // Looks of the login dialog that some editions change (all off here):
    // caption text 1300, caption hidden (two switches), a dark link colour,
    // grey input fields.
    bool m_bLoginCaption = false;
    bool m_bHideLoginCaption = false;
    bool m_bHideLoginCaption2 = false;
    bool m_bDarkLinkColour = false;
    bool m_bGreyInput = false;
    // Looks of the playback pages that some editions change (all off here):
    // record colours of types 2 and 8 swapped, the dark palette, the two
    // green palettes of the time line rows, the green record mark of the
    // calendar.
    bool m_bSwapRecordColours = false;
    bool m_bDarkPalette = false;
    bool m_bGreenPalette = false;
    bool m_bGreenPalette2 = false;
    bool m_bGreenRecordMark = false;
    // The people-counting page's second background (light grey) of some
    // editions; the grey look above wins over it. Off here.
    bool m_bSceneBackground2 = false;
    // The light look of some editions: white pop-up menu backgrounds. Off here.
    bool m_bLightMenus = false;
    // The attendance board's looks of some editions (off here): light board
    // colours, green board colours, the dark frame of its channel picker.
    bool m_bLightBoardColours = false;
    bool m_bGreenBoardColours = false;
    bool m_bDarkFormColours = false;
    // The grey form colours of some editions (the face attendance page's
    // background); off here.
    bool m_bGreyFormColours = false;
    // Editions that raise a smart alarm for a channel whose status record
    // shows the smart state active (or record state 18); off here.
    bool m_bSmartAlarmForward = false;
    // Alarm linkage of some editions (off here): pop-up video for 60 s
    // instead of 30 s; the orange border of the selected alarm video tile.
    bool m_bLongAlarmPopup = false;
    bool orangeSelection = false;
    // Editions whose alarm recordings come from the device's own recording
    // (downloaded at the alarm's end) when the device records the channel.
    bool m_bDeviceAlarmRecord = false;
    // Devices of the edition: relay stream limits (also HTTP upgrade for
    // every device and HD/SD stream labels), the alternative PIR bit.
    bool editionRelayStreamLimit = false;
    bool editionPirAltBit = false;
    // The USB control entry of the live tree's device menu.
    bool editionUsbControl = false;
    // The PTZ panel's dark background, and its three camera mode selectors
    // with the "default" button; off here.
    bool editionDarkPanel = false;
    bool editionPtzModes = false;
    // The edition that sounds a device's disk exceptions (a disk status
    // report, a disk changed) with "sound/deviceexception"; off here.
    bool editionDeviceExceptionSound = false;
    // Editions whose manual recording also asks for a picture file beside
    // the record (its path with ".png"); off here.
    bool editionRecordPicture = false;
    // The edition whose channel video settings dialog previews two of its
    // models (by product name) on the main stream; off here.
    bool editionSettingsMainStream = false;
    QStringList settingsMainStreamModels;
    // The edition whose video settings dialog sets an ONVIF camera's light
    // mode and strobe frequency from their lists; off here.
    bool editionOnvifLightModes = false;
    // Editions whose devices leave the factory with a password the client
    // asks the administrator to change: factoryPassword below, or empty.
    bool m_bFactoryPasswordEdition = false;
    bool m_bEmptyPasswordEdition = false;
    bool m_bEmptyPasswordEdition2 = false;
    // The face and AI features (face alarms, the face-alarm strip); on in
    // the standard edition.
    bool m_bAIEdition = true;
    // Account editor: the rights copy to other accounts, and names beyond
    // letters and digits (both off here).
    bool m_bRightsCopyEdition = false;
    bool m_bFreeNameEdition = false;
    // The edition whose live page asks a selected recorder channel with PTZ
    // for its lens modes; off here.
    bool editionPtzModeRequest = false;
    // The edition whose HTTP API devices key every channel "CH<n>" and whose
    // new channels choose their stream by 4K, model and relay; off here.
    bool editionChannelKeys = false;
    // The edition whose alarm panel offers person detection in place of the
    // video-loss and smart filters; off here.
    bool restrictAlarmFilters = false;
    // Rows of the local settings' general page that some editions offer or
    // hide (all off here, so it shows the language, log keeping, automatic
    // login, live-view status and channel-name synchronisation).
    bool editionOfferAutostart = false;
    bool editionHideNameSync = false;
    bool editionOfferAutoLive = false;
    bool editionHideLiveStatus = false;
    bool editionOfferSubStream = false;
    bool editionOfferAutoSwitch = false;
    bool editionOfferStreamChoice = false;
    // The About box: the edition that shows its own product name, and the
    // edition that shows a support contact line (both off here).
    bool editionAboutProductName = false;
    QString aboutProductName;
    bool editionAboutContact = false;
    QString aboutContactEmail;

    QString companyName() const { return m_companyName; }
    QString versionText() const { return m_versionText; }
    bool completeVersion() const { return m_completeVersion; }
    QString currentLanguageCode() const { return m_languageCode; }
    void setCurrentLanguageCode(const QString& code) { m_languageCode = code; }
    // The face-picture cache folder ("facePicChche" in the data folder).
    QString facePicPath() const { return m_facePicPath; }
    // The data folder: the program's folder in the user's home.
    QString dataPath() const { return m_dataPath; }

    // --- "function-customize" ---
    SettingItem<QString> companyNameItem{"function-customize/company_name", QStringLiteral("zentor")};
    SettingItem<QString> versionItem{"function-customize/version", QStringLiteral("1.0.0")};
    SettingItem<bool> completeVersionItem{"function-customize/complete_version", false};
    SettingItem<bool> alarmSound{"function-customize/AlarmSound", false};
    SettingItem<bool> alarmPopup{"function-customize/AlarmPopup", false};
    SettingItem<unsigned int> languageMask{"function-customize/LanguageMask", 1u};
    SettingItem<unsigned int> languageCurrent{"function-customize/LanguageCurrent", 1u};
    SettingItem<unsigned int> languageDefault{"function-customize/LanguageDefault", 1u};
    // The factory password of the edition's devices; only compared, to ask
    // for a change.
    SettingItem<QString> factoryPassword{"function-customize/factory_password", QStringLiteral("58316274")};
    // The device model of the edition that offers no stream-kind choice and
    // no alarm inputs over the HTTP API (empty: none).
    SettingItem<QString> noStreamChoiceModel{"function-customize/no_stream_choice_model", QString()};
    // The two device models of that edition whose new channels take the
    // main stream (empty: none).
    SettingItem<QString> mainStreamModel1{"function-customize/main_stream_model1", QString()};
    SettingItem<QString> mainStreamModel2{"function-customize/main_stream_model2", QString()};
    // The two device models of the restricted alarm-filter edition that show
    // the person-detection filter (empty: none).
    SettingItem<QString> personFilterModel1{"function-customize/person_filter_model1", QString()};
    SettingItem<QString> personFilterModel2{"function-customize/person_filter_model2", QString()};

    // --- "gen" ---
    SettingItem<int> logKeepingTime{"gen/logkeepingtime", 0};
    SettingItem<int> liveDefaultStream{"gen/liveDefaultStream", 1};
    SettingItem<int> gpuNumber{"gen/gpunumber", 0};
    SettingItem<bool> autoOpenSound{"gen/autoopensound", false};
    SettingItem<bool> liveViewStatus{"gen/liveviewstatus", true};
    SettingItem<bool> autoLive{"gen/autolive", false};
    SettingItem<bool> autoSwitch{"gen/autoswitch", true};
    SettingItem<bool> subStream{"gen/substream", false};
    SettingItem<bool> synchronize{"gen/synchronize", false};
    SettingItem<bool> autoStart{"gen/autostart", false};

    // --- "file" ---
    SettingItem<QString> picturePath{"file/picture", QString()};
    SettingItem<QString> videoPath{"file/video", QString()};
    SettingItem<QString> reportPath{"file/report", QString()};
    SettingItem<int> recordType{"file/RecordType", 2};
    SettingItem<int> captureType{"file/CaptureType", 2};
    SettingItem<int> maxSize{"file/MaxSize", 0};
    SettingItem<int> diskFree{"file/DiskFree", 600};
    SettingItem<bool> isSetDiskFree{"file/IsSetDiskFree", true};

    // --- "file-device" ---
    SettingItem<QString> devicePicturePath{"file-device/picture", QString()};
    SettingItem<QString> deviceVideoPath{"file-device/video", QString()};

    // --- "sound": one alarm sound file per alarm kind ---
    SettingItem<QString> soundMotion{"sound/motiondetection", QString()};
    SettingItem<QString> soundAlarmInput{"sound/alarminput", QString()};
    SettingItem<QString> soundVideoLoss{"sound/videoexception", QString()};
    SettingItem<QString> soundPerimeter{"sound/pidexception", QString()};
    SettingItem<QString> soundLineCrossing{"sound/lcdexception", QString()};
    SettingItem<QString> soundStationary{"sound/sodexception", QString()};
    SettingItem<QString> soundPir{"sound/pirexception", QString()};
    SettingItem<QString> soundPedestrian{"sound/pdexception", QString()};
    SettingItem<QString> soundFace{"sound/fdexception", QString()};
    SettingItem<QString> soundCrossCounting{"sound/ccexception", QString()};
    SettingItem<QString> soundPerson{"sound/persondetection", QString()};
    SettingItem<QString> soundOffline{"sound/offlineexception", QString()};
    SettingItem<QString> soundDeviceException{"sound/deviceexception", QString()};

    // --- "hotkey": numbers of the hot-key table's key choices ---
    SettingItem<int> hotkeyRecordType{"hotkey/RecordType", 12};
    SettingItem<int> hotkeyOpenPreview{"hotkey/OpenPreview", 13};
    SettingItem<int> hotkeyOpenPlayBack{"hotkey/OpenPlayBack", 14};
    SettingItem<int> hotkeyOpenSystem{"hotkey/OpenSystem", 15};
    SettingItem<int> hotkeyOpenEvent{"hotkey/OpenEvent", 16};
    SettingItem<int> hotkeyOpenMoniton{"hotkey/OpenMoniton", 17};
    SettingItem<int> hotkeyOpenEquipment{"hotkey/OpenEquipment", 18};
    SettingItem<int> hotkeyLockScreen{"hotkey/LockScreen", 32};
    SettingItem<int> hotkeySwitchUser{"hotkey/SwitchUser", 20};
    SettingItem<int> hotkeyAlarmSound{"hotkey/AlarmSound", 21};
    SettingItem<int> hotkeyLocalRecord{"hotkey/LocalRecord", 22};

    // --- other sections ---
    SettingItem<int> overwriteIndex{"localRecord/overwriteIndex", 0};
    SettingItem<bool> saveIsCover{"localRecord/saveIsCover", true};
    SettingItem<bool> autoCover{"localRecord/autoCover", true};
    SettingItem<int> durationDays{"localRecord/durationDays", 30};
    // The "LocalRecordSaveMng" array; a write replaces the whole section and
    // keeps curIndex under "LocalRecordSaveMng/curSavePathInfoIndex".
    QList<ZtSavePathSetting> localRecordSavePaths() const;
    void setLocalRecordSavePaths(const QList<ZtSavePathSetting>& entries, int curIndex);
    SettingItem<bool> lastLoginType{"Login/LastLoginType", false};
    // Origin ("https://host:port") of the vendor's P2P id exchange service;
    // empty: that kind of device id cannot be checked.
    SettingItem<QString> p2pExchangeOrigin{"Login/P2PExchangeOrigin", QString()};
    SettingItem<quint64> sceneAttendanceDevice{"deviceid/sceneAttendance", ~quint64(0)};
    // The largest face picture file a library face takes, in bytes.
    SettingItem<int> facePictureFileBytes{"face/pictureFileBytes", 16 * 1024 * 1024};

private:
    ZTAppSettings();

    bool m_initialised = false;
    bool m_vanticEdition = false;
    bool m_altLookEdition = false;
    bool m_completeVersion = false;
    QString m_companyName;
    QString m_versionText;
    QString m_languageCode = QStringLiteral("ENU");
    QString m_facePicPath;
    QString m_dataPath;
};
