// One card of the live face-alarm list: a snapped face (with the matched
// library face, its name, group and similarity) or a snapped human or
// vehicle, with channel, time and the face attributes the device sent.
// Building the card raises the channel's alarm mark.
#pragma once

#include <QFrame>
#include <QJsonObject>

class DeviceIteminfo;
class QLabel;
class QWidget;
class ZTFacePicWidget;

class PreViewFaceListItem : public QFrame
{
    Q_OBJECT
public:
    explicit PreViewFaceListItem(const QJsonObject& alarm, QWidget* parent = nullptr);
    ~PreViewFaceListItem() override;

    void Init();
    void noMatchSet();
    QJsonObject getObj() const { return m_alarm; }

    // 0 unmatched face, 1 matched face, 2 object alarm.
    int m_nKind = 0;
    // The alarm's device (not owned); null when it is not configured.
    DeviceIteminfo* m_pDevice = nullptr;

    // Text of the card's time: the UTC rendering of the device's seconds.
    static QString timeText(qint64 seconds);

private:
    void buildForm();
    void showAttribute(QLabel* caption, QLabel* value, const QString& key, int kind);

    QJsonObject m_alarm;
    QFrame* m_pTitleFrame = nullptr;
    QLabel* m_pLabFaceName = nullptr;
    QLabel* m_pLabItemTitle = nullptr;
    ZTFacePicWidget* m_pFaceCapture = nullptr;
    ZTFacePicWidget* m_pFaceMatch = nullptr;
    QLabel* m_pLabCh = nullptr;
    QLabel* m_pLabTime = nullptr;
    QLabel* m_pLabSimilar = nullptr;
    QLabel* m_pLabSimilarValue = nullptr;
    QLabel* m_pLabGroup = nullptr;
    QLabel* m_pLabGroupValue = nullptr;
    QWidget* m_pAttributes = nullptr;
    QLabel* m_labGender = nullptr;
    QLabel* m_genderattr = nullptr;
    QLabel* m_labAge = nullptr;
    QLabel* m_ageattr = nullptr;
    QLabel* m_labMask = nullptr;
    QLabel* m_maskattr = nullptr;
    QLabel* m_labGlasses = nullptr;
    QLabel* m_glassattr = nullptr;
};
