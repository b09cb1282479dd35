// The add and modify map dialog on real files in the map folder, and the map
// list of the page: tiles, delete with its confirmation, opening and going
// back, the filter's search action.
#include "emap_env.h"

#include "client_databases.h"
#include "cxmllanguage.h"
#include "sstoolbutton.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "widget_confirmbox.h"
#include "ztaddemapwidget.h"
#include "widget_emap_addhotregion.h"
#include "widget_emap_modify_object.h"
#include "ztconfigemapwidget.h"
#include "ztcruisetaskwidget.h"
#include "zteditemapwidget.h"
#include "ztemap.h"
#include "ztemappage.h"
#include "ztemapsmodel.h"
#include "ztemaptable.h"
#include "ztemaptreeview.h"
#include "ztselmapwidget.h"
#include "zttreemodelproxy.h"
#include "ztpreviewvideoforemap.h"
#include "widget_emap_object.h"
#include "ztemapobject.h"
#include "zttreemodel.h"
#include "ztchanneldata.h"
#include "widget_emap_thumbnails_preview.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The returned path ends with a separator: the tests append file names directly to it, and the
// test with a file in the folder's place cuts the last character off. Asking for the path does not
// create the folder, or that blocking file could not be opened there.
QString folder()
{
    return ZTAddEmapWidget::mapFolder();
}

// Lists plain files only, sorted by name, so a comparison with a literal list is stable and
// directories that a test puts in the way of a copy are not counted. A folder that does not exist
// gives an empty list.
QStringList folderFiles()
{
    return QDir(folder()).entryList(QDir::Files, QDir::Name);
}

