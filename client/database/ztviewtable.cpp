/*
 * Stores and loads saved views and tour steps through jobs on the database worker. Blocking jobs
 * write their results into the caller's variables by reference, while queued deletes copy their
 * ids because the caller may have returned by then. A view's row and its channel rows are written
 * by separate calls, so addView must have set the view's ID before addViewChs or modViewChs uses
 * it. A job that is handed no database does nothing.
 */
#include "ztviewtable.h"

#include "databasework.h"
#include "ztsqlstatement.h"

#include <QSqlQuery>
#include <QStringList>
#include <QThread>

namespace {

// Qt binds a null QString as SQL NULL; the replacement is not null, so an unset name is still
// stored as text.
QVariant text(const QString& s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

// Runs on the worker, inside the job of addViewChs or the transaction of modViewChs. Three
// channels give three value groups and twelve bound values.
bool insertChannels(const ZTView& view, ztDataBase* db)
{
    // With no group the statement would end at VALUES and fail, and modViewChs could not clear a
    // view's channels.
    if (view.Channels.isEmpty())
        return true;
    QStringList groups;
    for (int i = 0; i < view.Channels.size(); ++i)
        groups << QStringLiteral("(?, ?, ?, ?)");
    ztSqlStatement insert(db, QStringLiteral("INSERT INTO TViewChannel (ChID,VideoIndex,ViewChStream,ViewID) VALUES") +
                                  groups.join(QLatin1Char(',')));
    // The placeholders are positional, so the binds must follow the column list: channel, window,
    // stream, view.
    for (auto it = view.Channels.cbegin(); it != view.Channels.cend(); ++it)
        insert.bind(qulonglong(it.value().ChID)).bind(qlonglong(it.key())).bind(qulonglong(it.value().ViewChStream))
            .bind(qlonglong(view.ID));
    return insert.exec();
}

// Appends to the list and leaves it as it was when the select fails. The value indexes below
// follow the order of the selected columns.
void readViews(ztDataBase* db, qint64 cruisePlanId, QList<ZTView*>& views, QThread* owner)
{
    ztSqlStatement select(db, QStringLiteral("SELECT ID, Name, ScreenIndex, CruisePlanID, Time FROM TView "
                                             "WHERE CruisePlanID = :CruisePlanID ORDER BY ID"));
    select.bind(qlonglong(cruisePlanId));
    if (!select.exec())
        return;
    QSqlQuery& q = select.query();
    while (q.next()) {
        auto* view = new ZTView;
        view->ID = q.value(0).toLongLong();
        view->Name = q.value(1).toString();
        view->ScreenIndex = q.value(2).toInt();
        view->CruisePlanID = q.value(3).toLongLong();
        view->Time = q.value(4).toInt();
        // The view was created on the worker, and Qt lets an object be pushed only from the thread
        // it lives in, so this happens here and not in the caller. It also requires that the view
        // has no parent.
        view->moveToThread(owner);
        views.append(view);
    }
}

} // namespace

ZTViewTable::ZTViewTable(QObject* parent)
    : QObject(parent)
{
}

ZTViewTable::~ZTViewTable() = default;

bool ZTViewTable::addView(ZTView& view)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement insert(db, QStringLiteral("INSERT INTO TView(Name,ScreenIndex, Time, CruisePlanID) "
                                                 "VALUES(:Name,:ScreenIndex,:Time,:CruisePlanID)"));
        insert.bind(text(view.Name)).bind(view.ScreenIndex).bind(view.Time).bind(qlonglong(view.CruisePlanID));
        if (insert.exec()) {
            view.ID = insert.lastInsertId();
            ok = view.ID > 0;
        }
    });
    return ok;
}

bool ZTViewTable::modView(ZTView& view)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db,
                                     QStringLiteral("UPDATE TView SET Name = :Name, ScreenIndex = :ScreenIndex, "
                                                    "Time = :Time, CruisePlanID = :CruisePlanID WHERE ID = :ID"),
                                     {text(view.Name), view.ScreenIndex, view.Time, qlonglong(view.CruisePlanID),
                                      qlonglong(view.ID)});
    });
    return ok;
}

bool ZTViewTable::delView(qint64 id)
{
    // The id is captured by value because the job can run after this method has returned; the
    // result therefore says nothing about the deletion.
    ztBaseDB()->postSqlexec([id](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TView WHERE ID = :ID"), {qlonglong(id)});
    });
    return true;
}

bool ZTViewTable::delViewWait(qint64 id)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            ok = ztSqlStatement::run(db, QStringLiteral("DELETE FROM TView WHERE ID = :ID"), {qlonglong(id)});
    });
    return ok;
}

// Plain saved views carry -1 as their plan id, so passing -1 here would delete all of them.
void ZTViewTable::delViewEx(qint64 cruisePlanId)
{
    ztBaseDB()->postSqlexec([cruisePlanId](ztDataBase* db) {
        if (db)
            ztSqlStatement::run(db, QStringLiteral("DELETE FROM TView WHERE CruisePlanID = :CruisePlanID"),
                                {qlonglong(cruisePlanId)});
    });
}

QList<ZTView*> ZTViewTable::getViews()
{
    QList<ZTView*> views;
    getViewsEx(views, -1);
    return views;
}

void ZTViewTable::getViewsEx(QList<ZTView*>& views, qint64 cruisePlanId)
{
    // Taken before the job starts: inside the lambda the current thread would be the worker.
    QThread* owner = QThread::currentThread();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (db)
            readViews(db, cruisePlanId, views, owner);
    });
}

bool ZTViewTable::addViewChs(ZTView& view)
{
    if (view.Channels.isEmpty())
        return true;
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) { ok = db && insertChannels(view, db); });
    return ok;
}

void ZTViewTable::getViewChs(QMap<qint64, ViewChInfo>& channels, qint64 viewId)
{
    // Emptied outside the job, so a failed read leaves an empty map and not the channels of an
    // earlier view.
    channels.clear();
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement select(db, QStringLiteral("SELECT ChID, VideoIndex, ViewChStream FROM TViewChannel "
                                                 "WHERE ViewID = :ViewID ORDER BY ID"));
        select.bind(qlonglong(viewId));
        if (!select.exec())
            return;
        QSqlQuery& q = select.query();
        while (q.next()) {
            ViewChInfo info;
            info.ChID = q.value(0).toULongLong();
            info.ViewChStream = q.value(2).toULongLong();
            channels[q.value(1).toLongLong()] = info;
        }
    });
}

bool ZTViewTable::modViewChs(ZTView& view)
{
    bool ok = false;
    ztBaseDB()->sendSqlexec([&](ztDataBase* db) {
        // When the transaction cannot begin, nothing has been deleted yet and the old channels are
        // untouched.
        if (!db || !ztDataBase::beginTransaction(db))
            return;
        const bool deleted = ztSqlStatement::run(db, QStringLiteral("DELETE FROM TViewChannel WHERE ViewID = :ViewID"),
                                                 {qlonglong(view.ID)});
        // A failed delete skips the insert. With an empty channel map the insert counts as done,
        // and the commit leaves the view without channels.
        const bool inserted = deleted && insertChannels(view, db);
        // A failed step fails the commit, which then restores the old rows.
        ok = ztDataBase::commitTransaction(db) && inserted;
    });
    return ok;
}
