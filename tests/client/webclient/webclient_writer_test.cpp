// The camera parameter file writer against the simulator, in process,
// through the real facade and backend: exports into the chosen folder,
// imports of a chosen file, and blocks over the size limit refused both ways.
// Runs at the real time scale (no ZT_TIME_SCALE): a 16 MiB block takes the
// simulator seconds to answer, past a shortened heartbeat's patience.
#include "webclient_test_support.h"
#include "webwritefile.h"

#include "ztbackend_util.h"
#include "ztdevbase.h"
#include "ztdevevents.h"

#include "ZTNet.h"
#include "ZTPlay.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using webtest::pump;
using webtest::settle;

class Facade : public QObject
{
public:
    std::vector<std::string> statuses;
    void customEvent(QEvent* e) override
    {
        auto* d = dynamic_cast<QDevDataEvent*>(e);
        if (int(e->type()) == DevEvent_ConnectStatus && d && d->GetData())
            statuses.push_back(zttest::parse(d->GetData())["status"].asString());
    }
};

struct WriterSim : ::testing::Test {
    std::unique_ptr<zt_devsim::Device> dev;
    Facade receiver;
    devBase* facade = nullptr;
    std::string login;
    QTemporaryDir dir;
    std::unique_ptr<webWriteFile> writer;
    std::vector<std::pair<int, Json::Value>> results;

    void SetUp() override
    {
        static bool once = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)once;
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 8;
        dev = std::make_unique<zt_devsim::Device>(cfg);
        facade = devBase::createDev(VendorType_ZT);
        login = R"({"ip or id": "127.0.0.1", "media port": )" + std::to_string(dev->port()) + R"(, "user": ")" +
                dev->config().user + R"(", "password": ")" + dev->config().password + "\"}";
        _Connect_Params_ c;
        c.receiver = &receiver;
        c.json = login.c_str();
        facade->startConnect(c);
        ASSERT_TRUE(pump([&] {
            return std::find(receiver.statuses.begin(), receiver.statuses.end(), "success") != receiver.statuses.end();
        }));
        writer = std::make_unique<webWriteFile>(nullptr);
        QObject::connect(writer.get(), &webWriteFile::sendResultSig,
                         [this](int kind, Json::Value r) { results.emplace_back(kind, r); });
    }
    void TearDown() override
    {
        writer.reset();
        devBase::destroyDev(&facade);
        dev.reset();
    }
    Json::Value exportRequest(const std::vector<int>& channels, const QString& folder)
    {
        Json::Value r(Json::objectValue);
        r["Channel"] = Json::Value(Json::arrayValue);
        r["fileName"] = Json::Value(Json::arrayValue);
        for (int ch : channels) {
            r["Channel"].append(ch);
            r["fileName"].append("ipcParamPage_CH" + std::to_string(ch + 1));
        }
        r["filePath"] = folder.toStdString();
        return r;
    }
    // Imports the file at p (named as the program names a channel's file)
    // to the channels chans.
    void importFile(const QString& p, const std::vector<int>& chans)
    {
        Json::Value imp(Json::objectValue);
        imp["filePath"] = p.toStdString();
        imp["fileName"] = "ipcParamPage_CH1";
        for (int c : chans)
            imp["ChArr"].append(c);
        writer->webRead(imp, 141, 429, facade, false);
    }
    Bytes fileBytes(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray b = f.readAll();
        return Bytes(b.begin(), b.end());
    }
    static std::string text(const Json::Value& v) { return zttest::compact(v); }
};

TEST_F(WriterSim, AnExportWritesTheChosenChannelsAndReportsInOrder)
{
    dev->features().fail_ipc_channel(2, true);
    dev->features().set_ipc_base64(3, true);
    Bytes odd = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0xFE};
    dev->features().set_ipc_block(3, odd);
    writer->addChosenFolder(dir.path());
    Json::Value req = exportRequest({0, 2, 3}, dir.path());
    writer->webWrite(req, 140, 429, facade);
    req["Channel"][0] = 7; // the job works on its own copy
    ASSERT_TRUE(pump([&] { return results.size() == 3; }));
    EXPECT_EQ(results[0].first, 140);
    EXPECT_EQ(text(results[0].second), R"({"Exporting":[0]})");
    EXPECT_EQ(text(results[1].second), R"({"Exporting":[3]})");
    EXPECT_EQ(text(results[2].second), R"({"Failed":[2],"Success":[0,3]})");
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("ipcParamPage_CH1"))), dev->features().ipc_block(0));
    // The refused channel's file stays created and empty.
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("ipcParamPage_CH3"))).empty());
    // The base64 block is written as its text.
    const Bytes b64 = fileBytes(dir.filePath(QStringLiteral("ipcParamPage_CH4")));
    EXPECT_EQ(std::string(b64.begin(), b64.end()), "AH+A/wH+");
    // The first query asks asynchronously, the later ones not: all reached the device.
    EXPECT_EQ(dev->features().ipc_requests().size(), 3u);
}

