// The change history's cost: saving a shift record end to end (checks,
// duplicate count, insert, posting, journal re-read) with the history's
// triggers off and on, in alternating rounds on the same day; then the same
// with a year of history in the log (every record inserted once, a tenth
// changed) and the reading of a record's history and of a month's changes.
// Writes into the database it is given: run it on a copy of the bench data.
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "bench/PrintedDialogs.h"
#include "db/Command.h"
#include "db/TDataModule6.h"
#include "journal/TForm1.h"
#include "journal/TForm11.h"
#include "ledger/ChangeHistory.h"
#include "ledger/DayPosting.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>

namespace {

// Given to the editor as its today and used as the vvod date every clean-up deletes by, so the
// benchmark's records are told apart from real ones and the last-day query leaves them out.
const QDate kMarker(1999, 1, 1);
// The tables whose change_log_write trigger is switched together.
const char* const kTables[] = {"smena", "fatigue", "h_tabel", "oper", "norm", "vid_oper", "closed_month"};

// One alter table per table in kTables; with on false none of them writes change_log, which is the
// history-off side of the comparison.
void setTriggers(TDataModule6& dm, bool on)
{
    for (const char* table : kTables)
        Command(dm.ADO_DB, QStringLiteral("alter table accounts_dep.%1 %2 trigger change_log_write")
                               .arg(QLatin1String(table), on ? QStringLiteral("enable") : QStringLiteral("disable")))
            .execute();
}

// Sorts a copy and takes the element at size/2, the upper middle for even sizes: the 42 timings of
// one side give index 21. An empty vector gives 0.
double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

void run(Bench::PrintedDialogs& dialogs)
{
    Bench::Program program(dialogs);
    if (!program.started())
        return;
    WindowOwner& owner = program.owner();
    TDataModule6& dm = owner.dataModule();
    TForm1& journal = owner.form1();
    TForm11& editor = owner.form11();
    // Each of the four shift datasets gets the same ok parameter before the journal is activated.
    for (int shift = 1; shift <= 4; ++shift)
        dm.Smena(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));
    dm.setActor(QStringLiteral("BENCH / полный доступ"));

    Dataset& q = dm.Control;
    q.setSql(QStringLiteral("select max(data) as last from accounts_dep.smena where smena=1 and vvod<>date '1999-01-01'"));
    q.open();
    const QDate day = q.field(QStringLiteral("last")).asDate();
    q.close();
    q.setSql(QStringLiteral("select min(w_id) as w from accounts_dep.smena where smena=1 and data=:d"));
    q.setParam(QStringLiteral("d"), day);
    q.open();
    const int worker = q.field(QStringLiteral("w")).asInt();
    q.close();
    // Records left with the marker date are removed before the operations are picked, so the
    // not-exists check sees only real records.
    Command(dm.ADO_DB, QStringLiteral("delete from accounts_dep.smena where vvod=date '1999-01-01'")).execute();
    // Up to 200 operations, with their i_id, that the worker has no record of on the day;
    // operation kinds whose name contains the excluded word are left out.
    q.setSql(QStringLiteral("select o.id, o.i_id from accounts_dep.oper o join accounts_dep.vid_oper v on v.id=o.vid "
                            "where o.vid < 7777 and upper(v.vid) not like '%КРАСКА%' and not exists (select 1 from "
                            "accounts_dep.smena s where s.o_id=o.id and s.w_id=:w and s.data=:d) order by o.id limit 200"));
    q.setParam(QStringLiteral("w"), worker);
    q.open();
    QVector<QPair<int, int>> operations;
    for (int r = 0; r < q.recordCount(); ++r)
        operations.append({q.valueAt(r, 0).toInt(), q.valueAt(r, 1).toInt()});
    q.close();