// Writes into the output directory, not the map folder, so these sources do not show up in
// folderFiles(). Truncate drops any tail left from an earlier, longer file of the same name, and
// the file is closed when the function returns, before the caller hands the path on.
QString writeBytes(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(clienttest::outputDir()).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

// Encodes a one-colour picture in memory. Equal arguments give equal bytes, which a test uses to
// compare a stored copy with its source. When the image library cannot write the format the result
// is empty, and the GIF case below falls back to BMP on that.
QByteArray encoded(const char* format, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A small PNG whose header declares w x h, its CRC mended.
QByteArray declaringPng(quint32 w, quint32 h)
{
    // A PNG begins with an 8-byte signature and the header chunk's 4-byte length. The chunk type
    // therefore sits at 12, the width at 16, the height at 20 and the checksum at 29. The pixel
    // data stays that of a 4 x 4 picture, so the file is tiny whatever size it declares.
    QByteArray bytes = encoded("PNG", 4, 4);
    // PNG numbers are big-endian, so the value is swapped before its four bytes overwrite the ones
    // at the offset. The array keeps its length.
    const auto put = [&bytes](int at, quint32 v) {
        v = qToBigEndian(v);
        bytes.replace(at, 4, reinterpret_cast<const char*>(&v), 4);
    };
    put(16, w);
    put(20, h);
    // PNG uses CRC-32: start with all ones, complement at the end. The sum covers the chunk type
    // and its 13 data bytes, offsets 12 to 28, and not the length in front. Without it a reader
    // could refuse the file for its checksum, and the declared size would go untested.
    quint32 c = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {
        c ^= quint8(bytes[i]);
        // One step per bit, lowest bit first. 0 - (c & 1) is all ones when the low bit is set and
        // zero otherwise, so the polynomial is mixed in only for a set bit.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    put(29, c ^ 0xffffffffu);
    return bytes;
}

// Gives the nine permission bits in octal without a leading zero: read and write for the owner
// plus read for others comes out as "604". A file that cannot be examined gives an empty string,
// which matches no expected mode.
QString mode(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    return QString::number(st.st_mode & 0777, 8);
}

// Shared ground of the tests: a registry with one device of two channels, the map model on top of
// it, and no map folder. A test that needs other devices or prepared map rows replaces or restarts
// the registry itself and then fetches the model again if it goes on using it.
struct Dialogs : ::testing::Test {
    void SetUp() override
    {
        // The order matters: the main window comes first, then the registry, then the written
        // fixture, then the load. The model is asked for last, once there is loaded data behind
        // it.
        modeltest::mainWindow();
        reg = std::make_unique<modeltest::Registry>();
        ASSERT_TRUE(reg->ok());
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = 1;
        spec.channelsPerDevice = 2;
        ASSERT_TRUE(reg->write(spec));
        ASSERT_TRUE(reg->load());
        model = Model_ServiceLocator::getEmapmodel();
        ASSERT_NE(model, nullptr);
        // Leftovers of an interrupted run would upset the exact file lists. The folder itself goes
        // too, so the first add of a test has to create it.
        QDir(folder()).removeRecursively();
    }
    void TearDown() override
    {
        QDir(folder()).removeRecursively();
        reg.reset();
    }

    // Runs the add dialog as the map list does; the maps it made, or the tip.
    QList<ZTEmap*> add(const QString& name, const QStringList& pictures, bool* accepted = nullptr)
    {
        // A null map puts the dialog in add mode; the modify tests pass an existing map instead.
        // The dialog is not shown: its fields are set and the confirm button is clicked in code,
        // and the outcome can be read as soon as click() returns.
        ZTAddEmapWidget w(nullptr, nullptr);
        QSignalSpy done(&w, &ZTAddEmapWidget::doneRequest);
        w.nameEdit()->setText(name);
        w.setChosenPictures(pictures);
        w.confirmButton()->click();
        // Kept in the fixture because the dialog is gone when add() returns. It is overwritten by
        // the next add, so a test reads it directly after the call it belongs to.
        lastTip = w.lastTip();
        // Acceptance is read from the signal: exactly one doneRequest means accepted, and a
        // refusal sends none.
        if (accepted)
            *accepted = done.count() == 1;
        // The new maps outlive the dialog and are put into the model here, as the dialog alone
        // does not do that. Later adds need them there, because a name counts as taken through the
        // known maps and not through files lying in the folder.
        QList<ZTEmap*> maps = w.takeNewMaps();
        for (ZTEmap* m : maps)
            EXPECT_TRUE(model->addEmap(m));
        return maps;
    }

    // Held by pointer so that a test can drop the registry and build another with a different
    // device layout.
    std::unique_ptr<modeltest::Registry> reg;
    // Not owned. It has to be fetched again from the service locator after the registry was
    // replaced or restarted, before the next use.
    ZTEMapsModel* model = nullptr;
    QString lastTip;
};

} // namespace

// Covers the naming of copies, their permissions, duplicate names, a stale file at the target and
// a write-protected source. The steps build on each other: the maps added first decide which later
// names are free.
TEST_F(Dialogs, AddCopiesCheckedPicturesIntoTheMapFolder)
{
    const QString a = emaptest::writePlan(QStringLiteral("d_a.png"), 300, 200);
    const QString b = emaptest::writePlan(QStringLiteral("d_b.png"), 320, 200);
    const QString c = emaptest::writePlan(QStringLiteral("d_c.png"), 340, 200);
    bool ok = false;
    const QList<ZTEmap*> hall = add(QStringLiteral("Hall"), {a, b, c}, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(hall.size(), 3);
    // Several pictures under one name are numbered from 0 in the order they were chosen, so "Hall"
    // with three pictures becomes Hall(0), Hall(1) and Hall(2). The number goes into the map's
    // name as well as the file's.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hall[i]->Name, QStringLiteral("Hall(%1)").arg(i));
        EXPECT_EQ(hall[i]->Path, folder() + QStringLiteral("Hall(%1).png").arg(i));
        EXPECT_EQ(mode(hall[i]->Path), QStringLiteral("604")) << "owner rw, others r";
    }
    EXPECT_EQ(folderFiles(), QStringList({"Hall(0).png", "Hall(1).png", "Hall(2).png"}));

    // One picture keeps the plain name; names compare case-sensitively.
    EXPECT_EQ(add(QStringLiteral("Hall"), {a}).size(), 1);
    // The plain name "Hall" was free until the line before, since the first three maps are called
    // Hall(0) to Hall(2). Now it is taken, so the same call is refused with the duplicate-name
    // tip.
    EXPECT_TRUE(add(QStringLiteral("Hall"), {a}, &ok).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(lastTip, LoadStringFromID(1197));
    EXPECT_EQ(add(QStringLiteral("hall"), {a}).size(), 1);

    // A stale file at the stored name gives way; the suffix keeps its case.
    QFile::copy(b, folder() + QStringLiteral("Lobby.JPG"));
    // Two dots in the source name: only the part after the last one is the suffix, so the copy is
    // Lobby.JPG and not Lobby.b.JPG.
    const QString jpg = writeBytes(QStringLiteral("a.b.JPG"), encoded("JPEG"));
    const QList<ZTEmap*> lobby = add(QStringLiteral("Lobby"), {jpg});
    ASSERT_EQ(lobby.size(), 1);
    EXPECT_EQ(lobby[0]->Path, folder() + QStringLiteral("Lobby.JPG"));
    QFile copy(lobby[0]->Path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Equal bytes prove two things: the stale PNG that lay at this path was replaced, and the
    // picture was copied as it is, not decoded and saved again.
    EXPECT_EQ(copy.readAll(), encoded("JPEG"));

    // A read-only picture is read, not refused.
    const QString readOnly = emaptest::writePlan(QStringLiteral("d_ro.png"), 200, 100);
    // Takes write permission from everybody, the owner included. It is given back after the add so
    // that the same file can be written again by a later run.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadUser | QFile::ReadOther);
    EXPECT_EQ(add(QStringLiteral("Read only"), {readOnly}).size(), 1);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner);
}

// Makes the copy fail at three points: when the folder is created, at the second of two pictures,
// and when a modified map gets a new picture. After each failure the folder and the maps must be
// as they were before the attempt.
TEST_F(Dialogs, AFolderThatTakesNoCopyLeavesNeitherMapsNorFiles)
{
    const QString a = emaptest::writePlan(QStringLiteral("f_a.png"), 300, 200);
    const QString b = emaptest::writePlan(QStringLiteral("f_b.png"), 320, 200);
    // The path without its closing separator, because a plain file cannot be opened under a name
    // that ends in one.
    const QString dir = folder().left(folder().size() - 1);

    // Something else where the folder belongs: it cannot be made.
    {
        // SetUp removed the folder, so its name is free for an ordinary file. The file must be
        // gone again before the next step, which needs a real directory there.
        QFile blocker(dir);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        zt_fake::PopupSpy popups;
        // Starts as true so that the false expected below can only have been set by the add.
        bool ok = true;
        EXPECT_TRUE(add(QStringLiteral("Hall"), {a}, &ok).isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(popups.showedText(1198));
        ASSERT_TRUE(QFile::remove(dir));
    }

    // The second copy fails (its place is taken by a folder, which stops root
    // too): the first copy goes again and no map is made.
    ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("Hall(1).png")));
    {
        zt_fake::PopupSpy popups;
        bool ok = true;
        EXPECT_TRUE(add(QStringLiteral("Hall"), {a, b}, &ok).isEmpty());
        EXPECT_FALSE(ok);
        EXPECT_TRUE(popups.showedText(1199));
        // The directory used as an obstacle is still there, but the listing holds files only.
        // Empty therefore means that Hall(0).png, which was copied before the failure, has been
        // taken away again.
        EXPECT_TRUE(folderFiles().isEmpty()) << folderFiles().join(' ').toStdString();
        EXPECT_TRUE(model->toList().isEmpty());
    }
    ASSERT_TRUE(QDir(folder() + QStringLiteral("Hall(1).png")).removeRecursively());

    // A modify whose new picture cannot be copied keeps the old one.
    ZTEmap* hall = add(QStringLiteral("Hall"), {a}).value(0);
    ASSERT_NE(hall, nullptr);
    // Without write permission on the directory an ordinary user cannot create or replace entries
    // in it. Root is not held back by permission bits, so the other branch blocks the target name
    // with a directory instead.
    if (::geteuid() != 0) {
        ASSERT_TRUE(QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
        zt_fake::PopupSpy popups;
        ZTAddEmapWidget w(nullptr, hall);
        QSignalSpy done(&w, &ZTAddEmapWidget::doneRequest);
        w.nameEdit()->setText(QStringLiteral("Hall"));
        w.setChosenPictures({b});
        w.confirmButton()->click();
        EXPECT_EQ(done.count(), 0);
        EXPECT_TRUE(popups.showedText(1199));
        // The permission has to come back before the end of the test, or TearDown could not empty
        // the folder.
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else {
        // Root writes into a read-only folder; a full one is what stops it.
        ASSERT_TRUE(QDir().mkpath(folder() + QStringLiteral("Hall.jpg")));
        zt_fake::PopupSpy popups;
        ZTAddEmapWidget w(nullptr, hall);
        QSignalSpy done(&w, &ZTAddEmapWidget::doneRequest);
        w.nameEdit()->setText(QStringLiteral("Hall"));
        // A JPEG, so that the copy is headed for Hall.jpg, where the directory stands. The current
        // Hall.png is at another name and is not in the way.
        w.setChosenPictures({writeBytes(QStringLiteral("f_c.jpg"), encoded("JPEG"))});
        w.confirmButton()->click();
        EXPECT_EQ(done.count(), 0);
        EXPECT_TRUE(popups.showedText(1199));
        ASSERT_TRUE(QDir(folder() + QStringLiteral("Hall.jpg")).removeRecursively());
    }
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Hall.png"));
    // The size tells the pictures apart: the first is 300 wide, the refused PNG 320 and the
    // refused JPEG 40.
    EXPECT_EQ(QImage(hall->Path).size(), QSize(300, 200));
    EXPECT_EQ(folderFiles(), QStringList({"Hall.png"}));
}

// Walks through refused names with a good picture, then a good name without a picture, then
// refused pictures with a good name. The folder must stay empty throughout, which shows that all
// checks come before the first copy.
TEST_F(Dialogs, RefusedNamesAndPicturesCopyNothing)
{
    const QString good = emaptest::writePlan(QStringLiteral("d_good.png"), 300, 200);
    struct NameCase {
        const char* name;
        int tip;
    };
    // The empty name has a tip of its own. The others share one: separators of both styles, the
    // parent directory, a leading dot and control characters, none of which may end up in a file
    // name inside the map folder.
    const NameCase names[] = {
        {"", 1195}, {"a/b", 9050}, {"..", 9050}, {".hidden", 9050}, {"a\\b", 9050}, {"tab\there", 9050},
        {"new\nline", 9050},
    };
    for (const NameCase& n : names) {
        bool ok = true;
        EXPECT_TRUE(add(QString::fromUtf8(n.name), {good}, &ok).isEmpty()) << n.name;
        EXPECT_FALSE(ok) << n.name;
        EXPECT_EQ(lastTip, LoadStringFromID(n.tip)) << n.name;
    }
    {
        // Done without the add helper, because here setChosenPictures() must not be called at all.
        ZTAddEmapWidget w(nullptr, nullptr);
        w.nameEdit()->setText(QStringLiteral("No picture"));
        w.confirmButton()->click();
        EXPECT_EQ(w.lastTip(), LoadStringFromID(1196));
    }
    EXPECT_TRUE(folderFiles().isEmpty());

    QByteArray truncated = encoded("PNG", 400, 300);
    // The first third still begins like a PNG but has lost the end of its image data, so looking
    // at the start of the file is not enough to refuse it.
    truncated.truncate(truncated.size() / 3);
    // In order: no picture at all, two whose content does not match the suffix, two that declare
    // too large a size in a tiny file, one cut short, and one that does not exist. Even the
    // smaller of the two sizes, 9000 x 9000, is 81 million pixels, or 324 MB at four bytes each.
    const QStringList pictures = {
        writeBytes(QStringLiteral("text.png"), "not a picture at all"),
        writeBytes(QStringLiteral("gif.jpg"), encoded("GIF").isEmpty() ? encoded("BMP") : encoded("GIF")),
        writeBytes(QStringLiteral("bmp.png"), encoded("BMP")),
        writeBytes(QStringLiteral("huge.png"), declaringPng(100000, 100000)),
        writeBytes(QStringLiteral("big.png"), declaringPng(9000, 9000)),
        writeBytes(QStringLiteral("cut.png"), truncated),
        QDir(clienttest::outputDir()).filePath(QStringLiteral("missing.png")),
    };
    for (const QString& p : pictures) {
        zt_fake::PopupSpy popups;
        bool ok = true;
        // Refused also as the later one of two: the good first is not copied either.
        EXPECT_TRUE(add(QStringLiteral("Bad"), {good, p}, &ok).isEmpty()) << p.toStdString();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(popups.showedText(9051)) << p.toStdString();
        EXPECT_TRUE(folderFiles().isEmpty()) << p.toStdString() << folderFiles().join(' ').toStdString();
    }
    EXPECT_TRUE(model->toList().isEmpty());
}

// One map goes through a chain of edits, and each step starts from the name and file the step
// before left: Hall.png, Lobby.png, Lobby.png with other content, then Hall.jpeg. Moving or
// removing a step changes what the later ones expect.
TEST_F(Dialogs, ModifyRenamesChecksNamesAndKeepsTheOldPictureOnFailure)
{
    const QString a = emaptest::writePlan(QStringLiteral("m_a.png"), 300, 200);
    const QString b = emaptest::writePlan(QStringLiteral("m_b.png"), 320, 220);
    ZTEmap* hall = add(QStringLiteral("Hall"), {a}).value(0);
    ZTEmap* other = add(QStringLiteral("Other"), {b}).value(0);
    ASSERT_TRUE(hall && other);

    // Opens the dialog on an existing map, where confirming changes that map object directly. An
    // empty picture path means the picture is not touched, which is a different case from choosing
    // a file again. The return value tells whether the dialog was accepted.
    auto modify = [&](ZTEmap* map, const QString& name, const QString& picture, bool* accepted) {
        ZTAddEmapWidget w(nullptr, map);
        QSignalSpy done(&w, &ZTAddEmapWidget::doneRequest);
        w.nameEdit()->setText(name);
        if (!picture.isEmpty())
            w.setChosenPictures({picture});
        w.confirmButton()->click();
        *accepted = done.count() == 1 && done[0][0].value<ResultType>() == ResultType_Done
                    && done[0][1].value<QObject*>() == nullptr;
        lastTip = w.lastTip();
        return done.count() == 1;
    };
    bool noObject = false;
    // Nothing changed: accepted, not a duplicate of itself.
    EXPECT_TRUE(modify(hall, QStringLiteral("Hall"), QString(), &noObject));
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Hall.png"));
    // A rename with the picture unchanged renames the file.
    EXPECT_TRUE(modify(hall, QStringLiteral("Lobby"), QString(), &noObject));
    EXPECT_EQ(hall->Name, QStringLiteral("Lobby"));
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Lobby.png"));
    EXPECT_EQ(folderFiles(), QStringList({"Lobby.png", "Other.png"}));
    // Another map's name is refused with or without a new picture.
    EXPECT_FALSE(modify(hall, QStringLiteral("Other"), QString(), &noObject));
    EXPECT_EQ(lastTip, LoadStringFromID(1197));
    EXPECT_FALSE(modify(hall, QStringLiteral("Other"), b, &noObject));
    EXPECT_EQ(lastTip, LoadStringFromID(1197));
    EXPECT_FALSE(modify(hall, QStringLiteral("../Out"), QString(), &noObject));
    EXPECT_EQ(lastTip, LoadStringFromID(9050));
    // Three refusals in a row, two for a taken name and one for a path in the name, must leave the
    // map as the last accepted rename made it.
    EXPECT_EQ(hall->Name, QStringLiteral("Lobby"));

    // Another map's copy picked from the folder is a new picture: copied, the other untouched.
    EXPECT_TRUE(modify(hall, QStringLiteral("Lobby"), other->Path, &noObject));
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Lobby.png"));
    EXPECT_EQ(other->Path, folder() + QStringLiteral("Other.png"));
    EXPECT_EQ(folderFiles(), QStringList({"Lobby.png", "Other.png"}));
    // 320 x 220 is the size of the other map's picture. The path stayed Lobby.png, so only the
    // content shows that the copy was replaced.
    EXPECT_EQ(QImage(hall->Path).size(), QSize(320, 220));

    // A new picture with a new name and suffix replaces the old copy.
    const QString jpg = writeBytes(QStringLiteral("m_c.jpeg"), encoded("JPEG", 64, 48));
    // "Hall" is free again since the map was renamed to Lobby. The suffix is taken over as
    // written, .jpeg and not .jpg, and Lobby.png has to disappear because no map refers to it any
    // more.
    EXPECT_TRUE(modify(hall, QStringLiteral("Hall"), jpg, &noObject));
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Hall.jpeg"));
    EXPECT_EQ(folderFiles(), QStringList({"Hall.jpeg", "Other.png"}));

    // A refused picture keeps the old one.
    zt_fake::PopupSpy popups;
    const QString bad = writeBytes(QStringLiteral("m_bad.png"), declaringPng(100000, 100000));
    EXPECT_FALSE(modify(hall, QStringLiteral("Hall"), bad, &noObject));
    EXPECT_TRUE(popups.showedText(9051));
    EXPECT_EQ(hall->Path, folder() + QStringLiteral("Hall.jpeg"));
    EXPECT_EQ(folderFiles(), QStringList({"Hall.jpeg", "Other.png"}));
}

namespace {

// Answers the next modal frame: the confirm box with yes or cancel, or an
// add dialog filled in and confirmed.
void answerNextDialog(const std::function<void(QWidget*)>& act)
{
    // Must be called before the action that opens the dialog. A modal dialog runs its own event
    // loop, so the click that opens it does not return until it is closed, and the timer fires
    // inside that loop. The function object is copied because this function has returned by then.
    QTimer::singleShot(0, [act] {
        QWidget* modal = nullptr;
        // The timer may fire a little before the dialog is up, hence the wait. If none appears the
        // pointer stays null, the cast below gives null as well, and the check after it ends the
        // answer.
        clienttest::waitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }, 10000);
        auto* frame = qobject_cast<Dialog_Base*>(modal);
        ASSERT_NE(frame, nullptr);
        // Dialogs are shown inside a common frame. The callback gets the content widget and casts
        // it to the type it expects, so an unexpected dialog is noticed there.
        act(frame->getMainWidget());
    });
}

} // namespace

// Takes the map list through a whole session on one page: add, cancelled delete, confirmed delete,
// open, preview and back. The counts run 2, 3, 3, 2.
TEST_F(Dialogs, TheMapListAddsOpensAndDeletesMaps)
{
    const QString a = emaptest::writePlan(QStringLiteral("l_a.png"), 600, 400);
    const QString b = emaptest::writePlan(QStringLiteral("l_b.png"), 500, 400);
    ZTEmap* first = add(QStringLiteral("First"), {a}).value(0);
    ZTEmap* second = add(QStringLiteral("Second"), {b}).value(0);
    ASSERT_TRUE(first && second);
    // The database IDs are not there yet when add() returns. The rows inserted next refer to both
    // maps by ID, and with 0 they would belong to no map.
    ASSERT_TRUE(clienttest::waitFor([&] { return first->ID != 0 && second->ID != 0; }));
    // A hotspot on the second, a hot region on the first leading to the second.
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, %1, ID, Name, 40, 40, 0 FROM TGroupChannel "
                                        "LIMIT 1;"
                                        "INSERT INTO TEmapObject (Type, EmapID, LinkMapID, Name, CoordinateX, "
                                        "CoordinateY) VALUES (1, %2, %1, 'to second', 10, 10);")
                             .arg(second->ID)
                             .arg(first->ID));

    // Created only after the maps and their objects exist, so the page starts with both tiles.
    ZTEmapPage page(nullptr);
    page.resize(1200, 800);
    page.show();
    // Lets the page be shown and laid out before tiles are looked up and clicked by position.
    QCoreApplication::processEvents();
    ZTSelMapWidget* list = page.selMapWidget();
    ASSERT_EQ(list->tiles().size(), 2);
    auto* secondTile = qobject_cast<ZTCruiseTaskWidget*>(list->tileOf(second));
    ASSERT_NE(secondTile, nullptr);
    EXPECT_EQ(secondTile->nameLabel()->text(), QStringLiteral("Second"));
    EXPECT_FALSE(secondTile->picture()->pixmap(Qt::ReturnByValue).isNull());
    page.grab().save(QDir(clienttest::outputDir()).filePath("emap_map_list.png"));

    // Add through the add tile.
    const QString c = emaptest::writePlan(QStringLiteral("l_c.png"), 300, 300);
    answerNextDialog([c](QWidget* content) {
        auto* w = qobject_cast<ZTAddEmapWidget*>(content);
        ASSERT_NE(w, nullptr);
        w->nameEdit()->setText(QStringLiteral("Third"));
        w->setChosenPictures({c});
        w->confirmButton()->click();
    });
    // Returns only after the queued answer has filled in and closed the dialog, so the tile can be
    // checked on the next line without waiting.
    QTest::mouseClick(list->addTile(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    ASSERT_EQ(list->tiles().size(), 3);
    EXPECT_EQ(model->toList().size(), 3);
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("Third.png")));

    // A cancelled delete keeps everything.
    const auto count = [&](const QString& where) {
        // The count comes back as text, which is why the callers compare it with "0" and not with
        // a number.
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmapObject WHERE %1;").arg(where));
    };
    answerNextDialog([](QWidget* content) {
        auto* box = qobject_cast<Widget_ConfirmBox*>(content);
        ASSERT_NE(box, nullptr);
        box->cancelButton()->click();
    });
    secondTile->deleteButton()->click();
    EXPECT_EQ(list->tiles().size(), 3);
    EXPECT_TRUE(model->toList().contains(second));
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("Second.png")));

    // A confirmed one takes the tile, the row, its objects, its picture and the links to it.
    const quint64 secondId = second->ID;
    answerNextDialog([](QWidget* content) {
        auto* box = qobject_cast<Widget_ConfirmBox*>(content);
        ASSERT_NE(box, nullptr);
        box->yesButton()->click();
    });
    secondTile->deleteButton()->click();
    EXPECT_EQ(list->tiles().size(), 2);
    EXPECT_EQ(model->toList().size(), 2);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Second.png")));
    // The tile, the model and the file are checked directly after the click, but the row may go
    // later, so this one is waited for.
    ASSERT_TRUE(clienttest::waitFor([&] {
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmap WHERE ID = %1;").arg(secondId))
               == QStringLiteral("0");
    }));
    EXPECT_EQ(count(QStringLiteral("EmapID = %1").arg(secondId)), QStringLiteral("0"));
    // The hot region that led here belongs to the first map. Its row must go too, or the first map
    // would keep a link to a map that no longer exists.
    EXPECT_EQ(count(QStringLiteral("LinkMapID = %1").arg(secondId)), QStringLiteral("0"));
    EXPECT_EQ(emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmap;")), QStringLiteral("2"));

    // Double click opens the map's host; back returns to the list and the host goes.
    QTest::mouseDClick(list->tileOf(first), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QCoreApplication::processEvents();
    // The double click puts a new host widget on the page's stack and makes it current. It opens
    // in edit mode, with the map list as the place to return to.
    auto* host = qobject_cast<ZTConfigEmapWidget*>(page.stack()->currentWidget());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->map(), first);
    EXPECT_EQ(model->m_curEmapID, first->ID);
    EXPECT_EQ(host->backTarget(), page.selMapPage());
    EXPECT_TRUE(host->mapView()->isEditMode());
    // The preview button is a toggle. The first click leaves edit mode and hides the back button,
    // the second brings both back, so the way back is open again for the steps below.
    host->previewButton()->click();
    EXPECT_FALSE(host->mapView()->isEditMode());
    EXPECT_EQ(host->previewButton()->text(), LoadStringFromID(1201));
    EXPECT_FALSE(host->backButton()->isVisible());
    host->previewButton()->click();
    EXPECT_TRUE(host->backButton()->isVisible());
    QSignalSpy saved(host, &ZTConfigEmapWidget::saveData);
    // Turns null by itself when the host is destroyed. The host leaves the stack at once but is
    // deleted later, so a plain pointer could not be asked whether it still exists.
    QPointer<ZTConfigEmapWidget> alive(host);
    host->backButton()->click();
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(page.stack()->currentWidget(), page.selMapPage());
    EXPECT_EQ(page.stack()->count(), 1);
    ASSERT_TRUE(clienttest::waitFor([&] { return alive.isNull(); }));
}

