// The shared face widgets: the picture widget (decoded once per new bytes,
// play mark and dark fill, bytes that must not be decoded, a page decoded
// together), the result tile (mouse signals, kinds, menu, titles, looks, its
// frames' copied looks), the pages' busy box with its show delay, the on/off switch and the
// device tab button's look under the application style sheet.
#include "face_test_support.h"

#include "inprocess_test.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "ztalarmconfigbtn.h"
#include "ztfacedevbtn.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztpopmenuwidget.h"
#include "ztwaitbox.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray encoded(const QColor& colour, const char* format = "JPG", int w = 96, int h = 112)
{
    return QByteArray::fromBase64(facetest::picture(colour, format, w, h).toLatin1());
}

// A PNG whose header declares a huge picture: the decoder must refuse it.
QByteArray hugeDeclaredPng()
{
    QByteArray png = encoded(Qt::red, "PNG", 8, 8);
    qToBigEndian<quint32>(40000, reinterpret_cast<uchar*>(png.data()) + 16);
    qToBigEndian<quint32>(40000, reinterpret_cast<uchar*>(png.data()) + 20);
    return png;
}

bool near(const QColor& a, const QColor& b, int tol = 12)
{
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol
           && std::abs(a.blue() - b.blue()) <= tol;
}

// What the widget paints, over a known backdrop (magenta = painted nothing).
QImage shotOf(QWidget& w, QWidget::RenderFlags flags = QWidget::DrawChildren)
{
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    w.render(&img, QPoint(), QRegion(), flags);
    return img;
}

// A left double click as the window system delivers it.
void doubleClick(QWidget& w, const QPoint& at)
{
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &dbl);
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST(FacePicture, DecodesOncePerNewBytesAndKeepsOldCallersWorking)
{
    ZTFacePicWidget w;
    w.resize(60, 40);
    w.m_picData = encoded(QColor(30, 200, 60));
    w.update();
    QImage a = shotOf(w);
    shotOf(w);
    shotOf(w);
    EXPECT_EQ(w.decodeCount(), 1) << "painting decoded again";
    EXPECT_TRUE(near(a.pixelColor(30, 20), QColor(30, 200, 60)));
    EXPECT_TRUE(near(a.pixelColor(1, 1), QColor(30, 200, 60))) << "stretched over the whole widget";

    // Equal bytes in a new buffer are not decoded again; new bytes are.
    w.m_picData = encoded(QColor(30, 200, 60));
    shotOf(w);
    EXPECT_EQ(w.decodeCount(), 1);
    w.m_picData = encoded(QColor(200, 40, 40));
    a = shotOf(w);
    EXPECT_EQ(w.decodeCount(), 2);
    EXPECT_TRUE(near(a.pixelColor(30, 20), QColor(200, 40, 40)));

    // The owners that hand bytes over through setPicData (playback tile, About box).
    EXPECT_TRUE(w.setPicData(encoded(QColor(40, 40, 200), "PNG")));
    EXPECT_EQ(w.m_picData.left(4), QByteArray("\x89PNG"));
    a = shotOf(w);
    EXPECT_EQ(w.decodeCount(), 3);
    EXPECT_TRUE(near(a.pixelColor(30, 20), QColor(40, 40, 200), 2));
    EXPECT_FALSE(w.setPicData(QByteArray("not a picture")));
    EXPECT_TRUE(w.picture().isNull());
}

