#include "widget_config_file.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sound/alarmsoundplayer.h"
#include "widget_config_general.h"
#include "ztappsettings.h"
#include "ztdevparamwrap.h"
#include "ztfilecombobox.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
struct SoundSpec {
    const char* label;
    int text;
    const char* box;
    const char* button;
    int browseTitle;
    bool smart; // in the intelligent-detection group
};
// In the order of Widget_Config_File::Sound.
const SoundSpec kSounds[] = {
    {"m_pLabAlarm", 893, "configsoundAlarm", "hornButton_Alarm", 162, false},
    {"m_pLabVideo", 894, "configsoundvideo", "hornButton_Video", 170, false},
    {"m_pLabMotion", 895, "configsoundMotion", "hornButton_Motion", 167, false},
    {"m_pLabperson", 1435, "configsoundPerson", "hornButton_person", 1460, false},
    {"m_pLabPir", 190, "configsoundPir", "horeButton_Pir", 170, false},
    {"m_pLabOffLine", 1872, "configsoundOffLine", "hornButton_OffLine", 170, false},
    {"m_pLabPIDAlarm", 186, "configsoundPIDAlarm", "hornButton_PIDAlarm", 170, true},
    {"m_pLabLCDAlarm", 120, "configsoundLCDAlarm", "hornButton_LCDAlarm", 170, true},
    {"m_pLabSODAlarm", 250, "configsoundSODAlarm", "hornButton_SODAlarm", 170, true},
    {"m_pLabPDAlarm", 179, "configsoundPDAlarm", "hornButton_PDAlarm", 170, true},
    {"m_pLabFDAlarm", 83, "configsoundFDAlarm", "hornButton_FDAlarm", 170, true},
    {"m_pLabCCAlarm", 688, "configsoundCCAlarm", "hornButton_CCAlarm", 170, true},
};

SettingItem<QString>* soundItem(ZTAppSettings* s, int row)
{
    SettingItem<QString>* items[] = {&s->soundAlarmInput, &s->soundVideoLoss,     &s->soundMotion,
                                     &s->soundPerson,     &s->soundPir,           &s->soundOffline,
                                     &s->soundPerimeter,  &s->soundLineCrossing,  &s->soundStationary,
                                     &s->soundPedestrian, &s->soundFace,          &s->soundCrossCounting};
    return items[row];
}

int itemData(const QComboBox* box)
{
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumSize(125, 23);
    return l;
}
} // namespace

