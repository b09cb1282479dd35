// The event classes: what each copies of its payload, and delivery of every
// event type to the receiver's own thread.
#include "devaccess_util.h"

#include <cstring>
#include <memory>

using devtest::Receiver;
using devtest::Seen;

namespace {

constexpr int kMax = 4 * 1024 * 1024;
void* const kUser = reinterpret_cast<void*>(0x5eed);

// The payload and the two bytes after it.
struct Expect {
    const char* name;
    std::function<QDevDataEvent*()> make;
    bool hasData;
    std::string data; // compared when hasData
    int length;
    int first;
    int second;
    QString message;
};

std::string big(size_t n)
{
    return std::string(n, 'x');
}

} // namespace

TEST(DeviceEvents, DataEventCopyRules)
{
    static const std::string exact = big(kMax);
    static const std::string over = big(kMax + 1);
    static const char bytes[] = {'a', 0, 'b', 'c'};
    const std::vector<Expect> cases = {
        {"text", [] { return new QDevDataEvent(1000, "abc", kUser); }, true, "abc", 3, 0, -1, ""},
        {"empty text", [] { return new QDevDataEvent(1000, "", kUser); }, true, "", 0, 0, -1, ""},
        {"null text", [] { return new QDevDataEvent(1000, static_cast<const char*>(nullptr), kUser); }, false, "", 0, 0,
         -1, ""},
        {"text of exactly 4 MiB", [] { return new QDevDataEvent(1000, exact.c_str(), kUser); }, true, exact, kMax, 0, -1,
         ""},
        {"text one byte over 4 MiB", [] { return new QDevDataEvent(1000, over.c_str(), kUser); }, true, exact, kMax, 0,
         -1, ""},
        {"bytes with a zero inside", [] { return new QDevDataEvent(1034, bytes, 4, kUser); }, true,
         std::string(bytes, 4), 4, 0, -1, ""},
        {"bytes of length 0", [] { return new QDevDataEvent(1034, bytes, 0, kUser); }, false, "", 0, 0, -1, ""},
        {"bytes of negative length", [] { return new QDevDataEvent(1034, bytes, -3, kUser); }, false, "", 0, 0, -1, ""},
        // An answer too large for the SDK to read comes without bytes, by its size.
        {"null bytes keep the size announced",
         [] { return new QDevDataEvent(1034, static_cast<const char*>(nullptr), 9, kUser); }, false, "", 9, 0, -1, ""},
        {"message and text", [] { return new QDevDataEvent(1043, "ZTSDKChannelStatusEx", "{}", kUser); }, true, "{}",
         2, 0, -1, "ZTSDKChannelStatusEx"},
        {"null message", [] { return new QDevDataEvent(1043, nullptr, "{}", kUser); }, true, "{}", 2, 0, -1, ""},
        {"message, bytes and length keep 0 and -1",
         [] { return new QDevDataEvent(1033, "{\"report type\":1}", bytes, 4, kUser); }, true, std::string(bytes, 4), 4,
         0, -1, "{\"report type\":1}"},
        {"values and text", [] { return new QDevDataEvent(1027, 7, 1, "reply", nullptr); }, true, "reply", 5, 7, 1, ""},
        {"values without text", [] { return new QDevDataEvent(1028, 7, 2, nullptr, nullptr); }, false, "", 0, 7, 2, ""},
        {"P2P status in the message", [] { return new QDevDataEvent(1051, "connect success", nullptr, nullptr); }, false,
         "", 0, 0, -1, "connect success"},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDevDataEvent> e(c.make());
        EXPECT_EQ(e->GetData() != nullptr, c.hasData);
        EXPECT_EQ(e->GetLen(), c.length);
        EXPECT_EQ(e->GetFirst(), c.first);
        EXPECT_EQ(e->GetSecond(), c.second);
        EXPECT_EQ(e->GetMsg(), c.message);
        if (c.hasData && e->GetData()) {
            EXPECT_EQ(std::memcmp(e->GetData(), c.data.data(), c.data.size()), 0);
            // Two zero bytes follow, so a byte payload reads as a C string.
            EXPECT_EQ(e->GetData()[e->GetLen()], 0);
            EXPECT_EQ(e->GetData()[e->GetLen() + 1], 0);
        }
    }
}

TEST(DeviceEvents, EventOwnsItsCopy)
{
    char text[] = "status one";
    QDevDataEvent e(1003, text, kUser);
    std::memset(text, '#', sizeof(text) - 1);
    EXPECT_STREQ(e.GetData(), "status one");
    EXPECT_EQ(e.GetUser(), kUser);
}

