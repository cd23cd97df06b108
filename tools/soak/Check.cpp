/*
 * Checks the end of a load run by setting what the copies' journals expect against what the
 * database holds. run reads every journal file and parses them together with Journal::read. It
 * then loads the rows written after the run began and compares them with the expectations. It also
 * gathers timesheet findings for two months and counts timesheet keys held by two rows, writes
 * into a closed month, and whether the month stayed closed. Everything found is printed first, and
 * the exit code follows from it.
 */
#include "tools/soak/Check.h"

#include "tools/soak/Journal.h"

#include "db/ConnectionText.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ErrorSink.h"
#include "db/TDataModule6.h"
#include "ledger/MonthCheck.h"
#include "ledger/MonthClosing.h"
#include "ledger/MonthRange.h"

#include <QFile>
#include <QMap>
#include <cstdio>

namespace Check {
namespace {

// Data module messages go to standard error, so standard output carries only the report.
class Messages : public ErrorSink {
public:
    void showError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// Flushes after each line so report lines appear at once and in order, even when output goes to a
// file or pipe.
void print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Runs a one-row query whose value must be aliased "n" and binds each parameter by name; a query
// with no row answers 0.
qlonglong scalar(TDataModule6& dm, const QString& sql, const QVariantHash& params = {})
{
    Dataset q(dm.ADO_DB);
    q.setSql(sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    return q.isEmpty() ? 0 : q.field(QStringLiteral("n")).asLongLong();
}

// The rows of a content query whose key is above `above`, by key; `contentSql` must end where a
// where clause can follow.
QMap<int, QString> written(TDataModule6& dm, const QString& contentSql, qlonglong above)
{
    QMap<int, QString> rows;
    Dataset q(dm.ADO_DB);
    q.setSql(contentSql + QStringLiteral(" where id > :above"));
    q.setParam(QStringLiteral("above"), above);
    q.open();
    for (q.first(); !q.eof(); q.next())
        rows.insert(q.field(QStringLiteral("id")).asInt(), q.field(QStringLiteral("content")).asString());
    return rows;
}

} // namespace

// Any unreadable journal stops the check with 2 before the database is touched, since the
// expectations would be incomplete.
int run(const Settings& s)
{
    QStringList texts;
    for (const QString& path : s.journals) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            print(QStringLiteral("Журнал не читается: ") + path);
            return 2;
        }
        texts << QString::fromUtf8(f.readAll());
    }
    const Journal::Expectations expected = Journal::read(texts);
    const Journal::Tally& t = expected.tally;

    Messages messages;
    TDataModule6 dm(messages);
    QStringList lost;
    int timesheet = 0;
    qlonglong closedWrites = 0;
    qlonglong stillClosed = 0;
    try {
        dm.openConnection(connectionText(s.database, s.server));
        // The keys the tables had when the run started (tools/soak.sh keeps them).
        QHash<QString, QMap<int, QString>> present;
        // Only keys above the recorded maximum are read, so rows that existed before the run never
        // count as lost or unexpected.
        present[QStringLiteral("smena")] = written(
            dm, Journal::shiftContentSql(),
            scalar(dm, QStringLiteral("select max_id as n from soak.base where tbl = 'smena'")));
        present[QStringLiteral("fatigue")] = written(
            dm, Journal::maintenanceContentSql(),
            scalar(dm, QStringLiteral("select max_id as n from soak.base where tbl = 'fatigue'")));
        // The journals' own problems come first, then what compare finds between the expectations
        // and these rows.
        lost = t.problems + Journal::compare(expected, present);

        // Every timesheet day against the hours of its records, by the month
        // check; and no key with two rows in any month.
        for (const MonthRange& m : {MonthRange(s.year, s.month), MonthRange::of(QDate(s.year, s.month, 1).addMonths(1))}) {
            // Runs for the settings month and the month after, taken from its first day, so month
            // 12 leads to month 1 of the next year; only timesheet findings count.
            const MonthCheck::Result r = MonthCheck::run(dm, m);
            for (const MonthCheck::Finding& f : r.findings) {
                if (!MonthCheck::isTimesheet(f.kind))
                    continue;
                ++timesheet;
                // All findings are counted, but only the first 20 are printed.
                if (timesheet <= 20)
                    print(QStringLiteral("Табель: %1 %2 %3: %4").arg(f.date.toString(QStringLiteral("dd.MM.yyyy")), f.worker,
                                                                    MonthCheck::title(f.kind), f.text));
            }
        }
        const qlonglong twice = scalar(dm, QStringLiteral(
            "select count(*) as n from (select 1 from accounts_dep.h_tabel "
            "group by w_id, coalesce(smena, 0), coalesce(i_type, 0), coalesce(i_night, 0), month, year having count(*) > 1) k"));
        if (twice > 0)
            print(QStringLiteral("Ключей табеля с двумя строками: %1").arg(twice));
        // Each duplicated key group counts as one timesheet disagreement, so it alone makes the
        // exit code 1.
        timesheet += int(twice);

        closedWrites = scalar(dm, QStringLiteral("select count(*) as n from soak.closed_writes"));
        // Only printed; a month left closed does not change the exit code.
        stillClosed = scalar(dm, QStringLiteral("select count(*) as n from accounts_dep.closed_month where year = :y and month = :m"),
                             {{QStringLiteral("y"), s.year}, {QStringLiteral("m"), s.month}});
    } catch (const DbError& e) {
        print(QStringLiteral("Проверка не выполнена: ") + e.text());
        return 2;
    }

    for (int i = 0; i < lost.size() && i < 20; ++i)
        print(QStringLiteral("Потеряно: ") + lost[i]);
    QStringList other = t.errorTexts;
    // The same refusal text from several copies is shown once, at most 10 of them.
    other.removeDuplicates();
    for (int i = 0; i < other.size() && i < 10; ++i)
        print(QStringLiteral("Другой отказ: ") + other[i]);
    print(QStringLiteral("Копий: %1; выполнено %2; отказов: закрытый месяц %3, дубликат %4, запись уже удалена %5, другие %6; "
                         "без ответа (связь потеряна или копия остановлена) %7")
              .arg(s.journals.size()).arg(t.done).arg(t.closed).arg(t.duplicates).arg(t.gone).arg(t.errors).arg(t.untold));
    print(QStringLiteral("Записей в закрытый месяц: %1").arg(closedWrites));
    if (stillClosed > 0)
        print(QStringLiteral("Месяц %1 остался закрытым").arg(MonthClosing::monthText(s.year, s.month)));
    print(QStringLiteral("%1 действий, %2 отказов (закрытый месяц, дубликат), %3 потеряно, %4 расхождений табеля, %5 взаимоблокировок")
              .arg(t.actions).arg(t.closed + t.duplicates).arg(lost.size()).arg(timesheet).arg(t.deadlocks));
    // A refusal for a closed month or a duplicate is expected under load, so it does not fail the
    // run; lost rows, timesheet disagreements, closed-month writes and deadlocks do.
    return lost.isEmpty() && timesheet == 0 && closedWrites == 0 && t.deadlocks == 0 ? 0 : 1;
}

} // namespace Check