Widget_Config_File::Widget_Config_File(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Config_File"));
    m_pSettings = Model_ServiceLocator::getSettings();
    if (!m_pSettings)
        m_pSettings = ZTAppSettings::instance();

    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(550);
    scroll->setFrameShape(QFrame::NoFrame);
    m_pScrollContent = new QWidget(scroll);
    scroll->setWidget(m_pScrollContent);
    outer->addWidget(scroll);
    auto* content = new QVBoxLayout(m_pScrollContent);

    m_pGroupFile = new QGroupBox(m_pScrollContent);
    m_pGroupFile->setObjectName(QStringLiteral("groupBox"));
    auto* fileGrid = new QGridLayout(m_pGroupFile);
    auto combo = [](QComboBox* box, const char* name) {
        box->setObjectName(QLatin1String(name));
        box->setMinimumSize(125, 25);
        return box;
    };
    m_pLanguageLab = label(m_pGroupFile, "LanguageLab");
    m_pLanguageBox = static_cast<ZTXPComboBox*>(combo(new ZTXPComboBox(m_pGroupFile), "languagecomboBox"));
    m_pRecordTypeLab = label(m_pGroupFile, "RecordType");
    m_pRecordTypeBox = static_cast<ZTXPComboBox*>(combo(new ZTXPComboBox(m_pGroupFile), "RecordTypeCombox"));
    m_pCaptureTypeLab = label(m_pGroupFile, "CaptureType");
    m_pCaptureTypeBox = combo(new QComboBox(m_pGroupFile), "CaptureTypeComboBox");
    m_pRecordSizeLab = label(m_pGroupFile, "RecordType_3");
    m_pRecordSizeBox = static_cast<ZTXPComboBox*>(combo(new ZTXPComboBox(m_pGroupFile), "RecordSizeCombox"));
    fileGrid->addWidget(m_pLanguageLab, 0, 0);
    fileGrid->addWidget(m_pLanguageBox, 0, 1);
    fileGrid->addWidget(m_pRecordTypeLab, 1, 0);
    fileGrid->addWidget(m_pRecordTypeBox, 1, 1);
    fileGrid->addWidget(m_pCaptureTypeLab, 2, 0);
    fileGrid->addWidget(m_pCaptureTypeBox, 2, 1);
    fileGrid->addWidget(m_pRecordSizeLab, 3, 0);
    fileGrid->addWidget(m_pRecordSizeBox, 3, 1);
    m_pDiskFrame = new QFrame(m_pGroupFile);
    m_pDiskFrame->setObjectName(QStringLiteral("m_DiskFrame"));
    auto* disk = new QHBoxLayout(m_pDiskFrame);
    disk->setContentsMargins(0, 0, 0, 0);
    m_pDiskFreeCheck = new QCheckBox(m_pDiskFrame);
    m_pDiskFreeCheck->setObjectName(QStringLiteral("m_DiskFreecheckBox"));
    m_pDiskFreeEdit = new QLineEdit(m_pDiskFrame);
    m_pDiskFreeEdit->setObjectName(QStringLiteral("lineEdit"));
    // Room for six digits with the style's padding (40 pixels cut "600").
    m_pDiskFreeEdit->setFixedSize(qMax(40, m_pDiskFreeEdit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 20), 25);
    disk->addWidget(m_pDiskFreeCheck);
    disk->addWidget(m_pDiskFreeEdit);
    disk->addWidget(new QLabel(QStringLiteral("MB"), m_pDiskFrame));
    disk->addStretch();
    fileGrid->addWidget(m_pDiskFrame, 4, 0, 1, 2);
    fileGrid->setColumnStretch(2, 1);
    content->addWidget(m_pGroupFile);

    m_pGroupPath = new QGroupBox(m_pScrollContent);
    m_pGroupPath->setObjectName(QStringLiteral("groupBox_filePath"));
    auto* pathGrid = new QGridLayout(m_pGroupPath);
    m_pPictureLab = label(m_pGroupPath, "picturelabel");
    m_pPictureBox = new ZtFileComboBox(m_pGroupPath);
    m_pPictureBox->setObjectName(QStringLiteral("configfilepictureBox"));
    m_pPictureBox->setMinimumSize(400, 25);
    m_pVideoLab = label(m_pGroupPath, "videolabel");
    m_pVideoBox = new ZtFileComboBox(m_pGroupPath);
    m_pVideoBox->setObjectName(QStringLiteral("configfilevideoBox"));
    m_pVideoBox->setMinimumSize(400, 25);
    pathGrid->addWidget(m_pPictureLab, 0, 0);
    pathGrid->addWidget(m_pPictureBox, 0, 1);
    pathGrid->addWidget(m_pVideoLab, 1, 0);
    pathGrid->addWidget(m_pVideoBox, 1, 1);
    content->addWidget(m_pGroupPath);

    m_pGroupSound = new QGroupBox(m_pScrollContent);
    m_pGroupSound->setObjectName(QStringLiteral("groupBox_alarmsound"));
    m_pGroupSmart = new QGroupBox(m_pScrollContent);
    m_pGroupSmart->setObjectName(QStringLiteral("groupBox_2"));
    auto* soundGrid = new QGridLayout(m_pGroupSound);
    auto* smartGrid = new QGridLayout(m_pGroupSmart);
    int soundRow = 0;
    int smartRow = 0;
    for (int i = 0; i < SoundCount; ++i) {
        const SoundSpec& spec = kSounds[i];
        QGroupBox* group = spec.smart ? m_pGroupSmart : m_pGroupSound;
        QGridLayout* grid = spec.smart ? smartGrid : soundGrid;
        const int r = spec.smart ? smartRow++ : soundRow++;
        SoundRow& row = m_rows[i];
        row.label = label(group, spec.label);
        row.box = new ZtFileComboBox(group);
        row.box->setObjectName(QLatin1String(spec.box));
        row.box->setMinimumSize(400, 25);
        row.button = new QPushButton(group);
        row.button->setFixedSize(30, 25);
        row.button->setProperty("soundButton", QLatin1String(spec.button));
        grid->addWidget(row.label, r, 0);
        grid->addWidget(row.box, r, 1);
        grid->addWidget(row.button, r, 2);
    }
    content->addWidget(m_pGroupSound);
    content->addWidget(m_pGroupSmart);
    content->addStretch();

    InitWindows();
    CreateConnection();
}