// Every write of the map list against a database that takes it and one
// that refuses it (a trigger aborts the statement): what the operator is
// told, what the list shows, what the model and the database hold, and the
// picture copies in the map folder.
TEST_F(Dialogs, TheMapListSaysWhatTheDatabaseRefused)
{
    const QString kept = emaptest::writePlan(QStringLiteral("t_kept.png"), 400, 300);
    ZTEmap* first = add(QStringLiteral("Kept"), {kept}).value(0);
    ASSERT_NE(first, nullptr);
    ZTEmapPage page(nullptr);
    page.resize(1200, 800);
    page.show();
    QCoreApplication::processEvents();
    ZTSelMapWidget* list = page.selMapWidget();
    ASSERT_EQ(list->tiles().size(), 1);
    // Counts are taken from the database itself and compared with the model and the tiles, so a
    // map that exists only in memory is noticed.
    const auto rows = [&] { return emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmap;")).toInt(); };
    const auto mapFiles = [&] { return QDir(folder()).entryList(QDir::Files).size(); };
    // The accepting pass has to run first, as the triggers are created in the second and stay. The
    // first pass starts with 1 map, adds 2 and deletes 1; the second starts with 2 and must end
    // with 2.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "taken");
        if (refused)
            reg->dbs().sqlcipher(QStringLiteral("CREATE TRIGGER no_add BEFORE INSERT ON TEmap BEGIN SELECT RAISE(ABORT, 'full'); END;"
                                                "CREATE TRIGGER no_delete BEFORE DELETE ON TEmap BEGIN SELECT RAISE(ABORT, 'full'); END;"));
        // Add: two pictures make two maps.
        zt_fake::PopupSpy popups;
        // The expectations are differences from these values, so the same code serves both passes
        // although they start from different numbers of maps.
        const int tiles = list->tiles().size(), maps = model->toList().size(), stored = rows(), files = mapFiles();
        const QString one = emaptest::writePlan(QStringLiteral("t_one_%1.png").arg(refused), 300, 300);
        const QString two = emaptest::writePlan(QStringLiteral("t_two_%1.png").arg(refused), 320, 300);
        // Capturing by reference works because the mouse click below does not return before the
        // dialog is closed, so the pictures and the flag still exist when this runs.
        answerNextDialog([&](QWidget* content) {
            auto* w = qobject_cast<ZTAddEmapWidget*>(content);
            ASSERT_NE(w, nullptr);
            w->nameEdit()->setText(refused ? QStringLiteral("Refused") : QStringLiteral("Taken"));
            w->setChosenPictures({one, two});
            w->confirmButton()->click();
        });
        QTest::mouseClick(list->addTile(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        const int added = refused ? 0 : 2;
        EXPECT_EQ(list->tiles().size(), tiles + added);
        EXPECT_EQ(model->toList().size(), maps + added);
        EXPECT_TRUE(clienttest::waitFor([&] { return rows() == stored + added; })) << rows();
        EXPECT_EQ(mapFiles(), files + added) << "a refused map leaves no copy";
        // One message for the whole refused add, although two pictures were chosen.
        EXPECT_EQ(popups.count(), refused ? 1 : 0) << popups.lastText().toStdString();
        if (refused) {
            // The message has a placeholder that is already filled in here, so only the part
            // before the first percent sign is compared. Of a text such as "Could not add %1" that
            // is "Could not add ".
            EXPECT_TRUE(popups.lastText().startsWith(LoadStringFromID(10480).section(QLatin1Char('%'), 0, 0)))
                << popups.lastText().toStdString();
        }

        // Delete the first map, confirmed.
        popups.clear();
        answerNextDialog([](QWidget* content) {
            auto* box = qobject_cast<Widget_ConfirmBox*>(content);
            ASSERT_NE(box, nullptr);
            box->yesButton()->click();
        });
        ZTEmap* victim = model->toList().first();
        // Copied because the map object must not be used after an accepted delete, while the
        // expected message needs its name.
        const QString victimName = victim->Name;
        auto* tile = qobject_cast<ZTCruiseTaskWidget*>(list->tileOf(victim));
        ASSERT_NE(tile, nullptr);
        const int before = list->tiles().size(), beforeRows = rows();
        tile->deleteButton()->click();
        EXPECT_EQ(list->tiles().size(), before - (refused ? 0 : 1));
        EXPECT_TRUE(clienttest::waitFor([&] { return rows() == beforeRows - (refused ? 0 : 1); })) << rows();
        EXPECT_EQ(popups.count(), refused ? 1 : 0);
        if (refused) {
            EXPECT_EQ(popups.lastText(), LoadStringFromID(10280).arg(victimName));
        }
    }
}

// Typing, and also clearing the text, must leave the tree as it is; only the search action applies
// what the field holds at that moment.
TEST_F(Dialogs, TheFilterActsOnItsSearchActionOnly)
{
    ZTEmapPage page(nullptr);
    page.resize(1000, 700);
    page.show();
    QCoreApplication::processEvents();
    // Walks the filtered model from the root and counts the rows without children, which is how
    // the effect of the filter is measured. The walker is a std::function because a lambda cannot
    // name itself to recurse.
    const auto channels = [&] {
        int n = 0;
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
            for (int r = 0; r < page.proxy()->rowCount(parent); ++r) {
                const QModelIndex i = page.proxy()->index(r, 0, parent);
                if (!page.proxy()->hasChildren(i))
                    ++n;
                walk(i);
            }
        };
        walk(QModelIndex());
        return n;
    };
    const int all = channels();
    ASSERT_GE(all, 2);
    // The text ends in characters that are special in a regular expression, where "[*" would be an
    // unclosed class. Taken literally it simply matches no channel.
    QTest::keyClicks(page.filterEdit(), QStringLiteral("no such channel [*"));
    EXPECT_EQ(channels(), all) << "typing alone does not filter";
    page.searchAction()->trigger();
    EXPECT_LT(channels(), all);
    page.filterEdit()->clear();
    EXPECT_LT(channels(), all) << "clearing keeps the last filter";
    page.searchAction()->trigger();
    EXPECT_EQ(channels(), all);
}

// Follows channels out of the tree into three places: the objects of an open view, the rows of
// every map, also of one that was not opened, and the channel pairs kept by the model.
TEST_F(Dialogs, ChannelsLeavingTheTreeTakeTheirHotspotsAndRows)
{
    // Two devices of two channels; the first map holds all four, the second
    // (never opened) the first device's first channel.
    reg.reset();
    reg = std::make_unique<modeltest::Registry>();
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 2;
    spec.channelsPerDevice = 2;
    // The device data is written first, then the map rows are inserted from it, and only then is
    // everything loaded. Rows inserted after the load would not be in the model that init() asks
    // for map 1.
    ASSERT_TRUE(reg->write(spec));
    const QString plan = emaptest::writePlan(QStringLiteral("left_plan.png"), 800, 600);
    // The maps get the IDs 1 and 2 in the new table, and the rest of the test counts on that. The
    // objects are 4 on the first map and 1 on the second, 5 rows in all, set 30 apart so that they
    // do not share one position.
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Open', '%1'), ('Closed', '%1');"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, 1, ID, Name, 20 + 30 * ID, 40, 0 FROM "
                                        "TGroupChannel;"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, 2, ID, Name, 50, 50, 0 FROM TGroupChannel "
                                        "ORDER BY ID LIMIT 1;")
                             .arg(plan));
    ASSERT_TRUE(reg->load());
    model = Model_ServiceLocator::getEmapmodel();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> channels = tree->getmChannel().values();
    // The container gives no order the test could rely on. Sorting by ID makes the first two
    // channels those of one device, which the checks below confirm before anything is deleted.
    std::sort(channels.begin(), channels.end(), [](auto* a, auto* b) { return a->m_id < b->m_id; });
    ASSERT_EQ(channels.size(), 4);
    // The IDs are copied out because the channel objects must not be used once they have left the
    // tree.
    const quint64 first = channels[0]->m_id, second = channels[1]->m_id;
    const quint64 device = channels[0]->m_deviceId, third = channels[2]->m_id, fourth = channels[3]->m_id;
    ASSERT_EQ(channels[1]->m_deviceId, device);
    ASSERT_NE(channels[2]->m_deviceId, device);

    ZTEditEmapWidget view;
    view.resize(800, 600);
    view.init(model->getEmapForID(1), 800, 600);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.preview()->m_objects.size(), 4);
    const auto rows = [&](const QString& where) {
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmapObject WHERE %1;").arg(where));
    };

    // One channel.
    tree->delChannel(fourth);
    ASSERT_TRUE(clienttest::waitFor([&] { return view.preview()->m_objects.size() == 3; }));
    // The condition "1" holds for every row, so this counts the whole table: 5 rows less the one
    // of the deleted channel.
    ASSERT_TRUE(clienttest::waitFor([&] { return rows(QStringLiteral("1")) == QStringLiteral("4"); }));
    EXPECT_FALSE(model->channelPairs().contains(int(fourth)));

    // A whole device: its channels leave every open view and every map's rows.
    QList<quint64> ids;
    tree->delChnByDevID(device, ids);
    ASSERT_TRUE(clienttest::waitFor([&] { return view.preview()->m_objects.size() == 1; }));
    // Three rows go here: the device's two channels on the open map and the first of them once
    // more on the closed map. That leaves 4 - 3 = 1.
    ASSERT_TRUE(clienttest::waitFor([&] { return rows(QStringLiteral("1")) == QStringLiteral("1"); }))
        << rows(QStringLiteral("1")).toStdString();
    EXPECT_EQ(rows(QStringLiteral("ChannelID IN (%1, %2)").arg(first).arg(second)), QStringLiteral("0"));
    EXPECT_FALSE(model->channelPairs().contains(int(first)));
    EXPECT_TRUE(model->channelPairs().contains(int(third)));

    // Reopened, the map shows only the channel that stayed.
    ZTEditEmapWidget again;
    again.resize(800, 600);
    again.init(model->getEmapForID(1), 800, 600);
    EXPECT_EQ(again.preview()->m_objects.size(), 1);
}

