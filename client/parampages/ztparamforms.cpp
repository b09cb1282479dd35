/*
 * Describes the settings pages as data: the page number of a record, the keys shown from it, and
 * their editors, ranges and conditions. forms() collects the builders' lists once, holding text
 * IDs instead of texts; formsAsJson() turns them into JSON in the current language and keeps the
 * result until the language generation changes. dynamicChoices() works out the lists that depend
 * on the values in a record. valueOf() and setValue() walk a record by the dotted keys the forms
 * use, and the remaining functions derive grids, rectangles, text lengths and clashes from such
 * records.
 */
#include "ztparamforms.h"
#include "ztjsonnumber.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "cxmllanguage.h"

#include <QJsonArray>
#include <QStringList>

namespace paramform {

namespace {

// An empty shownIf means no condition, since formsAsJson tests the string for emptiness before it
// sends one.
Key sw(const char* k, int label, const char* shownIf = "")
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Switch;
    key.label = label;
    key.shownIf = QString::fromLatin1(shownIf);
    return key;
}

// The pairs are the value kept in the record and the ID of the text shown for it. Values may have
// gaps or start above 0, as Sensitivity does at 1.
Key choice(const char* k, int label, QList<QPair<int, int>> c)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Choice;
    key.label = label;
    key.choices = std::move(c);
    return key;
}

// A choice without a list of its own. Its entries come from dynamicChoices() for the record at
// hand, so formsAsJson sends the kind of list in place of fixed choices.
Key dyn(const char* k, int label, Dynamic d)
{
    Key key = choice(k, label, {});
    key.dynamic = d;
    return key;
}

Key num(const char* k, int label, int min, int max)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Number;
    key.label = label;
    key.min = min;
    key.max = max;
    return key;
}

// Three ways to state the condition: the field alone, a value it must equal, or a least value. -1
// and 0 are the marks for not given, so 0 can be asked for as a value but not as a minimum.
Key when(Key k, const char* shownIf, int value = -1, int min = 0)
{
    k.shownIf = QString::fromLatin1(shownIf);
    k.shownValue = value;
    k.shownMin = min;
    return k;
}

// The counterpart of when(). The mask picks bits of the deciding field, as with DisplayRule and 2;
// it is sent even when it is 0.
Key unless(Key k, const char* hideIf, int mask = 0)
{
    k.hideIf = QString::fromLatin1(hideIf);
    k.hideMask = mask;
    return k;
}

// The length counts bytes, not characters: 40 bytes hold 13 characters of three UTF-8 bytes each.
// capUtf8() cuts in the same unit.
Key text(const char* k, int label, int bytes)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = Editor::Text;
    key.label = label;
    key.bytes = bytes;
    return key;
}

Key special(const char* k, Editor e, int label)
{
    Key key;
    key.key = QString::fromLatin1(k);
    key.editor = e;
    key.label = label;
    return key;
}

// Fills the placeholder in the label's text. 0 means there is none, so callers count from 1.
Key labelled(Key k, int arg)
{
    k.labelArg = arg;
    return k;
}

// Lets several switches share one number in the record, each owning the bits of its mask.
Key masked(Key k, int mask)
{
    k.valueMask = mask;
    return k;
}

// Sets a name put together at run time, where the builders above take a plain C string. Callers
// pass them "" first and name the key here.
Key keyed(Key k, const QString& name)
{
    k.key = name;
    return k;
}

// The keys of an image block inside the camera-mode record.
Key inBlock(Key k, int block)
{
    // The conditions need the prefix as well as the key: in block 1 "HideRotate" becomes
    // "item.1.HideRotate", so that a block follows its own flag and not that of its neighbour. An
    // empty condition stays empty, or it would turn into one on "item.1.". rangeBy is not
    // prefixed, as the image keys set none.
    const QString at = QStringLiteral("item.%1.").arg(block);
    k.key = at + k.key;
    if (!k.shownIf.isEmpty())
        k.shownIf = at + k.shownIf;
    if (!k.hideIf.isEmpty())
        k.hideIf = at + k.hideIf;
    return k;
}

// 0 to 255 is the widest range; rangeBy names the field of the record that the range depends on.
Key colour(const char* k, int label)
{
    Key key = num(k, label, 0, 255);
    key.rangeBy = QStringLiteral("ColorMode");
    return key;
}

// Made afresh for each call because the keys are used twice over: as they are for the image page,
// and through inBlock() for the three blocks of the camera modes.
QList<Key> imageKeys()
{
    QList<Key> k;
    const QList<QPair<int, int>> steps = {{0, 6056}, {1, 6051}, {2, 6052}, {3, 6053}};
    // BackLightLevel and GainControlMode appear twice, as a choice and as a number, with opposite
    // conditions on one flag, so a record shows one editor for the field. IRLEDNum works by
    // minimum: at 1 it shows the first strength, at 2 both.
    k << choice("IRCutMode", 8011, {{0, 8030}, {1, 8031}, {2, 8032}, {3, 8033}, {4, 8034}, {5, 8035}})
             << num("IRCutDelay", 8012, 1, 36)
             << when(special("StartTime", Editor::Time, 8026), "IRCutMode", 5)
             << when(special("EndTime", Editor::Time, 8027), "IRCutMode", 5)
             << sw("Mirror", 8013) << sw("Flip", 8014)
             << unless(choice("Rotate", 8015, {{0, 8036}, {1, 8037}, {2, 8038}, {3, 8039}}), "HideRotate")
             << sw("BackLightMode", 8016)
             << unless(choice("BackLightLevel", 8017, {{0, 6051}, {1, 6052}, {2, 6053}}), "BackLightLevelCheck")
             << when(num("BackLightLevel", 8017, 1, 15), "BackLightLevelCheck")
             << when(sw("DwdrMode", 8018), "WDRFlag") << when(num("DwdrStrength", 8019, 1, 255), "WDRFlag")
             << unless(choice("GainControlMode", 8020, steps), "AgcMode")
             << when(num("GainControlMode", 8020, 1, 128), "AgcMode")
             << choice("WBMode", 8021, {{0, 8030}, {1, 8040}, {2, 8041}})
             << choice("FlickerCtrl", 8028, {{0, 8042}, {1, 8043}, {2, 6056}, {3, 8044}, {4, 8045}})
             << choice("DefogMode", 8029, {{0, 6056}, {1, 8030}, {2, 8040}})
             << sw("AntiShakeEnable", 8022) << when(num("AntiShakeLevel", 8023, 0, 7), "AntiShakeLevelFlag")
             << when(num("IRLEDStrength", 8024, 1, 100), "IRLEDNum", -1, 1)
             << when(num("IRLEDStrengthEx", 8025, 1, 100), "IRLEDNum", -1, 2);
    return k;
}