void Widget_Config_File::fillSizes(int recordType)
{
    m_pRecordSizeBox->clear();
    m_pRecordSizeBox->addItem(QStringLiteral("1G"), 0);
    if (recordType != 1)
        m_pRecordSizeBox->addItem(QStringLiteral("2G"), 1);
}

void Widget_Config_File::InitWindows()
{
    ZTAppSettings* s = m_pSettings;
    const bool deviceLogin = Model_ServiceLocator::zt_nLoginType == 1;
    m_pGroupFile->setTitle(LoadStringFromID(888));
    m_pGroupPath->setTitle(LoadStringFromID(889));
    m_pGroupSound->setTitle(LoadStringFromID(890));
    m_pGroupSmart->setTitle(LoadStringFromID(111));
    m_pLanguageLab->setText(LoadStringFromID(891));
    m_pRecordTypeLab->setText(LoadStringFromID(87));
    m_pRecordSizeLab->setText(LoadStringFromID(892));
    m_pDiskFreeCheck->setText(LoadStringFromID(13));
    m_pPictureLab->setText(LoadStringFromID(897));
    m_pVideoLab->setText(LoadStringFromID(896));
    for (int i = 0; i < SoundCount; ++i)
        m_rows[i].label->setText(LoadStringFromID(kSounds[i].text));

    m_pCaptureTypeLab->hide();
    m_pCaptureTypeBox->hide();
    auto hideRow = [this](int i) {
        m_rows[i].label->hide();
        m_rows[i].box->hide();
        m_rows[i].button->hide();
    };
    hideRow(Person);

    if (!s->isVanticEdition()) {
        m_pRecordTypeBox->addItem(QStringLiteral("rf"), 0);
        m_pRecordTypeBox->addItem(QStringLiteral("mp4"), 2);
    } else if (deviceLogin) {
        DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin();
        ZTDevParamWrap* wrap = dev ? dev->m_pParamWrap : nullptr;
        hideRow(OffLine);
        m_pGroupSmart->hide();
        hideRow(Pir);
        const bool wireless = wrap && wrap->isWirelessDev();
        if (wrap && (wrap->isIPCDevice() || wireless))
            hideRow(Video);
        // The edition's model table holds no models in this build, so no
        // product name changes the rows.
        m_pRecordTypeBox->addItem(QStringLiteral("LF"), 0);
        if (!wireless)
            m_pRecordTypeBox->addItem(QStringLiteral("AVI"), 1);
        m_pRecordTypeBox->addItem(QStringLiteral("mp4"), 2);
    }

    // The stored capture type is written back only by Save, so opening the
    // page loses no JPEG or BMP choice.
    m_pCaptureTypeBox->addItem(QStringLiteral("JPG"), 0);
    m_pCaptureTypeBox->addItem(QStringLiteral("BMP"), 1);
    m_pCaptureTypeBox->addItem(QStringLiteral("PNG"), 2);
    const int capture = m_pCaptureTypeBox->findData(s->captureType.value());
    m_pCaptureTypeBox->setCurrentIndex(capture >= 0 ? capture : 2);

    m_pRecordTypeBox->setCurrentIndex(m_pRecordTypeBox->findData(s->recordType.value()));
    fillSizes(s->recordType.value());
    m_pRecordSizeBox->setCurrentIndex(m_pRecordSizeBox->findData(s->maxSize.value()));

    m_pPictureBox->addItem(s->getCapturePath());
    m_pVideoBox->addItem(s->getRecordPath());
    doComboBoxTextChanged();
    m_pPictureBox->setTitle(LoadStringFromID(231));
    m_pVideoBox->setTitle(LoadStringFromID(232));
    for (ZtFileComboBox* b : {m_pPictureBox, m_pVideoBox}) {
        b->setFileMode(QFileDialog::Directory);
        b->setFileOption(QFileDialog::ShowDirsOnly);
    }
    m_pPictureBox->setCurrentDir(s->picturePath.value());
    m_pVideoBox->setCurrentDir(s->videoPath.value());

    const bool diskAlarm = s->isSetDiskFree.value();
    m_pDiskFreeCheck->setChecked(diskAlarm);
    m_pDiskFreeEdit->setText(QString::number(s->diskFree.value()));
    m_pDiskFreeEdit->setEnabled(diskAlarm);

    const QString icon = ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/Config_volume"), true);
    for (int i = 0; i < SoundCount; ++i) {
        SoundRow& row = m_rows[i];
        row.button->setIcon(QIcon(icon));
        row.button->setIconSize(QSize(18, 18));
        row.button->setObjectName(QStringLiteral("tablebtn"));
        row.box->setTitle(LoadStringFromID(kSounds[i].browseTitle));
        row.box->setFileMode(QFileDialog::ExistingFile);
        row.box->setNameFilter(QStringLiteral("Audio File(*.wav)"));
        SettingItem<QString>* item = soundItem(s, i);
        QString file = item->value();
        if (file.isEmpty())
            file = item->defaultValue();
        row.box->addItem(file);
        row.box->setToolTip(file);
    }

    m_pLanguageLab->hide();
    m_pLanguageBox->hide();
    if (deviceLogin) {
        m_pDiskFrame->hide();
        m_pLanguageLab->show();
        m_pLanguageBox->show();
    }
    Widget_Config_General::fillLanguageBox(m_pLanguageBox, s->languageMask.value(), s->languageCurrent.value());
    m_pScrollContent->setStyleSheet(s->isAltLookEdition() ? QStringLiteral(".QWidget{background-color:#818284;}")
                                                          : QStringLiteral(".QWidget{background-color:#d6e2ec;}"));
}

