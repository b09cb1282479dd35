// What the e-map tests share: rows written straight into the keyed base.db,
// pictures made on the fly, and reading tables back with the sqlcipher tool.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

class QWidget;
class ZTEditEmapWidget;
class ZTEmapPage;

namespace zt_fake {
class ClientDatabases;
}

namespace emaptest {

// A map row through the table class; returns its ID (0 on failure).
quint64 addMap(const QString& name, const QString& path);
// A PNG of w x h with a grid, so that scaled parts differ; written to the
// test output folder under name.
QString writePlan(const QString& name, int w, int h);
// One value from "base" by the sqlcipher tool (trimmed output).
QString sql(const zt_fake::ClientDatabases& dbs, const QString& statement);

// A move with the left button held, as the window system sends it.
void dragMove(QWidget* w, const QPoint& pos);

// Double-clicks the first map tile of the page's list, as a user would; the
// view of the map host it opened, or null.
ZTEditEmapWidget* openFirstMap(ZTEmapPage& page);

} // namespace emaptest