TEST(DeviceEvents, ReportPictureAndDatabaseEvents)
{
    static std::string huge = big(kMax + 10);
    char report[] = {1, 2, 3};
    struct Case {
        const char* name;
        char* data;
        int length;
        int copied;
    };
    for (const Case& c : {Case{"report", report, 3, 3}, Case{"empty report", report, 0, 0},
                          Case{"negative length", report, -5, 0}, Case{"null report", nullptr, 5, 0},
                          Case{"report over 4 MiB", huge.data(), kMax + 10, kMax}}) {
        SCOPED_TRACE(c.name);
        QAlaramEvent e(1007, 611, c.data, c.length, kUser);
        EXPECT_EQ(e.GetKind(), 611);
        EXPECT_EQ(e.GetLen(), c.copied);
        ASSERT_NE(e.GetData(), nullptr); // always a buffer, at least two zero bytes
        if (c.copied > 0) {
            EXPECT_EQ(std::memcmp(e.GetData(), c.data, size_t(c.copied)), 0);
        }
        EXPECT_EQ(e.GetData()[c.copied], 0);
        EXPECT_EQ(e.GetData()[c.copied + 1], 0);
    }

    char picture[] = {'B', 'M', 9, 9};
    QPicDataEvent p(1037, picture, 4, 123456789012ull, kUser);
    picture[0] = 0;
    EXPECT_EQ(p.GetLen(), 4);
    EXPECT_EQ(std::memcmp(p.GetData(), "BM\x09\x09", 4), 0);
    EXPECT_EQ(p.GetValue(), 123456789012ull);
    QPicDataEvent none(1037, nullptr, 0, 1, kUser);
    EXPECT_EQ(none.GetData(), nullptr);

    QDataBaseEvent a(1030, 3, true, kUser);
    QDataBaseEvent b(1032, 4, false, QStringLiteral("17"), kUser);
    QDataBaseEvent c(1031, 0, quint64(1) << 40, kUser);
    EXPECT_TRUE(a.GetResult() && a.GetCode() == 3 && a.GetText().isEmpty() && a.GetID() == 0);
    EXPECT_TRUE(!b.GetResult() && b.GetCode() == 4 && b.GetText() == "17");
    EXPECT_TRUE(!c.GetResult() && c.GetID() == (quint64(1) << 40) && c.GetUser() == kUser);

    QLocalPbDataEvent l(1048, 42, 0x80000001u, kUser);
    EXPECT_EQ(l.GetFirst(), 42u);
    EXPECT_EQ(l.GetSecond(), 0x80000001u);
}

// Every number of the table, posted from another thread, reaches customEvent
// on the receiver's thread with its class.
TEST(DeviceEvents, EveryTypeReachesTheReceiversThread)
{
    const std::vector<int> devData = {1000, 1001, 1003, 1004, 1005, 1006, 1008, 1009, 1010, 1013, 1014, 1027, 1028,
                                      1029, 1033, 1034, 1035, 1036, 1038, 1043, 1044, 1045, 1051};
    const std::vector<int> database = {1030, 1031, 1032, 1046, 1049, 1050, 1052, 1054};
    QThread thread;
    thread.start();
    Receiver receiver;
    receiver.moveToThread(&thread);

    std::thread poster([&] {
        for (int t : devData)
            QCoreApplication::postEvent(&receiver, new QDevDataEvent(t, "{}", kUser), 0);
        char report[] = {7};
        QCoreApplication::postEvent(&receiver, new QAlaramEvent(1007, 1, report, 1, kUser), 0);
        QCoreApplication::postEvent(&receiver, new QPicDataEvent(1037, report, 1, 0, kUser), 0);
        for (int t : database)
            QCoreApplication::postEvent(&receiver, new QDataBaseEvent(t, 3, true, kUser), 0);
        for (int t : {1047, 1048})
            QCoreApplication::postEvent(&receiver, new QLocalPbDataEvent(t, 1, 2, kUser), 0);
    });
    poster.join();
    const size_t all = devData.size() + database.size() + 4;
    ASSERT_TRUE(devtest::waitFor([&] { return receiver.count() == all; }));
    std::vector<int> types;
    for (const Seen& s : receiver.events()) {
        EXPECT_EQ(s.thread, &thread) << s.type;
        types.push_back(s.type);
    }
    std::vector<int> expected = devData;
    expected.push_back(1007);
    expected.push_back(1037);
    expected.insert(expected.end(), database.begin(), database.end());
    expected.push_back(1047);
    expected.push_back(1048);
    EXPECT_EQ(types, expected);
    EXPECT_EQ(receiver.events(1007).at(0).kind, 1);
    thread.quit();
    thread.wait();
}