void Widget_Config_File::CreateConnection()
{
    connect(m_pVideoBox, &ZtFileComboBox::currentTextChanged, this, &Widget_Config_File::doComboBoxTextChanged);
    connect(m_pPictureBox, &ZtFileComboBox::currentTextChanged, this, &Widget_Config_File::doComboBoxTextChanged);
    connect(m_pDiskFreeEdit, &QLineEdit::textEdited, this, &Widget_Config_File::dotextEditedResponse);
    connect(m_pDiskFreeCheck, &QCheckBox::stateChanged, this, &Widget_Config_File::StateChangeRes);
    void (Widget_Config_File::*players[])() = {
        &Widget_Config_File::playalarmsound, &Widget_Config_File::playvideosound,
        &Widget_Config_File::playmotionsound, &Widget_Config_File::playpersonsound,
        &Widget_Config_File::playpirsound,    &Widget_Config_File::playofflinesound,
        &Widget_Config_File::playpidsound,    &Widget_Config_File::playlcdsound,
        &Widget_Config_File::playsodsound,    &Widget_Config_File::playpdsound,
        &Widget_Config_File::playfdsound,     &Widget_Config_File::playccsound};
    for (int i = 0; i < SoundCount; ++i)
        connect(m_rows[i].button, &QPushButton::clicked, this, players[i]);
    connect(m_pLanguageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { Languageboxtip(m_pLanguageBox->itemText(index)); });
    connect(m_pRecordTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_Config_File::RecordTypeChange);
}

QString Widget_Config_File::videoPath() const { return m_pVideoBox->currentText(); }
QString Widget_Config_File::picturePath() const { return m_pPictureBox->currentText(); }
int Widget_Config_File::RecordType() const { return itemData(m_pRecordTypeBox); }
int Widget_Config_File::RecordSize() const { return itemData(m_pRecordSizeBox); }
int Widget_Config_File::CaptureType() const { return itemData(m_pCaptureTypeBox); }

int Widget_Config_File::diskFreeAlarm() const
{
    bool ok = false;
    const int n = m_pDiskFreeEdit->text().toInt(&ok, 10);
    return ok ? n : 0;
}

bool Widget_Config_File::isSetDiskFreeAlarm() const
{
    return m_pDiskFreeCheck->checkState() == Qt::Checked;
}

QString Widget_Config_File::soundOf(int row) const { return m_rows[row].box->currentText(); }
QString Widget_Config_File::AlarmIput() const { return soundOf(Alarm); }
QString Widget_Config_File::AlarmVideo() const { return soundOf(Video); }
QString Widget_Config_File::AlarmMotion() const { return soundOf(Motion); }
QString Widget_Config_File::AlarmPerson() const { return soundOf(Person); }
QString Widget_Config_File::AlarmPir() const { return soundOf(Pir); }
QString Widget_Config_File::AlarmOffLine() const { return soundOf(OffLine); }
QString Widget_Config_File::AlarmPid() const { return soundOf(Pid); }
QString Widget_Config_File::AlarmLcd() const { return soundOf(Lcd); }
QString Widget_Config_File::AlarmSod() const { return soundOf(Sod); }
QString Widget_Config_File::AlarmPd() const { return soundOf(Pd); }
QString Widget_Config_File::AlarmFd() const { return soundOf(Fd); }
QString Widget_Config_File::AlarmCc() const { return soundOf(Cc); }

