/*
 * Implements the day posting. After a source record changes, it re-sums the worker's hours for
 * that day from accounts_dep.smena or accounts_dep.fatigue and writes the total into the day's
 * column of the matching accounts_dep.h_tabel row, inserting the row when it is missing. Each
 * posting runs through inTransaction and takes the shared month lock (advisory class 7002) before
 * the lock of its key (class 7001). Every lock, and the fact that a month was found open, is
 * recorded with ADO_DB.hold, so within one transaction each is requested only once. Reads share
 * the dm.Control dataset, and writes go through dm.H_Tabel_ins.
 */
#include "ledger/DayPosting.h"
#include "ledger/MonthClosing.h"
#include "db/SharedSql.h"
#include "db/TDataModule6.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

QString num(int v)
{
    return QString::number(v);
}

using SharedSql::dateText;

// Reuses the shared Control dataset, so it closes it before loading the query and closes it again
// on both exits, including when open throws. Callers can therefore chain reads without leaving the
// dataset open.
int readInt(TDataModule6& dm, const QString& sql, const QString& field)
{
    dm.Control.close();
    dm.Control.clearSql();
    dm.Control.addSql(sql);
    int value = 0;
    try {
        dm.Control.open();
        value = dm.Control.field(field).asInt();   // no row or NULL reads 0
    } catch (...) {
        dm.Control.close();
        throw;
    }
    dm.Control.close();
    return value;
}

// Every write, whether update or insert, goes through the one H_Tabel_ins statement, whose text is
// replaced on each call.
void execPosting(TDataModule6& dm, const QString& sql)
{
    dm.H_Tabel_ins.setText(sql);
    dm.H_Tabel_ins.execute();
}

// Serialises the postings of one timesheet key across connections until the
// transaction ends.
void lockKey(TDataModule6& dm, const QString& key)
{
    // This name records in ADO_DB that the transaction already owns the key's lock. A second
    // posting of the same key in the same transaction, such as the save inside shiftAfterEdit,
    // then skips the query.
    const QString held = QStringLiteral("lock 7001 ") + key;
    if (dm.ADO_DB.holds(held))
        return;
    dm.Control.close();
    dm.Control.clearSql();
    // The key text contains only digits, slashes and a letter, so it can be placed inside the
    // literal without quoting. Keys whose hashtext values collide only end up sharing one lock.
    dm.Control.addSql(QStringLiteral("select 1 as locked from (select pg_advisory_xact_lock(7001, hashtext('%1'))) l").arg(key));
    dm.Control.open();
    dm.Control.close();
    dm.ADO_DB.hold(held);
}


// A timesheet row is keyed by worker, shift, month and year; the day is not part of the key and
// only chooses the column to write.
QString shiftKeyWhere(int worker, int shift, const QDate& date)
{
    return QStringLiteral(" where w_id=") + num(worker) + QStringLiteral(" and smena=") + num(shift)
        + QStringLiteral(" and month=") + num(date.month()) + QStringLiteral(" and year=") + num(date.year());
}

// Sums the hours of that exact day. Because of the group by, a day with no records returns no row
// at all, which readInt turns into 0.
int shiftTotal(TDataModule6& dm, int worker, int shift, const QDate& date)
{
    return readInt(dm,
                   QStringLiteral("select sum(time) as tim from accounts_dep.smena where w_id=") + num(worker)
                       + QStringLiteral(" and smena=") + num(shift) + QStringLiteral(" and data=to_date('")
                       + dateText(date) + QStringLiteral("', 'DD.MM.YYYY') group by w_id, smena, data"),
                   QStringLiteral("tim"));
}

// The typed counterpart of shiftTotal: it sums fatigue.cnt for the worker, kind and night mark on
// that date, and a day with no records likewise reads 0.
int typedTotal(TDataModule6& dm, int worker, int kind, int night, const QDate& date)
{
    return readInt(dm,
                   QStringLiteral("select sum(f.cnt) as tim from accounts_dep.fatigue f where f.id_p =") + num(worker)
                       + QStringLiteral("  and f.id_o=") + num(kind) + QStringLiteral(" and i_night=") + num(night)
                       + QStringLiteral(" and f.d_date =to_date('") + dateText(date)
                       + QStringLiteral("', 'DD.MM.YYYY') group by f.id_p, f.d_date"),
                   QStringLiteral("tim"));
}

// Gives the day's column in h_tabel; for example, 05.03.2026 gives "d5".
QString dayColumn(const QDate& date)
{
    return QStringLiteral("d") + num(date.day());
}

// Example: worker 12, shift 2, March 2026 gives "s/12/2/3/2026". The day is left out, so postings
// for any day of the month share one lock, just as they share one row.
QString shiftLockKey(int worker, int shift, const QDate& date)
{
    return QStringLiteral("s/%1/%2/%3/%4").arg(worker).arg(shift).arg(date.month()).arg(date.year());
}