TEST_F(WriterSim, ExportsOutsideAChosenFolderOrWithoutPlainNamesWriteNothing)
{
    QTemporaryDir other;
    writer->addChosenFolder(dir.path());
    const struct {
        QString folder;
        const char* name;
        const char* report;
    } cases[] = {
        {other.path(), "ipcParamPage_CH1", R"({"Failed":[0],"Success":[]})"},
        {dir.path(), "../escaped", R"({"Failed":[0],"Success":[]})"},
        {dir.path(), "", R"({"Failed":[0],"Success":[]})"},
        {dir.path() + QStringLiteral("/../") + QDir(dir.path()).dirName(), "ok_name", R"({"Exporting":[0]})"},
        {QString(), "ipcParamPage_CH1", R"({"Failed":[],"Success":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        Json::Value req = exportRequest({0}, c.folder);
        req["fileName"][0] = c.name;
        writer->webWrite(req, 140, 429, facade);
        ASSERT_TRUE(pump([&] { return !results.empty() && results.back().second.isMember("Success"); }));
        EXPECT_EQ(text(results.front().second), c.report);
    }
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).absoluteFilePath(QStringLiteral("../escaped"))));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ok_name")});
}

TEST_F(WriterSim, OversizeBlocksAreRefusedBothWays)
{
    writer->addChosenFolder(dir.path());
    dev->features().set_ipc_block(1, Bytes(size_t(webWriteFile::kMaxFileBytes) + 1, 0x5A));
    dev->features().set_ipc_block(4, Bytes(size_t(webWriteFile::kMaxFileBytes), 0x5B));
    Json::Value req = exportRequest({1, 4}, dir.path());
    writer->webWrite(req, 140, 429, facade);
    ASSERT_TRUE(pump([&] { return results.size() == 2; }));
    EXPECT_EQ(text(results.back().second), R"({"Failed":[1],"Success":[4]})");
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("ipcParamPage_CH2"))).size(), 0u);
    EXPECT_EQ(fileBytes(dir.filePath(QStringLiteral("ipcParamPage_CH5"))).size(), size_t(webWriteFile::kMaxFileBytes));

    // An import of a file over the limit sends nothing and reports nothing.
    const QString path = dir.filePath(QStringLiteral("big"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(webWriteFile::kMaxFileBytes + 1, 'x'));
    f.close();
    writer->addChosenFile(path);
    results.clear();
    Json::Value imp(Json::objectValue);
    imp["filePath"] = path.toStdString();
    imp["fileName"] = "big";
    imp["ChArr"].append(1);
    writer->webRead(imp, 141, 429, facade, false);
    settle(600);
    EXPECT_TRUE(results.empty());
    for (const std::string& t : dev->features().ipc_requests())
        EXPECT_NE(t, "setIpcParam");
}