QList<Form> channelForms()
{
    QList<Form> f;
    Form img;
    img.page = 587;
    img.group = 8000;
    img.nav = img.title = img.tab = 8002;
    img.keys = imageKeys();
    f << img;
    // The camera-mode records: the mode in force and the image settings of each mode.
    Form modes;
    // This form has the same page number as the image form before it. formOf() returns the first
    // match, so the image form has to stay ahead in the list.
    modes.page = 587;
    modes.group = 8000;
    modes.nav = modes.title = modes.tab = 8350;
    modes.tabOf = 587;
    modes.askedWithData = true;
    modes.keys << choice("mode", 8352, {{0, 8353}, {1, 8354}, {2, 8032}});
    for (int b = 0; b < 3; ++b) {
        // The byte array behind constData() is a temporary that lives to the end of this
        // statement. That is long enough, as special() copies the name into a QString.
        modes.keys << special(QStringLiteral("item.%1").arg(b).toLatin1().constData(), Editor::Heading, 8356 + b);
        for (const Key& k : imageKeys())
            modes.keys << inBlock(k, b);
    }
    f << modes;
    Form col;
    col.page = 508;
    col.group = 8000;
    col.nav = col.title = 8003;
    // ShowDefault is its own condition: the restore button comes and goes with the field it is
    // named after.
    col.keys << colour("Brightness", 8047) << colour("contrast", 8048) << colour("saturation", 8049)
             << colour("Chroma", 8046) << colour("Sharpness", 8050) << num("Gamma", 8051, 0, 255)
             << colour("Brightness2", 8053) << colour("contrast2", 8054) << colour("saturation2", 8055)
             << colour("Chroma2", 8052) << colour("Sharpness2", 8056)
             << special("SunRiseTime", Editor::Time, 8057) << special("SunSetTime", Editor::Time, 8058)
             << when(special("ShowDefault", Editor::Restore, 8059), "ShowDefault");
    f << col;
    Form osd;
    osd.page = 573;
    osd.group = 8000;
    osd.nav = osd.title = 8004;
    // The channel name has two fields under one label, ChnName with 40 bytes and NewChName with
    // 128, and NewNameFlag picks one. Names are looked up in the record exactly as written, odd
    // spellings included, so they must not be tidied.
    osd.keys << unless(text("ChnName", 8061, 40), "NewNameFlag") << when(text("NewChName", 8061, 128), "NewNameFlag")
             << sw("ChnNameFlag", 8062) << when(text("ChnName2", 8063, 40), "ChnName2Enable")
             << when(sw("ShowChnNameFlag2", 8064), "ChnName2Enable") << sw("PreviewTimeFlag", 8065)
             << unless(choice("TimeMode", 8066, {{0, 8068}, {1, 8069}}), "DisplayRule", 2)
             << unless(choice("DateMode", 8067, {{0, 8070}, {1, 8071}, {2, 8072}}), "DisplayRule", 2)
             << sw("RecTimeFlag", 8073) << sw("WaterMark", 8074)
             << when(sw("ShowMulitRowOsdFlag", 8075), "ShowMulitRowOsdEnable")
             << when(text("MulitRowOsdContent.0", 8076, 64), "ShowMulitRowOsdEnable")
             << when(choice("TypeAlignment", 8077, {{0, 8078}, {1, 8079}, {2, 8080}}), "ShowMulitRowOsdEnable")
             << when(choice("FontSize", 8081, {{0, 8082}, {1, 6052}, {2, 8083}}), "ShowMulitRowOsdEnable");
    for (int line = 1; line < 20; ++line) {
        const QString key = line < 11 ? QStringLiteral("MulitRowOsdContent.%1").arg(line)
                                      : QStringLiteral("MulitRowOsdContent2.%1").arg(line - 11);
        osd.keys << labelled(when(keyed(text("", 8397, 64), key), "ShowMulitRowOsdEnable"), line + 1);
    }
    const int kPos = 65535;
    // ColorArr is one array whose elements belong to different texts, which is why its indexes
    // appear out of order here.
    osd.keys << when(special("ColorArr.3", Editor::Colour, 8403), "ShowMulitRowOsdEnable")
             << when(num("MulitRowOsdPosX", 8395, 0, kPos), "ShowMulitRowOsdEnable")
             << when(num("MulitRowOsdPosY", 8396, 0, kPos), "ShowMulitRowOsdEnable")
             << special("ColorArr.1", Editor::Colour, 8402) << special("ColorArr.0", Editor::Colour, 8401)
             << num("ChnNamePos_X", 8385, 0, kPos) << num("ChnNamePos_Y", 8386, 0, kPos)
             << num("DateTimePos_X", 8387, 0, kPos) << num("DateTimePos_Y", 8388, 0, kPos)
             << when(num("ChnNamePosX2", 8389, 0, kPos), "ChnName2Enable")
             << when(num("ChnNamePosY2", 8390, 0, kPos), "ChnName2Enable")
             << num("WaterMaskPosX", 8391, 0, kPos) << num("WaterMaskPosY", 8392, 0, kPos)
             << sw("ShowLiveFpsFlag", 8398) << sw("signalStrength", 8399)
             << when(sw("ShowChnAlarmFlag", 8400), "SupportChnAlarmFlag")
             << when(num("ChnAlarmPosX", 8393, 0, kPos), "SupportChnAlarmFlag")
             << when(num("ChnAlarmPosY", 8394, 0, kPos), "SupportChnAlarmFlag");
    f << osd;
    Form focus;
    focus.page = 714;
    focus.group = 8000;
    focus.nav = focus.title = 8005;
    focus.keys << choice("AFMode", 8084, {{0, 6056}, {1, 8040}, {2, 8030}, {3, 8085}})
               << choice("PowerMode", 8359, {{0, 6056}, {1, 8360}, {2, 8361}}) << sw("TDNAFSwitch", 8086);
    f << focus;
    Form fish;
    fish.page = 711;
    fish.group = 8000;
    fish.nav = fish.title = 8006;
    fish.single = true;
    const QList<QPair<int, int>> mounts = {{0, 8089}, {1, 8090}, {2, 8091}, {3, 8362}};
    // code_mode decides which pair is shown, the fields ending in _0 or those ending in _1. 0
    // works as a condition because it is -1 that stands for no value.
    fish.keys << sw("code_mode", 8087) << when(choice("mount_mode_0", 8088, mounts), "code_mode", 0)
              << when(num("show_mode_0", 8363, 0, 255), "code_mode", 0)
              << when(choice("mount_mode_1", 8088, mounts), "code_mode", 1)
              << when(num("show_mode_1", 8363, 0, 255), "code_mode", 1) << num("cur_pos", 8364, 0, 255)
              << sw("bsave_pos", 8365);
    static const char* const coords[] = {"x", "y", "w", "h"};
    // Four headings, each followed by its four fields, such as "pos.2.w" under the heading
    // numbered 3. The coordinates are signed 16-bit numbers.
    for (int v = 0; v < 4; ++v) {
        fish.keys << labelled(special(QStringLiteral("pos.%1").arg(v).toLatin1().constData(), Editor::Heading, 8366), v + 1);
        for (int c = 0; c < 4; ++c)
            fish.keys << num(QStringLiteral("pos.%1.%2").arg(v).arg(QLatin1String(coords[c])).toLatin1().constData(),
                             8370 + c, -32768, 32767);
    }
    f << fish;
    Form mask;
    mask.page = 509;
    mask.group = 8000;
    mask.nav = mask.title = 8007;
    Key blocks = dyn("mosaicLevel", 8376, Dynamic::MosaicSize);
    // The low four bits hold the level; bit 4 of the same field is a flag that dynamicChoices()
    // reads. 0x12 is level 2 with the flag set, and without the mask it would match no entry of
    // the list.
    blocks.valueMask = 0x0F;
    // ShelterMode selects the way the first areas are drawn: 1 shows the grid, 0 the rectangles.
    // VideoCoverArea2 has no condition and is measured in mosaic blocks, see rectSetOf().
    mask.keys << sw("VideoCoverSwitch", 6010) << when(special("regionDozer", Editor::MaskGrid, 8007), "ShelterMode", 1)
              << when(special("VideoCoverArea", Editor::Rects, 8374), "ShelterMode", 0)
              << special("VideoCoverArea2", Editor::Rects, 8375) << blocks;
    f << mask;
    // Regions of interest: one record per stream, answered as {"data": [...]}.
    Form roi;
    roi.page = 591;
    roi.group = 8000;
    roi.nav = roi.title = 8377;
    roi.perChannel = false;
    // Text IDs that name the records, one for each stream, since these records do not stand for
    // channels.
    roi.items = {6002, 6003, 8384};
    roi.listKey = QStringLiteral("data");
    roi.saveAsObject = true;
    // rectSetOf() recognises this key by the name "roi" to choose the field names, so the two must
    // change together.
    roi.keys << special("roi", Editor::Rects, 8378);
    f << roi;
    Form analog;
    analog.page = 597;
    analog.group = 8001;
    analog.nav = analog.title = 8008;
    analog.confirmSave = 8094;
    analog.keys << special("ChnName", Editor::ReadOnly, 8061) << sw("Status", 8093);
    f << analog;
    Form info;
    info.page = 701;
    info.group = 8001;
    info.nav = info.title = 8009;
    info.readOnly = true;
    info.keys << special("ChnAlias", Editor::ReadOnly, 8061) << [] {
                  // special() takes no range, so the least value that counts as on is set
                  // afterwards. formsAsJson sends min for a Status editor as it does for a Number.
                  Key k = special("ChnStatus", Editor::Status, 8092);
                  k.min = 2; // on, or online
                  return k;
              }()
              << special("Mainstream", Editor::ReadOnly, 6002) << special("Substream", Editor::ReadOnly, 6003)
              << special("Mobilestream", Editor::ReadOnly, 6004)
              << special("MotionDetection", Editor::Status, 6001) << special("PrivacyZone", Editor::Status, 8007);
    f << info;
    Form audio;
    audio.page = 581;
    audio.group = 8001;
    audio.nav = audio.title = 8010;
    audio.single = true;
    audio.keys << sw("VoiceCtrl", 8095) << num("MicInVolume", 8096, 0, 10) << num("LineOutVolume", 8097, 0, 10)
               << dyn("AdecEncoding", 8098, Dynamic::AudioEncoding)
               << when(dyn("AudioSampleRate", 8099, Dynamic::SampleRate), "AudioSampleEnable");
    f << audio;
    return f;
}

