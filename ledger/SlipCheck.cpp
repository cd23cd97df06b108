/*
 * Computes what is usual from past shift records and compares one record against it. read starts a
 * History for a day and hands it to complete. complete picks the operation and worker ids the
 * History has not been asked for, marks them as read, and runs one grouped median statement per
 * group, whatever the number of ids. warnings and timesText only use the History's hashes, so
 * checking a record needs no database access. An id whose statement gave no row, for lack of
 * enough records, is still marked read and is not queried again.
 */
#include "ledger/SlipCheck.h"
#include "db/Dataset.h"
#include "db/TDataModule6.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

namespace SlipCheck {

namespace {

// Joins the ids with commas, so {3, 17} becomes "3,17". The SQL binds this as one text parameter
// and splits it back into an int array.
QString idList(const QVector<int>& ids)
{
    QStringList texts;
    for (int id : ids)
        texts << QString::number(id);
    return texts.join(u',');
}

// Runs `sql` over the ids (bound as one list) and the day's window; each
// row's key and median go into `into`.
void readMedians(TDataModule6& dm, const QString& sql, const QDate& day, const QVector<int>& ids, QHash<int, double>& into)
{
    // With no new ids there is nothing to read, so no statement is run.
    if (ids.isEmpty())
        return;
    Dataset q(dm.ADO_DB, QStringLiteral("slip_history"));
    q.setSql(sql);
    q.setParam(QStringLiteral("ids"), idList(ids));
    // The window is [day − kDays, day): date1 is compared with >= and date2 with <, so the
    // record's own day is never part of its history.
    q.setParam(QStringLiteral("date1"), day.addDays(-kDays));
    q.setParam(QStringLiteral("date2"), day);
    q.setParam(QStringLiteral("least"), kMinRecords);
    q.open();
    // Only ids with at least kMinRecords rows get an entry. An absent key later means "no usual
    // figure" and skips that check.
    for (q.first(); !q.eof(); q.next())
        into.insert(q.field(QStringLiteral("k")).asInt(), q.field(QStringLiteral("med")).asFloat());
    q.close();
}

QString rateSql()
{
    // The median is over per-record rates kol_vo/time. Records without hours or without a quantity
    // are skipped, so the division never sees zero.
    return QStringLiteral(
        "select o_id as k, percentile_cont(0.5) within group (order by kol_vo::float8 / time) as med "
        "from accounts_dep.smena "
        "where o_id = any(string_to_array(cast(:ids as text), ',')::int[]) and data >= :date1 and data < :date2 "
        "and time > 0 and kol_vo is not null "
        "group by o_id having count(*) >= :least");
}

QString hoursSql()
{
    // The inner query sums each worker's hours per date and keeps days with a positive total. The
    // outer query takes the median over those days and needs at least :least of them.
    return QStringLiteral(
        "select w_id as k, percentile_cont(0.5) within group (order by h) as med from ("
        "select w_id, data, sum(time)::float8 as h from accounts_dep.smena "
        "where w_id = any(string_to_array(cast(:ids as text), ',')::int[]) and data >= :date1 and data < :date2 "
        "group by w_id, data having sum(time) > 0) d "
        "group by w_id having count(*) >= :least");
}

QString number(double value)
{
    // Shows no decimals within 0.05 of a whole number, otherwise one decimal in the default
    // locale. For example, 3.02 shows as "3" and 3.5 as "3,5" with a decimal comma.
    return QLocale().toString(value, 'f', std::fabs(value - std::round(value)) < 0.05 ? 0 : 1);
}

} // namespace

History read(TDataModule6& dm, const QDate& day, const QVector<int>& operations, const QVector<int>& workers)
{
    History history;
    history.day = day;
    complete(dm, history, operations, workers);
    return history;
}

void complete(TDataModule6& dm, History& history, const QVector<int>& operations, const QVector<int>& workers)
{
    // An id is new when it is positive, not read before and not already picked in this call. New
    // ids are appended to the read list before any statement runs.
    const auto missing = [](const QVector<int>& wanted, QVector<int>& read) {
        QVector<int> ids;
        for (int id : wanted)
            if (id > 0 && !read.contains(id) && !ids.contains(id))
                ids << id;
        read += ids;
        return ids;
    };
    const QVector<int> ops = missing(operations, history.operationsRead);
    const QVector<int> people = missing(workers, history.workersRead);
    readMedians(dm, rateSql(), history.day, ops, history.rate);
    readMedians(dm, hoursSql(), history.day, people, history.hours);
}

QString timesText(double times)
{
    // The value is rounded to one decimal first, so the plural word agrees with the shown number.
    // For example, 3.96 becomes 4.0 and counts as whole.
    const double shown = std::round(times * 10) / 10;
    const bool whole = std::fabs(shown - std::round(shown)) < 1e-9;
    QString word = QStringLiteral("раза");
    if (whole) {
        const qint64 n = qint64(std::llround(shown));
        const qint64 last = n % 10;
        const qint64 lastTwo = n % 100;
        // Russian agreement: whole numbers ending in 2–4, but not 12–14, keep "раза", and other
        // whole numbers take "раз". So 22 gives "раза", while 12 and 10 give "раз". A fractional
        // number such as 3.5 always keeps "раза".
        if (!(last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14)))
            word = QStringLiteral("раз");
    }
    return QStringLiteral("в %1 %2").arg(number(shown), word);
}

QStringList warnings(const History& history, int operation, int worker, qlonglong quantity, int hours)
{
    QStringList found;
    // The rate check needs both a positive quantity and positive hours, and is skipped when the
    // operation has no median or a zero median.
    if (hours > 0 && quantity > 0) {
        const auto usual = history.rate.constFind(operation);
        if (usual != history.rate.cend() && *usual > 0) {
            // Example: 80 pieces in 1 hour against a usual 8 per hour is 10 times, above
            // kRateFactor 3, so the record is warned about.
            const double times = double(quantity) / hours / *usual;
            if (times > kRateFactor)
                found << QStringLiteral("Кол-во %1 шт. за %2 ч — %3 больше обычного для этой операции.")
                             .arg(quantity)
                             .arg(hours)
                             .arg(timesText(times));
        }
    }
    // The hours check stands alone and runs even when quantity is zero. For example, 80 hours
    // against a usual 8-hour day is 10 times, above kHoursFactor 2.
    if (hours > 0) {
        const auto usual = history.hours.constFind(worker);
        if (usual != history.hours.cend() && *usual > 0) {
            // The int hours divided by a double median gives a fractional ratio, so 12 hours
            // against 8 gives 1.5.
            const double times = hours / *usual;
            if (times > kHoursFactor)
                found << QStringLiteral("Время %1 ч — %2 больше обычного дня работника (%3 ч).")
                             .arg(hours)
                             .arg(timesText(times), number(*usual));
        }
    }
    return found;
}

QString question(const QStringList& warnings)
{
    // Warnings go on separate lines, and the question is appended after a space to the last one.
    return warnings.join(u'\n') + QStringLiteral(" Записать?");
}

} // namespace SlipCheck