// Example: worker 12, kind 3, night 1, March 2026 gives "t/12/3/1/3/2026". The "t/" prefix keeps
// typed keys apart from shift keys.
QString typedLockKey(int worker, int kind, int night, const QDate& date)
{
    return QStringLiteral("t/%1/%2/%3/%4/%5").arg(worker).arg(kind).arg(night).arg(date.month()).arg(date.year());
}

// Locks the keys in the order of their texts, each once. Several keys not
// yet held are taken by one statement, one after the other in that order
// (the array's elements are scanned in their order).
void lockKeysInOrder(TDataModule6& dm, QStringList keys)
{
    // Sorting first gives every copy of the program the same lock order. removeDuplicates then
    // keeps each key once, so no key is asked for twice.
    keys.sort();
    keys.removeDuplicates();
    QStringList wanted;
    for (const QString& key : keys)
        if (!dm.ADO_DB.holds(QStringLiteral("lock 7001 ") + key))
            wanted << key;
    // When zero or one key is still missing, lockKey is enough, and it checks holds again on its
    // own.
    if (wanted.size() < 2) {
        for (const QString& key : wanted)
            lockKey(dm, key);
        return;
    }
    dm.Control.close();
    dm.Control.clearSql();
    // The statement exists only to acquire the locks, so its count is never read. The keys are
    // placed in an array literal, which needs no quoting for the same reason as in lockKey.
    dm.Control.addSql(QStringLiteral("select count(*) as locked from (select pg_advisory_xact_lock(7001, hashtext(u.k)) "
                                     "from unnest('{%1}'::text[]) with ordinality as u(k, n)) l")
                          .arg(wanted.join(u',')));
    dm.Control.open();
    dm.Control.close();
    // The keys are marked as held only after open has returned. If open throws, nothing is
    // recorded as held.
    for (const QString& key : wanted)
        dm.ADO_DB.hold(QStringLiteral("lock 7001 ") + key);
}

// The shared month locks of these days, earliest month first, each once:
// month locks always come before key locks, in one order, so that writers
// and rebuilds never wait for each other in a circle.
void lockMonthsInOrder(TDataModule6& dm, const QVector<QDate>& dates)
{
    // Each month is encoded as year*100+month, so March 2026 becomes 202603. Sorting those numbers
    // puts the months in date order, and m/100 and m%100 decode them again.
    QVector<int> months;
    for (const QDate& d : dates)
        months << d.year() * 100 + d.month();
    std::sort(months.begin(), months.end());
    months.erase(std::unique(months.begin(), months.end()), months.end());
    for (int m : months)
        DayPosting::lockMonth(dm, m / 100, m % 100, DayPosting::MonthLock::Shared);
}

} // namespace