// Puts several kinds of schedule into one editor. The list must not be empty, as first() needs an
// element.
Key week(QList<WeekKind> kinds, int label, bool exclusive = false)
{
    Key k;
    // The whole key goes by the name of its first kind. This has to be read before kinds is moved
    // from below.
    k.key = kinds.first().key;
    k.editor = Editor::Week;
    k.label = label;
    k.kinds = std::move(kinds);
    k.exclusive = exclusive;
    return k;
}

// lo and hi name the two fields that hold the kind's schedule. The last two arguments default to
// no page bit and no excluded device kind, and both are sent with the kind in any case.
WeekKind kind(const char* key, const char* lo, const char* hi, int label, int pageBit = -1, int exceptKind = 0)
{
    return WeekKind{QLatin1String(key), QLatin1String(lo), QLatin1String(hi), label, pageBit, exceptKind};
}

// The week schedules of the alarms, e-mail, FTP and PTZ tasks.
QList<Form> scheduleForms()
{
    QList<Form> f;
    Form rec;
    rec.page = 520;
    rec.group = 8450;
    rec.nav = rec.title = 8470;
    // Counterpart of onlyKind in the camera form below: the two bear the same menu text, and a
    // device of kind 4 gets the one, other kinds the other.
    rec.exceptKind = 4; // cameras have the camera form
    rec.keys << when(choice("ScheduleMode", 8472, {{0, 8456}, {1, 8471}}), "SmartScheduleEnable")
             << week({kind("Normal", "NormalLo", "NormalHi", 8458, 0), kind("Motion", "MotionLo", "MotionHi", 6110),
                      kind("Alarm", "AlarmLo", "AlarmHi", 6111), kind("Pir", "PirLo", "PirHi", 6112),
                      kind("Intelligent", "IntelligentLo", "IntelligentHi", 6113)},
                     8456);
    f << rec;
    Form camera;
    camera.page = 160825;
    camera.group = 8450;
    camera.nav = camera.title = 8470;
    camera.onlyKind = 4;
    camera.saveDayArrays = true;
    camera.keys << week({kind("Normal", "NormalLo", "NormalHi", 8458), kind("Motion", "MotionLo", "MotionHi", 6110),
                         kind("Alarm", "AlarmLo", "AlarmHi", 6111), kind("Pir", "PirLo", "PirHi", 6112),
                         kind("Sound", "SoundLo", "SoundHi", 6201)},
                        8456);
    f << camera;
    Form ai;
    ai.page = 522;
    ai.group = 8450;
    ai.nav = ai.title = 6202;
    // Here the exclusion sits on single kinds instead of the form: a device of kind 4 still has
    // the page, but without the last three schedules.
    ai.keys << week({kind("Intelligent", "IntelligentLow", "IntelligentHi", 6203),
                     kind("AI_FD", "AI_FDLow", "AI_FDHi", 6204, -1, 4), kind("AI_PD", "AI_PDLow", "AI_PDHi", 6205, -1, 4),
                     kind("aiIntelligent", "aiIntelligentLow", "aiIntelligentHi", 6206, -1, 4)},
                    8456);
    f << ai;
    Form smart;
    smart.page = 585;
    smart.group = 8450;
    smart.nav = smart.title = 8471;
    smart.keys << week({kind("Smart", "SmartLo", "SmartHi", 8471)}, 8456);
    f << smart;
    Form alarm;
    alarm.page = 716;
    alarm.group = 8450;
    alarm.nav = alarm.title = 8452;
    // Both kinds use the field names AlarmLo and AlarmHi; what tells them apart is the kind's own
    // key, Alarm1 or Alarm2.
    alarm.keys << week({kind("Alarm1", "AlarmLo", "AlarmHi", 8459), kind("Alarm2", "AlarmLo", "AlarmHi", 6110)}, 8456);
    f << alarm;
    Form mail;
    mail.page = 578;
    mail.group = 8450;
    mail.nav = mail.title = 8453;
    // A key of its own because deviceWide applies to a whole key: as one more kind in the week
    // below it could not be marked apart from the channel's schedules.
    Key events = week({kind("Event", "EventLo", "EventHi", 8457)}, 8469);
    events.deviceWide = true;
    mail.keys << week({kind("Motion", "MotionLo", "MotionHi", 6110), kind("Alarm", "AlarmLo", "AlarmHi", 6111),
                       kind("Intelli", "IntelliLo", "IntelliHi", 6113), kind("Pir", "PirLo", "PirHi", 6112)},
                      8456)
              << events;
    f << mail;
    Form ftp;
    ftp.page = 866;
    ftp.group = 8450;
    ftp.nav = ftp.title = 8454;
    ftp.keys << week({kind("Normal", "NormalLo", "NormalHi", 8458, 0), kind("Motion", "MotionLo", "MotionHi", 6110),
                      kind("Alarm", "AlarmLo", "AlarmHi", 6111), kind("Pir", "PirLo", "PirHi", 6112),
                      kind("Intelligent", "IntelligentLo", "IntelligentHi", 6113)},
                     8456);
    f << ftp;
    Form ptz;
    ptz.page = 868;
    ptz.group = 8450;
    ptz.nav = ptz.title = 8455;
    // The four kinds share their field names and differ by key. The final true makes the week
    // exclusive, which the other weeks built here are not.
    ptz.keys << sw("CruiseSwhich", 6010) << num("Recovertime", 8468, 0, 720)
             << week({kind("PTZ1", "PTZLo", "PTZHi", 8464), kind("PTZ2", "PTZLo", "PTZHi", 8465),
                      kind("PTZ3", "PTZLo", "PTZHi", 8466), kind("PTZ4", "PTZLo", "PTZHi", 8467)},
                     8456, true);
    f << ptz;
    // What each channel's analysis uses, as the device reports it.
    Form shown;
    shown.page = 708;
    shown.group = 8450;
    shown.nav = shown.title = 6207;
    shown.readOnly = true;
    // Text IDs in the order of the bits in FunSwitchDisplay. The IDs are not consecutive, hence a
    // table where the loops below simply add to a first ID.
    const int functions[] = {6208, 6209, 6210, 6211, 6204, 6213};
    for (int b = 0; b < 6; ++b) {
        // Six switches read one number, each its own bit: function 3 has the mask 8.
        Key k = masked(sw("FunSwitchDisplay", functions[b]), 1 << b);
        k.readOnly = true;
        shown.keys << k;
    }
    const char* uploads[] = {"CloudVideoIsUsed", "CloudPictureIsUsed", "FtpVideoIsUsed", "FtpPictureIsUsed"};
    // The label is found by position, 6214 to 6217, so the order of the names has to follow the
    // order of the texts. The counts below do the same from 6218.
    for (int u = 0; u < 4; ++u) {
        Key k = sw(uploads[u], 6214 + u);
        k.readOnly = true;
        shown.keys << k;
    }
    const char* counts[] = {"RecordDisplay", "EmailDisplay", "AlarmOutDisplay", "AlramDisplay", "InCountDisplay",
                            "OutCountDisplay", "SceneDisplay"};
    for (int c = 0; c < 7; ++c)
        shown.keys << special(counts[c], Editor::ReadOnly, 6218 + c);
    f << shown;
    return f;
}

