// The cards of the live face-alarm list: size, kind, shown widgets and texts
// by the alarm, colours by face group (screenshots), the device's times the
// same in every zone, pictures that must not be decoded paint nothing, and
// the channel's alarm mark.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "previewfacelistitem.h"
#include "ztchanneldata.h"
#include "ztdevparamwrap.h"
#include "ztfacepicwidget.h"

#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QtEndian>

#include <QTest>

#include <QHBoxLayout>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using facetest::faceRecord;
using facetest::objectRecord;

namespace {

// Members are built in declaration order, so the registry and the fake devices stand before the
// constructor adds to them, and the devices go down before the registry. The two pointers come
// from devices and are not freed here: they hold only while the world does, so a test declares its
// CardWorld before its cards.
struct CardWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* d = nullptr;
    ztChannelData* ch2 = nullptr;
    CardWorld()
    {
        zt_fake::DeviceSpec s;
        s.id = 71;
        s.name = QStringLiteral("Lobby NVR");
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        d = devices.addDevice(s);
        // Alarms with Chn 2 are the ones for this channel, and the mark signal is expected to name
        // the same number 2.
        ch2 = devices.addChannel(7102, d, 2);
    }
    QJsonObject alarm(QJsonObject record, const char* type = "FaceInfo") const
    {
        // The number before the first dash leads the card to its device: with Chn 2 the text
        // starts "71-2-", which finds the device added above. A text that starts with 999 finds
        // none, which the last card of EachKindShowsItsParts relies on.
        record.insert("UniquelyId", QStringLiteral("71-%1-{8f0f8d3c-1111-2222-3333-444455556666}")
                                        .arg(record.value("Chn").toInt()));
        record.insert("alarmType", QLatin1String(type));
        record.insert("DeviceName", d->m_Name);
        // The cards have to be filled without these two members, so they are taken out of the
        // plain record before it is handed over.
        record.remove("Image3");
        record.remove("Feature");
        return record;
    }
};

QString text(PreViewFaceListItem& card, const char* name)
{
    auto* l = card.findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : QStringLiteral("<none>");
}

// Asks isHidden() because many cards here are checked without being put on screen, where
// isVisible() would be false for all their parts. A widget that does not exist counts as not
// shown.
bool shown(PreViewFaceListItem& card, const char* name)
{
    auto* w = card.findChild<QWidget*>(QLatin1String(name));
    return w && !w->isHidden();
}

