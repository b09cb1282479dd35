// The device list model: columns, roles and flags, sorting by 10.x address
// order and the online column, the header check state, look-ups.
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "ztequipmentmodel.h"

#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

struct Dev {
    qint64 id;
    QString name;
    QString address;
    QString type;     // EquipmentType
    QString protocol; // AgreementType
    bool online;
};

DeviceIteminfo* make(const Dev& s)
{
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = s.id;
    d->m_Name = s.name;
    d->m_Address = s.address;
    d->m_EquipmentType = s.type;
    d->m_AgreementType = s.protocol;
    d->m_OnlineReported = s.online;
    d->m_GroupID = quint64(s.id) + 100;
    return d;
}

QStringList names(ZTEquipmentModel* m)
{
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, 2)).toString();
    return out;
}

} // namespace

TEST(DeviceList, ColumnsRolesAndFlags)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    auto* d = make({5, "Gate", "192.168.1.20", "NVR", "Private", true});
    d->m_Port = 9000;
    d->m_ChannelNum = 16;
    d->m_DevType = 3;
    d->m_HasP2PID = true;
    d->m_P2PID = QStringLiteral("ABCDEFGH12");
    d->m_FactoryType = VendorType_ONVIF;
    d->m_CheckState = Qt::Checked;
    d->m_LoginStatus = 12;
    d->m_LoginLimitCount = QStringLiteral("3");
    d->m_LockSeconds = QStringLiteral("40");
    d->m_UpgradeState = 2;
    d->m_FirstLogin = true;
    m->addDevice(d);
    ASSERT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->columnCount(), 11);

    QJsonObject lock{{"m_nConnStatus", 12}, {"loginlimitcount", "3"}, {"times", "40"}};
    struct Case {
        int column;
        int role;
        QVariant want;
    } cases[] = {
        {0, Qt::DisplayRole, QVariant()},
        {1, Qt::DisplayRole, 1},
        {2, Qt::DisplayRole, QStringLiteral("Gate")},
        {3, Qt::DisplayRole, QStringLiteral("192.168.1.20")},
        {4, Qt::DisplayRole, QStringLiteral("NVR")},
        {5, Qt::DisplayRole, QStringLiteral("Private")},
        {6, Qt::DisplayRole, QVariant()},
        {7, Qt::DisplayRole, 9000},
        {8, Qt::DisplayRole, 16u},
        {9, Qt::DisplayRole, QVariant()}, // has a P2P id: the delegate's button
        {10, Qt::DisplayRole, QVariant()},
        {4, Qt::TextAlignmentRole, int(Qt::AlignCenter)},
        {0, Qt::CheckStateRole, int(Qt::Checked)},
        {3, Qt::CheckStateRole, QVariant()},
        {6, 257, true},
        {9, 258, true},
        {6, 259, lock},
        {10, 260, 2},
        {2, 261, 3},
        {6, 262, true},
        {0, 9, QVariant()},
        {0, 263, QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant got = m->data(m->index(0, c.column), c.role);
        EXPECT_EQ(got, c.want) << "column " << c.column << " role " << c.role << " got "
                               << got.toString().toStdString();
    }
    d->m_DevType = 4; // an IPC shows no upgrade state
    EXPECT_EQ(m->data(m->index(0, 0), 260), 0);
    d->m_P2PID.clear();
    EXPECT_EQ(m->data(m->index(0, 9)), QVariant(QString()));

    EXPECT_EQ(int(m->flags(m->index(0, 0))), 49);
    for (int c = 1; c < 11; ++c)
        EXPECT_EQ(int(m->flags(m->index(0, c))), 33) << c;
    EXPECT_EQ(int(m->flags(QModelIndex())), 0);
    EXPECT_FALSE(m->data(QModelIndex(), Qt::DisplayRole).isValid());
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), LoadStringFromID(746));
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral(" "));
    EXPECT_FALSE(m->headerData(2, Qt::Vertical).isValid());

    // setData: the check state and the online flag only, no other role.
    EXPECT_TRUE(m->setData(m->index(0, 0), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(d->m_CheckState, 0);
    EXPECT_TRUE(m->setData(m->index(0, 6), false, 257));
    EXPECT_FALSE(d->m_OnlineReported);
    EXPECT_FALSE(m->setData(m->index(0, 2), QStringLiteral("x"), Qt::EditRole));
    EXPECT_FALSE(m->setData(m->index(0, 0), QVariant(), Qt::CheckStateRole));
}

TEST(DeviceList, EmptyList)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    QSignalSpy header(m, &ZTEquipmentModel::checkStateToHeaderView);
    m->SetDeviceInfo(0);
    EXPECT_EQ(m->rowCount(), 0);
    EXPECT_EQ(m->columnCount(), 11);
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header.at(0).at(0).toInt(), 0);
}

