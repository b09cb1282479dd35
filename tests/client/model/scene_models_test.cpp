// The scene configuration's channel and group tables: row keys by row number
// past nine rows, flags and roles per column, edits per column and role,
// the all-rows switches and types, the counted type's words both ways and
// membership through the pick list's signal.
#include "cxmllanguage.h"
#include "ztscenechannelmodel.h"
#include "ztscenegroupmodel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zt_scene;

namespace {

// Text that doesn't parse gives an empty object instead of an error, so a typo in a range literal
// shows up as a missing range in the checks.
QVariant json(const char* text)
{
    return QVariant::fromValue(QJsonDocument::fromJson(text).object());
}

QJsonArray strings(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

// Ten channels; CH3 in group 3, CH5 without a group field, CH7 free.
void fillChannels(ztSceneChannelModel& m)
{
    // Channel c ends up on row c - 1. Its capacity is c * 10, so a value read from the wrong
    // record can be told apart by its number.
    for (int c = 1; c <= 10; ++c) {
        const QString key = QStringLiteral("CH%1").arg(c);
        // The output range nests its list two levels deep, items within items, unlike the flat
        // list of the groups' alarm_type.
        m.m_rangeMap[key]["chn_alarm_out"] = json(R"({"items":{"items":["Local->1","CH2","Local CH9"]}})");
        QVariantMap v{{"channel_switch", false}, {"channel_capacity", c * 10}, {"chn_set_enable", c != 4},
                      {"chn_buzzer", "10"}, {"chn_latch_time", "20"},
                      {"chn_alarm_out", QVariant::fromValue(strings({"Local->1"}))}};
        // CH5 has no channel_group key at all, which is a different case from the -1 that marks a
        // channel in no group.
        if (c != 5)
            v["channel_group"] = c == 3 ? 3 : -1;
        m.m_valueMap[key] = v;
    }
    // Filling the maps directly emits nothing, so the model is reset once all the records are in
    // place.
    m.resetModel();
}

} // namespace

TEST(SceneChannelModel, KeysByRowFlagsAndRoles)
{
    ztSceneChannelModel m;
    fillChannels(m);
    ASSERT_EQ(m.rowCount(), 10);
    EXPECT_EQ(m.columnCount(), 5);
    // Expected texts are built from the language table, so the checks don't depend on the wording
    // of one language.
    const QString ch = LoadStringFromID(1573);
    // Row 9 is CH10 although CH10 sorts before CH2.
    EXPECT_EQ(m.index(9, 0).data().toString(), ch + "10");
    EXPECT_EQ(m.index(9, 2).data(RoleValue).toInt(), 100);
    // In key order the second record is CH10 with 100; 20 shows that row 1 is turned into the key
    // CH2.
    EXPECT_EQ(m.index(1, 2).data(RoleValue).toInt(), 20);
    // These are Qt::ItemFlags bits: 0x21 is enabled and selectable, 0x31 adds user-checkable and
    // 0x23 adds editable.
    struct { int col; int flags; } flags[] = {{0, 0x21}, {1, 0x31}, {2, 0x23}, {3, 0x21}, {4, 0x21}};
    for (const auto& f : flags) {
        EXPECT_EQ(int(m.flags(m.index(0, f.col))), f.flags) << f.col;
        EXPECT_EQ(m.index(0, f.col).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    }
    EXPECT_EQ(int(m.flags(QModelIndex())), 0);
    // Column 1 carries the checkable flag, yet its state is served through RoleValue and not
    // through Qt's own check role.
    EXPECT_FALSE(m.index(0, 1).data(Qt::CheckStateRole).isValid());
    // The switch is usable for a channel in no group only; a record without
    // a group field reads as group 0.
    EXPECT_TRUE(m.index(0, 1).data(RoleEnabled).toBool());
    EXPECT_FALSE(m.index(2, 1).data(RoleEnabled).toBool());
    EXPECT_FALSE(m.index(4, 1).data(RoleEnabled).toBool());
    // Row 3 is CH4, the one record with chn_set_enable false. It is in no group, so membership
    // can't be what disables columns 3 and 4.
    EXPECT_FALSE(m.index(3, 3).data(RoleEnabled).toBool());
    EXPECT_FALSE(m.index(3, 4).data(RoleEnabled).toBool());
    const QString local = LoadStringFromID(1660);
    EXPECT_EQ(m.index(0, 4).data(RoleLinked).toStringList(), QStringList{local + "->1"});
    // "Local" wins over "CH" in one name.
    EXPECT_EQ(m.index(0, 4).data(RoleOffered).toStringList(),
              (QStringList{local + "->1", ch + "2", local + " CH9"}));
}

TEST(SceneChannelModel, EditsPerColumnAndRole)
{
    ztSceneChannelModel m;
    fillChannels(m);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    const QString local = LoadStringFromID(1660);
    // A null key marks an edit that must be refused; otherwise key names the field of the record
    // that receives the value.
    struct Case {
        int col, role;
        QVariant value;
        bool written;
        const char* key;
        QVariant stored;
    } cases[] = {
        {1, RoleValue, true, true, "channel_switch", true},
        {2, RoleValue, 345, true, "channel_capacity", 345},
        {2, RoleValue, 70000, true, "channel_capacity", 70000},
        {4, RoleValue, "40", true, "chn_buzzer", "40"},
        {4, RoleLatch, "60", true, "chn_latch_time", "60"},
        {0, Qt::DisplayRole, "x", false, nullptr, {}},
        {1, RoleEnabled, false, false, nullptr, {}},
        {3, RoleValue, true, false, nullptr, {}},
    };
    for (const Case& c : cases) {
        // The snapshot is a copy, so a refused edit can be checked against the whole record and
        // not just one field.
        const QVariantMap before = m.m_valueMap.value("CH10");
        changed.clear();
        EXPECT_EQ(m.setData(m.index(9, c.col), c.value, c.role), c.written) << c.col << " " << c.role;
        // This has to be an ASSERT: the next check reads the first signal and would run past an
        // empty list.
        ASSERT_EQ(changed.size(), 1) << "every cell is announced, also a refused one";
        EXPECT_EQ(changed[0][0].toModelIndex(), m.index(9, c.col));
        if (c.key)
            EXPECT_EQ(m.m_valueMap.value("CH10").value(c.key), c.stored);
        else
            EXPECT_EQ(m.m_valueMap.value("CH10"), before);
    }
    EXPECT_EQ(m.m_valueMap.value("CH2").value("channel_capacity").toInt(), 20) << "only CH10 was edited";
    // Displayed names are turned back into the device's wording before they are stored; CH3
    // already has that wording and stays as it is.
    EXPECT_TRUE(m.setData(m.index(9, 4), QStringList{local + " CH9", "CH3"}, RoleLinked));
    EXPECT_EQ(m.m_valueMap.value("CH10").value("chn_alarm_out").toJsonArray(), strings({"Local CH9", "CH3"}));
    EXPECT_FALSE(m.setData(m.index(-1, 1), true, RoleValue));
}

TEST(SceneChannelModel, AllOnAllOffAndMembershipThroughThePickList)
{
    ztSceneChannelModel m;
    fillChannels(m);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.changeEnableStateSlot(true);
    EXPECT_TRUE(m.m_valueMap["CH1"]["channel_switch"].toBool());
    EXPECT_FALSE(m.m_valueMap["CH3"]["channel_switch"].toBool()) << "a group member keeps its switch";
    EXPECT_FALSE(m.m_valueMap["CH5"]["channel_switch"].toBool()) << "no group field reads as group 0";
    // The slot sends one signal spanning rows 0 to 9 of the switch column, including rows it left
    // unchanged.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), m.index(0, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), m.index(9, 1));
    m.changeEnableStateSlot(false);
    EXPECT_FALSE(m.m_valueMap["CH1"]["channel_switch"].toBool());

    const QString ch = LoadStringFromID(1573);
    // The cases run in order on the same CH3, each starting from what the one before stored. State
    // 0 stores -1, and state 2 stores the group's number, with "x" read as 0. The state 1 case
    // ends on that same 0 and is still announced. For the unknown channel 99 the stored column
    // isn't checked.
    struct Case {
        const char* group;
        const char* channel;
        int state;
        int stored;
        bool announced;
    } cases[] = {
        {"0", "3", 0, -1, true}, {"2", "3", 2, 2, true}, {"x", "3", 2, 0, true},
        {"1", "3", 1, 0, true}, {"1", "99", 2, 0, false},
    };
    for (const Case& c : cases) {
        changed.clear();
        // The channel is passed by its displayed name, prefix from the language table included,
        // not by its record key.
        m.setGroupChannel(c.group, ch + c.channel, c.state);
        EXPECT_EQ(changed.size(), c.announced ? 1 : 0) << c.group << c.channel;
        if (c.announced) {
            EXPECT_EQ(m.m_valueMap["CH3"]["channel_group"].toInt(), c.stored) << c.group << " " << c.state;
        }
    }
    // Looking the key up with operator[] would insert it, so contains() is what can show that no
    // record was added.
    EXPECT_FALSE(m.m_valueMap.contains("CH99"));
    m.setGroupChannel("0", ch + "3", 0);
    EXPECT_TRUE(m.index(2, 1).data(RoleEnabled).toBool()) << "out of its group, its switch is usable";
}

TEST(SceneGroupModel, KeysFlagsTypesAndEdits)
{
    ztSceneGroupModel m;
    const QString person = LoadStringFromID(1661), vehicle = LoadStringFromID(1627), motion = LoadStringFromID(146);
    // Eleven groups give two-digit keys, so Group10 and Group11 sort before Group2 and a lookup by
    // sort order would be noticed.
    for (int g = 1; g <= 11; ++g) {
        const QString key = QStringLiteral("Group%1").arg(g);
        // Group11 is the odd one out: its range has motion and lacks Vehicle, which the offered
        // types and changeTypeSlot checks below rely on.
        m.m_rangeMap[key]["alarm_type"] =
            json(g == 11 ? R"({"items":["Person","motion"]})" : R"({"items":["Person","Vehicle"]})");
        m.m_rangeMap[key]["grp_alarm_out"] = json(R"({"items":{"items":["Local->1","CH4"]}})");
        // Group3 and Group4 store types that their own ranges don't list, so the model must show a
        // stored word even when it isn't offered.
        m.m_valueMap[key] = QVariantMap{{"group_switch", g % 2 == 0}, {"group_capacity", g},
                                        {"start_time", "08:00:00"}, {"end_time", "20:00:00"},
                                        {"alarm_type", g == 3 ? "motion" : g == 4 ? "Bicycle" : "Person"}};
    }
    m.resetModel();
    ASSERT_EQ(m.rowCount(), 11);
    EXPECT_EQ(m.columnCount(), 8);
    EXPECT_EQ(m.index(10, 0).data().toString(), LoadStringFromID(1648) + "11");
    EXPECT_EQ(m.index(10, 3).data(RoleValue).toInt(), 11);
    // Column 7 isn't flagged editable, yet setData accepts its buzzer, latch and output values
    // below; the flags don't limit what the model takes.
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(int(m.flags(m.index(0, c))), c >= 2 && c <= 6 ? 0x23 : 0x21) << c;
    // For the type column RoleEnabled returns the list of offered types, not the bool it gives in
    // the channel table.
    EXPECT_EQ(m.index(0, 6).data(RoleEnabled).toStringList(), (QStringList{person, vehicle}));
    EXPECT_EQ(m.index(10, 6).data(RoleEnabled).toStringList(), QStringList{person}) << "motion is never offered";
    EXPECT_EQ(m.index(0, 7).data(RoleOffered).toStringList(),
              (QStringList{LoadStringFromID(1660) + "->1", LoadStringFromID(1573) + "4"}));

    // The counted type, shown and written back: each text returns to the
    // device's own word, "motion" too; an unknown word stays as it is.
    struct { int row; const char* shownFor; QString shown; QString written; const char* stored; } types[] = {
        {0, "Person", person, person, "Person"},
        {2, "motion", motion, motion, "motion"},
        {3, "Bicycle", QStringLiteral("Bicycle"), QStringLiteral("Bicycle"), "Bicycle"},
        {5, "Person", person, vehicle, "Vehicle"},
    };
    // The shown text is read before the write, so row 5 shows Person first and then stores
    // Vehicle.
    for (const auto& t : types) {
        EXPECT_EQ(m.index(t.row, 6).data(RoleValue).toString(), t.shown) << t.shownFor;
        EXPECT_TRUE(m.setData(m.index(t.row, 6), t.written, RoleValue));
        EXPECT_EQ(m.m_valueMap[ztSceneGroupModel::rowKey(t.row)]["alarm_type"].toString(), QString(t.stored));
    }

    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    // Times are stored as given: "8:5" is neither padded nor refused. The two refused edits are
    // still announced once each.
    struct { int col, role; QVariant value; bool written; const char* key; } edits[] = {
        {2, RoleValue, true, true, "group_switch"},
        {3, RoleValue, 500, true, "group_capacity"},
        {4, RoleValue, "8:5", true, "start_time"},
        {5, RoleValue, "23:59:59", true, "end_time"},
        {7, RoleValue, "20", true, "grp_buzzer"},
        {7, RoleLatch, "40", true, "grp_latch_time"},
        {0, RoleValue, "x", false, nullptr},
        {1, RoleValue, "x", false, nullptr},
    };
    for (const auto& e : edits) {
        changed.clear();
        EXPECT_EQ(m.setData(m.index(10, e.col), e.value, e.role), e.written) << e.col;
        EXPECT_EQ(changed.size(), 1);
        if (e.key) {
            EXPECT_EQ(m.m_valueMap["Group11"][e.key], e.value) << e.key;
        }
    }
    EXPECT_TRUE(m.setData(m.index(10, 7), QStringList{LoadStringFromID(1660) + "->1"}, RoleLinked));
    EXPECT_EQ(m.m_valueMap["Group11"]["grp_alarm_out"].toJsonArray(), strings({"Local->1"}));
    EXPECT_EQ(m.m_valueMap["Group2"]["group_capacity"].toInt(), 2) << "Group11 sorts before Group2, untouched";

    // The header's menus: every group switched; a type only where allowed.
    m.changeEnableStateSlot(false);
    // Before the slot ran, the even groups were on and the edits above had switched Group11 on.
    // qAsConst keeps the loop from detaching the shared map.
    for (const auto& v : qAsConst(m.m_valueMap))
        EXPECT_FALSE(v.value("group_switch").toBool());
    changed.clear();
    m.changeTypeSlot("Vehicle");
    // One signal covers rows 0 to 10, although Group11 on the last row keeps its type.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), m.index(0, 6));
    EXPECT_EQ(changed[0][1].toModelIndex(), m.index(10, 6));
    EXPECT_EQ(m.m_valueMap["Group1"]["alarm_type"].toString(), QStringLiteral("Vehicle"));
    // Group3 held motion; what counts is that its range offers Vehicle, not which type it had
    // before.
    EXPECT_EQ(m.m_valueMap["Group3"]["alarm_type"].toString(), QStringLiteral("Vehicle"));
    EXPECT_EQ(m.m_valueMap["Group11"]["alarm_type"].toString(), QStringLiteral("Person")) << "its range lacks Vehicle";
}
