// The pages' texts fit their widgets at the default window size and at a
// 1280 x 800 screen: each page of the home tiles opened in the main window,
// photographed, and every button, label, header and cell measured against
// its text.
#include "mw_test_env.h"

#include "dialog_base.h"
#include "mainwindow.h"
#include "widget_playback_downloadrecord_cut.h"
#include "widget_playback_downloadrecord_file.h"
#include "ztchangegroupname.h"
#include "ztmodifydownloadtime.h"
#include "model_servicelocator.h"
#include "text_fit.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTime>

#include <functional>
#include <vector>


TEST(TextFit, EveryPageAtTheDefaultSizeAndAt1280x800)
{
    const QSize sizes[] = {QSize(1920, 1080), QSize(1280, 800)};
    // The page kinds of the administrator's home tiles, the live page first.
    const int kinds[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    QStringList cut;
    for (const QSize& size : sizes) {
        ZTWindBase::s_preWnds.clear();
        auto* w = new MainWindow;
        w->resize(size);
        w->show();
        QCoreApplication::processEvents();
        for (int kind : kinds) {
            // The local record page asks for a folder first: that dialog
            // is measured too, then answered.
            bool asked = false;
            if (kind == 10)
                mwtest::answerPathDialog(true, &asked, [&](QWidget* d) {
                    d->grab().save(mwtest::outputDir() + QStringLiteral("/fit-dialog-record folder@%1x%2.png")
                                                             .arg(size.width())
                                                             .arg(size.height()));
                    for (const QString& c : zt_fake::cutTexts(d))
                        cut << QStringLiteral("record folder@%1x%2: ").arg(size.width()).arg(size.height()) + c;
                });
            w->openSubWindow(kind, true);
            QTest::qWait(50);
            QWidget* page = w->getCurrentWidget();
            if (!page)
                continue;
            // Each tab of the page's tab widgets in turn.
            QList<QPair<QTabWidget*, int>> tabs{{nullptr, 0}};
            for (QTabWidget* t : page->findChildren<QTabWidget*>())
                for (int i = 1; i < t->count(); ++i)
                    tabs << qMakePair(t, i);
            for (const auto& tab : tabs) {
                if (tab.first)
                    tab.first->setCurrentIndex(tab.second);
                QCoreApplication::processEvents();
                const QString name = QStringLiteral("%1-%2@%3x%4")
                                         .arg(page->objectName())
                                         .arg(tab.first ? tab.first->tabText(tab.second) : QStringLiteral("first"))
                                         .arg(size.width())
                                         .arg(size.height());
                w->grab().save(mwtest::outputDir() + QStringLiteral("/fit-") + name + QStringLiteral(".png"));
                for (const QString& c : zt_fake::cutTexts(page))
                    if (!cut.contains(name.section(QLatin1Char('@'), 0, 0) + QStringLiteral(": ") + c))
                        cut << name + QStringLiteral(": ") + c;
            }
        }
        for (ZTWindBase* sub : w->subWindows())
            delete sub;
        delete w;
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

// The small dialogs named in a frame each: the name dialog of a new group
// (its Cancel read "Cance"), the clip time editor, the by-time download with
// its windows' reveal buttons (which showed one dot of three), the download
// by file.
TEST(TextFit, TheNameTimeAndDownloadDialogs)
{
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
    };
    const std::vector<Case> cases = {
        {"new group", [] { return new ZTChangeGroupName(QString()); }},
        {"clip start", [] {
             return new ztModifyDownloadTime(QStringLiteral("10:00:00"), QStringLiteral("11:00:00"), QTime(9, 0),
                                             QTime(12, 0), true);
         }},
        {"download by time", [] {
             auto* d = new Widget_Playback_DownloadRecord_Cut;
             for (int i = 0; i < 4; ++i)
                 d->groupBox(i)->show();
             return d;
         }},
        {"download by file", [] { return new Widget_Playback_DownloadRecord_File; }},
    };
    QStringList cut;
    for (const Case& c : cases) {
        QWidget* content = c.make();
        Dialog_Base frame(content, QString::fromLatin1(c.what), nullptr, false, 0);
        frame.show();
        QCoreApplication::processEvents();
        frame.grab().save(mwtest::outputDir() + QStringLiteral("/fit-dialog-%1.png").arg(QString::fromLatin1(c.what)));
        for (const QString& t : zt_fake::cutTexts(&frame))
            cut << QString::fromLatin1(c.what) + QStringLiteral(": ") + t;
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
}
