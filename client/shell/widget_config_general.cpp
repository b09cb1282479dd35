#include "widget_config_general.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztgpudec.h"
#include "ztuser.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
struct Language {
    const char* code;
    int text;
};
// Bits 0 to 20; bit 10 has no code of its own.
const Language kLanguages[] = {
    {"ENU", 330}, {"CHS", 326}, {"RUS", 351}, {"DEU", 333}, {"UKA", 353}, {"ITA", 354}, {"ELL", 334},
    {"PLK", 339}, {"FRA", 332}, {"ESN", 341}, {"ENU", 339}, {"KOR", 355}, {"TUR", 350}, {"PTB", 356},
    {"PTG", 340}, {"HOL", 349}, {"CHT", 327}, {"JPN", 338}, {"BRG", 345}, {"HUN", 336}, {"ARA", 346},
};
const int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

QCheckBox* checkBox(QWidget* parent, const char* name, int text)
{
    auto* c = new QCheckBox(LoadStringFromID(text), parent);
    c->setObjectName(QLatin1String(name));
    return c;
}
} // namespace

QString Widget_Config_General::InitLanguage(int bit)
{
    return LoadStringFromID(bit >= 0 && bit < kLanguageCount ? kLanguages[bit].text : 0);
}

QString Widget_Config_General::languageCode(unsigned int value)
{
    for (int bit = 0; bit < kLanguageCount; ++bit)
        if (value == (1u << bit))
            return QLatin1String(kLanguages[bit].code);
    return QStringLiteral("ENU");
}

void Widget_Config_General::fillLanguageBox(ZTXPComboBox* box, unsigned int mask, unsigned int current)
{
    box->clear();
    for (int bit = 0; bit < 32; ++bit)
        if (mask & (1u << bit))
            box->addItem(InitLanguage(bit), QVariant(1u << bit));
    const int at = box->findData(QVariant(current));
    box->setCurrentIndex(at >= 0 ? at : 0);
}

int Widget_Config_General::defaultLanguageIndex(unsigned int mask, unsigned int language)
{
    for (int bit = 0; bit < 32; ++bit) {
        if (language != (1u << bit))
            continue;
        if (!(mask & language))
            return 0;
        int below = 0;
        for (int b = 0; b < bit; ++b)
            below += (mask >> b) & 1u;
        return below;
    }
    return 0;
}

