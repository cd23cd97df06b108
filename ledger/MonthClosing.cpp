/*
 * Reads, sets and clears a month's closure in accounts_dep.closed_month, and builds the texts
 * shown around it. closure() reads the row through the data module's shared Control dataset, and
 * ensureOpen() turns a found row into ClosedMonthError for writers. close() and open() first check
 * the role. Each then works in its own transaction: it takes the month's exclusive lock through
 * DayPosting::lockMonth, hands a reason to the change history, and inserts or deletes the row. The
 * lock comes before the row is read, so the answer holds until commit.
 */
#include "ledger/MonthClosing.h"
#include "db/TDataModule6.h"
#include "db/Command.h"
#include "db/Database.h"
#include "ledger/DayPosting.h"

#include <QLocale>
#include <QSysInfo>

namespace {

// closed_at is formatted by the server as "DD.MM.YYYY HH24:MI", and that text becomes
// Closure::closedAt and appears verbatim in the messages.
const QString kReadSql = QStringLiteral(
    "select to_char(closed_at, 'DD.MM.YYYY HH24:MI') as closed_at, closed_by from accounts_dep.closed_month "
    "where year=:year and month=:month");

} // namespace

namespace MonthClosing {

QString monthText(int year, int month)
{
    // The standalone (nominative) month name of the Russian locale, lowercased, is followed by the
    // year: year 2026, month 11 gives "ноябрь 2026".
    return QLocale(QLocale::Russian, QLocale::Russia).standaloneMonthName(month, QLocale::LongFormat).toLower()
        + QStringLiteral(" ") + QString::number(year);
}

ClosedMonthError::ClosedMonthError(int year, int month, const Closure& closure)
    : DbError(refusalText(year, month, closure)), m_year(year), m_month(month)
{
}

QString refusalText(int year, int month, const Closure& closure)
{
    return QStringLiteral("Месяц %1 закрыт %2: его записи, табель и цены не изменяются.\n"
                          "Изменить их можно, только открыв месяц («Табель» — «Проверка месяца»).")
        .arg(monthText(year, month), closure.closedAt);
}

QString stateText(const Closure& closure)
{
    return QStringLiteral("Месяц закрыт %1").arg(closure.closedAt);
}

// Control is a dataset shared through the data module, so it is closed before reuse and closed
// again on both the normal and the throwing path; a month with no row yields an empty optional.
std::optional<Closure> closure(TDataModule6& dm, int year, int month)
{
    Dataset& q = dm.Control;
    q.close();
    q.setSql(kReadSql);
    q.setParam(QStringLiteral("year"), year);
    q.setParam(QStringLiteral("month"), month);
    std::optional<Closure> found;
    try {
        q.open();
        if (!q.isEmpty())
            found = Closure{q.field(QStringLiteral("closed_at")).asString(), q.field(QStringLiteral("closed_by")).asString()};
    } catch (...) {
        q.close();
        throw;
    }
    q.close();
    return found;
}

void ensureOpen(TDataModule6& dm, int year, int month)
{
    // Only a found row throws; the error carries the closure's time for refusalText.
    if (const std::optional<Closure> c = closure(dm, year, month))
        throw ClosedMonthError(year, month, *c);
}

bool mayClose(LoginRole role)
{
    return role == LoginRole::Full;
}

QString notAllowedText()
{
    return QStringLiteral("Закрывать и открывать месяц может только пользователь с полным доступом.");
}

QString reasonRequiredText()
{
    return QStringLiteral("Укажите причину открытия месяца.");
}

// The reason goes into the change history's entry of this transaction.
static void giveReason(TDataModule6& dm, const QString& reason)
{
    // With true as the third argument, set_config sets the value only for the current transaction,
    // which is why this is only called inside inTransaction.
    Command set(dm.ADO_DB, QStringLiteral("select set_config('piecework.reason', :reason, true)"));
    set.setParam(QStringLiteral("reason"), reason);
    set.execute();
}

Outcome close(TDataModule6& dm, int year, int month, LoginRole role, const QString& reason)
{
    if (!mayClose(role))
        throw DbError(notAllowedText());
    return inTransaction(dm.ADO_DB, [&] {
        // Taking the same month lock that writers take, exclusively, makes every writer that saw
        // the month open commit before the row is read and inserted.
        DayPosting::lockMonth(dm, year, month, DayPosting::MonthLock::Exclusive, DayPosting::ClosedMonth::Allow);
        if (!reason.trimmed().isEmpty())
            giveReason(dm, reason.trimmed());
        // An already closed month answers Unchanged and keeps its original closed_at and
        // closed_by.
        if (closure(dm, year, month))
            return Outcome::Unchanged;
        Command insert(dm.ADO_DB, QStringLiteral("insert into accounts_dep.closed_month(year, month, closed_by) "
                                                 "values(:year, :month, :by)"));
        insert.setParam(QStringLiteral("year"), year);
        insert.setParam(QStringLiteral("month"), month);
        // closed_by records the computer's host name, not the user.
        insert.setParam(QStringLiteral("by"), QSysInfo::machineHostName());
        insert.execute();
        // After the insert, DayPosting::openMonthFact for this month is passed to forget on the
        // connection.
        dm.ADO_DB.forget(DayPosting::openMonthFact(year, month));
        return Outcome::Done;
    });
}

Outcome open(TDataModule6& dm, int year, int month, LoginRole role, const QString& reason)
{
    if (!mayClose(role))
        throw DbError(notAllowedText());
    // A blank or whitespace-only reason is refused before any transaction or lock is taken.
    if (reason.trimmed().isEmpty())
        throw DbError(reasonRequiredText());
    return inTransaction(dm.ADO_DB, [&] {
        DayPosting::lockMonth(dm, year, month, DayPosting::MonthLock::Exclusive, DayPosting::ClosedMonth::Allow);
        giveReason(dm, reason.trimmed());
        Command remove(dm.ADO_DB, QStringLiteral("delete from accounts_dep.closed_month where year=:year and month=:month"));
        remove.setParam(QStringLiteral("year"), year);
        remove.setParam(QStringLiteral("month"), month);
        // The count returned by execute decides the outcome: no deleted row means the month was
        // already open, so the answer is Unchanged.
        return remove.execute() > 0 ? Outcome::Done : Outcome::Unchanged;
    });
}

} // namespace MonthClosing