namespace DayPosting {

void lockMonth(TDataModule6& dm, int year, int month, MonthLock mode, ClosedMonth closed)
{
    // Taken once per transaction: an exclusive lock covers a shared one.
    const int key = year * 100 + month;
    // Exclusive and shared locks are recorded under separate names for the same month number, in
    // class 7002, which is kept apart from the key locks in 7001.
    const QString exclusive = QStringLiteral("lock 7002 x %1").arg(key);
    const QString shared = QStringLiteral("lock 7002 s %1").arg(key);
    // If the exclusive lock is already held, the call skips. A shared request also skips when the
    // shared lock is held. An exclusive request made while only the shared lock is held still
    // proceeds: for example, shared is held and Exclusive is asked for, so the condition is true
    // and the exclusive lock is taken.
    if (!dm.ADO_DB.holds(exclusive) && (mode == MonthLock::Exclusive || !dm.ADO_DB.holds(shared))) {
        const QString fn = mode == MonthLock::Exclusive ? QStringLiteral("pg_advisory_xact_lock")
                                                        : QStringLiteral("pg_advisory_xact_lock_shared");
        dm.Control.close();
        dm.Control.clearSql();
        dm.Control.addSql(QStringLiteral("select 1 as locked from (select %1(7002, %2)) l").arg(fn).arg(key));
        dm.Control.open();
        dm.Control.close();
        dm.ADO_DB.hold(mode == MonthLock::Exclusive ? exclusive : shared);
    }
    // A statement of its own, after the lock: one that waited for a closing
    // sees the closing's commit. Found open, the month stays open while the
    // lock is held, so the transaction asks once.
    if (closed == ClosedMonth::Refuse && !dm.ADO_DB.holds(openMonthFact(year, month))) {
        // The open-month fact is held only after ensureOpen returns. If the month is refused,
        // nothing is recorded, and a later call asks again.
        MonthClosing::ensureOpen(dm, year, month);
        dm.ADO_DB.hold(openMonthFact(year, month));
    }
}

// Example: 2026 and 3 give "open month 202603". lockMonth checks this same text before asking
// MonthClosing again.
QString openMonthFact(int year, int month)
{
    return QStringLiteral("open month %1").arg(year * 100 + month);
}

void lockMonths(TDataModule6& dm, const QVector<QDate>& days)
{
    lockMonthsInOrder(dm, days);
}

// Each key contributes its date to the month list, so all the month locks are taken before any key
// lock, as lockMonthsInOrder requires.
void lockShiftKeys(TDataModule6& dm, const QVector<ShiftKey>& keys)
{
    QStringList texts;
    QVector<QDate> dates;
    for (const ShiftKey& k : keys) {
        texts << shiftLockKey(k.worker, k.shift, k.date);
        dates << k.date;
    }
    lockMonthsInOrder(dm, dates);
    lockKeysInOrder(dm, texts);
}

void lockTypedKeys(TDataModule6& dm, const QVector<TypedKey>& keys)
{
    QStringList texts;
    QVector<QDate> dates;
    for (const TypedKey& k : keys) {
        texts << typedLockKey(k.worker, k.kind, k.night, k.date);
        dates << k.date;
    }
    lockMonthsInOrder(dm, dates);
    lockKeysInOrder(dm, texts);
}

void shiftAfterSave(TDataModule6& dm, int worker, int shift, const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        lockMonth(dm, date.year(), date.month(), MonthLock::Shared);
        lockKey(dm, shiftLockKey(worker, shift, date));
        // The key lock is taken before this count. No other copy can insert the same row between
        // the count and the insert below, so the key never gets two rows.
        const int count = readInt(dm,
                                  QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel") + shiftKeyWhere(worker, shift, date),
                                  QStringLiteral("cnt"));
        const int total = shiftTotal(dm, worker, shift, date);
        // A new row is given only this day's column. The total is written even when it is 0,
        // unlike in shiftAfterDelete.
        if (count == 0) {
            execPosting(dm, QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") + dayColumn(date)
                                + QStringLiteral(") values(") + num(shift) + QStringLiteral(", ") + num(worker)
                                + QStringLiteral(", ") + num(date.month()) + QStringLiteral(", ") + num(date.year())
                                + QStringLiteral(", ") + num(total) + QStringLiteral(")"));
        } else {
            execPosting(dm, QStringLiteral("update accounts_dep.h_tabel set ") + dayColumn(date) + QStringLiteral("=")
                                + num(total) + shiftKeyWhere(worker, shift, date));
        }
    });
}

// Locks every key first, in sorted order, and then posts the keys grouped by day and shift.
void shiftAfterSaveAll(TDataModule6& dm, const QVector<ShiftKey>& keys)
{
    inTransaction(dm.ADO_DB, [&] {
        lockShiftKeys(dm, keys);
        // The workers of each shift and day.
        QMap<QPair<QDate, int>, QStringList> groups;
        for (const ShiftKey& k : keys) {
            QStringList& workers = groups[{k.date, k.shift}];
            if (!workers.contains(num(k.worker)))
                workers << num(k.worker);
        }
        for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
            const QDate date = it.key().first;
            const int shift = it.key().second;
            // Each worker's hours of the day, as shiftTotal sums them (none: 0).
            const QString totals =
                QStringLiteral("(select w.w_id, coalesce((select sum(s.time) from accounts_dep.smena s where s.w_id=w.w_id "
                               "and s.smena=%1 and s.data=to_date('%2', 'DD.MM.YYYY')), 0)::int as tim "
                               "from unnest('{%3}'::int[]) as w(w_id)) t")
                    .arg(shift)
                    .arg(dateText(date), it.value().join(u','));
            const QString sameKey = QStringLiteral("h.w_id=t.w_id and h.smena=%1 and h.month=%2 and h.year=%3")
                                        .arg(shift)
                                        .arg(date.month())
                                        .arg(date.year());
            // The update first rewrites the rows that exist. The insert then adds only the workers
            // whose key has no row yet, which the not-exists check finds under the key locks
            // already taken.
            execPosting(dm, QStringLiteral("update accounts_dep.h_tabel h set ") + dayColumn(date)
                                + QStringLiteral("=t.tim from ") + totals + QStringLiteral(" where ") + sameKey);
            execPosting(dm, QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") + dayColumn(date)
                                + QStringLiteral(") select %1, t.w_id, %2, %3, t.tim from ").arg(shift).arg(date.month()).arg(date.year())
                                + totals + QStringLiteral(" where not exists (select 1 from accounts_dep.h_tabel h where ")
                                + sameKey + QStringLiteral(")"));
        }
    });
}