// Two views share one static count of open pop-ups. It runs 4, 6, 5, 6, 3 through the test, so
// each step depends on the pop-ups left open by the one before.
TEST_F(Dialogs, LivePopUpsAreLimitedAcrossViewsAndCountedUntilTheyGo)
{
    reg.reset();
    reg = std::make_unique<modeltest::Registry>();
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 8;
    // Another maker's recorder keeps its accounts' rights itself: live view allowed.
    spec.vendor = 1;
    ASSERT_TRUE(reg->write(spec));
    const QString plan = emaptest::writePlan(QStringLiteral("popup_plan.png"), 800, 600);
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Live', '%1'), ('Linked', '%1');"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, 1, ID, Name, 10 + 20 * NO, 60, 0 FROM "
                                        "TGroupChannel;"
                                        "INSERT INTO TEmapObject (Type, EmapID, LinkMapID, Name, CoordinateX, "
                                        "CoordinateY) VALUES (1, 1, 2, 'to linked', 100, 150);")
                             .arg(plan));
    ASSERT_TRUE(reg->load());
    model = Model_ServiceLocator::getEmapmodel();
    // The count belongs to the class and not to a view. If anything were left over from before,
    // all the numbers below would be shifted.
    ASSERT_EQ(ZTEditEmapWidget::s_nDialogNums, 0);

    // On the heap so that it can be destroyed in the middle of the test while the second host
    // lives on.
    auto first = std::make_unique<ZTConfigEmapWidget>(nullptr);
    ZTConfigEmapWidget second(nullptr);
    for (ZTConfigEmapWidget* host : {first.get(), &second}) {
        host->resize(900, 700);
        host->show();
        host->initEditEmapWidget(model->getEmapForID(1), 900, 700);
        QCoreApplication::processEvents();
        // Switches the host from edit mode to view mode, where a double click on a hotspot opens
        // its live picture.
        host->previewButton()->click();
    }
    // Picks the channel hotspots (type 0) out of the objects of the view and leaves out the hot
    // region (type 1). The order is that of the view, so an index means the same hotspot on
    // repeated calls.
    const auto hotspots = [](ZTConfigEmapWidget* host) {
        QList<Widget_emap_Object*> list;
        for (Widget_emap_Object* w : host->mapView()->preview()->m_objects)
            if (w->getEmapObject()->Type == 0)
                list.append(w);
        return list;
    };
    ASSERT_EQ(hotspots(first.get()).size(), 8);
    const auto open = [](Widget_emap_Object* w) {
        QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QCoreApplication::processEvents();
    };
    for (int i = 0; i < 4; ++i)
        open(hotspots(first.get())[i]);
    ASSERT_EQ(first->mapView()->popups().size(), 4);
    EXPECT_EQ(ZTEditEmapWidget::s_nDialogNums, 4);
    // Each pop-up 50 pixels further right and down than the one before.
    const QList<Dialog_Base*> shown = first->mapView()->popups();
    EXPECT_EQ(shown[1]->pos() - shown[0]->pos(), QPoint(50, 50));
    auto* video = qobject_cast<ZTPreviewVideoForEmap*>(shown[2]->getMainWidget());
    ASSERT_NE(video, nullptr);
    // Ties the third pop-up to the third hotspot, so the channels are not mixed up when several
    // are open.
    EXPECT_EQ(video->channel()->m_id, hotspots(first.get())[2]->getEmapObject()->ChannelID);
    // The channel's open pop-up is raised, no second one.
    open(hotspots(first.get())[1]);
    EXPECT_EQ(ZTEditEmapWidget::s_nDialogNums, 4);
    // Six over all views.
    for (int i = 4; i < 8; ++i)
        open(hotspots(&second)[i]);
    // Four more were asked for, but 4 are already open in the first view, so only 2 fit under the
    // limit of 6. The remaining two requests open nothing.
    EXPECT_EQ(second.mapView()->popups().size(), 2);
    EXPECT_EQ(ZTEditEmapWidget::s_nDialogNums, 6);
    // Closed through its close request: the count falls and a new one may open.
    shown[0]->closeDialog();
    // The count falls when the pop-up is really destroyed, not when it is asked to close. Deferred
    // deletions wait for the event loop they were posted from, so they are delivered here by hand.
    ASSERT_TRUE(clienttest::waitFor([] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ZTEditEmapWidget::s_nDialogNums == 5;
    }));
    EXPECT_EQ(first->mapView()->popups().size(), 3);
    // This hotspot was turned down above because of the limit. With one place free the same double
    // click works.
    open(hotspots(&second)[6]);
    EXPECT_EQ(ZTEditEmapWidget::s_nDialogNums, 6);
    // A host destroyed with its pop-ups open: they no longer count.
    first.reset();
    // The first host still had 3 of the 6 open, so the 3 of the second remain.
    EXPECT_EQ(ZTEditEmapWidget::s_nDialogNums, 3);

    // A hot region in view mode asks for the linked map.
    QList<QPair<ZTEmap*, QWidget*>> region;
    QObject::connect(&second, &ZTConfigEmapWidget::openRegionReq,
                     [&](ZTEmap* m, QWidget* from) { region.append({m, from}); });
    Widget_emap_Object* link = nullptr;
    for (Widget_emap_Object* w : second.mapView()->preview()->m_objects)
        if (w->getEmapObject()->Type == 1)
            link = w;
    ASSERT_NE(link, nullptr);
    open(link);
    ASSERT_EQ(region.count(), 1);
    // The link was stored as a map ID, and the signal carries the map object that belongs to it,
    // together with the host it came from.
    EXPECT_EQ(region[0].first, model->getEmapForID(2));
    EXPECT_EQ(region[0].second, &second);
}

