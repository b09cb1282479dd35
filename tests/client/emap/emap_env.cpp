/*
 * Builds the inputs of the e-map tests and drives widgets with Qt's own events, without the X
 * pointer. addMap writes through the program's table class while sql reads through an outside
 * tool, so a test can check one against the other. openFirstMap needs a page that already has its
 * tiles.
 */
#include "emap_env.h"

#include "ztconfigemapwidget.h"
#include "ztemappage.h"
#include "ztselmapwidget.h"

#include <QStackedWidget>
#include <QTest>
#include <algorithm>

#include "client_databases.h"
#include "inprocess_test.h"
#include "ztemap.h"
#include "ztemaptable.h"

#include <QDir>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace emaptest {

quint64 addMap(const QString& name, const QString& path)
{
    ZTEmap m(name, path);
    return ZTEmapTable().addEmapForPath(&m) ? m.ID : 0;
}

QString writePlan(const QString& name, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(240, 240, 230));
    QPainter p(&image);
    p.setPen(QPen(QColor(40, 60, 200), 3));
    for (int x = 0; x < w; x += 100)
        p.drawLine(x, 0, x, h);
    p.setPen(QPen(QColor(200, 40, 40), 3));
    for (int y = 0; y < h; y += 100)
        p.drawLine(0, y, w, y);
    p.fillRect(QRect(0, 0, w / 4, h / 4), QColor(20, 160, 60));
    // Ends the painting before the image is saved, so that the file has all of it.
    p.end();
    QDir().mkpath(clienttest::outputDir());
    const QString path = QDir(clienttest::outputDir()).filePath(name);
    image.save(path, "PNG");
    return path;
}

QString sql(const zt_fake::ClientDatabases& dbs, const QString& statement)
{
    return dbs.sqlcipher(statement).trimmed();
}

void dragMove(QWidget* w, const QPoint& pos)
{
    // A move changes no button, so the button is NoButton and the held left one goes in the
    // buttons argument.
    QMouseEvent e(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

ZTEditEmapWidget* openFirstMap(ZTEmapPage& page)
{
    QList<QWidget*> tiles = page.selMapWidget()->tiles();
    if (tiles.isEmpty())
        return nullptr;
    // Sorted by place, so first means top left whatever order tiles() gives.
    std::sort(tiles.begin(), tiles.end(), [](QWidget* a, QWidget* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    QTest::mouseDClick(tiles.first(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QCoreApplication::processEvents();
    auto* host = qobject_cast<ZTConfigEmapWidget*>(page.stack()->currentWidget());
    return host ? host->mapView() : nullptr;
}

} // namespace emaptest