    journal.today = [day] { return day; };
    journal.FormActivate();
    journal.RadioButtonClick(1);
    editor.today = [] { return kMarker; };
    int next = 0;
    // Each save takes the next operation in turn, wrapping by the modulo: with 200 operations the
    // 201st save uses the first again. The fields are filled as a user would, and Button1Click
    // saves through the editor.
    auto saveOne = [&] {
        const auto [operation, product] = operations.at(next++ % operations.size());
        editor.prepareNew(day);
        editor.workerId = worker;
        editor.Edit1->setText(QStringLiteral("Работник"));
        editor.operationId = operation;
        editor.productId = product;
        editor.finalPrice = 12.5;
        editor.Edit2->setText(QStringLiteral("Изделие; Операция; Готовая продукция"));
        editor.Edit3->setText(QStringLiteral("10"));
        editor.Edit6->setText(QStringLiteral("1"));
        editor.Button1Click();
    };
    // The triggers are off while the records are deleted, so the clean-up adds no history entries;
    // DayPosting::shiftAfterDelete is then called for the worker, shift 1 and the day before the
    // triggers go back on.
    auto clean = [&] {
        setTriggers(dm, false);
        Command(dm.ADO_DB, QStringLiteral("delete from accounts_dep.smena where vvod=date '1999-01-01'")).execute();
        DayPosting::shiftAfterDelete(dm, worker, 1, day);
        setTriggers(dm, true);
    };
    // Alternating rounds, so that the server's and the machine's drift falls
    // on both alike; every round starts from the same day.
    auto sideBySide = [&](const QString& what) {
        QVector<double> off, on;
        for (int round = 0; round < 6; ++round) {
            for (const bool triggers : {false, true}) {
                setTriggers(dm, triggers);
                for (int i = 0; i < 7; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    saveOne();
                    (triggers ? on : off).append(timer.nsecsElapsed() / 1e6);
                }
                clean();
            }
        }
        const double a = median(off), b = median(on);
        Bench::report(QStringLiteral("save a record end to end, history off (%1)").arg(what), a);
        Bench::report(QStringLiteral("save a record end to end, history on (%1)").arg(what), b);
        std::printf("  on / off: %.3f\n", a > 0 ? b / a : 0);
        std::fflush(stdout);
    };
    sideBySide(QStringLiteral("empty log"));

    // A year of history: every record inserted once, a tenth changed.
    QElapsedTimer fill;
    fill.start();
    // One insert entry per smena row, stamped with its vvod or, when that is null, with now().
    Command(dm.ADO_DB, QStringLiteral(
                           "insert into accounts_dep.change_log(at, actor, table_name, row_id, action, new_row, day) "
                           "select coalesce(s.vvod, now()), 'BENCH / мастер смены', 'smena', s.id, 'insert', to_jsonb(s), s.data "
                           "from accounts_dep.smena s"))
        .execute();
    // For each id divisible by 10, an update entry one hour later whose old kol_vo is one less
    // than the new one.
    Command(dm.ADO_DB, QStringLiteral(
                           "insert into accounts_dep.change_log(at, actor, table_name, row_id, action, old_row, new_row, day) "
                           "select coalesce(s.vvod, now()) + interval '1 hour', 'BENCH / полный доступ', 'smena', s.id, 'update', "
                           "jsonb_build_object('kol_vo', s.kol_vo - 1), jsonb_build_object('kol_vo', s.kol_vo), s.data "
                           "from accounts_dep.smena s where s.id % 10 = 0"))
        .execute();
    // Refreshes the planner's statistics on change_log before the second run and the history
    // reads.
    Command(dm.ADO_DB, QStringLiteral("analyze accounts_dep.change_log")).execute();
    q.setSql(QStringLiteral("select count(*) as n from accounts_dep.change_log"));
    q.open();
    std::printf("a year of history: %d entries written in %.1f s\n", q.field(QStringLiteral("n")).asInt(),
                fill.nsecsElapsed() / 1e9);
    q.close();
    sideBySide(QStringLiteral("a year in the log"));

    // A record whose id is divisible by 10 has both an insert and an update entry from the fill.
    q.setSql(QStringLiteral("select max(id) as id from accounts_dep.smena where id % 10 = 0"));
    q.open();
    const qlonglong record = q.field(QStringLiteral("id")).asLongLong();
    q.close();
    Bench::report(QStringLiteral("a record's history (\"История\")"),
                  Bench::medianMs(9, [&] { ChangeHistory::forShiftRecord(dm, record); }));
    // The timesheet row of the benchmark's worker, shift 1, in the day's month; forTimesheetRow is
    // timed for that one day and for the whole month.
    ChangeHistory::TimesheetKey key;
    key.worker = worker;
    key.year = day.year();
    key.month = day.month();
    key.shift = 1;
    Bench::report(QStringLiteral("a timesheet day's history"),
                  Bench::medianMs(9, [&] { ChangeHistory::forTimesheetRow(dm, key, day.day()); }));
    Bench::report(QStringLiteral("a timesheet row's month of history"),
                  Bench::medianMs(5, [&] { ChangeHistory::forTimesheetRow(dm, key); }));
    // Removes the benchmark's records; the entries written by the fill stay in change_log.
    clean();
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Application app(argc, argv);
    Bench::PrintedDialogs dialogs;
    run(dialogs);
    // A nonzero dialogs.boxes, meaning any box was shown during the run, makes the exit code 1.
    return dialogs.boxes == 0 ? 0 : 1;
}