// The folder lies under the working directory the tests are started from. mkpath() also succeeds
// when the folder is there already, so repeated runs overwrite their pictures.
QString outDir()
{
    const QString dir = QDir::current().filePath(QStringLiteral("faceID-screens"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// One world serves all rows, so what a card leaves on the channel would reach the next row; the
// loop clears it first. The card is filled, sized and marked by its constructor alone, and nothing
// is shown or waited for before the checks.
TEST(FaceCards, EachKindShowsItsParts)
{
    CardWorld w;
    // Only the group says that this face was recognised. The missing id has to be read as 0 and
    // not as -1, which means no match, so the card takes the tall form and still finds the name of
    // group 5, "Visitors".
    QJsonObject noFaceId = faceRecord(2, 0, 5);
    noFaceId.remove("Id");
    // Almost nothing is set, and the alarm type given below is no known one. The card falls back
    // to kind 0 and its size, but the match widgets are not hidden, unlike on an unmatched face.
    QJsonObject bare{{"Chn", 1}, {"EndTime", 0}};
    struct Row {
        const char* what;
        QJsonObject alarm;
        int kind;
        QSize size;
        bool match;         // the match widgets shown
        QString title, name, group, similarity;
        QString gender, age, mask, glasses; // "-": hidden
        int code;           // alarm picture code, 0 none
    } rows[] = {
        {"unmatched face", w.alarm(faceRecord(2, -1, -1)), 0, {240, 280}, false, LoadStringFromID(1135), "", "", "",
         LoadStringFromID(1469), "31", LoadStringFromID(158), LoadStringFromID(1478), 249},
        {"matched face of group 2", w.alarm(faceRecord(2, 17, 2)), 1, {240, 350}, true, LoadStringFromID(1136),
         "Person 17", "Allow list", "87.50%", LoadStringFromID(1469), "31", LoadStringFromID(158), LoadStringFromID(1478), 249},
        {"a group the device does not have", w.alarm(faceRecord(2, 17, 9)), 1, {240, 350}, true,
         LoadStringFromID(1136), "Person 17", "", "87.50%", LoadStringFromID(1469), "31", LoadStringFromID(158),
         LoadStringFromID(1478), 249},
        {"a group but no face id: a match (id 0)", w.alarm(noFaceId), 1, {240, 350}, true, LoadStringFromID(1136),
         "Person 0", "Visitors", "87.50%", LoadStringFromID(1469), "31", LoadStringFromID(158), LoadStringFromID(1478), 249},
        {"object of type 4", w.alarm(objectRecord(2, 4), "SnapedObjInfo"), 2, {240, 190}, false, "",
         LoadStringFromID(1413), "", "", "-", "-", "-", "-", 218},
        {"object of type 1", w.alarm(objectRecord(2, 1), "SnapedObjInfo"), 2, {240, 190}, false, "",
         LoadStringFromID(1006), "", "", "-", "-", "-", "-", 251},
        {"object of type 6", w.alarm(objectRecord(2, 6), "SnapedObjInfo"), 2, {240, 190}, false, "",
         LoadStringFromID(1416), "", "", "-", "-", "-", "-", 215},
        {"object of type 7", w.alarm(objectRecord(2, 7), "SnapedObjInfo"), 2, {240, 190}, false, "", "", "", "",
         "-", "-", "-", "-", 0},
        {"another kind", w.alarm(bare, "Other"), 0, {240, 280}, true, "", "", "", "", "-", "-", "-", "-", 0},
    };
    // Attributes of their own: -1 and missing members.
    QJsonObject attrs = faceRecord(2, -1, -1);
    // Three cases that must not be mixed up: -1 is an attribute the device could not tell and
    // reads "Unknown", 0 is a real age and reads "0", and a member that is absent hides both the
    // value and its caption.
    attrs.insert("Gender", -1);
    attrs.insert("fAttrAge", 0);
    attrs.insert("MouthMask", -1);
    attrs.remove("GlassesType");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The spy has to listen before the card exists, because the mark is sent from within the
        // constructor. It is made anew for each row, so the count starts at zero.
        QSignalSpy marks(w.d->m_pParamWrap, &ZTDevParamWrap::updateChAlaram);
        // Four rows share the code 249. Without the clearing, contains() further down could be
        // satisfied by the mark of an earlier row.
        w.ch2->m_alarmList.clear();
        PreViewFaceListItem card(r.alarm);
        EXPECT_EQ(card.objectName(), QStringLiteral("faceListItem"));
        EXPECT_EQ(card.m_nKind, r.kind);
        EXPECT_EQ(card.size(), r.size);
        EXPECT_EQ(card.m_pDevice, w.d);
        for (const char* m : {"m_pFaceMatch", "m_pLabSimilar", "m_pLabSimilarValue", "m_pLabGroup", "m_pLabGroupValue"})
            EXPECT_EQ(shown(card, m), r.match) << m;
        EXPECT_EQ(text(card, "m_pLabItemTitle"), r.title);
        EXPECT_EQ(text(card, "m_pLabFaceName"), r.name);
        // The row "another kind" also shows the match widgets, but has kind 0 and no values for
        // them, so their texts are compared for kind 1 only.
        if (r.match && r.kind == 1) {
            EXPECT_EQ(text(card, "m_pLabGroupValue"), r.group);
            EXPECT_EQ(text(card, "m_pLabSimilarValue"), r.similarity);
            EXPECT_EQ(text(card, "m_pLabSimilar"), LoadStringFromID(1015));
            EXPECT_EQ(text(card, "m_pLabGroup"), LoadStringFromID(1016));
        }
        const std::pair<const char*, QString> attr[] = {
            {"genderattr", r.gender}, {"ageattr", r.age}, {"maskattr", r.mask}, {"glassattr", r.glasses}};
        for (const auto& [name, value] : attr) {
            // A "-" expects the widget hidden, while an empty text would expect it shown and
            // blank. The text is therefore compared only for the values that are meant to be seen.
            EXPECT_EQ(shown(card, name), value != "-") << name;
            if (value != "-") {
                EXPECT_EQ(text(card, name), value) << name;
            }
        }
        EXPECT_EQ(text(card, "labGender"), LoadStringFromID(1463));
        // Chn counts from zero and the label from one: Chn 2 must read "CH3".
        EXPECT_EQ(text(card, "m_pLabCh"), QStringLiteral("CH%1").arg(r.alarm.value("Chn").toInt() + 1));
        // The channel's alarm mark, on only.
        if (r.code) {
            // ASSERT and not EXPECT, since at(0) on an empty spy would be out of range. The three
            // arguments are the channel number, the alarm code and 1 for on.
            ASSERT_EQ(marks.count(), 1);
            EXPECT_EQ(marks.at(0).at(0).toULongLong(), 2u);
            EXPECT_EQ(marks.at(0).at(1).toInt(), r.code);
            EXPECT_EQ(marks.at(0).at(2).toInt(), 1);
            EXPECT_TRUE(w.ch2->m_alarmList.contains(r.code));
        } else {
            EXPECT_EQ(marks.count(), 0);
        }
    }
    PreViewFaceListItem card(w.alarm(attrs));
    EXPECT_EQ(text(card, "genderattr"), QStringLiteral("Unknown")) << "a gender the device could not tell is not \"Female\"";
    EXPECT_EQ(text(card, "ageattr"), QStringLiteral("0"));
    EXPECT_EQ(text(card, "maskattr"), QStringLiteral("Unknown"));
    EXPECT_FALSE(shown(card, "glassattr"));
    EXPECT_FALSE(shown(card, "labGlasses"));
    // A card of a device not configured: filled, no mark, no group.
    QJsonObject stranger = w.alarm(faceRecord(2, 17, 2));
    // The group 2 is a standard one, but its name is looked up in the device. With no device 999
    // the pointer stays null and the group text empty, and building the card must cope with that.
    stranger.insert("UniquelyId", "999-2-{x}");
    PreViewFaceListItem orphan(stranger);
    EXPECT_EQ(orphan.m_pDevice, nullptr);
    EXPECT_EQ(text(orphan, "m_pLabGroupValue"), QString());
}

// Measures whether the longest titles fit the fixed card width. The cards sit in a real, shown
// layout with the sheet object alive, because font and margins decide the result and are settled
// only then.
TEST(FaceCards, TitlesAreShownWhole)
{
    CardWorld w;
    facetest::AppSheet sheet;
    const struct {
        QJsonObject alarm;
        const char* label;
    } cards[] = {
        {w.alarm(objectRecord(2, 6), "SnapedObjInfo"), "m_pLabFaceName"}, // "Vehicle line crossing"
        {w.alarm(objectRecord(2, 5), "SnapedObjInfo"), "m_pLabFaceName"},
        {w.alarm(faceRecord(2, -1, 1)), "m_pLabItemTitle"},
        {w.alarm(faceRecord(2, 17, 2)), "m_pLabItemTitle"},
    };
    // The strip owns the layout and the cards made with it as parent; the list only remembers them
    // in the order of the table, so that index i finds both the card and its label name.
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    QList<PreViewFaceListItem*> made;
    for (const auto& c : cards) {
        made << new PreViewFaceListItem(c.alarm, &strip);
        row->addWidget(made.last());
    }
    strip.show();
    // Lets the posted layout and style events run; widths read before this could be the unarranged
    // ones.
    QCoreApplication::processEvents();
    for (int i = 0; i < made.size(); ++i) {
        auto* l = made[i]->findChild<QLabel*>(QLatin1String(cards[i].label));
        ASSERT_NE(l, nullptr);
        // An empty text has width 0 and would pass the comparison below without proving anything.
        ASSERT_FALSE(l->text().isEmpty()) << i;
        EXPECT_GE(l->contentsRect().width(), l->fontMetrics().horizontalAdvance(l->text()))
            << i << ": \"" << l->text().toStdString() << "\" is cut";
    }
    strip.grab().save(QDir(outDir()).filePath(QStringLiteral("card_titles.png")));
}

// The ids are chosen to break narrower types. 2^31 is one more than a signed 32-bit number holds;
// 2^32 + 2 cut to 32 bits becomes 2 and would show the name of the standard group 2; 2^53 - 1 is
// still exact in the double that carries it in JSON.
TEST(FaceCards, GroupIdsPast32BitsNameTheirGroup)
{
    CardWorld w;
    const qint64 big[] = {qint64(1) << 31, (qint64(1) << 32) + 2, (qint64(1) << 53) - 1};
    for (qint64 id : big) {
        w.d->m_FaceGroups.insert(id, QJsonObject{{"Id", double(id)}, {"Name", QStringLiteral("Group %1").arg(id)}});
        // The card starts with group 0 and gets the large id through setAlarm(), so the name has
        // to be looked up again for a card that is already filled.
        PreViewFaceListItem card(w.alarm(faceRecord(2, 17, 0)));
        QJsonObject a = w.alarm(faceRecord(2, 17, 0));
        a.insert("GrpId", double(id));
        card.setAlarm(a);
        EXPECT_EQ(text(card, "m_pLabGroupValue"), QStringLiteral("Group %1").arg(id)) << id;
    }
}

// The stamp is 2026-01-01 00:00:00 UTC plus 3723 seconds, that is 1 h 2 min 3 s. Converted to
// local time it would read 15:02:03 in Kiritimati (UTC+14) and 15:02:03 of the day before in Adak
// (UTC-10). A stamp of 0 is shown as the epoch, not left blank.
TEST(FaceCards, TimesAreTheDevicesInEveryZone)
{
    CardWorld w;
    const QByteArray was = qgetenv("TZ");
    QStringList seen;
    for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
        qputenv("TZ", zone);
        // Changing the variable is not enough by itself: tzset() makes the C library take the new
        // zone over for the conversions that follow.
        tzset();
        PreViewFaceListItem card(w.alarm(faceRecord(0, 1, 2, 1767225600 + 3723)));
        PreViewFaceListItem zero(w.alarm(faceRecord(0, 1, 2, 0)));
        seen << text(card, "m_pLabTime") + "|" + text(zero, "m_pLabTime");
    }
    // An unset variable reads as an empty array. It is removed again and not set to an empty text,
    // which the C library would take for UTC. The comparisons wait until the zone is restored.
    if (was.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", was);
    tzset();
    for (const QString& s : seen)
        EXPECT_EQ(s, QStringLiteral("2026-01-01 01:02:03|1970-01-01 00:00:00"));
}

// Group 2 colours the title bar green and group 3 red; another group, an unmatched face and an
// object leave it dark. The allowed distance of 30 over the three channels absorbs small drawing
// differences, while green and dark lie 29 + 203 + 21 = 253 apart.
TEST(FaceCards, ColoursByGroupOnScreen)
{
    CardWorld w;
    struct Row {
        const char* file;
        QJsonObject alarm;
        QColor bar;
    } rows[] = {
        {"matched-green.png", w.alarm(faceRecord(0, 3, 2)), QColor(51, 228, 51)},
        {"matched-red.png", w.alarm(faceRecord(0, 4, 3)), QColor(228, 51, 51)},
        {"matched-other.png", w.alarm(faceRecord(0, 5, 5)), QColor(22, 25, 30)},
        {"unmatched.png", w.alarm(faceRecord(0, -1, -1)), QColor(22, 25, 30)},
        {"object.png", w.alarm(objectRecord(0, 2), "SnapedObjInfo"), QColor(22, 25, 30)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.file);
        PreViewFaceListItem card(r.alarm);
        card.show();
        QTest::qWait(20);
        const QImage shot = card.grab().toImage();
        shot.save(QDir(outDir()).filePath(QLatin1String(r.file)));
        auto* bar = card.findChild<QWidget*>("m_pTitleFrame");
        ASSERT_NE(bar, nullptr);
        // geometry() is relative to the bar's parent and is used directly as a position in the
        // card's image, so the bar has to stay a direct child of the card.
        const QPoint mid = bar->geometry().center();
        // Beside the title texts, in the bar's middle.
        const QColor c = shot.pixelColor(QPoint(bar->geometry().left() + bar->width() / 2, mid.y()));
        EXPECT_LT(std::abs(c.red() - r.bar.red()) + std::abs(c.green() - r.bar.green()) + std::abs(c.blue() - r.bar.blue()), 30)
            << c.name().toStdString();
        // The snapped picture is painted.
        auto* capture = card.findChild<ZTFacePicWidget*>("m_pFaceCapture");
        ASSERT_NE(capture, nullptr);
        EXPECT_FALSE(capture->picture().isNull());
    }
}

TEST(FaceCards, PicturesThatMustNotBeDecodedPaintNothing)
{
    CardWorld w;
    // A PNG whose header declares 20000 x 20000 (1.6 GB decoded) over a few bytes.
    QByteArray ihdr(13, '\0');
    // The first eight bytes of a PNG header are width and height, big-endian. Byte 8 is the bit
    // depth and byte 9 the colour type, 6 for RGBA, hence 4 bytes for each of the 400 million
    // pixels.
    qToBigEndian<quint32>(20000, ihdr.data());
    qToBigEndian<quint32>(20000, ihdr.data() + 4);
    ihdr[8] = 8;
    ihdr[9] = 6;
    // Builds a PNG chunk: length of the body, type, body, checksum. The length leaves the type
    // out, the checksum covers it. With correct checksums the picture can only be turned down for
    // its size, not for being damaged.
    auto chunk = [](const char* type, const QByteArray& body) {
        QByteArray c(4, '\0');
        qToBigEndian<quint32>(quint32(body.size()), c.data());
        const QByteArray typed = QByteArray(type, 4) + body;
        quint32 crc = 0xFFFFFFFFu;
        for (char ch : typed) {
            // uchar keeps a byte from 0x80 up from being sign-extended, which would flip the upper
            // bits of the checksum.
            crc ^= uchar(ch);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        QByteArray tail(4, '\0');
        qToBigEndian<quint32>(crc ^ 0xFFFFFFFFu, tail.data());
        return c + typed + tail;
    };
    // The length 8 is given so that the signature is taken as raw bytes. qCompress() puts its own
    // 4-byte size before the zlib data, which a PNG must not contain, so mid(4) drops it.
    const QByteArray huge = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr)
                            + chunk("IDAT", qCompress(QByteArray(4096, '\0')).mid(4)) + chunk("IEND", {});
    const QString jpeg = facetest::picture(Qt::red);
    struct Row {
        const char* what;
        QString picture;
    } rows[] = {
        {"oversized", QString::fromLatin1(huge.toBase64())},
        {"cut JPEG", QString::fromLatin1(QByteArray::fromBase64(jpeg.toLatin1()).left(300).toBase64())},
        {"not base64 of a picture", QStringLiteral("!!not a picture!!")},
        {"a GIF", QStringLiteral("R0lGODlhAQABAIAAAP///wAAACwAAAAAAQABAAACAkQBADs=")},
    };
    // The same bad picture goes into both places of a face card and into the object card, so each
    // road to a picture widget meets each form.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QJsonObject face = faceRecord(0, 3, 2);
        face.insert("Image2", r.picture);
        face.insert("Image1", r.picture);
        PreViewFaceListItem card(w.alarm(face));
        for (const char* name : {"m_pFaceCapture", "m_pFaceMatch"}) {
            auto* pic = card.findChild<ZTFacePicWidget*>(name);
            ASSERT_NE(pic, nullptr);
            EXPECT_TRUE(pic->picture().isNull()) << name;
        }
        // An object's picture falls back to its scene picture (BMP allowed).
        QJsonObject object = objectRecord(0, 3);
        // The scene picture has a size of its own, 64 x 48, so the size check tells that the
        // fallback was taken and not some remnant of the refused picture.
        object.insert("ObjectImage", r.picture);
        object.insert("Background", facetest::picture(Qt::blue, "BMP", 64, 48));
        PreViewFaceListItem objectCard(w.alarm(object, "SnapedObjInfo"));
        auto* pic = objectCard.findChild<ZTFacePicWidget*>("m_pFaceCapture");
        EXPECT_EQ(pic->picture().size(), QSize(64, 48));
        card.show();
        QTest::qWait(10); // painting an empty picture area is harmless
    }
}

// The live list shows a new alarm in a card that showed another: it must end
// as a card built for the new alarm would (widgets, texts, pictures, colours,
// size), whatever kind and group the card showed before.
TEST(FaceCards, AReusedCardShowsItsNewAlarmAsANewCardWould)
{
    CardWorld w;
    QJsonObject attrs = faceRecord(2, -1, -1);
    // This alarm lacks the glasses and has a magenta picture: a reused card has to hide a row it
    // showed, show it again for the next alarm, and betray a picture left over from before.
    attrs.insert("Gender", -1);
    attrs.remove("GlassesType");
    attrs.insert("Image2", facetest::picture(Qt::magenta));
    QJsonObject bmpScene = objectRecord(1, 6);
    bmpScene.insert("ObjectImage", QStringLiteral("!!not a picture!!"));
    bmpScene.insert("Background", facetest::picture(Qt::blue, "BMP", 64, 48));
    const QList<QJsonObject> alarms{
        w.alarm(faceRecord(2, 17, 2)),                       // allow list
        w.alarm(faceRecord(0, 18, 3)),                       // block list
        w.alarm(faceRecord(1, 19, 5)),                       // another group
        w.alarm(attrs),                                      // unmatched, attributes missing
        w.alarm(objectRecord(3, 4), "SnapedObjInfo"),
        w.alarm(bmpScene, "SnapedObjInfo"),
    };
    const char* names[] = {"m_pLabFaceName", "m_pLabItemTitle", "m_pFaceCapture", "m_pFaceMatch", "m_pLabCh",
                           "m_pLabTime", "m_pLabSimilar", "m_pLabSimilarValue", "m_pLabGroup", "m_pLabGroupValue",
                           "labGender", "genderattr", "labAge", "ageattr", "labMask", "maskattr", "labGlasses",
                           "glassattr"};
    // Six alarms give 30 ordered pairs. Both directions count, since showing what was hidden and
    // hiding what was shown are different steps in setAlarm().
    for (int from = 0; from < alarms.size(); ++from)
        for (int to = 0; to < alarms.size(); ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE(testing::Message() << "from " << from << " to " << to);
            // Inside a view, as the list keeps them.
            QWidget view;
            view.resize(500, 400);
            view.show();
            PreViewFaceListItem reused(alarms.at(from), &view, PreViewFaceListItem::WithoutMark);
            // The first alarm is shown and given time to be laid out before the change, so that
            // leftovers of a finished layout are caught as well.
            reused.show();
            QTest::qWait(1);
            reused.setAlarm(alarms.at(to));
            // Made in the same view, so both cards inherit the same style. The move to x = 250
            // clears the other card's 240 pixels, and the view of 500 x 400 holds both without
            // covering either.
            PreViewFaceListItem fresh(alarms.at(to), &view, PreViewFaceListItem::WithoutMark);
            fresh.move(250, 0);
            fresh.show();
            EXPECT_EQ(reused.getObj(), alarms.at(to));
            EXPECT_EQ(reused.m_nKind, fresh.m_nKind);
            EXPECT_EQ(reused.m_pDevice, fresh.m_pDevice);
            QTest::qWait(1);
            EXPECT_EQ(reused.size(), fresh.size());
            for (const char* name : names) {
                EXPECT_EQ(shown(reused, name), shown(fresh, name)) << name;
                // All the names are compared for being shown, but only labels have a text; the
                // picture widgets are compared by their picture below.
                if (auto* l = fresh.findChild<QLabel*>(QLatin1String(name))) {
                    EXPECT_EQ(text(reused, name), l->text()) << name;
                }
            }
            for (const char* name : {"m_pFaceCapture", "m_pFaceMatch"})
                EXPECT_EQ(reused.findChild<ZTFacePicWidget*>(name)->picture(),
                          fresh.findChild<ZTFacePicWidget*>(name)->picture())
                    << name;
            QTest::qWait(1);
            EXPECT_EQ(reused.grab().toImage(), fresh.grab().toImage()) << "the same look";
        }
}