unsigned int Widget_Config_File::language(QString& code) const
{
    const unsigned int value = m_pLanguageBox->currentData().toUInt();
    code = Widget_Config_General::languageCode(value);
    return value;
}

void Widget_Config_File::showTip(const QString& text)
{
    QToolTip::showText(m_pDiskFreeEdit->mapToGlobal(QPoint(0, 0)), text, m_pDiskFreeEdit);
    m_pDiskFreeEdit->setProperty("shownTip", text);
}

void Widget_Config_File::setDiskFreeAlarmDefault()
{
    m_pDiskFreeEdit->setFocus();
    showTip(LoadStringFromID(317));
    m_pDiskFreeEdit->clear();
    m_pDiskFreeEdit->setText(QStringLiteral("500"));
}

void Widget_Config_File::dotextEditedResponse(const QString& text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    m_pDiskFreeEdit->setFocus();
    if (!ok)
        showTip(LoadStringFromID(97));
    else if (n > 499)
        showTip(QString());
    else
        showTip(LoadStringFromID(317));
}

void Widget_Config_File::StateChangeRes(int state)
{
    if (state == Qt::Checked) {
        m_pDiskFreeEdit->setEnabled(true);
    } else if (state == Qt::Unchecked) {
        m_pDiskFreeEdit->setEnabled(false);
        if (diskFreeAlarm() <= 499)
            m_pDiskFreeEdit->setText(QStringLiteral("500"));
    }
}

void Widget_Config_File::doComboBoxTextChanged()
{
    m_pVideoBox->setToolTip(m_pVideoBox->currentText());
    m_pPictureBox->setToolTip(m_pPictureBox->currentText());
    m_pDiskFreeCheck->setChecked(true);
}

void Widget_Config_File::RecordTypeChange(int index)
{
    fillSizes(m_pRecordTypeBox->itemData(index).toInt());
}

void Widget_Config_File::Languageboxtip(const QString& text)
{
    m_pLanguageBox->setToolTip(text);
}

bool Widget_Config_File::previewSound(const QString& file)
{
    // Only a regular, readable file is handed on: the path is a setting
    // anyone may have edited, and it goes nowhere but the sound path.
    const QFileInfo info(file);
    if (file.isEmpty() || !info.isFile() || !info.isReadable())
        return false;
    if (!alarmSoundOutputAvailable())
        return false;
    playAlarmSoundFile(info.absoluteFilePath());
    return true;
}

void Widget_Config_File::playRow(int row)
{
    previewSound(m_rows[row].box->itemText(0));
}

void Widget_Config_File::playalarmsound() { playRow(Alarm); }
void Widget_Config_File::playvideosound() { playRow(Video); }
void Widget_Config_File::playmotionsound() { playRow(Motion); }
void Widget_Config_File::playpersonsound() { playRow(Person); }
void Widget_Config_File::playpirsound() { playRow(Pir); }
void Widget_Config_File::playofflinesound() { playRow(OffLine); }
void Widget_Config_File::playpidsound() { playRow(Pid); }
void Widget_Config_File::playlcdsound() { playRow(Lcd); }
void Widget_Config_File::playsodsound() { playRow(Sod); }
void Widget_Config_File::playpdsound() { playRow(Pd); }
void Widget_Config_File::playfdsound() { playRow(Fd); }
void Widget_Config_File::playccsound() { playRow(Cc); }

void Widget_Config_File::setDefault()
{
    ZTAppSettings* s = m_pSettings;
    m_pVideoBox->clear();
    m_pVideoBox->addItem(s->getRecordPath());
    m_pVideoBox->setToolTip(s->getRecordPath());
    m_pPictureBox->clear();
    m_pPictureBox->addItem(s->getCapturePath());
    m_pPictureBox->setToolTip(s->getCapturePath());
    m_pDiskFreeEdit->setText(QString::number(s->diskFree.defaultValue()));
    m_pDiskFreeCheck->setChecked(s->isSetDiskFree.defaultValue());
    m_pRecordTypeBox->setCurrentIndex(0);
    m_pLanguageBox->setCurrentIndex(
        Widget_Config_General::defaultLanguageIndex(s->languageMask.value(), s->languageDefault.value()));
    m_pRecordSizeBox->setCurrentIndex(0);
    m_pCaptureTypeBox->setCurrentIndex(0);
}
