// The forms of the parameter pages, as data: navigation place, title and
// per shown key its editor. Choices that depend on the record (resolutions,
// encodings, bit-rate steps) are filled from the record when it is shown.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace paramform {

enum class Editor { Switch, Choice, Number, Text, Password, ReadOnly, Grid, Outputs, PtzRows, Time, MaskGrid, Restore, Status,
                    Colour, Rects, Heading, AreaRects, ChannelBits, PtzActions, OutputBits, Polygon, AreaRect, Week,
                    Address, File, Rules, Decimal, Pem, Integer };

// What a Rules key draws (the rule geometry editor): lines of up to four
// segments per rule, quadrilateral zones, a polygon or one rectangle.
enum class RuleShape { None, Lines, CountLines, PerimeterLines, Zones, GoodsZones, Polygon, Rect, MeterRect };

// Choices computed from the record.
enum class Dynamic { None, Resolution, Encoding, BitrateStep, AudioEncoding, SampleRate, MosaicSize, LevelDown8,
                     SnapshotResolution, OutputResolution, FtpPicture, OutputLayout, ZeroBitrate, MosaicChannel,
                     TimeZone, NtpServer };

// A kind of a week schedule: its member, the two keys of its day objects,
// its name, and where a record says which kinds it offers, the bit of its
// "PageBit" (-1: always offered).
struct WeekKind {
    QString key, lo, hi;
    int label = 0;
    int pageBit = -1;
    int exceptKind = 0; // not offered on devices of this kind (bits 8 to 11 of "HighType")
};

struct Key {
    QString key;
    Editor editor = Editor::Switch;
    int label = 0;                  // text number
    QList<QPair<int, int>> choices; // value, text number
    int min = 0, max = 255;         // of Number
    int bytes = 0;                  // of Text: the field's UTF-8 bytes
    Dynamic dynamic = Dynamic::None;
    QString shownIf;                // shown only when this member is non-zero
    int hiddenValue = -1;           // not shown when the value is this (255: no such alarm)
    int shownValue = -1;            // with shownIf: shown only when that member has this value
    int shownMin = 0;               // with shownIf: shown only when that member is at least this
    QString hideIf{};               // not shown when this member (masked by hideMask) is non-zero
    int hideMask = 0;
    QString rangeBy{};              // of Number: the maximum by this member (0: 63, 1: 255, 2: 100)
    int maxTimes = 0;               // of Number with rangeBy: the maximum is this many times that member (when above 0)
    int valueMask = 0;              // of Choice and Switch: only these bits are shown and changed
    int labelArg = 0;               // the label's %1, 0 none
    QList<WeekKind> kinds{};        // of Week: the kinds on one grid
    bool exclusive = false;         // of Week: one kind per half hour
    bool deviceWide = false;        // one value in every record (of Week: one schedule, saved from the first)
    bool readOnly = false;          // shown, never changed
    bool readOnlyInFirst = false;   // shown, never changed in the first record (the administrator's account)
    QString lockIf{};               // shown, never changed, when this member (masked by lockMask) is non-zero
    int lockMask = 0;
    int onlyKind = 0;               // shown only on devices of this kind (bits 8 to 11 of "HighType"), 0 all
    int exceptKind = 0;             // not shown on devices of this kind
    int savePage = 0;               // of Text: the save-only "curPage" that makes the page write this text's group
    QList<QPair<QString, int>> needBits{}; // shown only when each member has all these bits
    int index = 0;                  // of a dynamic choice: the output its masks belong to
    int position = -1;              // of a zero channel position: shown within the mosaic pages that
                                    // hold the device's channels in the record's layout
    QString changedFlag{};          // set to 1 in the record when the value is changed
    QList<QPair<QString, int>> setsOnEdit{}; // members set to these values in the record when the value is changed
    QString builtFrom{};            // of Outputs: a record without the list (one output) saves it as [this member]
    RuleShape shape = RuleShape::None; // of Rules
    int channel = -1;               // shown only where the device has this channel
    int pirValue = -1;              // of Choice: this value is offered only on channels with a PIR sensor
    qint64 low = 0, high = 0;       // of Integer: the whole numbers its record's field stores
};

struct Form {
    int page = 0;       // page id of its requests
    int nav = 0;        // text of its navigation entry
    int title = 0;
    bool perChannel = true;
    QList<int> items; // texts of the selector when the records are not channels
    QString listKey;  // the answer is an object: its records are this member
    QList<Key> keys;
    int group = 0;        // text of its navigation group, 0 none
    bool single = false;  // the answer is one object for the device
    bool readOnly = false;
    int confirmSave = 0;  // question asked before a save, 0 none
    int tabOf = 0;        // shown as a tab of this page's form, not in the navigation
    int tab = 0;          // text of its tab
    bool askedWithData = false; // read with {"isDefault": ...} rather than the plain query
    bool saveAsObject = false;  // saved as the answer object with its records under listKey
    QString presentIf;    // a record whose member is 0 shows absentText instead of its keys
    int absentText = 0;
    bool backup = false;  // the configuration export and import: two buttons, no record
    bool channelInputs = false; // three inputs per channel: the recorder's, then the cameras' first and second
    int replaces = 0;     // page whose entry this one takes where the device answers it
    int fallback = 0;     // page asked instead when the device answers this one with an error
    int saveOnly = 0;     // a page with no query: shown where the device answers this page; its
                          // form starts from `keys`' zeros and is only saved
    int onlyKind = 0;     // offered only on devices of this kind (bits 8 to 11 of "HighType"), 0 all
    int exceptKind = 0;   // not offered on devices of this kind
    bool saveDayArrays = false; // saved with each week kind as its two keys' arrays of seven day numbers
    int own = 0;          // a widget of its own instead of keys: 1 the IP channels, 2 the record status, 3 the device log,
                          // 4 the PTZ tours
    QString channelKey;   // written into every saved record: the channel shown
    QString queryData;    // read with type 900 and this request text (defaults still by 1200)
    QStringList itemKeys; // the selector names each record by the first of these members it has
    QStringList together; // file keys chosen all or none: a save with only some says togetherText, sends nothing
    int togetherText = 0;
    QString growKey;      // a list member the operator lengthens and shortens, up to growMax entries
    int growMax = 0;
    QString growLimitKey; // the answer's member that says how many entries the device holds (beside growMax)
    QString growEmptyKey; // an entry whose member is 0 is an empty one: refused in a save
    QJsonObject growEntry; // an entry added to it
};