// The device's own snapshots: their settings and their week schedule.
QList<Form> snapshotForms()
{
    QList<Form> f;
    const QList<QPair<int, int>> intervals = {{0, 6235}, {1, 6236}, {2, 6237}, {3, 6238}, {4, 6239}, {5, 6240}, {6, 6241}};
    Form set;
    set.page = 598;
    set.group = 6119;
    set.nav = set.title = 6226;
    // The resolution list is built from the stream chosen in StreamType, so dynamicInputs() names
    // that field as one the list follows.
    set.keys << sw("ChnEnable", 6228) << sw("ManualEnable", 6229)
             << unless(choice("StreamType", 6230, {{0, 6002}, {1, 6003}}), "HideStreamType")
             << choice("NormalCapInterv", 6233, intervals) << choice("AlarmCapInterv", 6234, intervals)
             << dyn("AlarmCapEncIndex", 6242, Dynamic::SnapshotResolution)
             << choice("AlarmCapQuality", 6243, {{0, 6244}, {1, 6245}, {2, 6246}})
             << choice("FileMode", 6247, {{0, 6248}, {1, 6249}}) << text("FileName", 6250, 64)
             << choice("PhotoSize", 6251, {{0, 6252}, {1, 6253}, {2, 6254}})
             << sw("EmailCapEnable", 6255) << num("EmailCapInterv", 6256, 0, 86400)
             << sw("FTPCapEnable", 6257) << num("FTPCapInterv", 6258, 0, 86400);
    f << set;
    Form plan;
    plan.page = 599;
    plan.group = 6119;
    plan.nav = plan.title = 6227;
    plan.keys << week({kind("Normal", "NormalLo", "NormalHi", 6259, 0), kind("Motion", "MotionLo", "MotionHi", 6110),
                       kind("Alarm", "AlarmLo", "AlarmHi", 6111),
                       kind("Intelligent", "IntelligentLo", "IntelligentHi", 6113), kind("Pir", "PirLo", "PirHi", 6112)},
                      8456);
    f << plan;
    return f;
}

// Shared by the three streams and the alarm stream. The switch is left out for the main stream,
// whose page offers none.
QList<Key> encodingKeys(bool streamSwitch)
{
    // An I-frame comes at least every four seconds of the stream's frame rate.
    Key iFrames = num("IFrameInterval", 6039, 1, 240);
    // The upper end becomes four times the Fps in the record: 25 frames allow an interval of up to
    // 100. The fixed 240 is the same rule at the highest Fps offered, 60.
    iFrames.rangeBy = QStringLiteral("Fps");
    iFrames.maxTimes = 4;
    QList<Key> k;
    if (streamSwitch)
        k << sw("VideoSwitch", 6046);
    // The bit rate has two fields: a step, stored as an index into kBitrateSteps, and a free
    // number whose limits are the lowest and highest of those steps.
    k << dyn("ResolutionsetIndex", 6030, Dynamic::Resolution) << num("Fps", 6031, 1, 60)
      << dyn("VideoEncType", 6032, Dynamic::Encoding)
      << choice("ProfileLevel", 6033, {{0, 6060}, {1, 6061}, {2, 6062}})
      << choice("BitrateType", 6034, {{0, 6063}, {1, 6064}})
      << choice("BitRateMode", 6035, {{0, 6065}, {1, 6066}})
      << dyn("Bitrate", 6036, Dynamic::BitrateStep) << num("CustomBitrate", 6037, 32, 16384)
      << choice("VideoQuality", 6038, {{0, 6067}, {1, 6068}, {2, 6069}, {3, 6070}, {4, 6071}, {5, 6072}})
      << iFrames << sw("AudioSwitch", 6040, "HaveAudio");
    return k;
}

// The position is the code kept in the record and the bit tested in BitrateRange. 3072 therefore
// stays at position 28, after 12288: sorting the table would give stored codes another meaning.
const int kBitrateSteps[30] = {32,   48,   64,   80,   96,   128,  160,  192,  224,  256,  320,  384,  448,  512,  640,
                               768,  896,  1024, 1280, 1536, 1792, 2048, 4096, 5120, 6144, 8192, 10240, 12288, 3072, 16384};

// The entries of the device's NTP server list offered (its length is the device's).
constexpr int kNtpListShown = 5;

// Reads lists in the form [{"item": n}, ...]. A missing list, element or field comes out as 0, as
// Qt's JSON accessors give empty defaults along the way.
int itemAt(const QJsonObject& rec, const char* list, int k)
{
    return rec.value(QLatin1String(list)).toArray().at(k).toObject().value(QStringLiteral("item")).toInt();
}

} // namespace

// Built at the first call and kept for the life of the program, so references and pointers into it
// stay valid. Initialising a local static is thread-safe, and since the forms hold text IDs, a
// change of language needs no new list.
const QList<Form>& forms()
{
    static const QList<Form> all = [] {
        QList<Form> f;
        Form motion;
        motion.page = 516;
        motion.nav = motion.title = 6001;
        // BlockRegion and RectRegion carry the same label, being two forms of one setting: a grid
        // of cells and a list of rectangles.
        motion.keys << sw("ChnSwitch", 6010)
                    << choice("Sensitivity", 6011, {{1, 6050}, {2, 6051}, {3, 6052}, {4, 6053}, {5, 6054}, {6, 6055}})
                    << Key{QStringLiteral("BlockRegion"), Editor::Grid, 6012, {}, 0, 0, 0, Dynamic::None, {}}
                    << special("RectRegion", Editor::AreaRects, 6012)
                    << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                    << sw("Record", 6014)
                    << choice("RecordDelayTime", 6015, {{0, 6074}, {1, 6075}, {2, 6076}, {3, 6077}})
                    << sw("ShowMessage", 6016) << sw("FullScreen", 6017) << sw("SendEmail", 6018)
                    << sw("AlarmOut", 6019)
                    << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                    << Key{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}}
                    << sw("PushSwitch", 6022) << sw("FtpLink", 6023);
        f << motion;
        // The PIR page: the motion page's linkage with the sensor's own codes.
        Form pirForm;
        pirForm.page = 723;
        pirForm.nav = pirForm.title = 6112;
        // The field that tells whether the channel has such a sensor. formsAsJson sends absentText
        // along with it, so a form that sets presentIf needs that text too.
        pirForm.presentIf = QStringLiteral("PIRFlag");
        pirForm.absentText = 6116;
        pirForm.keys << sw("ChnSwitch", 6010) << dyn("Sensitivity", 6011, Dynamic::LevelDown8)
                 << Key{QStringLiteral("BlockRegion"), Editor::Grid, 6012, {}, 0, 0, 0, Dynamic::None, {}}
                 << special("RectRegion", Editor::AreaRects, 6012)
                 << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                 << sw("Record", 6014)
                 << choice("RecordDelayTime", 6015, {{0, 6074}, {1, 6075}, {2, 6076}, {3, 6077}})
                 << sw("ShowMessage", 6016) << sw("FullScreen", 6017) << sw("SendEmail", 6018)
                 << sw("AlarmOut", 6019)
                 << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                 << Key{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}}
                 << sw("PushSwitch", 6022) << sw("FtpLink", 6023) << sw("LightLinkage", 6117)
                 << sw("LoudSpeaker", 6118) << sw("Snapshot", 6119)
                 << special("DetectArea", Editor::Polygon, 6182);
        f << pirForm;
        Form abnormity;
        abnormity.page = 517;
        abnormity.nav = abnormity.title = 6008;
        abnormity.perChannel = false;
        abnormity.items = {6101, 6102, 6103, 6104, 6105, 6106};
        abnormity.keys << sw("Enable", 6010)
                       << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                       << sw("ShowMessage", 6016) << sw("SendEmail", 6018) << sw("AlarmOut", 6019)
                       << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                       << Key{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}};
        f << abnormity;
        Form ptz;
        ptz.page = 814;
        ptz.nav = ptz.title = 6009;
        ptz.listKey = QStringLiteral("AllChData");
        Key io = sw("IOLinkage", 6111), pir = sw("PIRLinkage", 6112), intelli = sw("IntelliLinkage", 6113);
        // 255 in one of these fields marks a linkage that is not to be shown. MotionLinkage is
        // left without such a value.
        io.hiddenValue = pir.hiddenValue = intelli.hiddenValue = 255;
        ptz.keys << sw("ChnSwitch", 6010) << sw("MotionLinkage", 6110) << io << pir << intelli
                 << Key{QStringLiteral("AlarmLinkPtzEnable"), Editor::PtzRows, 6114, {}, 0, 0, 0, Dynamic::None, {}};
        f << ptz;
        // Page, text and whether the stream can be switched off; the first is the main stream. The
        // condition on 572 below relies on these page numbers.
        const struct { int page, nav; bool sw; } enc[] = {{570, 6002, false}, {571, 6003, true}, {572, 6004, true}};
        for (const auto& e : enc) {
            Form s;
            s.page = e.page;
            s.nav = s.title = e.nav;
            s.keys = encodingKeys(e.sw);
            // The third stream's picture area, where the device works on the area records.
            if (e.page == 572)
                s.keys << sw("areaSwitch", 6183) << special("rect", Editor::AreaRect, 6184);
            f << s;
        }
        // The alarm stream: the main stream's record carries it as "AlarmStream".
        Form alarmStream;
        alarmStream.page = 815;
        alarmStream.nav = alarmStream.title = 6177;
        // Taken by value, since the key is renamed below while the list is a temporary. Both
        // skipped keys come from the common list; AudioSwitch is also the one key there with a
        // shownIf, so no condition is left that would need the prefix.
        for (Key k : encodingKeys(false)) {
            if (k.key == QLatin1String("AudioSwitch") || k.key == QLatin1String("ProfileLevel"))
                continue;
            k.key = QStringLiteral("AlarmStream.") + k.key;
            alarmStream.keys << k;
        }
        f << alarmStream;
        const QList<QPair<int, int>> contacts = {{0, 6132}, {1, 6133}, {2, 6056}};
        // The newer inputs take the entry of the older ones on devices that answer them.
        Form newIo;
        newIo.page = 808;
        newIo.nav = newIo.title = 6128;
        newIo.channelInputs = true;
        newIo.replaces = 518;
        // LinkFlag packs three switches into one number, and the order of its bits differs from
        // that of the labels' IDs: bit 0 is 6016, bit 1 is 6018, bit 2 is 6017. A value of 5 sets
        // 6016 and 6017.
        newIo.keys << choice("IoAlarmSet", 6131, contacts)
                   << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                   << sw("Record", 6014)
                   << choice("RecordDelayTime", 6015, {{0, 6074}, {1, 6075}, {2, 6076}, {3, 6077}})
                   << special("RecordChannel", Editor::ChannelBits, 6142) << masked(sw("LinkFlag", 6016), 1)
                   << masked(sw("LinkFlag", 6018), 2) << masked(sw("LinkFlag", 6017), 4) << sw("AlarmOut", 6019)
                   << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                   << special("AlarmOutManager.0", Editor::OutputBits, 6021)
                   << special("AlarmOutManager.1", Editor::ChannelBits, 6143)
                   << special("AlarmOutManager.2", Editor::ChannelBits, 6144)
                   << special("LinkagePtzPresetIndex", Editor::PtzActions, 6178);
        f << newIo;
        // A device of one alarm output answers no list of its outputs, yet
        // the record keeps that output's switch there: the save sends it.
        Key ioOutputs{QStringLiteral("AlarmOutManager"), Editor::Outputs, 6021, {}, 0, 1, 0, Dynamic::None, {}};
        ioOutputs.builtFrom = QStringLiteral("AlarmOut");
        Form ioForm;
        ioForm.page = 518;
        ioForm.nav = ioForm.title = 6128;
        ioForm.keys << choice("IoAlarmSet", 6131, contacts) << choice("AlarmIO", 6134, {{0, 6135}, {1, 6136}})
                << choice("BuzzerMooTime", 6013, {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}})
                << sw("Record", 6014)
                << choice("RecordDelayTime", 6015, {{0, 6074}, {1, 6075}, {2, 6076}, {3, 6077}})
                << sw("ShowMessage", 6016) << sw("FullScreen", 6017) << sw("SendEmail", 6018) << sw("AlarmOut", 6019)
                << choice("AlarmOutTime", 6020, {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}})
                << ioOutputs << sw("PushSwitch", 6022) << sw("FtpLink", 6023) << sw("Snapshot", 6119);
        f << ioForm;
        Form sensors;
        sensors.page = 818;
        sensors.nav = sensors.title = 6130;
        sensors.single = true;
        sensors.keys << sw("DispatchedFlag", 6137);
        // The labels are two runs of 16 IDs that adjoin, 6145 to 6160 for the names and 6161 to
        // 6176 for the switches. More sensors would make the first run read the texts of the
        // second.
        for (int s = 0; s < 16; ++s) {
            Key name = text("", 0, 64);
            name.key = QStringLiteral("SensorName.%1").arg(s);
            name.label = 6145 + s;
            Key armed = sw("", 6137);
            armed.key = QStringLiteral("ChangeDispatched.%1").arg(s);
            armed.label = 6161 + s;
            sensors.keys << name << armed;
        }
        f << sensors;
        Form backup;
        backup.page = 161121;
        backup.nav = backup.title = 6120;
        // This form has no keys; the flag is what tells the client to show the backup page.
        backup.backup = true;
        f << backup;
        // Appends the elements of the returned list, not the list as one item. The order here is
        // the order of the pages in the JSON, and for a page number used twice it decides which
        // form formOf() finds.
        f << channelForms();
        f << scheduleForms();
        f << snapshotForms();
        f << recorderForms();
        f << networkForms();
        f << pushForms();
        f << systemForms();
        f << platformForms();
        f << smartForms();
        return f;
    }();
    return all;
}

