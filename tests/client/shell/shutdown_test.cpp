// Closing the main window: the question, the close screen and what stops
// behind it, in account-login and in device-login mode.
#include "shell_test_env.h"

#include "databasework.h"
#include "dialog_base.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "widget_confirmbox.h"
#include "ztcloseflash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Working copies of the three templates, each with its worker running.
struct Databases {
    QString dir;
    Databases()
    {
        dir = shelltest::freshDir(QStringLiteral("dbs"));
        for (const char* db : {"base.db", "Alarm.db", "Local.db"})
            QFile::copy(shelltest::appDir() + QLatin1Char('/') + db, dir + QLatin1Char('/') + db);
        int rc = -1;
        shelltest::run(QStringLiteral("sqlite3"), {alarm(), QStringLiteral("CREATE TABLE TestLog(text TEXT);")}, &rc);
        EXPECT_EQ(rc, 0);
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->setPwdExist(true);
        DataBaseWrap::getSqlDB(QStringLiteral("base"))->setDBpath(dir + QStringLiteral("/base.db"));
        DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->setDBpath(alarm());
        DataBaseWrap::getSqlDB(QStringLiteral("Local"))->setDBpath(dir + QStringLiteral("/Local.db"));
        EXPECT_TRUE(DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->isDBOpen());
    }
    QString alarm() const { return dir + QStringLiteral("/Alarm.db"); }
    static bool anyRunning()
    {
        for (const char* n : {"base", "Alarm", "Local"})
            if (DataBaseWrap::isWorkerRunning(QString::fromLatin1(n)))
                return true;
        return false;
    }
};

// The open confirmation frame, or null.
Widget_ConfirmBox* openQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<Dialog_Base*>(w);
        if (frame && frame->isVisible())
            if (auto* box = qobject_cast<Widget_ConfirmBox*>(frame->getMainWidget()))
                return box;
    }
    return nullptr;
}

// Answers the question the next close() asks.
void answerWith(bool yes, bool* asked, QElapsedTimer* answered = nullptr, int waitMs = 5000)
{
    QTimer::singleShot(0, [=] {
        if (!QTest::qWaitFor([] { return openQuestion() != nullptr; }, waitMs))
            return;
        *asked = true;
        if (answered)
            answered->start();
        (yes ? openQuestion()->yesButton() : openQuestion()->cancelButton())->click();
    });
}

} // namespace

TEST(Shutdown, AccountLoginAsksAndClosesBehindTheCloseScreenAfterItsMinimum)
{
    Model_ServiceLocator::zt_nLoginType = 0;
    Databases dbs;
    auto* w = new MainWindow;
    w->show();

    bool asked = false;
    answerWith(false, &asked);
    w->close();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(w->isVisible()) << "cancelled: nothing stops";
    EXPECT_EQ(w->closeFlash(), nullptr);
    QTest::qWait(100);
    EXPECT_TRUE(Databases::anyRunning());

    // A statement batched just before the close reaches the file.
    DataBaseWrap::getSqlDB(QStringLiteral("Alarm"))->postSql(QStringLiteral("INSERT INTO TestLog VALUES('last words')"));

    asked = false;
    QElapsedTimer answered;
    answerWith(true, &asked, &answered);
    w->close();
    ASSERT_TRUE(asked);
    ASSERT_NE(w->closeFlash(), nullptr);
    ZtCloseFlash* flash = w->closeFlash();
    EXPECT_TRUE(flash->isVisible());
    EXPECT_EQ(flash->size(), QSize(598, 366));
    EXPECT_FALSE(flash->m_LabText->text().isEmpty());
    EXPECT_TRUE(w->isVisible()) << "the window stays until the close screen is done";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Databases::anyRunning(); }, 5000)) << "workers released";
    EXPECT_TRUE(w->isVisible()) << "the minimum holds even with every worker stopped";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->isVisible(); }, 5000));
    // ZT_TIME_SCALE=20: the 3000 ms minimum is 150 ms.
    EXPECT_GE(answered.elapsed(), 150);
    EXPECT_EQ(w->closeFlash(), nullptr) << "the close screen closed itself";
    delete w;

    const QString rows = shelltest::run(QStringLiteral("sqlite3"), {dbs.alarm(), QStringLiteral("SELECT text FROM TestLog")});
    EXPECT_EQ(rows.trimmed(), QStringLiteral("last words"));
}

TEST(Shutdown, DeviceLoginClosesAtOnceWithoutQuestionOrCloseScreen)
{
    Model_ServiceLocator::zt_nLoginType = 1;
    Databases dbs;
    auto* w = new MainWindow;
    w->show();
    bool asked = false;
    // Were a question asked, it would be refused, so the test cannot hang.
    answerWith(false, &asked, nullptr, 300);
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->closeFlash(), nullptr);
    EXPECT_FALSE(Databases::anyRunning()) << "databases released at once";
    QTest::qWait(400);
    EXPECT_FALSE(asked);
    delete w;
    Model_ServiceLocator::zt_nLoginType = 0;
}

TEST(Shutdown, TheCloseScreenWaitsForEveryWorker)
{
    Databases dbs;
    ZtCloseFlash flash;
    bool closed = false;
    QObject::connect(&flash, &ZtCloseFlash::closeMain, [&] { closed = true; });
    flash.show();
    QTest::qWait(400);
    EXPECT_FALSE(closed) << "the databases still run";
    for (const char* n : {"base", "Alarm", "Local"})
        DataBaseWrap::releaseDB(QString::fromLatin1(n));
    EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 2000));
    EXPECT_FALSE(flash.isVisible());
}
