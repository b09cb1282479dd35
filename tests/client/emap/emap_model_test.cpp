// The e-map model: the channel-to-map pairs, removing maps, duplicate names,
// a failed add; the start-up chain through the registry over a real base.db,
// and the "+map" icon of the channels on maps.
#include "emap_env.h"

#include "databasework.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztdevevents.h"
#include "ztemap.h"
#include "ztemapmodeldelege.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemapsmodel.h"
#include "ztemaptreeview.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QDir>
#include <QThread>
#include <QImage>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

QList<int> loadingSteps()
{
    QList<int> steps;
    for (const QString& line : modeltest::logLines())
        if (line.startsWith(QLatin1String("loading step ")))
            steps << line.mid(13).toInt();
    return steps;
}

// Hotspots of the given channels on the map, straight into the table.
void place(quint64 map, const QList<quint64>& channels)
{
    for (quint64 c : channels) {
        ZTEmapObject o;
        o.Type = 0;
        o.EmapID = map;
        o.ChannelID = c;
        ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&o));
    }
}

QImage iconOf(ztTreeModel* tree, ztChannelData* c)
{
    return qvariant_cast<QIcon>(tree->data(tree->getModelIndex(c), 368)).pixmap(21, 21).toImage();
}

QImage picture(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true)).pixmap(21, 21).toImage();
}

} // namespace

TEST(EmapModel, ChannelPairs)
{
    ZTEMapsModel m;
    // Channel 7 on maps 3 and 5: the last removal frees it.
    m.addChannelInEmapPair(7, 3);
    m.addChannelInEmapPair(7, 5);
    EXPECT_FALSE(m.removeChannelInEmapPair(7, 5));
    EXPECT_EQ(m.channelPairs().value(7), QList<int>{3});
    EXPECT_TRUE(m.removeChannelInEmapPair(7, 3));
    EXPECT_FALSE(m.channelPairs().contains(7));
    // A channel never placed is on no map; -1 drops the whole entry.
    EXPECT_TRUE(m.removeChannelInEmapPair(8, 3));
    m.addChannelInEmapPair(9, 3);
    m.addChannelInEmapPair(9, 4);
    EXPECT_FALSE(m.removeChannelInEmapPair(9, -1));
    EXPECT_FALSE(m.channelPairs().contains(9));

    struct Case {
        quint64 current;
        int channel;
        bool expected;
    } cases[] = {{3, 1, true}, {5, 1, false}, {5, 2, true}, {3, 99, false}, {0, 1, false}};
    m.addChannelInEmapPair(1, 3);
    m.addChannelInEmapPair(2, 5);
    for (const Case& c : cases) {
        m.m_curEmapID = c.current;
        EXPECT_EQ(m.isExistCurChannel(c.channel), c.expected) << c.current << " " << c.channel;
    }

    // Removing map 3's pairs: channel 1 was only there (freed, empty list
    // kept); channel 4 keeps map 5.
    m.addChannelInEmapPair(4, 3);
    m.addChannelInEmapPair(4, 5);
    EXPECT_EQ(m.removeChannelInEmapPairByEmap(3), QList<int>{1});
    EXPECT_TRUE(m.channelPairs().contains(1));
    EXPECT_TRUE(m.channelPairs().value(1).isEmpty());
    EXPECT_EQ(m.channelPairs().value(4), QList<int>{5});
}