// Drags the same hotspot twice, first with a database that accepts the update and then with one
// that refuses it. Screen, record and row have to agree after both.
TEST_F(Dialogs, AMovedHotspotIsWrittenOnReleaseAndARefusedWriteShowsTheStoredPlace)
{
    const QString plan = emaptest::writePlan(QStringLiteral("move_plan.png"), 800, 600);
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Move', '%1');"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, 1, ID, Name, 60, 60, 0 FROM TGroupChannel "
                                        "ORDER BY ID LIMIT 1;")
                             .arg(plan));
    // SetUp has already loaded the registry without these rows, so it is restarted to have the
    // model read them. The old model pointer is replaced right after.
    ASSERT_TRUE(reg->restart());
    model = Model_ServiceLocator::getEmapmodel();
    ZTEditEmapWidget view;
    view.resize(800, 600);
    view.show();
    view.init(model->getEmapForID(1), 800, 600);
    QCoreApplication::processEvents();
    ASSERT_EQ(view.preview()->m_objects.size(), 1);
    Widget_emap_Object* w = view.preview()->m_objects.first();
    const auto stored = [&] {
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT CoordinateX || ',' || CoordinateY FROM TEmapObject;"));
    };
    // Press, move over the view, release over the object widget itself.
    const auto drag = [&](const QPoint& to) {
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // Built by hand so that the event carries the held left button and goes to the view
        // itself, not to the hotspot that was pressed.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        // The release happens where the view finds the hotspot under the cursor. The point is
        // searched for, as other widgets of the view could cover part of it.
        QPoint over;
        for (int y = w->y(); y < w->y() + w->height() && over.isNull(); ++y)
            for (int x = w->x(); x < w->x() + w->width() && over.isNull(); ++x)
                if (view.childAt(x, y) == w)
                    over = QPoint(x, y);
        ASSERT_FALSE(over.isNull()) << "no point of the view finds the object widget";
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, over);
    };
    drag(QPoint(300, 250));
    // The hotspot was gripped at (20, 20) inside itself and the cursor went to (300, 250), so its
    // corner is at (280, 230).
    EXPECT_EQ(w->pos(), QPoint(280, 230));
    const QString moved = stored();
    EXPECT_NE(moved, QStringLiteral("60.0,60.0"));
    const QStringList xy = moved.split(',');
    ASSERT_EQ(xy.size(), 2);
    // The row and the record in memory must hold the same numbers. They are not compared with the
    // pixels, because the stored values need not be in the pixels of the view.
    EXPECT_DOUBLE_EQ(xy[0].toDouble(), w->getEmapObject()->CoordinateX);
    EXPECT_DOUBLE_EQ(xy[1].toDouble(), w->getEmapObject()->CoordinateY);

    // The database refuses the next write: message, stored place on screen and in the record.
    reg->dbs().sqlcipher(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON TEmapObject BEGIN "
                                        "SELECT RAISE(ABORT, 'refused'); END;"));
    // The place after the first, accepted drag. A refused write has to bring the hotspot back here
    // and not to where it began the test.
    const QPoint before = w->pos();
    const double x = w->getEmapObject()->CoordinateX, y = w->getEmapObject()->CoordinateY;
    zt_fake::PopupSpy popups;
    drag(QPoint(500, 400));
    EXPECT_TRUE(popups.showedText(9052));
    EXPECT_EQ(w->pos(), before);
    EXPECT_DOUBLE_EQ(w->getEmapObject()->CoordinateX, x);
    EXPECT_DOUBLE_EQ(w->getEmapObject()->CoordinateY, y);
    EXPECT_EQ(stored(), moved);
}

