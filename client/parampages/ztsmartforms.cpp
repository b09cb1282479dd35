// The forms of the sound and lens occlusion alarms and of the smart
// analysis pages.
#include "ztparamforms.h"

#include <utility>

namespace paramform {

namespace {

using namespace keys;

// Takes the key by value and returns the changed copy, so it can wrap choice() or num() inside a
// << chain. Each call adds a pair to needBits, so wrapping twice keeps both conditions.
Key shownWith(Key k, const char* member, int bits)
{
    k.needBits << qMakePair(QString::fromLatin1(member), bits);
    return k;
}

// Unlike shownWith(), this holds a single condition: a second call replaces hideIf and hideMask
// instead of adding to them.
Key hiddenBy(Key k, const char* member, int mask)
{
    k.hideIf = QString::fromLatin1(member);
    k.hideMask = mask;
    return k;
}

// Lets several rows share one member, each with its own bits. The human page has two DetectType
// rows with masks 1 and 2, so a value of 3 means both are on.
Key masked(Key k, int mask)
{
    k.valueMask = mask;
    return k;
}

Key outputs(const char* key)
{
    Key k = make(QString::fromLatin1(key), Editor::Outputs, 6021);
    k.max = 1;
    return k;
}

// The key string serves twice, as the row's key and as the first name in its one WeekKind. The
// label argument goes to that kind, while the row itself is always labelled 8456.
Key week(const char* key, const char* lo, const char* hi, int label)
{
    Key k = make(QString::fromLatin1(key), Editor::Week, 8456);
    k.kinds << WeekKind{QLatin1String(key), QLatin1String(lo), QLatin1String(hi), label, -1, 0};
    return k;
}

// A ruleKind of 0 or more ties the row to that value of RuleKind, so it has to match a value in
// the page's RuleKind choice. The default -1 leaves the row without a condition, for pages that
// have no such choice.
Key rules(const char* key, RuleShape shape, int label, int ruleKind = -1)
{
    Key k = make(QString::fromLatin1(key), Editor::Rules, label);
    k.shape = shape;
    // The face and human pages draw areas or lines, as "RuleKind" says.
    if (ruleKind >= 0) {
        k.shownIf = QStringLiteral("RuleKind");
        k.shownValue = ruleKind;
    }
    return k;
}

// In these lists each pair is the stored value, then the label id. They are built during static
// initialization, so smartForms() must not be called from a static initializer in another source
// file, where they may not exist yet.
const QList<QPair<int, int>> kBuzzer = {{0, 6056}, {1, 6057}, {2, 6058}, {3, 6059}, {4, 6073}};
// Not interchangeable with kLongHold, though both serve AlarmOutTime: label 6057 is value 1 here
// and value 0 there, so a swapped list would show and save a different time.
const QList<QPair<int, int>> kSmartHold = {{0, 6340}, {1, 6057}, {2, 6058}, {3, 6074}};
const QList<QPair<int, int>> kLongHold = {{0, 6057}, {1, 6058}, {2, 6059}, {3, 6073}};
const QList<QPair<int, int>> kLongRecord = {{0, 6057}, {1, 6074}, {2, 6075}, {3, 6076}, {4, 6077}};

// The linkage of the smart records: the same members on all their pages.
QList<Key> smartLinkage()
{
    QList<Key> k;
    // The last delay is stored as 254, not 4, so a row's place in the list must not be taken for
    // its value. Record and SendEmail here are RecordSwitch and EmailLink on the sound and lens
    // pages, so those cannot use this list.
    k << choice("BuzzerMooTime", 6013, kBuzzer) << choice("AlarmOutTime", 6020, kSmartHold)
      << choice("RecordDelayTime", 6015, {{0, 6340}, {1, 6057}, {2, 6058}, {3, 6074}, {254, 6341}})
      << outputs("AlarmOutManager") << sw("Record", 6014) << sw("ShowMessage", 6016) << sw("SendEmail", 6018)
      << sw("FullScreen", 6017) << sw("PushSwitch", 6022) << sw("FtpLink", 6023) << sw("sendToFTP", 6342)
      << sw("FtpVideoLink", 6343) << sw("CloudPicUpload", 6344) << sw("CloudVideoUpload", 6345)
      << sw("IVALines", 6346) << sw("DrawLineEnable", 6347);
    return k;
}

// The function's switch: "on together with the PIR sensor" only where the channel has one.
Key functionSwitch()
{
    Key k = choice("ChnSwitch", 6010, {{0, 6056}, {1, 6010}, {2, 6348}});
    // Has to equal the value of the third choice above, the one labelled 6348; if that choice is
    // renumbered, this must follow.
    k.pirValue = 2;
    return k;
}

Form smart(int page, int nav)
{
    Form f;
    f.page = page;
    f.group = 6301;
    f.nav = f.title = nav;
    return f;
}

} // namespace

// Builds the list anew on each call. A form is copied into it by f <<, so its keys have to be
// complete before that line; rows added to the local variable afterwards would not reach the
// caller.
QList<Form> smartForms()
{
    QList<Form> f;
    Form sound;
    sound.page = 861;
    sound.group = 6300;
    sound.nav = sound.title = 6302;
    sound.keys << sw("AudioAlarmSwitch", 6010) << sw("AudioInputEnable", 6320) << num("SoundIntensity", 6321, 1, 100)
               << sw("RiseSwitch", 6322) << num("RiseSensitivity", 6323, 1, 100) << sw("DeclineSwitch", 6324)
               << num("DeclineSensitivity", 6325, 1, 100) << week("Sound", "SoundLo", "SoundHi", 6302)
               << choice("BuzzerMooTime", 6013, kBuzzer) << sw("AlarmOut", 6019)
               << choice("AlarmOutTime", 6020, kLongHold) << outputs("AlarmOutManager") << sw("RecordSwitch", 6014)
               << choice("RecordDelayTime", 6015, kLongRecord) << sw("ShowMessage", 6016) << sw("FullScreen", 6017)
               << sw("EmailLink", 6018) << sw("Snapshot", 6119) << sw("FtpUploadSwitch", 6023)
               << sw("sendToFTP", 6342) << sw("FtpVideoLink", 6343) << sw("CloudPicUpload", 6344)
               << sw("CloudVideoUpload", 6345);
    f << sound;
    Form lens;
    lens.page = 592;
    lens.group = 6300;
    lens.nav = lens.title = 6303;
    // The sensitivity choices run from value 5 down to 0, so place and value run in opposite
    // directions. Alarmout and LatchTime stand here for what the sound form calls AlarmOut and
    // AlarmOutTime.
    lens.keys << sw("ODSwitch", 6010)
              << choice("Sensitivity", 6011, {{5, 6330}, {4, 6331}, {3, 6332}, {2, 6333}, {1, 6334}, {0, 6335}})
              << choice("BuzzerMooTime", 6013, kBuzzer) << sw("Alarmout", 6019) << choice("LatchTime", 6020, kLongHold)
              << outputs("AlarmOutManager") << sw("RecordSwitch", 6014) << choice("RecordDelayTime", 6015, kLongRecord)
              << sw("ShowMessage", 6016) << sw("FullScreen", 6017) << sw("EmailLink", 6018) << sw("FtpLink", 6023)
              << sw("sendToFTP", 6342) << sw("FtpVideoLink", 6343) << sw("CloudPicUpload", 6344)
              << sw("CloudVideoUpload", 6345);
    f << lens;

    const QList<QPair<int, int>> sizes = {{0, 6254}, {1, 6349}, {2, 6253}};
    Form face = smart(706, 6304);
    // RuleRect and RuleLine are both in the form, and RuleKind picks the one to show. SnapModel is
    // numbered differently on the human page: label 6357 is 0 here but 1 there, and 6359 is 4 here
    // but 2 there.
    face.keys << functionSwitch() << choice("RuleKind", 6350, {{0, 6351}, {1, 6352}})
              << choice("RuleScene", 6353, {{0, 6354}, {1, 6355}}) << choice("Sensitive", 6011, sizes)
              << rules("RuleRect", RuleShape::Zones, 6351, 0) << rules("RuleLine", RuleShape::Lines, 6352, 1)
              << choice("SnapModel", 6356, {{0, 6357}, {2, 6358}, {4, 6359}})
              << num("SnapInterval", 6360, 1, 255) << choice("SnapNum", 6361, {{1, 6362}, {2, 6363}, {3, 6364}, {255, 6365}})
              << num("MinPixel", 6366, 32, 1080) << choice("MotionDet", 6367, {{0, 6368}, {1, 6369}})
              << choice("FaceType", 6370, {{0, 6371}, {1, 6372}, {2, 6373}}) << num("RollRange", 6374, 0, 180)
              << num("PitchRange", 6375, 0, 180) << num("YawRange", 6376, 0, 180) << num("BlurStage", 6377, 0, 100)
              << sw("FaceEnhance", 6378) << smartLinkage();
    f << face;
    Form human = smart(705, 6305);
    // Sensitive is a number from 0 to 100 here, while the face page offers three fixed choices
    // under the same member name.
    human.keys << functionSwitch() << choice("RuleKind", 6350, {{0, 6351}, {1, 6352}})
               << choice("RuleScene", 6353, {{0, 6354}, {1, 6355}}) << num("Sensitive", 6011, 0, 100)
               << masked(sw("DetectType", 6379), 1) << masked(sw("DetectType", 6380), 2)
               << rules("RuleRect", RuleShape::Zones, 6351, 0) << rules("RuleLine", RuleShape::Lines, 6352, 1)
               << choice("SnapModel", 6356, {{0, 6381}, {1, 6357}, {2, 6359}}) << num("SnapInterval", 6360, 1, 255)
               << choice("SnapNum", 6361, {{1, 6362}, {2, 6363}, {3, 6364}, {255, 6365}})
               << num("MinPixel", 6366, 64, 1080) << choice("MotionDet", 6367, {{0, 6368}, {1, 6369}})
               << smartLinkage();
    f << human;
    Form cross = smart(707, 6306);
    cross.keys << functionSwitch() << choice("RuleScene", 6353, {{0, 6354}, {1, 6355}})
               << choice("Sensitive", 6011, {{0, 6382}, {1, 6383}, {2, 6384}, {3, 6385}})
               << rules("RuleLine", RuleShape::CountLines, 6352) << smartLinkage();
    f << cross;
    // The two pages differ in title and rule editor: 566 draws PerimeterLines, 703 draws Zones.
    // Both keep their rules in the member RuleLine, even the page with zones, so the key must not
    // be changed to RuleRect to match the shape.
    for (const auto& p : {qMakePair(566, 6307), qMakePair(703, 6308)}) {
        Form per = smart(p.first, p.second);
        per.keys << functionSwitch() << choice("RuleScene", 6353, {{0, 6354}, {1, 6355}})
                 << choice("Sensitive", 6011, {{0, 6382}, {1, 6383}, {2, 6384}, {3, 6385}})
                 << rules("RuleLine", p.first == 566 ? RuleShape::PerimeterLines : RuleShape::Zones,
                          p.first == 566 ? 6352 : 6351)
                 << smartLinkage();
        f << per;
    }
    // The tuning values as their records store them: a float takes any
    // number; a 32-bit integer field only the whole numbers it holds, read
    // back as they were typed. A field read signed but saved unsigned takes
    // the signed range, the one both ways keep.
    const auto tuning = [](Form& form, const char* key, char kind, int label) {
        const QString k = QString::fromLatin1(key);
        // Kind f gives a decimal row and i a signed one; any other letter falls through to
        // unsigned, so u is a convention of the tables and is not tested.
        form.keys << (kind == 'f' ? make(k, Editor::Decimal, label) : kind == 'i' ? signed32(k, label) : unsigned32(k, label));
    };
    Form intrusion = smart(725, 6309);
    intrusion.keys << sw("Enable", 6010) << rules("totalPoints", RuleShape::Polygon, 6182);
    // The place in this table decides the label, 6390 + i, from 6390 to 6401. A name inserted in
    // the middle shifts the labels after it, and the next number, 6402, already belongs to the
    // mantle form.
    const std::pair<const char*, char> intrusionNums[] = {
        {"imgResizeFactor", 'f'}, {"minPersonConf", 'f'}, {"skipFrameNum", 'i'},     {"bgsUpdataFactor", 'u'},
        {"BBSInRoiThr", 'i'},     {"fgInRoiThr", 'i'},    {"fgPesBBThr", 'i'},       {"minOverlapRatio", 'f'},
        {"pesRectRatio", 'f'},    {"pesRectMaxRatio", 'f'}, {"footRectRatioFrom", 'f'}, {"footRectRatioTo", 'f'}};
    for (int i = 0; i < 12; ++i)
        tuning(intrusion, intrusionNums[i].first, intrusionNums[i].second, 6390 + i);
    f << intrusion;
    Form mantle = smart(726, 6310);
    mantle.keys << sw("Enable", 6010);
    const std::pair<const char*, char> mantleNums[] = {
        {"fImgResizeFactor", 'f'},      {"minCircleConf", 'f'},         {"filterSeconds", 'f'},
        {"minFilterSize", 'i'},         {"nSkipFrames", 'u'},           {"bgsUpdateSecondsSlow", 'f'},
        {"bgsUpdateSecondsFast", 'f'},  {"fDetectRatioFixed", 'f'},     {"fDetectRatioLosted", 'f'},
        {"fDetectRatioOcclusion", 'f'}, {"fDetectRatioNonOcclusion", 'f'}, {"vanishKeepSeconds", 'f'},
        {"toFixKeepSeconds", 'f'},      {"occlusionKeepSeconds", 'f'},  {"toMonitorWaitSeconds", 'f'},
        {"reinitWaitSeconds", 'f'}};
    // Labels 6402 to 6417. The bound is written out, so it has to change together with the table;
    // a larger number would read past its end.
    for (int i = 0; i < 16; ++i)
        tuning(mantle, mantleNums[i].first, mantleNums[i].second, 6402 + i);
    f << mantle;
    Form dorvane = smart(817, 6311);
    dorvane.keys << sw("SiaIntSwitch", 6010);
    // The order matters: the names from index 12 on become signed rows, and the labels run from
    // 6420 to 6435 by index. ploy at index 2 gets label 6422 and the range 1 to 3.
    const char* dorvaneNums[] = {"faceSensitivity", "picQuality", "ploy", "bigSourceImageWidth", "bigSourceImageHeight",
                                 "smallSourceImageWidth", "smallSourceImageHeight", "sceneNumber", "minFaceWidth",
                                 "maxFaceWidth", "minFaceHeight", "maxFaceHeight", "faceImageType", "fullImageType",
                                 "bigSourceImageType", "smallSourceImageType"};
    dorvane.keys << sw("faceQualityEnhancement", 6378) << sw("isSendFullImage", 6418) << sw("isPreviewFaceInfo", 6419);
    for (int i = 0; i < 16; ++i) {
        const QString k = QString::fromLatin1(dorvaneNums[i]);
        // The four picture types read signed; the strategy is one of three.
        dorvane.keys << (i >= 12 ? signed32(k, 6420 + i) : k == QLatin1String("ploy") ? whole(k, 6420 + i, 1, 3)
                                                                                       : unsigned32(k, 6420 + i));
    }
    f << dorvane;
    Form goods = smart(568, 6312);
    goods.keys << functionSwitch() << choice("RuleScene", 6353, {{0, 6354}, {1, 6355}})
               << choice("Sensitive", 6011, {{0, 6382}, {1, 6383}, {2, 6384}, {3, 6385}})
               << choice("RuleType", 6436, {{0, 6437}, {1, 6438}, {2, 6439}})
               << rules("RuleRect", RuleShape::GoodsZones, 6351)
               << choice("DetonateTime", 6440, {{0, 6057}, {1, 6058}, {2, 6441}, {3, 6059}, {4, 6442}, {5, 6073},
                                                 {6, 6443}, {7, 6444}, {8, 6445}})
               << smartLinkage();
    f << goods;
    Form snap = smart(826, 6313);
    // The suffixes .0 and .1 address two parts of SnapShotFrame, each with a row and label of its
    // own.
    snap.keys << sw("HGIntSwitch", 6010) << rules("Rect", RuleShape::Rect, 6446)
              << choice("SnapShotMode", 6356, {{0, 6358}, {1, 6359}}) << num("SnapShotFrame.0", 6447, 0, 10000)
              << num("SnapShotFrame.1", 6448, 0, 10000) << sw("SavePic", 6449) << sw("cropused", 6450);
    const char* snapNums[] = {"delaycount", "misscount", "rminsize_w", "rminsize_h", "rmaxsize_w", "rmaxsize_h",
                              "pminsize", "pmaxsize", "tframeNum"};
    for (int i = 0; i < 9; ++i)
        snap.keys << unsigned32(QString::fromLatin1(snapNums[i]), 6451 + i);
    f << snap;
    Form meter = smart(724, 6314);
    meter.keys << sw("Enable", 6010) << rules("left", RuleShape::MeterRect, 6460);
    const char* meterNums[] = {"begangle", "anglescale", "initv", "valuescale"};
    for (int i = 0; i < 4; ++i)
        meter.keys << signed32(QString::fromLatin1(meterNums[i]), 6461 + i);
    f << meter;
    Form flood = smart(838, 6315);
    // PageBit decides on five of these rows. Bit value 1 hides FloodLightMode and StrobeFrequency,
    // 2 shows WirelessLightMode, and 4 shows both sensitivities. With a PageBit of 0 the first two
    // stay and the other three go; with 7 it is the other way round.
    flood.keys << sw("FloodLightSwitch", 6010)
               << hiddenBy(choice("FloodLightMode", 6466, {{0, 6467}, {1, 6468}}), "PageBit", 1)
               << num("FloodLightValue", 6469, 1, 100) << num("BrightTime", 6470, 5, 180)
               << hiddenBy(choice("StrobeFrequency", 6471, {{0, 6051}, {1, 6052}, {2, 6053}}), "PageBit", 1)
               << shownWith(choice("WirelessLightMode", 6472, {{1, 6473}, {2, 6474}, {3, 6475}}), "PageBit", 2)
               << shownWith(num("Sensitivity", 6011, 1, 8), "PageBit", 4)
               << shownWith(num("SensitivityExNight", 6476, 1, 8), "PageBit", 4)
               << week("Flood", "FloodLo", "FloodHi", 6315)
               << make(QStringLiteral("BlockRegion"), Editor::Grid, 6012)
               << make(QStringLiteral("RectRegion"), Editor::AreaRects, 6012) << sw("ColorImageCtrl", 6477)
               << sw("SirenSwitch", 6478) << num("SirenValue", 6479, 1, 10) << num("SirenTime", 6480, 5, 180)
               << choice("SirenType", 6481, {{0, 6478}, {1, 6482}, {2, 6483}, {3, 6484}})
               << sw("RedBlueLightSwitch", 6485) << num("RedBlueLightTime", 6486, 5, 180) << sw("AlarmOut", 6019)
               << choice("AlarmOutTime", 6020, kLongHold) << sw("RecordSwitch", 6014)
               << choice("RecordDelayTime", 6015, kLongRecord) << sw("EmailLink", 6018) << sw("loudAlarmLink", 6487);
    f << flood;
    return f;
}

} // namespace paramform