// Linear search that returns the first form with the number: for 587 that is the image form, not
// the camera modes. The pointer leads into the static list and stays valid; nullptr means no form
// has the page.
const Form* formOf(int page)
{
    for (const Form& f : forms())
        if (f.page == page)
            return &f;
    return nullptr;
}

// Returns pairs of stored value and text. index picks one output's mask and matters for
// OutputResolution and OutputLayout alone. Dynamic::None gives an empty list.
QList<QPair<int, QString>> dynamicChoices(Dynamic d, const QJsonObject& rec, int index)
{
    QList<QPair<int, QString>> out;
    switch (d) {
    case Dynamic::SnapshotResolution: {
        // The chosen stream's three entries; an entry of no size is not offered.
        const bool sub = rec.value(QStringLiteral("StreamType")).toInt() == 1;
        const QJsonArray w = rec.value(sub ? QStringLiteral("SubResolutionWidth") : QStringLiteral("MainResolutionWidth")).toArray();
        const QJsonArray h = rec.value(sub ? QStringLiteral("SubResolutionHeight") : QStringLiteral("MainResolutionHeight")).toArray();
        // k stays the stored value even when an entry is skipped: with sizes 704x576, 0x0 and
        // 352x288 the values offered are 0 and 2. The bounds also cover lists shorter than three.
        for (int k = 0; k < 3 && k < w.size() && k < h.size(); ++k)
            if (w.at(k).toInt() > 0 && h.at(k).toInt() > 0)
                out << qMakePair(k, QStringLiteral("%1x%2").arg(w.at(k).toInt()).arg(h.at(k).toInt()));
        break;
    }
    case Dynamic::FtpPicture: {
        // The device's picture codes; the smallest is 176x120 under NTSC.
        const bool ntsc = rec.value(QStringLiteral("VideoFormat")).toInt() != 0;
        // Sorted by size for the reader, not by code. The code is what the record stores.
        const QPair<int, const char*> sizes[] = {{22, "1920x1080"}, {3, "1280x720"}, {13, "1024x768"},
                                                 {12, "640x480"},   {11, "320x240"}, {4, ntsc ? "176x120" : "176x144"}};
        for (const auto& s : sizes)
            out << qMakePair(s.first, QString::fromLatin1(s.second));
        break;
    }
    case Dynamic::OutputResolution: {
        static const char* const names[] = {"800x600",  "1024x768",  "1280x1024", "1440x900",  "1280x720", "1920x1080",
                                            "1680x1050", "1600x1200", "1920x1200", "2560x1440", "3840x2160"};
        const quint32 mask = quint32(jsonWhole(rec.value(QStringLiteral("ResolutionMask")).toArray().at(index)));
        // A bit in the mask offers the name at the same position: a mask of 0x21 gives 800x600 and
        // 1920x1080.
        for (int r = 0; r < 11; ++r)
            if (mask & (1u << r))
                out << qMakePair(r, QString::fromLatin1(names[r]));
        break;
    }
    case Dynamic::OutputLayout: {
        const quint32 mask = quint32(jsonWhole(rec.value(QStringLiteral("SplitModeMask")).toArray().at(index)));
        // The mode is the position in outputLayoutWindows(), and the text shows its number of
        // windows. The shift works on 32 bits, so that table can have at most 32 modes.
        for (int m = 0; m < outputLayoutWindows().size(); ++m)
            if (mask & (1u << m))
                out << qMakePair(m, LoadStringFromID(6840).arg(outputLayoutWindows().at(m)));
        break;
    }
    case Dynamic::ZeroBitrate: {
        // A table apart from kBitrateSteps, although the first 23 entries agree: code 23 means
        // 6144 here and 5120 there. The two must not be merged.
        static const int kbits[] = {32,  48,  64,  80,  96,  128,  160,  192,  224,  256,  320,  384, 448,
                                    512, 640, 768, 896, 1024, 1280, 1536, 1792, 2048, 4096, 6144, 8192};
        for (int b = 0; b < 25; ++b)
            out << qMakePair(b, LoadStringFromID(6811).arg(kbits[b]));
        break;
    }
    case Dynamic::TimeZone: {
        // The device's zone codes 0 to 33, by their offsets from GMT in minutes.
        static const int offsets[] = {-720, -660, -600, -540, -480, -420, -360, -300, -270, -240, -210, -180,
                                      -120, -60,  0,    60,   120,  180,  210,  240,  270,  300,  330,  345,
                                      360,  390,  420,  480,  540,  570,  600,  660,  720,  780};
        for (int z = 0; z < int(sizeof offsets / sizeof offsets[0]); ++z) {
            const int m = offsets[z];
            // The sign is written apart, so hours and minutes are taken from the absolute value:
            // code 8 is -270 and gives GMT-04:30, code 23 is 345 and gives GMT+05:45.
            out << qMakePair(z, m == 0 ? QStringLiteral("GMT")
                                       : QStringLiteral("GMT%1%2:%3")
                                             .arg(QLatin1Char(m < 0 ? '-' : '+'))
                                             .arg(qAbs(m) / 60, 2, 10, QLatin1Char('0'))
                                             .arg(qAbs(m) % 60, 2, 10, QLatin1Char('0')));
        }
        break;
    }
    case Dynamic::NtpServer: {
        // An index into the device's own list of servers (its names are the
        // device's), or 255 (read as -1) for the server named in the text.
        // The record is the "NtpSet" object the key is in.
        out << qMakePair(-1, LoadStringFromID(9954));
        const int shown = rec.value(QStringLiteral("NtpIPAddr")).toInt();
        // The list has at least five entries and reaches further when the record already uses a
        // later server: 7 offers the indexes 0 to 7, so the current value can be shown. With -1 it
        // stays at five.
        const int last = qMax(kNtpListShown - 1, shown);
        // The bound keeps 255 out of the indexes, as that number stands for the server named in
        // the text.
        for (int i = 0; i <= last && i < 255; ++i)
            out << qMakePair(i, LoadStringFromID(9955).arg(i + 1));
        break;
    }
    case Dynamic::MosaicChannel:
        for (int c = 0; c < 64; ++c)
            out << qMakePair(c, LoadStringFromID(6841).arg(c + 1));
        // 255 lies outside the channels 0 to 63 and has a text of its own.
        out << qMakePair(255, LoadStringFromID(6842));
        break;
    case Dynamic::Resolution: {
        // The record's count is held to 0 to 8, so a strange or missing number can neither loop
        // for long nor run backwards.
        const int n = qBound(0, rec.value(QStringLiteral("Num")).toInt(), 8);
        for (int k = 0; k < n; ++k)
            out << qMakePair(k, QStringLiteral("%1x%2").arg(itemAt(rec, "ResolutionWidth", k)).arg(itemAt(rec, "ResolutionHight", k)));
        break;
    }
    case Dynamic::Encoding: {
        QList<int> v;
        // Maps the device's code to positions in the names below. Unknown codes get H.264 and
        // H.265.
        switch (rec.value(QStringLiteral("UsedEncType")).toInt()) {
        case 1: v = {0}; break;
        case 2: v = {1}; break;
        case 6: v = {0, 3}; break;
        case 7: v = {1, 4}; break;
        case 8: v = {0, 1, 3, 4}; break;
        case 9: v = {0, 3}; break;
        default: v = {0, 1}; break;
        }
        // MJPEG depends on a separate flag and is added last: UsedEncType 7 with UseJPEG 1 offers
        // H.265, H.265+ and MJPEG.
        if (rec.value(QStringLiteral("UseJPEG")).toInt() == 1)
            v << 2;
        static const QString names[] = {QStringLiteral("H.264"), QStringLiteral("H.265"), QStringLiteral("MJPEG"),
                                        QStringLiteral("H.264+"), QStringLiteral("H.265+")};
        for (int e : v)
            out << qMakePair(e, names[e]);
        break;
    }
    case Dynamic::BitrateStep: {
        // The steps allowed differ by resolution, so the mask is taken at the chosen index. It is
        // read as a double because toInt() gives 0 for a number beyond the int range, and a mask
        // with bit 31 set is one.
        const int res = rec.value(QStringLiteral("ResolutionsetIndex")).toInt();
        const quint32 mask = quint32(rec.value(QStringLiteral("BitrateRange")).toArray().at(res).toObject()
                                         .value(QStringLiteral("item")).toDouble());
        for (int i = 0; i < 30; ++i)
            if (mask & (1u << i))
                out << qMakePair(i, QStringLiteral("%1 kbps").arg(kBitrateSteps[i]));
        break;
    }
    case Dynamic::AudioEncoding: {
        static const char* const names[] = {"G.711 A-law", "G.711 mu-law", "ADPCM",        "G.726 16 kbit/s",
                                            "G.726 24 kbit/s", "G.726 32 kbit/s", "G.726 40 kbit/s", "AAC"};
        // No list from the device: the first seven are offered.
        const quint32 support = quint32(rec.value(QStringLiteral("AdecEncodingSupport")).toInt());
        // With a mask of 0x82 the entries are G.711 mu-law and AAC; with 0 AAC is left out, being
        // the eighth.
        for (int i = 0; i < 8; ++i)
            if (support ? (support & (1u << i)) : i < 7)
                out << qMakePair(i, QString::fromLatin1(names[i]));
        break;
    }
    case Dynamic::SampleRate: out << qMakePair(0, QStringLiteral("8 kHz")) << qMakePair(1, QStringLiteral("16 kHz")); break;
    case Dynamic::MosaicSize: {
        // Bit 4: the device does not offer the largest blocks.
        const bool no64 = rec.value(QStringLiteral("mosaicLevel")).toInt() & 0x10;
        // Level i stands for blocks of 8 << i pixels: 8, 16, 32 and 64. rectSetOf() computes the
        // block with the same shift.
        for (int i = 0; i < (no64 ? 3 : 4); ++i)
            out << qMakePair(i, QStringLiteral("%1 px").arg(8 << i));
        break;
    }
    case Dynamic::LevelDown8:
        // The sensor's codes 0 to 7 read as levels 8 down to 1.
        for (int i = 0; i < 8; ++i)
            out << qMakePair(i, QString::number(8 - i));
        break;
    case Dynamic::None: break;
    }
    return out;
}

