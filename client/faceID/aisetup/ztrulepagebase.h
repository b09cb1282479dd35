// What every page of the AI setup tab shares: the steps the tab drives it
// through (clear, Range reply, Get reply, show, Set body, time-out) and the
// refresh and save asks it sends back; for the rule pages also the device's
// Range and Get replies per channel (kept under the channel's shown name),
// the channel names and their way back to the device's keys, the snapshot
// the rules are drawn over, and the form around it (rows that show only for
// members the device has, the hint under them). The tab drives a page; a
// page never talks to a device.
#pragma once

#include "ztareacore.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <initializer_list>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPainter;
class QPushButton;
class QSpacerItem;
class QSpinBox;
class QVBoxLayout;

class ztRulePageBase : public QWidget
{
    Q_OBJECT
public:
    // Shown channel name -> member -> the device's range descriptor.
    using RangeMap = QMap<QString, QMap<QString, QJsonObject>>;
    // Shown channel name -> member -> value.
    using ValueMap = QMap<QString, QMap<QString, QVariant>>;

    // A page's members by how a Get reply and a Set carry them; every
    // page also has "rule_info", whose rule 1 is kept.
    struct Members {
        QStringList bools;
        QStringList ints;
        QStringList texts;
    };

    explicit ztRulePageBase(QWidget* parent = nullptr);

    // ---- the steps the setup tab drives a page through, in its order
    // Forgets the replies; nothing shown changes.
    virtual void clearData();
    virtual void analysisRange(const QJsonObject& reply) { readRange(reply); }
    virtual void analysisData(const QJsonObject& reply) = 0;
    // Shows the replies, channel `key` chosen (the first when empty).
    virtual void updateInterface(QString key) = 0;
    // The Set body of the page's function.
    virtual QJsonObject getJsonObject() const = 0;
    // The replies did not come: the page says so.
    virtual void refreshTimeOut() { showHintAlone(378); }
    // No form shown: rows, hint and buttons hidden (the refresh button as
    // setFormButtons says).
    virtual void hideWidget();

    // "CH2" -> the shown name (the word for "CH" replaced) and back.
    static QString displayKey(const QString& channelKey);
    static QString channelKey(const QString& displayKey);
    // The body of every Set: {"version": "1.0", "data": data}.
    static QJsonObject envelope(const QJsonObject& data);

    // Fills the range map from a whole Range reply; an empty reply changes nothing.
    void readRange(const QJsonObject& reply);
    // One channel of a Range reply: member -> range descriptor, the rule's
    // of rule 1.
    static QMap<QString, QJsonObject> rangeMembers(const QJsonObject& channel);
    // Fills the value map from a whole Get reply, leaving out channels that
    // carry a "reason"; an empty reply changes nothing.
    void readValues(const QJsonObject& reply, const Members& members);
    // One channel of a Get reply as kept (a member of the wrong JSON type
    // reads as false, 0 or empty), and a kept channel as a Set sends it.
    static QMap<QString, QVariant> readChannel(const QJsonObject& channel, const Members& members);
    static QJsonObject channelBody(const QMap<QString, QVariant>& values, const Members& members);
    // The Set body of every channel kept.
    QJsonObject setBody(const Members& members) const;
    // The snapshot under the rules (the tab hands 320 x 240 pictures).
    virtual void setPixmap(const QPixmap& picture);

    const RangeMap& rangeMap() const { return m_rangeMap; }
    const ValueMap& valueMap() const { return m_valueMap; }
    QString currentChannel() const { return m_curChannel; }
    const QPixmap& snapshot() const { return m_snapshot; }
    QPoint pictureOffset() const { return m_picOffset; }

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
    // The device word of a shown detection range ("FullScreen",
    // "Customize"); another text goes back as it is.
    static QString detectionRangeWord(const QString& shown);

    // A choice box of the range's "items", shown through `shown` (as the
    // device wrote them when null), the entry equal to `value` chosen.
    static void fillChoices(QComboBox* box, const QJsonObject& range, const QString& value,
                            QString (*shown)(const QString&) = nullptr);
    // The same for items that are numbers, `value` their decimal text.
    static void fillNumbers(QComboBox* box, const QJsonObject& range, const QString& value);
    static void setSpinRange(QSpinBox* spin, QLabel* rangeLabel, const QJsonObject& range, int value);

signals:
    void channelChange(QString channel);
    // The operator asks to read the function again, or to send the page's Set.
    void refreshReq();
    void saveReq();

protected:
    // The page background of the edition's look.
    void fillBackground();
    static QPixmap placeholder();