Widget_Config_General::Widget_Config_General(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Config_General"));
    resize(450, 322);
    m_pSettings = Model_ServiceLocator::getSettings();
    if (!m_pSettings)
        m_pSettings = ZTAppSettings::instance();

    auto* box = new QVBoxLayout(this);
    auto row = [&](QLabel** label, const char* labelName, QWidget* field) {
        auto* h = new QHBoxLayout;
        *label = new QLabel(this);
        (*label)->setObjectName(QLatin1String(labelName));
        (*label)->setMinimumSize(245, 23);
        h->addWidget(*label);
        h->addWidget(field);
        h->addStretch();
        box->addLayout(h);
    };
    m_pLanguageBox = new ZTXPComboBox(this);
    m_pLanguageBox->setObjectName(QStringLiteral("languagecomboBox"));
    m_pLanguageBox->setFixedSize(165, 25);
    row(&m_pLanguageLabel, "languagelabel", m_pLanguageBox);
    m_pLogBox = new ZTXPComboBox(this);
    m_pLogBox->setObjectName(QStringLiteral("logKTimecomboBox"));
    m_pLogBox->setFixedSize(165, 25);
    row(&m_pLogLabel, "viewlabel_2", m_pLogBox);

    auto* streams = new QWidget(this);
    auto* sh = new QHBoxLayout(streams);
    sh->setContentsMargins(0, 0, 0, 0);
    m_pRadioBtnMain = new QRadioButton(streams);
    m_pRadioBtnMain->setObjectName(QStringLiteral("m_pRadioBtnMain"));
    m_pRadioBtnSub = new QRadioButton(streams);
    m_pRadioBtnSub->setObjectName(QStringLiteral("m_pRadioBtnSub"));
    sh->addWidget(m_pRadioBtnMain);
    sh->addWidget(m_pRadioBtnSub);
    row(&m_pStreamLabel, "m_pLabDefailtStream", streams);
    m_pStreamLabel->setMinimumSize(155, 23);

    auto* gpu = new QHBoxLayout;
    m_pGpuLabel = new QLabel(this);
    m_pGpuLabel->setObjectName(QStringLiteral("label_GPU"));
    m_pGpuSpin = new QSpinBox(this);
    m_pGpuSpin->setObjectName(QStringLiteral("spinBox_GPUNumber"));
    m_pGpuNumLabel = new QLabel(this);
    m_pGpuNumLabel->setObjectName(QStringLiteral("label_num"));
    gpu->addWidget(m_pGpuLabel);
    gpu->addWidget(m_pGpuSpin);
    gpu->addWidget(m_pGpuNumLabel);
    gpu->addStretch();
    box->addLayout(gpu);

    m_pAutoOpensound = checkBox(this, "mAutoOpensound", 900);
    m_pLogin = checkBox(this, "logincheckBox", 901);
    m_pLogin->setFixedSize(322, 20);
    m_pStatus = checkBox(this, "statuecheckBox", 902);
    m_pStatus->setFixedSize(322, 20);
    m_pAutoLive = checkBox(this, "autoLivecheckBox", 903);
    m_pAutoLive->setFixedSize(322, 20);
    m_pStream = checkBox(this, "streamcheckBox", 904);
    m_pStream->setMinimumSize(322, 20);
    m_pSubstream = checkBox(this, "substreamCheckBox", 905);
    m_pSubstream->setMinimumSize(322, 21);
    m_pSync = checkBox(this, "SynccheckBox", 1275);
    m_pAutostart = checkBox(this, "AutostartcheckBox", 1590);
    for (QCheckBox* c : {m_pAutoOpensound, m_pLogin, m_pStatus, m_pAutoLive, m_pStream, m_pSubstream, m_pSync,
                         m_pAutostart})
        box->addWidget(c);
    box->addStretch();

    init();
    InitText();
}

void Widget_Config_General::init()
{
    m_pLanguageLabel->setText(LoadStringFromID(891));
    m_pLogLabel->setText(LoadStringFromID(898));
    m_pStreamLabel->setText(LoadStringFromID(899));
    m_pRadioBtnMain->setText(LoadStringFromID(839));
    m_pRadioBtnSub->setText(LoadStringFromID(840));
    const bool deviceLogin = Model_ServiceLocator::zt_nLoginType == 1;
    if (deviceLogin) {
        m_pLogLabel->hide();
        m_pLogBox->hide();
        m_pLogin->hide();
        m_pStatus->hide();
    }
    ZTAppSettings* s = m_pSettings;
    fillLanguageBox(m_pLanguageBox, s->languageMask.value(), s->languageCurrent.value());
    m_pLogBox->clear();
    for (int t : {161, 101, 160})
        m_pLogBox->addItem(LoadStringFromID(t));
    m_pLogBox->setCurrentIndex(s->logKeepingTime.value());

    m_pAutoOpensound->setChecked(s->autoOpenSound.value());
    m_pAutoOpensound->hide();
    if (ZTUser* user = Model_ServiceLocator::getCurUser())
        m_pLogin->setChecked(user->AutoLogin);
    m_pStatus->setChecked(s->liveViewStatus.value());
    if (s->editionHideNameSync)
        m_pSync->hide();
    else
        m_pSync->setChecked(s->synchronize.value());
    if (s->editionHideLiveStatus)
        m_pStatus->hide();
    m_pAutoLive->setChecked(s->autoLive.value());
    m_pAutoLive->setVisible(s->editionOfferAutoLive);
    m_pStream->setChecked(s->autoSwitch.value());
    m_pStream->setVisible(s->editionOfferAutoSwitch);
    m_pSubstream->setChecked(s->subStream.value());
    m_pSubstream->setVisible(s->editionOfferSubStream);
    m_pAutostart->setChecked(s->autoStart.value());
    m_pAutostart->setVisible(s->editionOfferAutostart);
    if (s->editionOfferStreamChoice) {
        for (QWidget* w : {static_cast<QWidget*>(m_pStreamLabel), m_pRadioBtnMain->parentWidget()})
            w->show();
        if (s->liveDefaultStream.value() == 1)
            m_pRadioBtnSub->setChecked(true);
        else
            m_pRadioBtnMain->setChecked(true);
    } else {
        m_pStreamLabel->hide();
        m_pRadioBtnMain->parentWidget()->hide();
    }
    connect(m_pLanguageBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { Languageboxtip(m_pLanguageBox->itemText(index)); });
    connect(m_pLogBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { LogKTimeboxtip(m_pLogBox->itemText(index)); });
}