TEST(EmapModel, MapsThroughTheTables)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 1;
    spec.channelsPerDevice = 3;
    ASSERT_TRUE(r.write(spec));
    ASSERT_TRUE(r.load());
    ZTEMapsModel* m = Model_ServiceLocator::getEmapmodel();
    ASSERT_NE(m, nullptr);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<quint64> ids = tree->getmChannel().keys();
    ASSERT_EQ(ids.size(), 3);

    auto* floor = new ZTEmap(QStringLiteral("Floor"), QStringLiteral("/maps/floor.png"));
    ASSERT_TRUE(m->addEmap(floor));
    auto* yard = new ZTEmap(QStringLiteral("Yard"), QString());
    ASSERT_TRUE(m->addEmap(yard));
    EXPECT_EQ(m->toList(), (QList<ZTEmap*>{floor, yard}));
    EXPECT_EQ(m->getEmapForID(yard->ID), yard);
    EXPECT_TRUE(m->checkEmapNameDul(QStringLiteral("Floor")));
    EXPECT_FALSE(m->checkEmapNameDul(QStringLiteral("floor")));
    EXPECT_TRUE(m->checkEmapIdIsValid(-1));
    EXPECT_FALSE(m->checkEmapIdIsValid(int(yard->ID + 10)));

    floor->Name = QStringLiteral("Ground floor");
    EXPECT_TRUE(m->modifyEmap(floor));
    EXPECT_EQ(emaptest::sql(r.dbs(), QStringLiteral("SELECT Name FROM TEmap WHERE ID = %1;").arg(floor->ID)),
              "Ground floor");
    ZTEmap stranger;
    stranger.ID = 999;
    EXPECT_FALSE(m->modifyEmap(&stranger));

    // Channel A only on the floor, B on both: removing the floor clears A's
    // mark only and takes the floor's objects with its row.
    ztChannelData* a = tree->getChForID(ids[0]);
    ztChannelData* b = tree->getChForID(ids[1]);
    place(floor->ID, {ids[0], ids[1]});
    place(yard->ID, {ids[1]});
    for (auto [c, map] : {std::pair<ztChannelData*, ZTEmap*>{a, floor}, {b, floor}, {b, yard}})
        m->addChannelInEmapPair(int(c->m_id), int(map->ID));
    a->m_bOnEmap = b->m_bOnEmap = true;
    int repaints = 0;
    QObject::connect(tree, &QAbstractItemModel::dataChanged, [&](const QModelIndex& i) {
        repaints += i == tree->getModelIndex(a);
    });
    const quint64 floorId = floor->ID;
    EXPECT_TRUE(m->removeEMap(floor));
    EXPECT_FALSE(m->removeEMap(floor)) << "no longer the model's";
    delete floor;
    EXPECT_FALSE(a->m_bOnEmap);
    EXPECT_TRUE(b->m_bOnEmap);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(m->channelPairs().value(int(b->m_id)), QList<int>{int(yard->ID)});
    ASSERT_TRUE(clienttest::waitFor([&] {
        return emaptest::sql(r.dbs(), QStringLiteral("SELECT COUNT(*) FROM TEmapObject WHERE EmapID = %1;")
                                          .arg(floorId)) == "0";
    }));
    EXPECT_EQ(emaptest::sql(r.dbs(), "SELECT COUNT(*) FROM TEmap;"), "1");

    // A failed add leaves the list as it was.
    r.dbs().sqlcipher("DROP TABLE TEmapObject; DROP TABLE TEmap;");
    auto* failing = new ZTEmap(QStringLiteral("Roof"), QString());
    EXPECT_FALSE(m->addEmap(failing));
    EXPECT_EQ(m->toList(), QList<ZTEmap*>{yard});
    delete failing;
}

