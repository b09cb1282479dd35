// One card of the live face-alarm list: a snapped face (with the matched
// library face, its name, group and similarity) or a snapped human or
// vehicle, with channel, time and the face attributes the device sent.
// Building the card raises the channel's alarm mark. The live list reuses a
// card for another alarm (setAlarm) and raises the marks itself.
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
    // A card that leaves the channel's alarm mark to its owner.
    enum NoMark { WithoutMark };
    PreViewFaceListItem(const QJsonObject& alarm, QWidget* parent, NoMark);
    ~PreViewFaceListItem() override;

    void Init();
    // Shows another alarm (no alarm mark); everything the last one set is reset.
    void setAlarm(const QJsonObject& alarm);
    void noMatchSet();
    QJsonObject getObj() const { return m_alarm; }

    // 0 unmatched face, 1 matched face, 2 object alarm.
    int m_nKind = 0;
    // The alarm's device (not owned); null when it is not configured.
    DeviceIteminfo* m_pDevice = nullptr;

    // Text of the card's time: the UTC rendering of the device's seconds.
    static QString timeText(qint64 seconds);
    // The card's kind (as m_nKind) and size for an alarm, without a card.
    static int kindOf(const QJsonObject& alarm);
    static QSize sizeFor(const QJsonObject& alarm);
    // Alarms of one look (kind and group colours) show in a card with no
    // widget shown, hidden or styled again.
    static int lookOf(const QJsonObject& alarm);
    // Raises the alarm's channel mark (what building a card does).
    static void raiseAlarmMark(const QJsonObject& alarm);
    // The device id the alarm's "UniquelyId" begins with.
    static quint64 deviceIdOf(const QJsonObject& alarm);

private:
    void bind();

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