void shiftAfterDelete(TDataModule6& dm, int worker, int shift, const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        lockMonth(dm, date.year(), date.month(), MonthLock::Shared);
        lockKey(dm, shiftLockKey(worker, shift, date));
        const int total = shiftTotal(dm, worker, shift, date);
        // A day left without records ends up without hours; the row and its
        // other days stay.
        const QString value = total != 0 ? num(total) : QStringLiteral("NULL");
        // There is no insert here; when the key has no row, the update simply changes nothing.
        execPosting(dm, QStringLiteral("update accounts_dep.h_tabel set ") + dayColumn(date) + QStringLiteral("=") + value
                            + shiftKeyWhere(worker, shift, date));
    });
}

void shiftAfterEdit(TDataModule6& dm, int oldWorker, int oldShift, const QDate& oldDate, int worker, int shift,
                    const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        // Both keys first, in the fixed order: posting one and then the other
        // would lock them in the order of the edit.
        lockShiftKeys(dm, {{oldWorker, oldShift, oldDate}, {worker, shift, date}});
        shiftAfterSave(dm, worker, shift, date);
        // The old key is re-posted only when some part of it changed. A move to another day of the
        // same month keeps the same row and lock but writes a different column, so it still
        // re-posts.
        if (oldWorker != worker || oldShift != shift || oldDate != date)
            shiftAfterDelete(dm, oldWorker, oldShift, oldDate);
    });
}

void typedAfterSave(TDataModule6& dm, int worker, int kind, int night, const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        lockMonth(dm, date.year(), date.month(), MonthLock::Shared);
        lockKey(dm, typedLockKey(worker, kind, night, date));
        // The typed row is keyed by worker, kind, night mark, month and year; the key lock taken
        // just above makes this count and the insert that may follow act as one step.
        const int count = readInt(dm,
                                  QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel where w_id=") + num(worker)
                                      + QStringLiteral(" and i_type=") + num(kind) + QStringLiteral(" and month=")
                                      + num(date.month()) + QStringLiteral(" and year=") + num(date.year())
                                      + QStringLiteral(" and i_night=") + num(night),
                                  QStringLiteral("cnt"));
        const int total = typedTotal(dm, worker, kind, night, date);
        if (count == 0) {
            // A typed row is given i_type and i_night and leaves smena unset, which is how it
            // stays apart from the shift-keyed rows.
            execPosting(dm, QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, month, year, ") + dayColumn(date)
                                + QStringLiteral(", i_night) values(") + num(kind) + QStringLiteral(", ") + num(worker)
                                + QStringLiteral(", ") + num(date.month()) + QStringLiteral(", ") + num(date.year())
                                + QStringLiteral(", ") + num(total) + QStringLiteral(", ") + num(night) + QStringLiteral(")"));
        } else {
            execPosting(dm, QStringLiteral("update accounts_dep.h_tabel set ") + dayColumn(date) + QStringLiteral("=")
                                + num(total) + QStringLiteral(" where w_id=") + num(worker) + QStringLiteral(" and i_type=")
                                + num(kind) + QStringLiteral(" and month=") + num(date.month()) + QStringLiteral(" and year=")
                                + num(date.year()) + QStringLiteral(" and i_night=") + num(night));
        }
    });
}

void typedAfterDelete(TDataModule6& dm, int worker, int kind, int night, const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        lockMonth(dm, date.year(), date.month(), MonthLock::Shared);
        lockKey(dm, typedLockKey(worker, kind, night, date));
        const int total = typedTotal(dm, worker, kind, night, date);
        // A total of 0 becomes NULL here too, so a typed day left with no records shows no hours.
        const QString value = total != 0 ? num(total) : QStringLiteral("NULL");
        execPosting(dm, QStringLiteral("update accounts_dep.h_tabel set ") + dayColumn(date) + QStringLiteral("=") + value
                            + QStringLiteral(" where w_id=") + num(worker) + QStringLiteral(" and i_night=") + num(night)
                            + QStringLiteral(" and i_type=") + num(kind) + QStringLiteral(" and month=") + num(date.month())
                            + QStringLiteral(" and year=") + num(date.year()));
    });
}

void typedAfterEdit(TDataModule6& dm, int oldWorker, int oldKind, int oldNight, const QDate& oldDate, int worker,
                    int kind, int night, const QDate& date)
{
    inTransaction(dm.ADO_DB, [&] {
        // Both typed keys are locked in sorted order before either posting runs, so two copies
        // editing records in opposite directions do not each hold one key while waiting for the
        // other.
        lockTypedKeys(dm, {{oldWorker, oldKind, oldNight, oldDate}, {worker, kind, night, date}});
        typedAfterSave(dm, worker, kind, night, date);
        // As in shiftAfterEdit, the old key is re-posted only when the worker, kind, night mark or
        // date changed.
        if (oldWorker != worker || oldKind != kind || oldNight != night || oldDate != date)
            typedAfterDelete(dm, oldWorker, oldKind, oldNight, oldDate);
    });
}

} // namespace DayPosting