TEST(FacePicture, PlayMarkAndDarkFill)
{
    ZTFacePicWidget w;
    w.resize(150, 140);
    w.m_bPlayMark = true;
    QImage empty = shotOf(w);
    EXPECT_EQ(empty.pixelColor(75, 70), QColor(18, 27, 35)) << "an empty recording gets the dark fill";
    EXPECT_EQ(empty.pixelColor(2, 2), QColor(18, 27, 35));

    w.m_picData = encoded(QColor(240, 240, 240));
    const QImage mark = shotOf(w);
    w.m_bPlayMark = false;
    const QImage plain = shotOf(w);
    // The mark sits in the centre 38 x 38 square and nowhere else.
    int changedInside = 0, changedOutside = 0;
    for (int y = 0; y < 140; ++y)
        for (int x = 0; x < 150; ++x) {
            if (near(mark.pixelColor(x, y), plain.pixelColor(x, y), 4))
                continue;
            if (QRect(75 - 19, 70 - 19, 38, 38).contains(x, y))
                ++changedInside;
            else
                ++changedOutside;
        }
    EXPECT_GT(changedInside, 200) << "no play mark in the centre";
    EXPECT_EQ(changedOutside, 0);
    EXPECT_TRUE(near(plain.pixelColor(75, 70), QColor(240, 240, 240)));
}

TEST(FacePicture, UndecodableAndOversizedBytesPaintNothing)
{
    QByteArray cutJpeg = encoded(Qt::blue);
    cutJpeg.chop(cutJpeg.size() / 2);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"text", QByteArray("hello, not a picture")},
                 {"huge declared PNG", hugeDeclaredPng()},
                 {"cut JPEG", cutJpeg},
                 {"GIF", encoded(Qt::blue, "GIF")}};
    for (const auto& c : cases) {
        ZTFaceImageWidget tile(c.bytes, 1, nullptr, false);
        tile.resize(155, 200);
        ZTFacePicWidget* pic = tile.form()->m_pWidgetPic;
        const QImage shot = shotOf(*pic);
        EXPECT_EQ(shot.pixelColor(75, 70), QColor(Qt::magenta)) << c.what;
        EXPECT_TRUE(pic->picture().isNull()) << c.what;
    }
}

