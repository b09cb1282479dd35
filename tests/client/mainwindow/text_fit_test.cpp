// The pages' texts fit their widgets at the default window size and at a
// 1280 x 800 screen: each page of the home tiles opened in the main window,
// photographed, and every button, label, header and cell measured against
// its text.
#include "mw_test_env.h"

#include "mainwindow.h"
#include "model_servicelocator.h"
#include "text_fit.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStackedWidget>
#include <QTest>

TEST(TextFit, EveryPageAtTheDefaultSizeAndAt1280x800)
{
    const QSize sizes[] = {QSize(1920, 1080), QSize(1280, 800)};
    // The page kinds of the administrator's home tiles that open offscreen.
    const int kinds[] = {3, 4, 6, 7, 8, 9, 10, 11};
    QStringList cut;
    for (const QSize& size : sizes) {
        ZTWindBase::s_preWnds.clear();
        auto* w = new MainWindow;
        w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        for (int kind : kinds) {
            w->openSubWindow(kind, true);
            QTest::qWait(50);
            QWidget* page = w->getCurrentWidget();
            if (!page)
                continue;
            const QString name = QStringLiteral("%1@%2x%3").arg(page->objectName()).arg(size.width()).arg(size.height());
            w->grab().save(mwtest::outputDir() + QStringLiteral("/fit-") + name + QStringLiteral(".png"));
            for (const QString& c : zt_fake::cutTexts(page))
                cut << name + QStringLiteral(": ") + c;
        }
        for (ZTWindBase* sub : w->subWindows())
            delete sub;
        delete w;
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
}