    // ---- the form
    struct FormRow {
        QList<QWidget*> widgets;
        QSpacerItem* spacer = nullptr;
    };
    // The page's outer row and the form's column with its grid; the column
    // is added to the outer row by the page, after the hint and buttons.
    QGridLayout* beginForm(QHBoxLayout*& outer, QVBoxLayout*& column);
    // A row: the caption in column 0, the controls in column 1 either
    // directly (a switch) or in a row of their own ending in a spacer,
    // which is returned.
    QHBoxLayout* addRow(QGridLayout* grid, QLabel* caption, const QList<QWidget*>& controls, bool direct);
    void setRowShown(int row, bool shown);
    void setAllRowsShown(bool shown);
    // The hint line under the form.
    QHBoxLayout* addHint(QVBoxLayout* column, QLabel* hint, int spacerWidth = 40);
    // The row of the form's buttons under the hint, each named and at least
    // 60 x 25, the rest of the row empty.
    struct NamedButton {
        QPushButton** slot;
        const char* name;
    };
    void addButtons(QVBoxLayout* column, std::initializer_list<NamedButton> buttons);
    // The delete and delete-all buttons under the picture, 80 x 30, in a
    // row named `name`; the page places the row.
    QHBoxLayout* deleteRow(QPushButton*& del, QPushButton*& all, const char* name);
    void showHint(int text);
    void hideHint();
    // The page's buttons: `refresh` asks the device again, `withForm` show
    // only beside a form. The refresh button stays while no form is shown,
    // unless `refreshWithoutForm` is false (the page shown with no device).
    void setFormButtons(QPushButton* refresh, const QList<QWidget*>& withForm, bool refreshWithoutForm = true);
    // The form hidden, `text` in the hint, the refresh button shown.
    void showHintAlone(int text);
    // The start of showing channel `key`: with no channel reported, false
    // and the "no data" hint; else the channel box filled, `key` (the first
    // when empty) made current and the form's buttons shown.
    bool beginShow(QComboBox* channels, QString& key);
    // The end of it: laid out again, repainted, the channel shown said.
    void endShow();
    // Writes the form into channel `key` of the value map: each member the
    // device sent takes formValue(); false when the channel has none or the
    // form is refused.
    bool storeForm(const QString& key);
    virtual QVariant formValue(const QString& member, const QVariant& kept) const { return kept; }
    virtual bool formAccepted() { return true; }
    // The save button: the current channel's form kept, then the Set asked
    // whether or not that channel had settings to keep.
    void connectSave(QPushButton* save);
    // Another channel chosen: the form kept for the one left, `key` shown.
    void switchChannel(const QString& key);
    // Row 0 holds the channel box: shown and filled with the channels of
    // the range map, `key` (the first channel when empty) chosen and made
    // the current channel, which is returned.
    QString showChannels(QComboBox* box, QString key);

    // A number box within the device's range, the range written beside it.
    struct SpinMember {
        const char* key;
        QSpinBox* spin;
        QLabel* range;
        int row; // shown with its range, or -1 when a mode shows it
    };
    // Fills the number box of member `key`; false when no box has it.
    bool showSpin(const QList<SpinMember>& spins, const QString& key, const QJsonObject& range, const QVariant& value);

    // ---- the picture
    // The painter over the snapshot at `offset` (kept for the mouse),
    // clipped to it, the snapshot drawn.
    void beginPicture(QPainter& p, QPoint offset);
    // The device extents of the current channel's area and the snapshot's size.
    ZtAreaCore::Frame areaFrame() const;
    // An area edit's result: a write goes into the current rule.
    void applyArea(ZtAreaCore::Result r, const QJsonObject& rect);
    // A half-drawn area is not kept on the channel being left.
    void dropHalfDrawnArea(ZtAreaCore& area);

    RangeMap m_rangeMap;
    ValueMap m_valueMap;
    QString m_curChannel;
    QPixmap m_snapshot;
    QPoint m_picOffset;
    QList<FormRow> m_rows;
    QLabel* m_hint = nullptr;
    QSpacerItem* m_hintSpacer = nullptr;
    QPushButton* m_refresh = nullptr;
    QList<QWidget*> m_formButtons;
    bool m_refreshWithoutForm = true;
};