TEST_F(WriterSim, AnImportSendsSignedBytesToTheChosenChannels)
{
    const QString path = dir.filePath(QStringLiteral("ipcParamPage_CH1"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x01\xff\x80\x00\x7f", 5));
    f.close();
    dev->features().fail_ipc_channel(4, true);
    // Not chosen in the program's own dialog: nothing is read or sent.
    importFile(path, {2});
    settle(600);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(dev->features().ipc_requests().empty());

    writer->addChosenFile(path);
    importFile(path, {2, 4});
    ASSERT_TRUE(pump([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].first, 141);
    EXPECT_EQ(text(results[0].second["Status"]), "[0,1]");
    ASSERT_TRUE(dev->features().ipc_received(2).has_value());
    EXPECT_EQ(dev->features().ipc_received(2)->bytes, (Bytes{0x01, 0xFF, 0x80, 0x00, 0x7F}));
    EXPECT_FALSE(dev->features().ipc_received(4).has_value());
    settle(300);
    EXPECT_EQ(results.size(), 1u) << "an import reports once";

    // A facade that cannot open the session reports the pending statuses at once.
    results.clear();
    facade->stopConnect();
    importFile(path, {2, 4});
    ASSERT_TRUE(pump([&] { return results.size() == 1; }));
    EXPECT_EQ(text(results[0].second), R"({"Status":[-1,-1]})");
}

// A camera slow to store its block: the first import's answer comes while
// the second waits for its own. Each import reports its own statuses, once,
// in order, and the second's answer is not stopped by the first's report.
TEST_F(WriterSim, EachImportReportsItsOwnAnswer)
{
    const QString first = dir.filePath(QStringLiteral("first")), second = dir.filePath(QStringLiteral("second"));
    for (const auto& [path, bytes] : {std::pair{first, QByteArray("\x11\x22", 2)}, std::pair{second, QByteArray("\x33", 1)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        writer->addChosenFile(path);
    }
    dev->features().fail_ipc_channel(4, true);
    dev->features().delay_ipc_set(700);
    importFile(first, {2});
    importFile(second, {3, 4});
    ASSERT_TRUE(pump([&] { return results.size() >= 2; }, 20000)) << results.size() << " reports";
    // Time for another answer of either to show.
    settle(1000);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(text(results[0].second["Status"]), "[0]");
    EXPECT_EQ(text(results[1].second["Status"]), "[0,1]");
    ASSERT_TRUE(dev->features().ipc_received(2).has_value());
    EXPECT_EQ(dev->features().ipc_received(2)->bytes, (Bytes{0x11, 0x22}));
    ASSERT_TRUE(dev->features().ipc_received(3).has_value());
    EXPECT_EQ(dev->features().ipc_received(3)->bytes, (Bytes{0x33}));
}

// The device leaves (logged out or deleted, or edited: logged in anew with
// a new facade) while an export waits or runs: the export ends with its
// report, every channel after the leave failed, nothing of the old device is
// used (ASan); an import queued for the gone device reports its statuses.
TEST_F(WriterSim, ExportsAndImportsWhoseDeviceLeavesEndWithAReport)
{
    const auto connectFacade = [this] {
        facade = devBase::createDev(VendorType_ZT);
        receiver.statuses.clear();
        _Connect_Params_ c;
        c.receiver = &receiver;
        c.json = login.c_str();
        facade->startConnect(c);
    };
    const auto loggedIn = [this] {
        return pump([&] {
            return std::find(receiver.statuses.begin(), receiver.statuses.end(), "success") != receiver.statuses.end();
        });
    };
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit ? "edit" : "logout or delete");
        if (!facade)
            connectFacade();
        ASSERT_TRUE(loggedIn());
        results.clear();
        for (int ch = 0; ch < 8; ++ch)
            dev->features().set_ipc_block(ch, Bytes(size_t(webWriteFile::kMaxFileBytes), uint8_t(0x30 + ch)));
        writer->addChosenFolder(dir.path());
        Json::Value req = exportRequest({0, 1, 2, 3, 4, 5, 6, 7}, dir.path());
        writer->webWrite(req, 140, 429, facade);
        ASSERT_TRUE(pump([&] { return !dev->features().ipc_requests().empty() || !results.empty(); }));
        devBase::destroyDev(&facade);
        if (edit)
            connectFacade();
        ASSERT_TRUE(pump([&] { return !results.empty() && results.back().second.isMember("Failed"); }, 60000));
        const Json::Value& report = results.back().second;
        EXPECT_EQ(report["Failed"].size() + report["Success"].size(), 8u) << text(report);
        EXPECT_GE(report["Failed"].size(), 6u) << "channels queried after the device left: " << text(report);
        EXPECT_TRUE(pump([] { return devBase::heldAfterDestroy() == 0; }));

        // An import after the leave: refused for the gone device, sent to
        // the edited one.
        const QString path = dir.filePath(QStringLiteral("import.bin"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("\x01\x02", 2));
        }
        writer->addChosenFile(path);
        results.clear();
        Json::Value imp(Json::objectValue);
        imp["filePath"] = path.toStdString();
        imp["fileName"] = "import.bin";
        imp["ChArr"].append(2);
        if (edit) {
            ASSERT_TRUE(loggedIn());
        }
        writer->webRead(imp, 141, 429, facade, false);
        ASSERT_TRUE(pump([&] { return results.size() == 1; }));
        EXPECT_EQ(text(results[0].second["Status"]), edit ? "[0]" : "[-1]");
    }
}

} // namespace