TEST(FaceTile, MouseSignalsOneEachAndTheIdZero)
{
    for (const QVariant& id : {QVariant(QStringLiteral("{uuid-1}")), QVariant(0), QVariant(qint64(0))}) {
        ZTFaceImageWidget tile(encoded(Qt::gray), 1, nullptr, false);
        tile.m_picId = id;
        tile.show();
        QSignalSpy click(&tile, &ZTFaceImageWidget::picIsClick), left(&tile, &ZTFaceImageWidget::LeftbtnClicked),
            dbl(&tile, &ZTFaceImageWidget::DoubleClicked);
        doubleClick(tile, QPoint(70, 100));
        const bool zero = id == QVariant(0);
        EXPECT_EQ(click.count(), zero ? 0 : 1) << id.toString().toStdString();
        EXPECT_EQ(left.count(), 1);
        ASSERT_EQ(dbl.count(), 1);
        EXPECT_EQ(dbl.at(0).at(0), id);
        if (!zero) {
            EXPECT_EQ(click.at(0).at(0), id);
        }
        EXPECT_FALSE(tile.property("pressed").toBool());
    }

    // A press, then a release far outside, still counts as a click; other
    // buttons do nothing.
    ZTFaceImageWidget tile(encoded(Qt::gray), 1, nullptr, false);
    tile.m_picId = 7;
    tile.show();
    QSignalSpy click(&tile, &ZTFaceImageWidget::picIsClick), left(&tile, &ZTFaceImageWidget::LeftbtnClicked);
    QTest::mousePress(&tile, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseRelease(&tile, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(click.count(), 0);
    QTest::mousePress(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(click.count(), 1) << "picIsClick comes on the press";
    EXPECT_EQ(left.count(), 0);
    EXPECT_TRUE(tile.property("pressed").toBool());
    QTest::mouseRelease(&tile, Qt::LeftButton, Qt::NoModifier, QPoint(900, -300));
    EXPECT_EQ(left.count(), 1);
}

TEST(FaceTile, KindsHideTheirPartsAndOnlyKindSixHasAMenu)
{
    const struct {
        int kind;
        bool bottom, similarity, check;
    } kinds[] = {{0, false, true, true}, {1, true, true, true},  {2, true, false, true},  {3, false, true, true},
                 {4, true, true, true},  {5, true, true, false}, {6, false, false, true}};
    for (const auto& k : kinds) {
        ZTFaceImageWidget tile(encoded(Qt::gray), k.kind, nullptr, k.kind == 4);
        tile.show();
        EXPECT_EQ(tile.form()->m_pFrameBottom->isVisible(), k.bottom) << k.kind;
        EXPECT_EQ(tile.form()->m_pLabSimilarity->isHidden(), !k.similarity) << k.kind;
        EXPECT_EQ(tile.form()->m_pChkSel->isVisible(), k.check) << k.kind;
        EXPECT_EQ(tile.form()->m_pBtnInfo->isVisible(), k.kind == 4) << "info button by showInfo";
        EXPECT_FALSE(tile.form()->m_pChkSel->isTristate());
        QTest::mouseClick(&tile, Qt::RightButton, Qt::NoModifier, QPoint(70, 100));
        EXPECT_EQ(tile.menu()->isVisible(), k.kind == 6) << k.kind;
        tile.menu()->hide();
        // "upload" moves only on kind 0.
        tile.setUploadSuccess(false);
        EXPECT_EQ(tile.property("upload").toBool(), k.kind != 0) << k.kind;
    }

    // The add placeholder of a library grid opens no menu.
    QByteArray placeholder;
    QBuffer buffer(&placeholder);
    buffer.open(QIODevice::WriteOnly);
    const QPixmap add(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"), true, QStringLiteral("png")));
    ASSERT_FALSE(add.isNull()) << "the theme has no add picture";
    add.save(&buffer, "png");
    ZTFaceImageWidget addTile(placeholder, 6, nullptr, false);
    addTile.show();
    QTest::mouseClick(&addTile, Qt::RightButton, Qt::NoModifier, QPoint(70, 100));
    EXPECT_FALSE(addTile.menu()->isVisible());

    // The menu's actions in order, each to its signal.
    ZTFaceImageWidget lib(encoded(Qt::gray), 6, nullptr, false);
    const QList<QAction*> acts = lib.menu()->actions();
    ASSERT_EQ(acts.size(), 2);
    EXPECT_EQ(acts[0]->data(), QVariant(1));
    EXPECT_EQ(acts[1]->data(), QVariant(2));
    EXPECT_EQ(acts[1]->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(acts[0]->text().startsWith('['));
    QSignalSpy moveTo(&lib, &ZTFaceImageWidget::setFaceInfoMoveTo), del(&lib, &ZTFaceImageWidget::setFaceInfoDelete);
    acts[0]->trigger();
    acts[1]->trigger();
    EXPECT_EQ(moveTo.count(), 1);
    EXPECT_EQ(del.count(), 1);
}

TEST(FaceTile, TitlesChecksAndLooks)
{
    ZTFaceImageWidget tile(encoded(Qt::gray), 1, nullptr, true);
    tile.show();
    QCoreApplication::processEvents();
    const QString longName = QStringLiteral("A visitor with a rather long name that cannot fit");
    tile.setTitleText(longName);
    EXPECT_NE(tile.getName(), longName);
    EXPECT_TRUE(tile.getName().endsWith(QChar(0x2026)) || tile.getName().endsWith("...")) << tile.getName().toStdString();
    EXPECT_EQ(tile.getTitleText(), longName);
    EXPECT_EQ(tile.form()->m_pLabTime->toolTip(), longName);
    tile.setLabText(QStringLiteral("10:02:03"));
    EXPECT_EQ(tile.getName(), QStringLiteral("10:02:03"));
    EXPECT_EQ(tile.getTitleText(), QStringLiteral("10:02:03"));
    EXPECT_EQ(tile.form()->m_pLabTime->toolTip(), longName) << "a text that fits leaves the tool tip";
    // Taken for another record, the same long title is cut and tipped again.
    tile.setTitleText(longName);
    tile.reuse(encoded(Qt::gray));
    EXPECT_TRUE(tile.form()->m_pLabTime->toolTip().isEmpty());
    tile.setTitleText(longName);
    EXPECT_EQ(tile.getTitleText(), longName);
    EXPECT_EQ(tile.form()->m_pLabTime->toolTip(), longName);
    EXPECT_NE(tile.getName(), longName);
    tile.setLabText(QStringLiteral("10:02:03"));

    QSignalSpy chk(&tile, &ZTFaceImageWidget::sendChkStatus), cur(&tile, &ZTFaceImageWidget::SendCurPicStatus);
    tile.setChkState(true);
    tile.setChkState(true);
    EXPECT_TRUE(tile.isSel());
    ASSERT_EQ(chk.count(), 1);
    EXPECT_EQ(chk.at(0).at(0).toInt(), 2);
    ASSERT_EQ(cur.count(), 1);
    EXPECT_EQ(cur.at(0).at(0).value<ZTFaceImageWidget*>(), &tile);

    QSignalSpy info(&tile, &ZTFaceImageWidget::OpenInfo);
    tile.m_picId = QStringLiteral("u-9");
    QTest::mouseClick(tile.form()->m_pBtnInfo, Qt::LeftButton);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), QStringLiteral("u-9"));

    // Repolish only on change.
    const int before = tile.repolishCount();
    tile.setSelectRes(true);
    EXPECT_EQ(tile.repolishCount(), before + 1);
    tile.setSelectRes(true);
    EXPECT_EQ(tile.repolishCount(), before + 1);
    EXPECT_TRUE(tile.m_bCurrent);
    tile.setSelectRes(false);
    EXPECT_FALSE(tile.m_bCurrent);
    EXPECT_FALSE(tile.property("selected").toBool());
    EXPECT_EQ(tile.repolishCount(), before + 2);
}

TEST(FaceTile, ATileGivenNewTextsIsLaidOutAsANewTileOfThem)
{
    // The tile's labels keep their measurements between texts: a tile that
    // takes page after page (and a new font) must look as a new tile made
    // for the same texts.
    auto lay = [](ZTFaceImageWidget& t, const QString& title, const char* channel, const char* similarity) {
        t.setTitleText(title);
        t.setChNameText(QString::fromLatin1(channel));
        t.setSimilarityText(QString::fromLatin1(similarity));
        QCoreApplication::processEvents();
    };
    auto shape = [](ZTFaceImageWidget& t) {
        const Ui::ZTFaceImageWidget* f = t.form();
        return QList<QRect>{QRect(QPoint(), t.size()), f->m_pLabTime->geometry(), f->m_pLabCh->geometry(), f->m_pLabSimilarity->geometry()};
    };
    ZTFaceImageWidget kept(encoded(Qt::gray), 1, nullptr, false);
    kept.show();
    QCoreApplication::processEvents();
    // A title cut ahead (while a page's pictures decode) before the font
    // is set: taken only when it is the one shown, in the room and font it
    // was cut for.
    const struct {
        const char* title;
        const char* channel;
        const char* similarity;
        bool bigFont;
        const char* prepared;
    } pages[] = {{"2026-12-31 23:59:58", "Ch1", "87%", false, nullptr},
                 {"A visitor with a rather long name that cannot fit", "Ch2", "", false, "A visitor with a rather long name that cannot fit"},
                 {"2026-01-01 00:00:00", "Ch12", "", false, "A visitor with a rather long name that cannot fit"},
                 {"2026-12-31 23:59:58", "Ch1", "87%", false, "2026-12-31 23:59:58"},
                 {"2026-06-15 12:30:45", "Ch3", "100%", true, "2026-06-15 12:30:45"},
                 {"2026-06-15 12:30:46", "Ch128", "5%", true, nullptr},
                 {"A visitor with a rather long name that cannot fit", "Ch4", "", false, "A visitor with a rather long name that cannot fit"},
                 {"2026-06-15 12:30:47", "Ch5", "", false, nullptr}};
    for (const auto& pg : pages) {
        SCOPED_TRACE(pg.channel);
        QFont font = QApplication::font();
        if (pg.bigFont)
            font.setPointSize(font.pointSize() * 2);
        if (pg.prepared)
            kept.prepareTitle(QString::fromLatin1(pg.prepared));
        kept.setFont(font);
        lay(kept, QString::fromLatin1(pg.title), pg.channel, pg.similarity);
        ZTFaceImageWidget fresh(encoded(Qt::gray), 1, nullptr, false);
        fresh.setFont(font);
        fresh.show();
        QCoreApplication::processEvents();
        lay(fresh, QString::fromLatin1(pg.title), pg.channel, pg.similarity);
        EXPECT_EQ(shape(kept), shape(fresh));
        EXPECT_EQ(kept.form()->m_pLabCh->sizeHint(), fresh.form()->m_pLabCh->sizeHint());
        EXPECT_EQ(kept.getName(), fresh.getName()) << "cut to the same room";
        EXPECT_EQ(kept.getTitleText(), QString::fromLatin1(pg.title));
        EXPECT_EQ(kept.form()->m_pLabTime->toolTip(), fresh.form()->m_pLabTime->toolTip());
    }
}

namespace {

QColor trackColour(ZTAlarmConfigBtn& b)
{
    return b.grab().toImage().pixelColor(23, 10);
}
QColor knobColour(ZTAlarmConfigBtn& b)
{
    const QRect k = b.knob()->geometry();
    return b.grab().toImage().pixelColor(k.center());
}

} // namespace

TEST(AlarmSwitch, SlideReportsAtItsEnd)
{
    ZTAlarmConfigBtn b;
    b.show();
    EXPECT_EQ(b.size(), QSize(47, 20));
    EXPECT_EQ(b.knob()->geometry(), QRect(2, 2, 16, 16));
    const QColor off = trackColour(b);
    EXPECT_TRUE(near(off, QColor(184, 184, 184), 3)) << off.name().toStdString();
    QSignalSpy spy(&b, &ZTAlarmConfigBtn::statusChange);

    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(b.getBtnStatus()) << "the state is new from the press";
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(near(trackColour(b), off, 3)) << "recoloured before the slide's end";
    ASSERT_TRUE(spy.wait(3000));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(b.knob()->geometry(), QRect(29, 2, 16, 16));
    const QColor on = trackColour(b);
    EXPECT_TRUE(near(on, QColor(51, 97, 211), 3)) << on.name().toStdString();

    // A double press: one report, at the end of the second slide, with the old state.
    spy.clear();
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(spy.wait(3000));
    QTest::qWait(250);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(b.knob()->geometry(), QRect(29, 2, 16, 16));

    // Other buttons change nothing.
    spy.clear();
    QTest::mousePress(&b, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mousePress(&b, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    QTest::qWait(250);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(b.getBtnStatus());

    // setBtnStatus mid-slide: at once, then again when the slide ends.
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(b.getBtnStatus());
    b.setBtnStatus(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_TRUE(near(trackColour(b), on, 3));
    ASSERT_TRUE(spy.wait(3000));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_TRUE(spy.at(1).at(0).toBool());
    EXPECT_EQ(b.knob()->geometry(), QRect(29, 2, 16, 16));

    // The same value again still reports.
    b.setBtnStatus(true);
    EXPECT_EQ(spy.count(), 3);
}

TEST(AlarmSwitch, LooksToldApartByPixelsAndSetEnableIsSilent)
{
    ZTAlarmConfigBtn b;
    b.show();
    QSignalSpy spy(&b, &ZTAlarmConfigBtn::statusChange);
    const QColor offTrack = trackColour(b), offKnob = knobColour(b);
    b.setEnable(false);
    const QColor offDisabled = trackColour(b), disabledKnob = knobColour(b);
    EXPECT_TRUE(near(offDisabled, QColor(136, 136, 136), 3)) << offDisabled.name().toStdString();
    EXPECT_TRUE(near(disabledKnob, QColor(217, 217, 217), 3)) << disabledKnob.name().toStdString();
    EXPECT_TRUE(near(offKnob, QColor(255, 255, 255), 3));
    EXPECT_FALSE(b.isEnabled());
    // A disabled switch takes no presses.
    QTest::mousePress(&b, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::qWait(250);
    EXPECT_FALSE(b.getBtnStatus());

    b.setBtnStatus(true);
    spy.clear();
    b.setEnable(false);
    const QColor onDisabled = trackColour(b);
    EXPECT_TRUE(near(onDisabled, QColor(34, 68, 157), 3)) << onDisabled.name().toStdString();
    b.setEnable(true);
    const QColor onTrack = trackColour(b);
    EXPECT_TRUE(near(onTrack, QColor(51, 97, 211), 3));
    EXPECT_TRUE(near(knobColour(b), QColor(255, 255, 255), 3));
    EXPECT_EQ(spy.count(), 0) << "setEnable emits nothing";
    EXPECT_EQ(b.knob()->geometry(), QRect(29, 2, 16, 16));
    // Four looks, all different.
    const QColor looks[] = {offTrack, offDisabled, onTrack, onDisabled};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_FALSE(near(looks[i], looks[j], 10)) << i << " " << j;
}

TEST(FaceDevTab, HoverPressedAndSelectedLookDifferent)
{
    facetest::AppSheet sheet;
    ASSERT_TRUE(sheet.ok);
    auto look = [](bool hover, bool pressed, bool selected) {
        ZTFaceDevBtn tab;
        tab.setName(QStringLiteral("Lobby"));
        tab.resize(160, 40);
        tab.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tab));
        if (selected)
            tab.setSelectedEx(true, false);
        if (hover) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&tab, &enter);
        }
        if (pressed)
            QTest::mousePress(&tab, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
        const QImage img = tab.grab().toImage();
        return std::make_pair(img.pixelColor(80, 5), img.pixelColor(80, img.height() - 1));
    };
    const auto plain = look(false, false, false), hover = look(true, false, false),
               pressed = look(true, true, false), selected = look(false, false, true);
    EXPECT_EQ(plain.first, QColor("#f5f7f8"));
    EXPECT_EQ(plain.second, QColor("#d3e5da"));
    EXPECT_EQ(hover.first, QColor("#d3e5da"));
    EXPECT_EQ(pressed.first, QColor("#d3e5da"));
    EXPECT_EQ(pressed.second, QColor("#00b450"));
    EXPECT_EQ(selected.first, QColor("#f5f7f8"));
    EXPECT_EQ(selected.second, QColor("#00b450"));
    EXPECT_NE(hover, pressed);
    EXPECT_NE(hover, selected);
    EXPECT_NE(pressed, selected);
}

TEST(FacePicture, APageDecodedTogetherIsWhatEachWidgetDecodesAlone)
{
    const QList<QByteArray> page{encoded(QColor(30, 200, 60)), encoded(QColor(200, 40, 40), "PNG"), QByteArray(),
                                 QByteArray("not a picture"), hugeDeclaredPng(), encoded(QColor(40, 40, 200))};
    QList<QByteArray> many;
    for (int i = 0; i < 8; ++i)
        many += page;
    const QVector<QImage> got = ZTFacePicWidget::decodeAll(many);
    ASSERT_EQ(got.size(), many.size());
    for (int i = 0; i < many.size(); ++i) {
        ZTFacePicWidget alone;
        alone.setPicData(many[i]);
        EXPECT_EQ(got[i], alone.picture()) << i;
    }
    // Handed over decoded, the widget keeps the picture and decodes nothing.
    ZTFacePicWidget w;
    w.resize(60, 40);
    w.setDecodedPicData(many[0], got[0]);
    const QImage a = shotOf(w);
    EXPECT_EQ(w.decodeCount(), 1);
    EXPECT_TRUE(near(a.pixelColor(30, 20), QColor(30, 200, 60)));
    w.setDecodedPicData(many[3], got[3]);
    EXPECT_TRUE(w.picture().isNull());
    EXPECT_TRUE(ZTFacePicWidget::decodeAll({}).isEmpty());
}

namespace {

QByteArray translucentPng()
{
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30, 90));
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

// Paint events each widget got.
struct PaintLog : QObject {
    QHash<QObject*, int> count;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count[o];
        return false;
    }
};

} // namespace

// A tile's picture without alpha covers its whole rectangle: a new one of
// those repaints the picture alone, not the tile and grid behind it, and the
// tile looks as it did when all of it was painted. A picture with alpha, none
// or bytes that do not decode let what is behind show as before.
TEST(FaceTile, AnOpaquePictureRepaintsAloneAndLooksTheSame)
{
    const struct {
        const char* what;
        QByteArray bytes;
        bool alone;
    } rows[] = {{"a JPEG", encoded(QColor(30, 160, 220)), true},
                {"a PNG without alpha", encoded(QColor(220, 160, 30), "PNG"), true},
                {"a PNG with alpha", translucentPng(), false},
                {"no picture", QByteArray(), false},
                {"bytes that do not decode", QByteArray("not a picture"), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget grid;
        grid.setAutoFillBackground(true);
        grid.resize(200, 240);
        auto* tile = new ZTFaceImageWidget(encoded(Qt::gray), 1, &grid);
        tile->move(10, 10);
        tile->setTitleText(QStringLiteral("2026-12-31 10:00:00"));
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        QCoreApplication::processEvents();
        PaintLog log;
        ZTFacePicWidget* pic = tile->form()->m_pWidgetPic;
        for (QObject* o : std::initializer_list<QObject*>{&grid, tile, pic})
            o->installEventFilter(&log);
        tile->reuse(row.bytes);
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::sendPostedEvents();
        EXPECT_EQ(log.count.value(pic), 1);
        EXPECT_EQ(log.count.value(tile) == 0 && log.count.value(&grid) == 0, row.alone)
            << "tile " << log.count.value(tile) << " grid " << log.count.value(&grid);
        // The same pixels as the tile painted whole with a picture that
        // lets what is behind it show.
        const QImage shown = grid.grab().toImage();
        pic->setOpaqueWhenFilled(false);
        EXPECT_FALSE(pic->testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(shown, grid.grab().toImage());
    }
}

// A tile that takes a new record while unticked does not repaint its box
// (nor the title frame behind it); a ticked one shows the box unticked.
TEST(FaceTile, ATakenTileRepaintsItsBoxOnlyWhenItWasTicked)
{
    for (bool ticked : {false, true}) {
        SCOPED_TRACE(ticked);
        ZTFaceImageWidget tile(encoded(Qt::gray), 1);
        tile.setTitleText(QStringLiteral("2026-12-31 10:00:00"));
        tile.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
        tile.setChkState(ticked);
        QCoreApplication::processEvents();
        PaintLog log;
        tile.form()->m_pChkSel->installEventFilter(&log);
        tile.reuse(encoded(QColor(10, 200, 10)));
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(tile.isSel());
        EXPECT_EQ(log.count.value(tile.form()->m_pChkSel), ticked ? 1 : 0);
        QCheckBox plain;
        plain.setChecked(false);
        EXPECT_EQ(plain.isChecked(), tile.form()->m_pChkSel->isChecked());
    }
}

// A tile's title and bottom frames and its check box copy a picture of their
// look drawn once: the pixels are those the style draws for a plain frame and
// check box of the same names, shapes, sizes and states, with and without the
// application's style sheet, and follow a new sheet.
TEST(FaceTile, FramesAndCheckBoxLookAsTheStyleDrawsThem)
{
    auto compare = [](const char* what) {
        SCOPED_TRACE(what);
        ZTFaceImageWidget tile(encoded(Qt::red), 1);
        tile.setTitleText(QStringLiteral("2026-12-31 10:00:00"));
        tile.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tile));
        for (QFrame* f : {tile.form()->m_pFrameTitle, tile.form()->m_pFrameBottom}) {
            QFrame plain(&tile);
            plain.setObjectName(f->objectName());
            plain.setFrameShape(f->frameShape());
            plain.setFrameShadow(f->frameShadow());
            plain.setGeometry(f->geometry());
            plain.show();
            for (int round = 0; round < 2; ++round) // drawn, then copied
                EXPECT_EQ(shotOf(*f, {}), shotOf(plain, {})) << f->objectName().toStdString() << " " << round;
        }
        for (bool checked : {false, true}) {
            QCheckBox* box = tile.form()->m_pChkSel;
            box->setChecked(checked);
            QCheckBox plain(box->parentWidget());
            plain.setObjectName(box->objectName());
            plain.setLayoutDirection(box->layoutDirection());
            plain.setChecked(checked);
            plain.setGeometry(box->geometry());
            plain.show();
            for (int round = 0; round < 2; ++round)
                EXPECT_EQ(shotOf(*box), shotOf(plain)) << checked << " " << round;
        }
    };
    compare("the style alone");
    {
        facetest::AppSheet sheet;
        ASSERT_TRUE(sheet.ok);
        compare("under the application's style sheet");
        // A sheet set later draws the frames by its own rules.
        qApp->setStyleSheet(qApp->styleSheet() + QStringLiteral("QFrame#m_pFrameTitle { border: 3px solid #123456; }"));
        compare("under a changed sheet");
    }
}

// The busy box of a wait that is over within its delay never shows, and the
// user's input waits meanwhile as the modal box would hold it; a longer wait
// shows it until the answer.
TEST(WaitBox, ShowsOnlyForAWaitLongerThanItsDelayAndHoldsInputMeanwhile)
{
    QWidget page;
    auto* button = new QPushButton(QStringLiteral("Next"), &page);
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    QSignalSpy clicks(button, &QPushButton::clicked);
    ZtWaitBox box(&page, 60000);
    box.setShowDelay(300);
    bool shown = false, openMeanwhile = false;
    QTimer::singleShot(20, &box, [&] {
        openMeanwhile = box.isOpen();
        QTest::mouseClick(button, Qt::LeftButton);
        shown = box.dialog() != nullptr;
        box.close();
    });
    QElapsedTimer t;
    t.start();
    box.open(&page);
    EXPECT_LT(t.elapsed(), 250) << "open returns on the answer";
    EXPECT_TRUE(openMeanwhile);
    EXPECT_FALSE(shown);
    EXPECT_EQ(clicks.count(), 0) << "a click while waiting went through";
    EXPECT_FALSE(box.isOpen());
    EXPECT_FALSE(box.watchdog()->isActive());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1) << "input held after the wait";

    QPointer<WaitingDialog> dialog;
    QTimer::singleShot(600, &box, [&] {
        dialog = box.dialog();
        shown = dialog && dialog->isVisible();
        box.close();
    });
    box.open(&page);
    EXPECT_TRUE(shown) << "a slow answer shows the box";
    EXPECT_FALSE(box.isOpen());

    // The watchdog still ends a wait that never gets an answer, box shown or not.
    ZtWaitBox quick(&page, 100);
    quick.setShowDelay(5000);
    QSignalSpy timedOut(&quick, &ZtWaitBox::timedOut);
    quick.open(&page);
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_FALSE(quick.isOpen());
}

// On a busy machine the answer and the end of the show delay come in the
// same turn of the event loop, the answer first: no box shows after it,
// and none stays up until its watchdog with the page's input held.
TEST(WaitBox, AnAnswerInTheTurnTheDelayEndsShowsNoBox)
{
    QWidget page;
    page.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    ZtWaitBox box(&page, 40000);
    box.setShowDelay(300);
    QSignalSpy timedOut(&box, &ZtWaitBox::timedOut);
    bool shown = false;
    // Due before the delay ends, run after it: both timers are late when
    // the loop gets back to them.
    // Timers on the box: the last is due after the test has returned and
    // goes with the box.
    QTimer::singleShot(250, &box, [&] { box.close(); });
    QTimer::singleShot(0, [] { QThread::msleep(400); });
    QTimer::singleShot(1000, &box, [&] {
        shown = box.dialog() != nullptr;
        box.close();
    });
    QElapsedTimer t;
    t.start();
    box.open(&page);
    EXPECT_FALSE(shown) << "a box shown after its answer";
    EXPECT_LT(t.elapsed(), 1000) << "open returns on the answer";
    EXPECT_EQ(timedOut.count(), 0);
    EXPECT_FALSE(box.isOpen());
}
