// The channel video settings dialog: a small live picture of one channel and
// up to three tabs, the channel name and on-screen text, the picture colour
// and the deterrence lights. Which tabs and rows exist, and how each part is
// read and written, depends on the channel's device: the maker's devices over
// their HTTP API (connection type 0 or 1) or over the parameter pages 573,
// 508 and 715 (connection type 2), ONVIF cameras over the device object's
// light requests, other vendors not at all.
//
// While a load or a save is open the frame's close button is locked
// (doneClose(false)); it comes back once every request was answered.
#pragma once

#include "widget_dialogbase.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <mutex>

#include "ZTPlay.h"

class DeviceIteminfo;
class PreviewPicStream;
class QAbstractButton;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class ZTXPComboBox;
class devBase;
class ztChannelData;

class PreviewVideoSetting : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit PreviewVideoSetting(QWidget* parent = nullptr);
    ~PreviewVideoSetting() override;

    void setChannel(devBase* dev, ztChannelData* ch);
    void startPreview();
    void stopPreview();
    void getCurChnObj();
    void getHttpInfo(int index);
    void SetParamRes();
    void setControlWidgets(bool light, bool loudSpeaker, bool redBlue, bool ownVendor);
    static void pictureCb(const PICTURE_RENDER_INFO* info, void* ctx);

    // Colour.
    void getRgbInfo();
    void initRgbValue();
    void setRgbInfo(unsigned char key);
    void SynchronizeChninfo(QJsonObject channelInfo);
    // Lights.
    void getLightInfo();
    void initLightInfo();
    void initOnvifLightInfo();
    void setLightInfo(bool floodSide);
    static void OnvifLightQueryCallBack(const char* text, void* user);
    static void OnvifLightControlCallBack(const char* text, void* user);
    // On-screen text.
    void queryLiveInfo();
    void initLiveValue();
    void ValuetoStruct();
    void setMessage(QString text);

    // The longest prefix of text whose UTF-8 form fits maxBytes, cut at a
    // whole character.
    // Device frame (704 x 576) to picture and back, rounded toward zero.
    static QPoint toPicture(QPoint device, QSize picture);
    static QPoint toDevice(QPoint picture, QSize pictureSize);
    // The level list's value of an index, and the index shown for a value.
    static int levelOfIndex(int index);
    static int indexOfLevel(int value);
    // Whether a dialog is alive (the callbacks' registry).
    static bool isRegistered(const PreviewVideoSetting* dialog);

    // The values of parameter page 508.
    struct Colour {
        quint8 chroma = 0, brightness = 0, contrast = 0, saturation = 0, sharpness = 0, colorMode = 0, gamma = 0,
               displayRule = 0, showDefault = 0;
    } ColorValues;
    // The values of parameter page 715, in the page's key order.
    struct Light {
        quint32 chn = 0;
        quint8 operBtn = 0, flashLight = 0, floodLightMode = 0, floodLightValue = 0, lineOutVolume = 0;
        quint32 intCrossSwitch = 0;
        quint8 audioAlarmSwitch = 0, previewAudioEnable = 0, sirenTime = 0, sirenValue = 0, sirenSwitch = 0,
               strobeFrequency = 0, redBlueLightSwitch = 0;
    } LightValues;
    // The fields of page 573 the tab edits.
    struct Osd {
        quint16 nameX = 0, nameY = 0, timeX = 0, timeY = 0;
        char chnName[40] = {};
        quint8 chnNameFlag = 0, previewTimeFlag = 0, mode = 0, recTimeFlag = 0, newNameFlag = 0;
        char newChName[128] = {};
    } OsdValues;

    bool m_bIsIpc = false;
    bool m_bColorValid = false;
    devBase* m_pDevBase = nullptr;
    DeviceIteminfo* m_pDevice = nullptr;
    void* m_pPreviewHandle = nullptr;
    ztChannelData* m_pChannel = nullptr;
    QTimer* m_pSendTimer = nullptr;
    // The light sets of the HTTP API and ONVIF: at most one per period with
    // the latest values, and the last one never lost.
    QTimer* m_pLightTimer = nullptr;
    bool m_bLightPending = false, m_bLightFloodSide = true, m_bClosing = false;
    void sendLightInfo();
    QString m_strPendingColor, m_strPendingLight;
    int m_nPendingSets = 0;
    bool m_bOsdSaved = true, m_bLightLoaded = true, m_bColorLoaded = true, m_bOsdLoaded = true, m_bSetOk = true,
         m_bLoadOk = true, m_bDefaulting = false, m_bColorChanged = false;
    QImage m_lastImage;
    QDateTime m_lastPicTime;
    QTimer* m_pRefreshTimer = nullptr;
    QTimer* m_pLimitTimer = nullptr;
    QString m_strBoardChName;
    QJsonObject m_jsonColor, m_jsonLight, m_jsonChnReq, m_jsonLightReq, m_jsonOnvifLight;
    QJsonArray m_osdArray;
    QJsonObject m_jsonOsd, m_jsonOsdHttp;
    QString m_strDevChName;

    static QDateTime s_oldtime;
    static QList<PreviewVideoSetting*>* SVec;
    static std::mutex* MyMutex;

    // The form.
    QTabWidget* tabWidget = nullptr;
    QWidget *tab = nullptr, *tab_2 = nullptr, *tab_3 = nullptr;
    PreviewPicStream* PictureStream = nullptr;
    QLabel* mInfoLabel = nullptr;
    QGroupBox *groupBox_name = nullptr, *groupBox_rgb = nullptr, *groupBox_light = nullptr;
    QLabel *label_name = nullptr, *label_dateFormat = nullptr, *label_timeFormat = nullptr;
    QLineEdit* lineEdit_name = nullptr;
    QPushButton* m_pBtnSync = nullptr;
    ZTXPComboBox *combox_dateFormat = nullptr, *combox_timeFormat = nullptr;
    QCheckBox *m_pChkShowName = nullptr, *m_pChkShowTime = nullptr;
    QPushButton* m_pBtnApply = nullptr;
    QLabel* label_LocalName = nullptr;
    QLineEdit* lineEdit_LocalName = nullptr;
    QPushButton* m_pModifyLoaclName = nullptr;
    QToolButton *toolButton_rbg = nullptr, *toolButton_brightness = nullptr, *toolButton_contrast = nullptr,
                *toolButton_saturation = nullptr;
    QSlider *mColorSlider = nullptr, *mBrightnessSlider = nullptr, *mContrastSlider = nullptr,
            *mSaturationSlider = nullptr;
    QSpinBox *mColorSpinBox = nullptr, *mBrightnessSpinBox = nullptr, *mContrastSpinBox = nullptr,
             *mSaturationSpinbox = nullptr;
    QPushButton* m_pBtnDefault = nullptr;
    QLabel *light_switch = nullptr, *m_pLabLightSlider = nullptr, *label_lightLevel = nullptr,
           *label_lightMode = nullptr, *label_lightFrequency = nullptr, *m_pLabSiren = nullptr,
           *m_pLabSirenSlider = nullptr, *label_SirenDuration = nullptr, *label_RbLight = nullptr;
    ZTXPComboBox *m_pLightControl = nullptr, *combox_Lightlevel = nullptr, *combox_lightMode = nullptr,
                 *combox_StrobeFrequency = nullptr, *m_pSirenControl = nullptr, *combox_RbLight = nullptr;
    QSlider *m_pSetLightValue = nullptr, *m_pSetSirenValue = nullptr;
    QFrame *m_pSirenLevelFrame = nullptr, *m_pLightLevelFrame = nullptr;
    QLabel *m_pLabLightValue = nullptr, *m_pLabSirenValue = nullptr;
    QSpinBox* spinBox_SirenDuration = nullptr;

