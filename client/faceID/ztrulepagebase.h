// What every AI rule page of the setup tab shares: the device's Range and
// Get replies per channel (kept under the channel's shown name), the
// channel names and their way back to the device's keys, and the snapshot
// the rules are drawn over. The tab drives a page; a page never talks to a
// device.
#pragma once

#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <QWidget>

class ztRulePageBase : public QWidget
{
    Q_OBJECT
public:
    // Shown channel name -> member -> the device's range descriptor.
    using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
    // Shown channel name -> member -> value.
    using ValueMap = QMap<QString, QMap<QString, QVariant>>;

    explicit ztRulePageBase(QWidget* parent = nullptr);

    // "CH2" -> the shown name (the word for "CH" replaced) and back.
    static QString displayKey(const QString& channelKey);
    static QString channelKey(const QString& displayKey);
    // The body of every Set: {"version": "1.0", "data": data}.
    static QJsonObject envelope(const QJsonObject& data);

    // Forgets the replies; nothing shown changes.
    void clearData();
    // Fills the range map from a whole Range reply; an empty reply changes nothing.
    void readRange(const QJsonObject& reply);
    // The snapshot under the rules (the tab hands 320 x 240 pictures).
    virtual void setPixmap(const QPixmap& picture);

    const RangeMap& rangeMap() const { return m_rangeMap; }
    const ValueMap& valueMap() const { return m_valueMap; }
    QString currentChannel() const { return m_curChannel; }
    const QPixmap& snapshot() const { return m_snapshot; }

    // The current channel's rule object ("rule_info" of its value entry)
    // and its way back; storing creates the entry when it is missing.
    QJsonObject ruleObject() const;
    void storeRule(const QJsonObject& rule);
    // The "max" of `axis` ("x1", "y1") of `shape` ("rule_rect",
    // "rule_line") in the current channel's rule range; 0 when missing.
    int ruleExtent(const char* shape, const char* axis) const;
    // The rule as a Set carries it: an area that is not a convex
    // quadrilateral goes out as eight zeros.
    static QJsonObject ruleForSet(QJsonObject rule);

signals:
    void channelChange(QString channel);

protected:
    // The page background of the edition's look.
    void fillBackground();
    static QPixmap placeholder();

    RangeMap m_rangeMap;
    ValueMap m_valueMap;
    QString m_curChannel;
    QPixmap m_snapshot;
};