void Widget_Config_General::InitText()
{
    m_pGpuSpin->setRange(0, 32);
    m_pGpuSpin->hide();
    m_pGpuLabel->hide();
    m_pGpuNumLabel->hide();
    if (Model_ServiceLocator::zt_nLoginType == 0 && ztGpuDec::isSupportGpuDec()) {
        m_pGpuLabel->setText(LoadStringFromID(990));
        m_pGpuNumLabel->setText(QStringLiteral("0~32"));
        m_pGpuSpin->show();
        m_pGpuLabel->show();
        m_pGpuNumLabel->show();
        m_pGpuSpin->setValue(m_pSettings->gpuNumber.value());
    }
}

unsigned int Widget_Config_General::language(QString& code) const
{
    const unsigned int value = m_pLanguageBox->currentData().toUInt();
    code = languageCode(value);
    return value;
}

int Widget_Config_General::LogKTime() const { return m_pLogBox->currentIndex(); }
bool Widget_Config_General::enableAutoOpensound() const { return m_pAutoOpensound->isChecked(); }
bool Widget_Config_General::autologin() const { return m_pLogin->isChecked(); }
bool Widget_Config_General::liveViewStatus() const { return m_pStatus->isChecked(); }
bool Widget_Config_General::SyncAllChnName() const { return m_pSync->isChecked(); }
bool Widget_Config_General::autoLiveStatus() const { return m_pAutoLive->isChecked(); }
bool Widget_Config_General::autoSwitchStream() const { return m_pStream->isChecked(); }
bool Widget_Config_General::substream() const { return m_pSubstream->isChecked(); }
bool Widget_Config_General::autostart() const { return m_pAutostart->isChecked(); }
int Widget_Config_General::liveDefaultStream() const { return m_pRadioBtnMain->isChecked() ? 0 : 1; }
int Widget_Config_General::GpuNumSave() const { return m_pGpuSpin->value(); }

void Widget_Config_General::setDefault()
{
    m_pLanguageBox->setCurrentIndex(
        defaultLanguageIndex(m_pSettings->languageMask.value(), m_pSettings->languageDefault.value()));
    m_pLogBox->setCurrentIndex(0);
    m_pAutoOpensound->setChecked(false);
    m_pLogin->setChecked(false);
    m_pStatus->setChecked(!m_pSettings->editionHideLiveStatus);
    m_pAutoLive->setChecked(false);
    m_pStream->setChecked(true);
    m_pRadioBtnSub->setChecked(true);
    m_pSync->setChecked(false);
}

void Widget_Config_General::Languageboxtip(const QString& text)
{
    m_pLanguageBox->setToolTip(text);
}

void Widget_Config_General::LogKTimeboxtip(const QString& text)
{
    m_pLogBox->setToolTip(text);
}