TEST(EmapModel, StartUpReadsMapsThenObjectsAndMarksTheTree)
{
    modeltest::mainWindow();
    Registry r;
    ASSERT_TRUE(r.ok());
    zt_fake::DeviceFixtureSpec spec;
    spec.devices = 2;
    spec.channelsPerDevice = 4;
    ASSERT_TRUE(r.write(spec));
    ASSERT_TRUE(r.load());
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    const QList<quint64> ids = tree->getmChannel().keys();
    ASSERT_EQ(ids.size(), 8);
    const quint64 map1 = emaptest::addMap(QStringLiteral("One"), QString());
    const quint64 map2 = emaptest::addMap(QStringLiteral("Two"), QString());
    place(map1, {ids[0], ids[1]});
    place(map2, {ids[1]});
    // The dome icon for one of them.
    r.dbs().sqlcipher(QStringLiteral("UPDATE TGroupChannel SET Reserve2 = 1 WHERE ID = %1;").arg(ids[1]));
    // A name of 40 letters, wider than the tree.
    const QString longName = QStringLiteral("Warehouse north loading bay camera three");
    r.dbs().sqlcipher(QStringLiteral("UPDATE TGroupChannel SET Name = '%1' WHERE ID = %2;").arg(longName).arg(ids[2]));
    ZTEmapObject region;
    region.Type = 1;
    region.EmapID = map1;
    region.LinkMapID = map2;
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&region));

    // A busy worker (a long job ahead of the loads) changes nothing in the
    // order: the maps' event always comes first.
    modeltest::clearLog();
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([](ztDataBase*) { QThread::msleep(300); });
    ASSERT_TRUE(r.restart());
    const QList<int> steps = loadingSteps();
    const int maps = steps.indexOf(DevEvent_EmapTable);
    const int objects = steps.indexOf(DevEvent_EmapObjectTable);
    ASSERT_GE(maps, 0) << steps.size();
    EXPECT_GT(objects, maps);
    EXPECT_GT(maps, steps.indexOf(DevEvent_GroupChannelTable));

    ZTEMapsModel* m = Model_ServiceLocator::getEmapmodel();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->toList().size(), 2);
    EXPECT_EQ(m->toList()[0]->thread(), QThread::currentThread());
    EXPECT_EQ(m->objects().size(), 3) << "hotspots only";
    for (ZTEmapObject* o : m->objects())
        EXPECT_EQ(o->thread(), QThread::currentThread());
    EXPECT_EQ(m->channelPairs().value(int(ids[1])), (QList<int>{int(map1), int(map2)}));

    tree = Model_ServiceLocator::getGroupModel();
    ztChannelData* onMap = tree->getChForID(ids[0]);
    ztChannelData* dome = tree->getChForID(ids[1]);
    ztChannelData* off = tree->getChForID(ids[2]);
    EXPECT_TRUE(onMap->m_bOnEmap);
    EXPECT_TRUE(dome->m_bOnEmap);
    EXPECT_FALSE(off->m_bOnEmap);
    EXPECT_EQ(iconOf(tree, onMap), picture("model/ch_offline+map"));
    EXPECT_EQ(iconOf(tree, dome), picture("model/Ball_machine/ch_offline+map"));
    EXPECT_EQ(iconOf(tree, off), picture("model/ch_offline"));

    // The e-map tree draws them so (screenshot).
    ZTEmapTreeView view;
    view.setItemDelegate(new ZTEmapModelDelege(&view));
    view.setModel(tree);
    view.resize(300, 400);
    view.expandAll();
    view.show();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    shot.save(QDir(clienttest::outputDir()).filePath("emap_tree.png"));
    const QRect row = view.visualRect(tree->getModelIndex(onMap));
    const QPoint origin = view.viewport()->mapTo(&view, QPoint(0, 0));
    // The best match of a drawing anywhere in the row's first 60 pixels.
    auto diff = [&](const QImage& want) {
        qint64 best = -1;
        for (int ox = 0; ox < 60; ++ox)
            for (int oy = 0; oy + 21 <= row.height(); ++oy) {
                qint64 d = 0;
                for (int y = 0; y < 21; ++y)
                    for (int x = 0; x < 21; ++x) {
                        const QColor exp = want.pixelColor(x, y);
                        if (exp.alpha() < 250)
                            continue;
                        const QColor got = shot.pixelColor(origin.x() + row.x() + ox + x, origin.y() + row.y() + oy + y);
                        d += qAbs(got.red() - exp.red()) + qAbs(got.green() - exp.green()) + qAbs(got.blue() - exp.blue());
                    }
                if (best < 0 || d < best)
                    best = d;
            }
        return best;
    };
    const QImage mark = picture("model/ch_offline+map");
    const QImage plain = picture("model/ch_offline");
    // The row shows the "+map" drawing, not the plain one.
    EXPECT_LT(diff(mark), diff(plain));
    // The long name's row ends inside the tree, so its text is drawn cut with
    // an ellipsis (it ran on past the edge, cut without one).
    ASSERT_EQ(off->itemName(), longName);
    const QRect longRow = view.visualRect(tree->getModelIndex(off));
    EXPECT_TRUE(longRow.isValid());
    EXPECT_LE(longRow.right(), view.viewport()->width()) << longRow.right();
}

TEST(EmapModel, DeviceLoginHasNoModelAndStillStarts)
{
    Registry r(1);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Model_ServiceLocator::getEmapmodel(), nullptr);
}