// Links two maps through the dialog one after the other, then loads the result again under a
// changed language file. The stored colour name must be the English one, whatever the interface
// calls the colour.
TEST_F(Dialogs, HotRegionsLinkOtherMapsAndStoreEnglishColourNames)
{
    const QString plan = emaptest::writePlan(QStringLiteral("region_plan.png"), 800, 600);
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Home', '%1'), ('Hall', '%1'), "
                                        "('Yard', '%1');")
                             .arg(plan));
    ASSERT_TRUE(reg->restart());
    model = Model_ServiceLocator::getEmapmodel();
    ASSERT_EQ(model->toList().size(), 3);
    ZTConfigEmapWidget host(nullptr);
    host.resize(900, 700);
    host.show();
    host.initEditEmapWidget(model->getEmapForID(1), 900, 700);
    QCoreApplication::processEvents();
    SSToolButton* add = host.findChild<SSToolButton*>(QStringLiteral("m_pBtnAddMap"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->isVisible());

    // Row 0 (Hall) checked, renamed and made yellow; row 1 (Yard) left unchecked.
    answerNextDialog([](QWidget* content) {
        auto* w = qobject_cast<Widget_emap_addHotRegion*>(content);
        ASSERT_NE(w, nullptr);
        QTableWidget* t = w->getTableWidget();
        // Of the three maps only two are offered, as a map is not offered a link to itself.
        ASSERT_EQ(t->rowCount(), 2);
        EXPECT_EQ(t->item(0, 0)->text(), QStringLiteral("Hall"));
        EXPECT_EQ(t->item(1, 2)->text(), LoadStringFromID(1206));
        t->item(0, 0)->setCheckState(Qt::Checked);
        t->setCurrentItem(t->item(0, 1));
        // A click on a cell puts an editor into it, a line edit for the name and a combo box for
        // the colour. The cell has to be current first, and its text follows while typing.
        w->clickItemResponse(t->item(0, 1));
        auto* edit = qobject_cast<QLineEdit*>(t->cellWidget(0, 1));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("To hall"));
        EXPECT_EQ(t->item(0, 1)->text(), QStringLiteral("To hall"));
        t->setCurrentItem(t->item(0, 2));
        w->clickItemResponse(t->item(0, 2));
        auto* combo = qobject_cast<QComboBox*>(t->cellWidget(0, 2));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(3);
        // Moving to another cell closes the combo box and writes the chosen colour into the item.
        // Only after that does the cell show its text.
        t->setCurrentItem(t->item(1, 1));
        EXPECT_EQ(t->cellWidget(0, 2), nullptr);
        EXPECT_EQ(t->item(0, 2)->text(), LoadStringFromID(1209));
        w->yesButton()->click();
    });
    add->click();
    ZTEditEmapWidget* view = host.mapView();
    Widget_emap_Object* region = nullptr;
    for (Widget_emap_Object* w : view->preview()->m_objects)
        if (w->getEmapObject()->Type == 1)
            region = w;
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->getEmapObject()->LinkMapID, 2u);
    // A new region is placed with its middle on the middle of the shown map area, so its corner is
    // 20 pixels to the left and above.
    const QPoint centre(int(view->outRect().x() + view->outRect().width() / 2),
                        int(view->outRect().y() + view->outRect().height() / 2));
    EXPECT_EQ(region->pos(), centre - QPoint(20, 20));
    ASSERT_TRUE(clienttest::waitFor([&] {
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT Name || '|' || ColorName || '|' || LinkMapID FROM "
                                                        "TEmapObject WHERE Type = 1;"))
               == QStringLiteral("To hall|yellow|2");
    })) << emaptest::sql(reg->dbs(), QStringLiteral("SELECT Name, ColorName FROM TEmapObject;")).toStdString();

    // Only Yard is left to link; once linked, nothing is.
    answerNextDialog([](QWidget* content) {
        auto* w = qobject_cast<Widget_emap_addHotRegion*>(content);
        ASSERT_NE(w, nullptr);
        // Hall is linked already and is no longer offered, which leaves one row. Its colour is not
        // touched, so the default is what gets stored.
        ASSERT_EQ(w->getTableWidget()->rowCount(), 1);
        EXPECT_EQ(w->getEmapList().first()->Name, QStringLiteral("Yard"));
        w->getTableWidget()->item(0, 0)->setCheckState(Qt::Checked);
        w->yesButton()->click();
    });
    add->click();
    // Created only now, so that it records nothing but the third click. No answer is queued for
    // that click, because with no map left to link a message comes instead of the dialog.
    zt_fake::PopupSpy popups;
    add->click();
    EXPECT_TRUE(popups.showedText(1190));
    EXPECT_EQ(emaptest::sql(reg->dbs(), QStringLiteral("SELECT group_concat(ColorName) FROM TEmapObject WHERE Type = 1;")),
              QStringLiteral("yellow,green"));

    // Another language names the colours otherwise: the regions still draw in
    // theirs, and the properties dialog offers each one's own entry.
    const QString english = clienttest::appDir() + QStringLiteral("/Language/ENU.xml");
    QFile source(english);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(source.readAll());
    // Swaps the text of one entry: the pattern runs up to and including the next opening bracket,
    // and the replacement puts that bracket back so the file stays well formed.
    text.replace(QRegularExpression(QStringLiteral("<string id=\"1206\">[^<]*<")),
                 QStringLiteral("<string id=\"1206\">Gruen<"));
    text.replace(QRegularExpression(QStringLiteral("<string id=\"1209\">[^<]*<")),
                 QStringLiteral("<string id=\"1209\">Gelb<"));
    const QString other = QDir(clienttest::outputDir()).filePath(QStringLiteral("colours_other.xml"));
    QFile out(other);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    out.close();
    UnInitXmlLanguage();
    InitXmlLanguage(other);
    // Puts the English file back when the test ends, also when a failed assertion leaves it early;
    // otherwise later tests would read the changed texts. It is declared before the widgets below
    // and is therefore destroyed after them.
    struct Restore {
        QString path;
        ~Restore()
        {
            UnInitXmlLanguage();
            InitXmlLanguage(path);
        }
    } restore{english};
    // Makes sure the replacement took effect. If the pattern had matched nothing, the checks below
    // would pass without testing anything.
    ASSERT_EQ(LoadStringFromID(1209), QStringLiteral("Gelb"));

    ZTConfigEmapWidget again(nullptr);
    again.resize(900, 700);
    again.show();
    again.initEditEmapWidget(model->getEmapForID(1), 900, 700);
    QCoreApplication::processEvents();
    QMap<QString, Widget_emap_Object*> regions;
    for (Widget_emap_Object* w : again.mapView()->preview()->m_objects)
        if (w->getEmapObject()->Type == 1)
            regions.insert(w->getEmapObject()->Name, w);
    ASSERT_EQ(regions.size(), 2);
    ASSERT_TRUE(regions.contains(QStringLiteral("To hall")));
    Widget_emap_Object* hall = regions.value(QStringLiteral("To hall"));
    EXPECT_EQ(hall->paintColor(), QColor(Qt::yellow));
    for (Widget_emap_Object* w : regions)
        if (w != hall) {
            // The colour named "green" is the darker one, (0, 128, 0), and not Qt::green, which is
            // (0, 255, 0). That is why it is built from its name here.
            EXPECT_EQ(w->paintColor(), QColor(QStringLiteral("green")));
        }
    Widget_emap_modify_object properties(hall->getEmapObject(), nullptr);
    EXPECT_EQ(properties.colorCombo()->currentText(), QStringLiteral("Gelb"));
    // What the dialog shows and what it stores are kept apart: the entry reads "Gelb", the value
    // handed on is "yellow".
    EXPECT_EQ(properties.getColorName(), QStringLiteral("yellow"));
}