// Names the fields whose change calls for a new list; formsAsJson sends them as "follows".
// Encoding reads UsedEncType and UseJPEG, but these are not among the encoding page's keys and so
// cannot be edited there.
QStringList dynamicInputs(Dynamic d)
{
    switch (d) {
    case Dynamic::SnapshotResolution: return {QStringLiteral("StreamType")};
    case Dynamic::BitrateStep: return {QStringLiteral("ResolutionsetIndex")};
    case Dynamic::FtpPicture: return {QStringLiteral("VideoFormat")};
    default: return {};
    }
}

namespace {

// Pages whose device has no factory defaults to read: asked for them, the
// page reads the current values again, so the client offers no Default.
bool hasNoFactoryDefaults(int page)
{
    // Searched by page number, and a page not listed is offered a Default. A new form whose device
    // keeps no defaults has to be entered here.
    static const int pages[] = {529, 530, 547, 558, 563, 564, 581, 591, 592, 601, 701, 702, 708, 711, 713, 714,
                                804, 807, 809, 810, 817, 818, 819, 822, 823, 827, 872};
    return std::find(std::begin(pages), std::end(pages), page) != std::end(pages);
}

} // namespace

namespace {

QJsonObject buildFormsAsJson();

} // namespace

// The same for every window until the texts change: under a sanitizer its
// build took a tenth of a second at each opening of the built-in client.
QJsonObject formsAsJson()
{
    static std::mutex lock;
    // Starts at -1 so that the first call builds, as long as no real generation has that number.
    static int generation = -1;
    static QJsonObject built;
    // Held during the build too: a second caller waits and gets the finished object instead of
    // building it again.
    std::lock_guard<std::mutex> hold(lock);
    // Read before the build. If the language changes meanwhile, the older number is stored and the
    // next call builds again.
    const int now = XmlLanguageGeneration();
    if (generation != now) {
        built = buildFormsAsJson();
        generation = now;
    }
    // The copy is made while the lock is still held. Qt shares the data between copies, so handing
    // it out costs little.
    return built;
}