// A set of rectangles of a record drawn over the picture: "key".i."x" ...
struct RectSet {
    int count = 0;
    int frameWidth = 704, frameHeight = 576; // the device's frame of the coordinates
    QString x, y, w, h, on;                  // member names in a rectangle
};

// The PTZ linkage rows the editor shows (0 to 3): the first record in which
// two enabled rows name one PTZ channel with different presets, -1 none.
int ptzRowsClash(const QJsonArray& records);
constexpr int kPtzRowsShown = 4;

// The forms of the landed pages, in navigation order; the first opens.
const QList<Form>& forms();
const Form* formOf(int page);
// Choices of a dynamic key for the record: value and display text.
QList<QPair<int, QString>> dynamicChoices(Dynamic d, const QJsonObject& rec, int index = 0);
// The record members a dynamic key's choices are computed from (beside
// their own lists and masks): an edit of one of them changes the choices.
QStringList dynamicInputs(Dynamic d);
// The forms as JSON for the built-in web client.
QJsonObject formsAsJson();
// Where a dotted key ("StartTime.Hour") is found in a record.
QJsonValue valueOf(const QJsonObject& rec, const QString& key);
void setValue(QJsonObject& rec, const QString& key, const QJsonValue& v);
// The mask grid of a privacy-mask record: rows and columns.
QPair<int, int> maskGridOf(const QJsonObject& rec);
// The rectangles of a Rects key in the record.
RectSet rectSetOf(const Key& k, const QJsonObject& rec);
// Cuts a text to at most `bytes` UTF-8 bytes on a character boundary.
QString capUtf8(const QString& text, int bytes);
// The forms of the network settings.
QList<Form> networkForms();
// The forms of a recorder's IP channels, recording and outputs.
QList<Form> recorderForms();
// The network forms of the alarm push and the VPN, after the others.
QList<Form> pushForms();
// The windows of each layout code of the video outputs.
const QList<int>& outputLayoutWindows();
// The windows of each layout code ("SplitMode") of the zero channel.
const QList<int>& zeroLayoutWindows();
// The zero channel positions a device of `channels` channels uses in the
// layout: the whole pages that show every channel once (all positions of the
// record when the channel count is not known).
int zeroChannelPositions(int channels, int splitMode);
// The forms of the system settings.
QList<Form> systemForms();
// The platform access and centre report forms, in the System group.
QList<Form> platformForms();
// The custom stream protocols and the cloud storage forms.
QList<Form> cloudForms();
// The sound and lens occlusion alarms and the smart analysis pages.
QList<Form> smartForms();
// An address of `bytes` bytes (4 IPv4, 6 MAC, 16 IPv6) as text, from an
// array of numbers or of {"item": number}, or an object of "IPAddr_0" to "IPAddr_3".
QString addressText(const QJsonValue& v, int bytes);
// The value with the address of the text written into it in the same shape;
// false (value unchanged) for a text that is no such address.
bool addressValue(const QString& text, int bytes, QJsonValue& v);

// Builders of the keys the form tables are written with.
namespace keys {
inline Key make(const QString& key, Editor e, int label)
{
    Key k;
    k.key = key;
    k.editor = e;
    k.label = label;
    return k;
}
inline Key sw(const QString& key, int label) { return make(key, Editor::Switch, label); }
inline Key num(const QString& key, int label, int min = 0, int max = 255)
{
    Key k = make(key, Editor::Number, label);
    k.min = min;
    k.max = max;
    return k;
}
// A whole number of a 32-bit record field, within [min, max].
inline Key whole(const QString& key, int label, qint64 min, qint64 max)
{
    Key k = make(key, Editor::Integer, label);
    k.low = min;
    k.high = max;
    return k;
}
constexpr qint64 kInt32Min = -2147483647LL - 1, kInt32Max = 2147483647LL, kUInt32Max = 4294967295LL;
inline Key signed32(const QString& key, int label) { return whole(key, label, kInt32Min, kInt32Max); }
inline Key unsigned32(const QString& key, int label) { return whole(key, label, 0, kUInt32Max); }
inline Key text(const QString& key, int label, int bytes, bool secret = false)
{
    Key k = make(key, secret ? Editor::Password : Editor::Text, label);
    k.bytes = bytes;
    return k;
}
inline Key choice(const QString& key, int label, QList<QPair<int, int>> choices)
{
    Key k = make(key, Editor::Choice, label);
    k.choices = std::move(choices);
    return k;
}
inline Key shown(const QString& key, int label) { return make(key, Editor::ReadOnly, label); }
} // namespace keys

} // namespace paramform