// Opens the properties of one hotspot twice. The dialog works on the live object, so Cancel has to
// undo changes that are already visible, while Yes sends them to the database.
TEST_F(Dialogs, ThePropertiesDialogShowsChangesLiveCancelRestoresAndYesWrites)
{
    const QString plan = emaptest::writePlan(QStringLiteral("props_plan.png"), 800, 600);
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Props', '%1');"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, ColorName, Reserve4, "
                                        "CoordinateX, CoordinateY, picType) SELECT 0, 1, ID, 'Door', 'RED', 'white', "
                                        "60, 60, 0 FROM TGroupChannel ORDER BY ID LIMIT 1;")
                             .arg(plan));
    ASSERT_TRUE(reg->restart());
    model = Model_ServiceLocator::getEmapmodel();
    ZTConfigEmapWidget host(nullptr);
    host.resize(900, 700);
    host.show();
    host.initEditEmapWidget(model->getEmapForID(1), 900, 700);
    QCoreApplication::processEvents();
    ZTEditEmapWidget* view = host.mapView();
    ASSERT_EQ(view->preview()->m_objects.size(), 1);
    Widget_emap_Object* w = view->preview()->m_objects.first();
    // The edit button acts on the selected object, so the hotspot is selected first.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    SSToolButton* edit = host.findChild<SSToolButton*>(QStringLiteral("m_pBtnEditCh"));
    ASSERT_TRUE(edit && edit->isVisible());
    // Taken after the selection, so that the marking of a selected object is in this picture as
    // well as in the one compared after Cancel.
    const QImage before = w->grab().toImage();

    // Live changes on the widget, then Cancel: the widget and the record as they were.
    answerNextDialog([w](QWidget* content) {
        auto* d = qobject_cast<Widget_emap_modify_object*>(content);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->colorCombo()->currentIndex(), 0) << "RED reads as red";
        EXPECT_TRUE(d->pictureCombo()->isVisibleTo(d));
        d->colorCombo()->setCurrentIndex(5);
        d->pictureCombo()->setCurrentIndex(1);
        d->nameEdit()->selectAll();
        QTest::keyClicks(d->nameEdit(), QStringLiteral("Gate"));
        EXPECT_NE(w->grab().toImage(), QImage()) << "shown while open";
        // The record itself has already changed while the dialog is open, which is what Cancel
        // must take back.
        EXPECT_EQ(w->getEmapObject()->picType, 1);
        d->cancelButton()->click();
    });
    edit->click();
    EXPECT_EQ(w->getEmapObject()->Name, QStringLiteral("Door"));
    EXPECT_EQ(w->getEmapObject()->picType, 0);
    EXPECT_EQ(w->grab().toImage(), before);

    // Yes writes the name and the English colour names.
    answerNextDialog([](QWidget* content) {
        auto* d = qobject_cast<Widget_emap_modify_object*>(content);
        ASSERT_NE(d, nullptr);
        // Entry 4 is yellow here, while the colour list for new hot regions has yellow at 3. Index
        // numbers cannot be carried over from one list to the other.
        d->colorCombo()->setCurrentIndex(4);
        d->backgroundCombo()->setCurrentIndex(3);
        d->nameEdit()->selectAll();
        QTest::keyClicks(d->nameEdit(), QStringLiteral("Gate"));
        d->yesButton()->click();
    });
    edit->click();
    EXPECT_EQ(w->getEmapObject()->Name, QStringLiteral("Gate"));
    // The background colour is stored in the column Reserve4. It started as "white" and is now the
    // English name of entry 3, "black".
    EXPECT_EQ(emaptest::sql(reg->dbs(), QStringLiteral("SELECT Name || '|' || ColorName || '|' || Reserve4 FROM "
                                                       "TEmapObject;")),
              QStringLiteral("Gate|yellow|black"));
}