namespace {

QJsonObject buildFormsAsJson()
{
    // Indexed by the value of Editor, so the names have to follow the order of the enumerators.
    static const char* const editors[] = {"switch", "choice", "number", "text", "password", "readonly", "grid", "outputs",
                                          "ptzrows", "time", "maskgrid", "restore", "status",
                                          "colour", "rects", "heading", "arearects", "channelbits", "ptzactions",
                                          "outputbits", "polygon", "arearect", "week",
                                          "address", "file", "rules", "decimal", "pem", "integer"};
    // Compares the number of names with the last enumerator, Integer. It catches a forgotten name,
    // not a wrong order, and has to name the new last one when an editor is added after Integer.
    static_assert(sizeof editors / sizeof editors[0] == size_t(Editor::Integer) + 1, "a name per editor");
    QJsonArray pages;
    for (const Form& f : forms()) {
        QJsonArray keys;
        for (const Key& k : f.keys) {
            // Key, editor and label are sent for each key; most of the rest goes out when it
            // differs from its default, which keeps the JSON small. Where 0 is a real value, as in
            // hiddenValue or channel, the default is below 0 and the test is >= 0.
            QJsonObject o{{QStringLiteral("key"), k.key},
                          {QStringLiteral("editor"), QLatin1String(editors[int(k.editor)])},
                          {QStringLiteral("label"), LoadStringFromID(k.label)}};
            if (k.labelArg)
                o[QStringLiteral("label")] = LoadStringFromID(k.label).arg(k.labelArg);
            if (k.editor == Editor::Number || k.editor == Editor::Status) {
                o[QStringLiteral("min")] = k.min;
                o[QStringLiteral("max")] = k.max;
            }
            if (k.editor == Editor::Integer) {
                // JSON numbers are doubles, which hold whole numbers exactly up to 2 to the power
                // of 53.
                o[QStringLiteral("min")] = double(k.low);
                o[QStringLiteral("max")] = double(k.high);
            }
            if (k.readOnly)
                o[QStringLiteral("readOnly")] = true;
            if (k.readOnlyInFirst)
                o[QStringLiteral("readOnlyInFirst")] = true;
            if (k.bytes)
                o[QStringLiteral("bytes")] = k.bytes;
            if (k.savePage)
                o[QStringLiteral("curPage")] = k.savePage;
            QJsonArray ch;
            for (const auto& c : k.choices)
                ch.append(QJsonObject{{QStringLiteral("value"), c.first}, {QStringLiteral("text"), LoadStringFromID(c.second)}});
            if (!ch.isEmpty())
                o[QStringLiteral("choices")] = ch;
            // When the record shows the key, and how its value is read.
            if (k.dynamic != Dynamic::None) {
                // Sent as the number of the enumerator, so reordering Dynamic changes what the
                // receiver sees. index goes along for lists that depend on the output.
                o[QStringLiteral("dynamic")] = int(k.dynamic);
                o[QStringLiteral("index")] = k.index;
                const QStringList inputs = dynamicInputs(k.dynamic);
                if (!inputs.isEmpty())
                    o[QStringLiteral("follows")] = QJsonArray::fromStringList(inputs);
            }
            if (!k.shownIf.isEmpty()) {
                o[QStringLiteral("shownIf")] = k.shownIf;
                // 0 is sent as a value to compare with, but not as a minimum, which would exclude
                // nothing.
                if (k.shownValue >= 0)
                    o[QStringLiteral("shownValue")] = k.shownValue;
                if (k.shownMin > 0)
                    o[QStringLiteral("shownMin")] = k.shownMin;
            }
            if (!k.hideIf.isEmpty()) {
                // The mask goes out with its field even when it is 0; lockIf and lockMask below
                // follow the same rule.
                o[QStringLiteral("hideIf")] = k.hideIf;
                o[QStringLiteral("hideMask")] = k.hideMask;
            }
            if (!k.lockIf.isEmpty()) {
                o[QStringLiteral("lockIf")] = k.lockIf;
                o[QStringLiteral("lockMask")] = k.lockMask;
            }
            if (k.onlyKind)
                o[QStringLiteral("onlyKind")] = k.onlyKind;
            if (k.exceptKind)
                o[QStringLiteral("exceptKind")] = k.exceptKind;
            if (k.hiddenValue >= 0)
                o[QStringLiteral("hiddenValue")] = k.hiddenValue;
            if (!k.rangeBy.isEmpty())
                o[QStringLiteral("rangeBy")] = k.rangeBy;
            if (k.maxTimes)
                o[QStringLiteral("maxTimes")] = k.maxTimes;
            if (k.valueMask)
                o[QStringLiteral("valueMask")] = k.valueMask;
            if (k.deviceWide)
                o[QStringLiteral("deviceWide")] = true;
            if (!k.changedFlag.isEmpty())
                o[QStringLiteral("changedFlag")] = k.changedFlag;
            if (!k.setsOnEdit.isEmpty()) {
                QJsonObject sets;
                // The pairs become members of one object, so of two with the same name the later
                // one stays.
                for (const auto& m : k.setsOnEdit)
                    sets[m.first] = m.second;
                o[QStringLiteral("setsOnEdit")] = sets;
            }
            if (!k.builtFrom.isEmpty())
                o[QStringLiteral("builtFrom")] = k.builtFrom;
            if (k.channel >= 0)
                o[QStringLiteral("channel")] = k.channel;
            if (k.position >= 0)
                o[QStringLiteral("position")] = k.position;
            if (k.pirValue >= 0)
                o[QStringLiteral("pirValue")] = k.pirValue;
            if (k.shape != RuleShape::None)
                o[QStringLiteral("shape")] = int(k.shape);
            QJsonArray kinds;
            for (const WeekKind& wk : k.kinds)
                kinds.append(QJsonObject{{QStringLiteral("key"), wk.key},
                                         {QStringLiteral("lo"), wk.lo},
                                         {QStringLiteral("hi"), wk.hi},
                                         {QStringLiteral("label"), LoadStringFromID(wk.label)},
                                         {QStringLiteral("pageBit"), wk.pageBit},
                                         {QStringLiteral("exceptKind"), wk.exceptKind}});
            if (!kinds.isEmpty()) {
                o[QStringLiteral("kinds")] = kinds;
                // Sent for a week editor alone, the one that has kinds.
                o[QStringLiteral("exclusive")] = k.exclusive;
            }
            QJsonArray need;
            for (const auto& n : k.needBits)
                need.append(QJsonArray{n.first, n.second});
            if (!need.isEmpty())
                o[QStringLiteral("needBits")] = need;
            keys.append(o);
        }
        QJsonArray items, itemKeys;
        // items holds text IDs and is translated, while itemKeys holds names from the record and
        // goes out as it is.
        for (int t : f.items)
            items.append(LoadStringFromID(t));
        for (const QString& k : f.itemKeys)
            itemKeys.append(k);
        QJsonObject page{{QStringLiteral("page"), f.page},
                         {QStringLiteral("title"), LoadStringFromID(f.title)},
                         {QStringLiteral("nav"), LoadStringFromID(f.nav)},
                         {QStringLiteral("keys"), keys}};
        // Adds a member when its condition holds. The arguments are evaluated either way, so the
        // text for an ID of 0 is looked up and then dropped.
        const auto put = [&page](const char* name, const QJsonValue& v, bool when) {
            if (when)
                page[QLatin1String(name)] = v;
        };
        put("group", LoadStringFromID(f.group), f.group != 0);
        put("groupId", f.group, f.group != 0);
        put("items", items, !items.isEmpty());
        put("itemKeys", itemKeys, !itemKeys.isEmpty());
        put("listKey", f.listKey, !f.listKey.isEmpty());
        put("single", true, f.single);
        put("readOnly", true, f.readOnly);
        // Decided by page number and not by a field of the form, so forms that share a page share
        // the answer.
        put("noDefaults", true, hasNoFactoryDefaults(f.page));
        put("confirmSave", LoadStringFromID(f.confirmSave), f.confirmSave != 0);
        put("tabOf", f.tabOf, f.tabOf != 0);
        put("tab", LoadStringFromID(f.tab), f.tab != 0);
        put("askedWithData", true, f.askedWithData);
        put("saveAsObject", true, f.saveAsObject);
        put("presentIf", f.presentIf, !f.presentIf.isEmpty());
        // Depends on presentIf and not on its own ID, as the text has a use just where a page can
        // be absent.
        put("absentText", LoadStringFromID(f.absentText), !f.presentIf.isEmpty());
        put("backup", true, f.backup);
        put("channelInputs", true, f.channelInputs);
        put("replaces", f.replaces, f.replaces != 0);
        put("fallback", f.fallback, f.fallback != 0);
        put("saveOnly", f.saveOnly, f.saveOnly != 0);
        put("onlyKind", f.onlyKind, f.onlyKind != 0);
        put("exceptKind", f.exceptKind, f.exceptKind != 0);
        put("saveDayArrays", true, f.saveDayArrays);
        put("own", f.own, f.own != 0);
        put("channelKey", f.channelKey, !f.channelKey.isEmpty());
        put("queryData", f.queryData, !f.queryData.isEmpty());
        put("together", QJsonArray::fromStringList(f.together), !f.together.isEmpty());
        put("togetherText", LoadStringFromID(f.togetherText), f.togetherText != 0);
        put("grow", QJsonObject{{QStringLiteral("key"), f.growKey}, {QStringLiteral("max"), f.growMax},
                                {QStringLiteral("entry"), f.growEntry}, {QStringLiteral("limitKey"), f.growLimitKey},
                                {QStringLiteral("emptyKey"), f.growEmptyKey}}, !f.growKey.isEmpty());
        pages.append(page);
    }
    return QJsonObject{{QStringLiteral("pages"), pages}};
}

// Follows the path one part per call, i being the part in turn. For "item.1.Rotate" it goes into
// the member item, its second element, then Rotate. Undefined means the path does not exist, which
// differs from a null stored there.
QJsonValue valueIn(const QJsonValue& at, const QStringList& path, int i)
{
    if (i == path.size())
        return at;
    // A part that reads as a number is taken as an array index, so an object's member with a name
    // like "0" cannot be reached.
    bool isIndex = false;
    const int index = path.at(i).toInt(&isIndex);
    if (isIndex)
        return at.isArray() && index >= 0 && index < at.toArray().size() ? valueIn(at.toArray().at(index), path, i + 1)
                                                                          : QJsonValue(QJsonValue::Undefined);
    return at.isObject() && at.toObject().contains(path.at(i)) ? valueIn(at.toObject().value(path.at(i)), path, i + 1)
                                                                : QJsonValue(QJsonValue::Undefined);
}

// Writes only where the path exists in an array: elements are never added.
QJsonValue withValue(const QJsonValue& at, const QStringList& path, int i, const QJsonValue& v)
{
    // The end of the path: the new value takes the place of the old one, and the calls above put
    // it into their copies on the way back.
    if (i == path.size())
        return v;
    bool isIndex = false;
    const int index = path.at(i).toInt(&isIndex);
    if (isIndex) {
        QJsonArray a = at.toArray();
        // An index outside the array leaves the array as it is.
        if (index >= 0 && index < a.size())
            a[index] = withValue(a.at(index), path, i + 1, v);
        return a;
    }
    // Unlike elements, members are created: writing "a.b" into an empty object gives {"a": {"b":
    // v}}.
    QJsonObject o = at.toObject();
    o[path.at(i)] = withValue(o.value(path.at(i)), path, i + 1, v);
    return o;
}

} // namespace

