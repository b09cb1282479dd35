// The general tab of the local settings: language, log keeping time, start-up
// and live-view switches. It reads its keys once when built; the dialog
// frame reads its getters and writes the keys on Save.
#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class ZTAppSettings;
class ZTXPComboBox;

class Widget_Config_General : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_Config_General(QWidget* parent = nullptr);

    // The chosen language bit; code becomes its three-letter code.
    unsigned int language(QString& code) const;
    int LogKTime() const;
    bool enableAutoOpensound() const;
    bool autologin() const;
    bool liveViewStatus() const;
    bool SyncAllChnName() const;
    bool autoLiveStatus() const;
    bool autoSwitchStream() const;
    bool substream() const;
    bool autostart() const;
    int liveDefaultStream() const;
    int GpuNumSave() const;
    void setDefault();

    // The display text of a language bit (text 0 above bit 20).
    static QString InitLanguage(int bit);
    // The three-letter code of a language bit value ("ENU" for any other).
    static QString languageCode(unsigned int value);
    // Fills a box with the languages of the mask and selects the current one.
    static void fillLanguageBox(ZTXPComboBox* box, unsigned int mask, unsigned int current);
    // The entry of the default language: the number of mask bits below it,
    // 0 when it is not in the mask.
    static int defaultLanguageIndex(unsigned int mask, unsigned int language);

public slots:
    void Languageboxtip(const QString& text);
    void LogKTimeboxtip(const QString& text);

private:
    void init();
    void InitText();

    ZTAppSettings* m_pSettings = nullptr;
    QLabel* m_pLanguageLabel = nullptr;
    ZTXPComboBox* m_pLanguageBox = nullptr;
    QLabel* m_pLogLabel = nullptr;
    ZTXPComboBox* m_pLogBox = nullptr;
    QLabel* m_pStreamLabel = nullptr;
    QRadioButton* m_pRadioBtnMain = nullptr;
    QRadioButton* m_pRadioBtnSub = nullptr;
    QLabel* m_pGpuLabel = nullptr;
    QLabel* m_pGpuNumLabel = nullptr;
    QSpinBox* m_pGpuSpin = nullptr;
    QCheckBox* m_pAutoOpensound = nullptr;
    QCheckBox* m_pLogin = nullptr;
    QCheckBox* m_pStatus = nullptr;
    QCheckBox* m_pAutoLive = nullptr;
    QCheckBox* m_pStream = nullptr;
    QCheckBox* m_pSubstream = nullptr;
    QCheckBox* m_pSync = nullptr;
    QCheckBox* m_pAutostart = nullptr;
};