// Selection runs both ways between the channel tree and the map. A click in the tree is passed on
// only while a map is open, and a press on a hotspot moves the tree's current row.
TEST_F(Dialogs, TreeClicksAndHotspotPressesSelectEachOther)
{
    const QString plan = emaptest::writePlan(QStringLiteral("select_plan.png"), 800, 600);
    reg->dbs().sqlcipher(QStringLiteral("INSERT INTO TEmap (Name, Path) VALUES ('Select', '%1');"
                                        "INSERT INTO TEmapObject (Type, EmapID, ChannelID, Name, CoordinateX, "
                                        "CoordinateY, picType) SELECT 0, 1, ID, Name, 40 + 40 * NO, 60, 0 FROM "
                                        "TGroupChannel;")
                             .arg(plan));
    ASSERT_TRUE(reg->restart());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<ztChannelData*> channels = tree->getmChannel().values();
    std::sort(channels.begin(), channels.end(), [](auto* a, auto* b) { return a->m_id < b->m_id; });
    ASSERT_EQ(channels.size(), 2);
    ZTEmapPage page(nullptr);
    page.resize(1200, 800);
    page.show();
    QCoreApplication::processEvents();
    ZTEmapTreeView* view = page.treeView();
    // The view shows the filtered model, so the index of the channel is mapped from the tree model
    // first. The clicks go to the viewport, which is the part of an item view that receives mouse
    // events.
    const auto rowOf = [&](ztChannelData* c) {
        return view->visualRect(page.proxy()->mapFromSource(tree->indexFromObject(c))).center();
    };
    // With the map list shown a tree click reaches no map.
    QSignalSpy toMaps(&page, &ZTEmapPage::onTreeChannelSig);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowOf(channels[1]));
    EXPECT_EQ(toMaps.count(), 0);

    ZTEditEmapWidget* map = emaptest::openFirstMap(page);
    ASSERT_NE(map, nullptr);
    const auto widgetOf = [&](ztChannelData* c) -> Widget_emap_Object* {
        for (Widget_emap_Object* w : map->preview()->m_objects)
            if (w->getEmapObject()->ChannelID == c->m_id)
                return w;
        return nullptr;
    };
    // The same click as before the map was opened. The spy still stands at 0, so the count of 1
    // comes from this click alone.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowOf(channels[1]));
    EXPECT_EQ(toMaps.count(), 1);
    ASSERT_NE(widgetOf(channels[1]), nullptr);
    EXPECT_EQ(map->preview()->m_pSelected, widgetOf(channels[1]));
    EXPECT_TRUE(widgetOf(channels[1])->isSelectedObject());

    // Pressing the other hotspot makes its channel the tree's current node.
    QTest::mouseClick(widgetOf(channels[0]), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The current index belongs to the filtered model and has to be mapped back before it can be
    // compared with an index of the tree model.
    EXPECT_EQ(page.proxy()->mapToSource(view->currentIndex()), tree->indexFromObject(channels[0]));
    EXPECT_FALSE(widgetOf(channels[1])->isSelectedObject());
}

// Refuses changes by trigger, then by a file in the way, and finally lets the same rename through.
// That last step shows the earlier refusals left nothing behind that blocks it.
TEST_F(Dialogs, EditsTheDatabaseRefusesChangeNothingAndSaySo)
{
    const QString a = emaptest::writePlan(QStringLiteral("r_a.png"), 300, 200);
    const QString b = emaptest::writePlan(QStringLiteral("r_b.png"), 320, 220);
    const QString jpg = writeBytes(QStringLiteral("r_c.jpeg"), encoded("JPEG", 64, 48));
    ZTEmap* hall = add(QStringLiteral("Hall"), {a}).value(0);
    ZTEmap* other = add(QStringLiteral("Other"), {b}).value(0);
    ASSERT_TRUE(hall && other);
    // Both rows have to be stored before the triggers are created, and the query below looks the
    // row up by this ID.
    ASSERT_TRUE(clienttest::waitFor([&] { return hall->ID != 0 && other->ID != 0; }));
    const QString hallPicture = folder() + QStringLiteral("Hall.png");
    const auto stored = [&] {
        return emaptest::sql(reg->dbs(), QStringLiteral("SELECT Name || '|' || Path FROM TEmap WHERE ID = %1;").arg(hall->ID));
    };
    const auto modify = [&](const QString& name, const QString& picture) {
        ZTAddEmapWidget w(nullptr, hall);
        QSignalSpy done(&w, &ZTAddEmapWidget::doneRequest);
        w.nameEdit()->setText(name);
        if (!picture.isEmpty())
            w.setChosenPictures({picture});
        w.confirmButton()->click();
        return done.count() == 1;
    };
    // One spy serves the whole test, so it is cleared before each step; otherwise the message of
    // an earlier refusal could be taken for the new one.
    zt_fake::PopupSpy popups;

    // The database refuses every change of a map row.
    reg->dbs().sqlcipher(QStringLiteral(
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON TEmap BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON TEmap BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // The three ways an edit can touch the file: renaming it, replacing it by one with another
    // suffix, and both at once. Each needs its own way back when the row is refused.
    const struct {
        const char* what;
        QString name, picture;
    } edits[] = {{"a rename", QStringLiteral("Lobby"), QString()},
                 {"a new picture", QStringLiteral("Hall"), jpg},
                 {"a new name and picture", QStringLiteral("Lobby"), jpg}};
    for (const auto& e : edits) {
        popups.clear();
        EXPECT_FALSE(modify(e.name, e.picture)) << e.what;
        EXPECT_EQ(popups.lastText(), LoadStringFromID(10279)) << e.what;
        EXPECT_EQ(hall->Name, QStringLiteral("Hall")) << e.what;
        EXPECT_EQ(hall->Path, hallPicture) << e.what;
        EXPECT_EQ(stored(), QStringLiteral("Hall|") + hallPicture) << e.what;
        // Neither Lobby.png, Hall.jpeg nor Lobby.jpeg may remain, and Hall.png must be back under
        // its name.
        EXPECT_EQ(folderFiles(), QStringList({"Hall.png", "Other.png"})) << e.what << ": no copy left behind";
        EXPECT_EQ(QImage(hallPicture).size(), QSize(300, 200)) << e.what << ": the old picture is there";
    }

    // A refused delete keeps the tile, the row and the picture, and says so.
    {
        // The page lives in its own block, so it is gone before the map is renamed further down.
        ZTEmapPage page(nullptr);
        page.resize(1200, 800);
        page.show();
        QCoreApplication::processEvents();
        ZTSelMapWidget* list = page.selMapWidget();
        auto* tile = qobject_cast<ZTCruiseTaskWidget*>(list->tileOf(hall));
        ASSERT_NE(tile, nullptr);
        answerNextDialog([](QWidget* content) {
            auto* box = qobject_cast<Widget_ConfirmBox*>(content);
            ASSERT_NE(box, nullptr);
            box->yesButton()->click();
        });
        popups.clear();
        tile->deleteButton()->click();
        EXPECT_EQ(popups.lastText(), LoadStringFromID(10280).arg("Hall"));
        EXPECT_EQ(list->tiles().size(), 2);
        EXPECT_TRUE(model->toList().contains(hall));
        EXPECT_TRUE(QFile::exists(hallPicture));
        EXPECT_EQ(emaptest::sql(reg->dbs(), QStringLiteral("SELECT count(*) FROM TEmap;")), QStringLiteral("2"));
    }
    // From here on the database accepts changes again, so the next refusal can only come from the
    // file in the folder.
    reg->dbs().sqlcipher(QStringLiteral("DROP TRIGGER refuse_update; DROP TRIGGER refuse_delete;"));

    // A file of the new name in the map folder that is no map's: the rename
    // is refused and said, instead of leaving two maps one picture.
    const QString stray = folder() + QStringLiteral("Lobby.png");
    ASSERT_TRUE(QFile::copy(b, stray));
    popups.clear();
    EXPECT_FALSE(modify(QStringLiteral("Lobby"), QString()));
    // The message names the file in the way and not the map, since the map name itself is free.
    EXPECT_EQ(popups.lastText(), LoadStringFromID(10281).arg("Lobby.png"));
    EXPECT_EQ(hall->Path, hallPicture);
    EXPECT_EQ(stored(), QStringLiteral("Hall|") + hallPicture);
    QFile::remove(stray);
    // With the way clear the same rename goes through: the row, then the file.
    EXPECT_TRUE(modify(QStringLiteral("Lobby"), QString()));
    // The map now has the very path the stray file held before it was removed.
    EXPECT_EQ(hall->Path, stray);
    EXPECT_EQ(stored(), QStringLiteral("Lobby|") + stray);
    EXPECT_EQ(folderFiles(), QStringList({"Lobby.png", "Other.png"}));
}