signals:
    void initOnvifLightParam(QJsonObject reply);
    void resControlOnvifLightParam(QJsonObject reply);

public slots:
    void SetColor();
    void SetBrightness();
    void SetContrast();
    void SetSaturation();
    void SetDefault();
    void SetLightComboxParams(int index);
    void setAllInfo();
    void setLiveInfo();
    void modifyDataFormat(int index);
    void modifyTimeFormat(int index);
    void modifyChannelName(QString name);
    void analyzeLiveChannelInfo(QJsonObject reply, int status);
    void analyzeLiveRes(QJsonObject reply, int status);
    void RevHttpRes(int index, QJsonObject reply, int status);
    void recvInitOnvifLightParam(QJsonObject reply);
    void recvControlOnvifLightParam(QJsonObject reply);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void CreateWidget();
    void InitWindows();
    void CreateConnection();
    void CreateLayout();
    // The connection type of the device's HTTP API (2: none).
    int connectionType() const;
    int vendor() const;
    int channelNumber() const;
    void onRefresh();
    void onLimit();
    void onPicture(const char* data, int length);
    // A part answered: loaded flag set, failure noted, then the check.
    void partFailed(bool& loaded);
    void loadingCompleteCheck();
    void logCameraParameter();
    void colourReply(int type, int tag, int result, const QString& text);
    void lightReply(int type, int result, const QString& text);
    void osdQueryReply(const QString& text);
    void osdSetReply(int result);
    void colourHttp(int index, const QJsonObject& reply);
    void lightHttp(int index, const QJsonObject& reply);
    void onLightSwitch();
    void onSirenSwitch();
    void onLightLevel(int value);
    void onSirenLevel(int value);
    void onRedBlue(int index);
    void onSync();
    void onModifyLocalName();
    void onTabChanged(int index);
    void removeTab(QWidget* page);
    void setRgbInfoRow(int row);
    QSlider* slider(int row) const;
    QSpinBox* spin(int row) const;
};