// Gives an Undefined value for a key the record lacks. Callers that go on with toInt() or
// toArray() then get 0 or an empty array.
QJsonValue valueOf(const QJsonObject& rec, const QString& key)
{
    return valueIn(rec, key.split(QLatin1Char('.')), 0);
}

// Builds a changed copy of the record and assigns it back. The key has to start with a member
// name, since the record at the top is an object and an index finds no array there.
void setValue(QJsonObject& rec, const QString& key, const QJsonValue& v)
{
    rec = withValue(rec, key.split(QLatin1Char('.')), 0, v).toObject();
}

// The size of the grid follows from VideoCoverNum. For 6 and 24 the cells come to eight times the
// number: 6 x 8 is 48 and 12 x 16 is 192. A missing field takes the default.
QPair<int, int> maskGridOf(const QJsonObject& rec)
{
    switch (rec.value(QStringLiteral("VideoCoverNum")).toInt()) {
    case 6: return qMakePair(6, 8);
    case 24: return qMakePair(12, 16);
    default: return qMakePair(15, 15);
    }
}

// Tells an editor how the rectangles under a key are stored: the names of their fields, how many
// there are and, for mosaics, the size of the frame they are counted in.
RectSet rectSetOf(const Key& k, const QJsonObject& rec)
{
    RectSet r;
    if (k.key == QLatin1String("roi")) {
        r.count = 8;
        r.x = QStringLiteral("Rect_x");
        r.y = QStringLiteral("Rect_y");
        r.w = QStringLiteral("Rect_w");
        r.h = QStringLiteral("Rect_h");
        r.on = QStringLiteral("RoiSwitch");
    } else {
        r.x = QStringLiteral("x");
        r.y = QStringLiteral("y");
        r.w = QStringLiteral("w");
        r.h = QStringLiteral("h");
        r.on = QStringLiteral("CoverSwitch");
        if (k.key == QLatin1String("VideoCoverArea2")) {
            // Mosaic rectangles count blocks of the chosen size on the stated picture.
            r.count = 4;
            // & 3 drops the flag in bit 4: 0x12 is level 2, so a block has 32 pixels. A picture
            // without a stated size counts as 1920x1080, which gives 60 by 33 blocks, the part of
            // a block at the edge being cut off.
            const int block = 8 << (rec.value(QStringLiteral("mosaicLevel")).toInt() & 3);
            const int w = rec.value(QStringLiteral("resWidth")).toInt(), h = rec.value(QStringLiteral("resHeight")).toInt();
            // At least one block, so that a picture smaller than a block does not yield a frame of
            // 0.
            r.frameWidth = qMax(1, (w > 0 ? w : 1920) / block);
            r.frameHeight = qMax(1, (h > 0 ? h : 1080) / block);
        } else {
            const int n = rec.value(QStringLiteral("VideoCoverNum")).toInt();
            // 0, a negative or a missing number means 4 rectangles; more than 8 are cut to 8.
            r.count = n <= 0 ? 4 : qMin(n, 8);
        }
    }
    // The count is a limit, and the record has the last word: with a shorter array the editor gets
    // fewer, with none it gets 0. setValue() adds no elements, so further rectangles could not be
    // stored.
    r.count = qMin(r.count, valueOf(rec, k.key).toArray().size());
    return r;
}

// Shortens the text to at most this many UTF-8 bytes without splitting a character. With a limit
// of 4, "é€" gives "é": it takes 2 bytes, and the 3 of the euro sign would make 5.
QString capUtf8(const QString& text, int bytes)
{
    QString out;
    int used = 0;
    for (int i = 0; i < text.size();) {
        // Characters outside the basic plane take two QChars, which have to be converted together
        // to give their four bytes.
        const int n = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QString ch = text.mid(i, n);
        const int b = ch.toUtf8().size();
        // Stops at the first character that does not fit instead of trying later, shorter ones, so
        // the result is the beginning of the text.
        if (used + b > bytes)
            break;
        out += ch;
        used += b;
        i += n;
    }
    return out;
}

// Finds the first record in which two enabled rows send the same PTZ channel to different presets,
// and returns its index, or -1 if there is none. Rows for channel 2 with presets 1 and 5 clash;
// the same preset twice does not.
int ptzRowsClash(const QJsonArray& records)
{
    for (int i = 0; i < records.size(); ++i) {
        const QJsonObject rec = records.at(i).toObject();
        const QJsonArray en = rec.value(QStringLiteral("AlarmLinkPtzEnable")).toArray();
        const QJsonArray chn = rec.value(QStringLiteral("AlarmLinkagePtzChn")).toArray();
        const QJsonArray pre = rec.value(QStringLiteral("LinkagePtzPointIndex")).toArray();
        // Compares each pair of rows once, within the number of rows shown. Arrays may be shorter:
        // a missing element reads as 0, which counts as not enabled.
        for (int a = 0; a < kPtzRowsShown; ++a)
            for (int b = a + 1; b < kPtzRowsShown; ++b)
                if (en.at(a).toInt() && en.at(b).toInt() && chn.at(a).toInt() == chn.at(b).toInt() &&
                    pre.at(a).toInt() != pre.at(b).toInt())
                    return i;
    }
    return -1;
}

} // namespace paramform