TEST(DeviceList, SortsColumnsTwoToSixOnly)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    const Dev devs[] = {
        {1, "delta", "10.0.0.10", "NVR", "ONVIF", false},
        {2, "Alpha", "10.0.0.9", "DVR", "Private", true},
        {3, "charlie", "9.255.0.1", "IPC", "ONVIF", true},
        {4, "bravo", "10.0.1.1", "NVR", "Private", false},
    };
    for (const Dev& d : devs)
        m->addDevice(make(d));
    const QStringList inserted = names(m);

    struct Case {
        int column;
        Qt::SortOrder order;
        QStringList want;
    } cases[] = {
        {2, Qt::AscendingOrder, {"Alpha", "bravo", "charlie", "delta"}},
        {2, Qt::DescendingOrder, {"delta", "charlie", "bravo", "Alpha"}},
        // Numeric parts: 9.x before 10.x, 10.0.0.9 before 10.0.0.10.
        {3, Qt::AscendingOrder, {"charlie", "Alpha", "delta", "bravo"}},
        {3, Qt::DescendingOrder, {"bravo", "delta", "Alpha", "charlie"}},
        {4, Qt::AscendingOrder, {"Alpha", "charlie", "delta", "bravo"}},
        {5, Qt::AscendingOrder, {"charlie", "delta", "Alpha", "bravo"}},
        // Ascending puts the offline devices first, descending the online ones.
        {6, Qt::AscendingOrder, {"bravo", "delta", "Alpha", "charlie"}},
        {6, Qt::DescendingOrder, {"charlie", "Alpha", "delta", "bravo"}},
    };
    for (const Case& c : cases) {
        m->sort(c.column, c.order);
        const QStringList got = names(m);
        // Ties on the type and protocol keys keep no particular order: only
        // the key order is checked there.
        if (c.column == 4 || c.column == 5) {
            QStringList keys, want;
            for (const QString& n : got)
                for (const Dev& d : devs)
                    if (d.name == n)
                        keys << (c.column == 4 ? d.type : d.protocol);
            for (const QString& n : c.want)
                for (const Dev& d : devs)
                    if (d.name == n)
                        want << (c.column == 4 ? d.type : d.protocol);
            EXPECT_EQ(keys, want) << "column " << c.column;
        } else {
            EXPECT_EQ(got, c.want) << "column " << c.column << " order " << c.order;
        }
        EXPECT_EQ(m->getCurrentSortColumn(), c.column);
        EXPECT_EQ(DeviceIteminfo::Sortline, c.column);
    }
    m->sort(2, Qt::AscendingOrder);
    const QStringList sorted = names(m);
    for (int column : {0, 1, 7, 8, 9, 10}) {
        m->sort(column, Qt::DescendingOrder);
        EXPECT_EQ(names(m), sorted) << column;
        EXPECT_EQ(m->getCurrentSortColumn(), 2);
    }
    // The page switches sorting off for the other headers.
    m->setSortEnabled(false);
    m->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(names(m), sorted);
    (void)inserted;
}

TEST(DeviceList, ComparatorsAreStrictOnEqualKeys)
{
    // Many equal keys: a comparator that says true both ways sends std::sort
    // past the end of the list.
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    for (int i = 0; i < 200; ++i)
        m->addDevice(make({i + 1, i % 3 ? "same" : "other", "10.0.0.1", "NVR", "ONVIF", i % 2 == 0}));
    for (int column = 2; column <= 6; ++column) {
        DeviceIteminfo::Sortline = column;
        DeviceIteminfo* a = m->m_listParam.at(1);
        EXPECT_FALSE(DeviceIteminfo::AscendingtoData(a, a)) << column;
        EXPECT_FALSE(DeviceIteminfo::DescendingtoData(a, a)) << column;
        for (Qt::SortOrder o : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            m->sort(column, o);
            EXPECT_EQ(m->rowCount(), 200);
        }
    }
}

TEST(DeviceList, HeaderStateFollowsTheChecks)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    for (int i = 1; i <= 3; ++i)
        m->addDevice(make({i, QStringLiteral("d%1").arg(i), "10.0.0.1", "NVR", "ONVIF", false}));
    QSignalSpy header(m, &ZTEquipmentModel::checkStateToHeaderView);
    for (int row = 0; row < 3; ++row)
        m->setData(m->index(row, 0), int(Qt::Checked), Qt::CheckStateRole);
    m->setData(m->index(1, 0), int(Qt::Unchecked), Qt::CheckStateRole);
    QList<int> states;
    for (const QList<QVariant>& s : header)
        states << s.at(0).toInt();
    EXPECT_EQ(states, (QList<int>{1, 1, 2, 1}));

    m->onCheckStateChange(Qt::Checked);
    for (DeviceIteminfo* d : m->m_listParam)
        EXPECT_EQ(d->m_CheckState, int(Qt::Checked));
}

TEST(DeviceList, LookUps)
{
    Registry r;
    ZTEquipmentModel* m = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* a = make({1, "twin", "10.0.0.1", "NVR", "ONVIF", false});
    DeviceIteminfo* b = make({2, "twin", "10.0.0.2", "NVR", "ONVIF", false});
    b->m_GroupID = a->m_GroupID;
    b->m_SupportFaceOP = true;
    m->addDevice(a);
    m->addDevice(b);
    EXPECT_EQ(m->getDevItemByID(2), b);
    EXPECT_EQ(m->getDevItemByID(99), nullptr);
    EXPECT_EQ(m->getDevItemByGrpID(a->m_GroupID), b); // the last one
    EXPECT_EQ(m->getDevItemByGrpID(12345), nullptr);
    EXPECT_EQ(m->names().value(QStringLiteral("twin")), 2);
    EXPECT_EQ(m->getSupportFaceOPDev(), QList<DeviceIteminfo*>{b});
}
