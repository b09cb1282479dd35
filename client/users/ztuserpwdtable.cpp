/*
 * Stores, reads back and deletes security answers through lambdas passed to sendSqlexec. The
 * lambdas use the caller's list or the object's member directly, which holds only while the call
 * waits for its job. No operation tells its caller of a failure.
 */
#include "ztuserpwdtable.h"

#include "databasework.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

namespace {
DataBaseWrap* base()
{
    return DataBaseWrap::getSqlDB(QStringLiteral("base"));
}
} // namespace

void ZTUserPwdTable::setSecurityAnswer(const QList<SecurityAnswer>& answers)
{
    base()->sendSqlexec([&answers](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        // If no transaction could be started, the inserts still run one by one and the commit is
        // skipped.
        const bool begun = ztDataBase::beginTransaction(db);
        for (const SecurityAnswer& a : answers) {
            // Each answer on its own: a failed one does not undo the others.
            QSqlQuery q(db->getDB());
            q.prepare(QStringLiteral("INSERT INTO TUserPwdSecurity(QuestionID, Answer)VALUES(:QuestionID, :Answer)"));
            q.bindValue(QStringLiteral(":QuestionID"), a.questionId);
            // A null QString would be stored as SQL NULL.
            q.bindValue(QStringLiteral(":Answer"), a.answer.isNull() ? QString(QLatin1String("")) : a.answer);
            if (!q.exec())
                qWarning() << "sql errno:" << q.lastError().text();
        }
        if (begun)
            ztDataBase::commitTransaction(db);
    });
}

QList<SecurityAnswer> ZTUserPwdTable::getSecurityAnswer()
{
    base()->sendSqlexec([this](ztDataBase* db) {
        if (!db || !db->isOpen() || !db->execSql(QStringLiteral("SELECT QuestionID,Answer FROM TUserPwdSecurity ")))
            return;
        QSqlQuery* q = db->getQuery();
        while (q->next())
            m_answers.append(SecurityAnswer{q->value(0).toInt(), q->value(1).toString()});
        q->finish();
    });
    // With two stored rows, a first call returns two entries and a second call on the same object
    // four.
    return m_answers;
}

void ZTUserPwdTable::clearData()
{
    base()->sendSqlexec([](ztDataBase* db) {
        if (db && db->isOpen())
            db->execSql(QStringLiteral("DELETE FROM TUserPwdSecurity"));
    });
}
