// The pay statement over a generated year: one worker's statement (the
// rule, and the window showing it) and every statement of a month laid out
// into one PDF, each against the server's own time of the statements.
#include "app/WindowOwner.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "bench/PrintedDialogs.h"
#include "db/TDataModule6.h"
#include "ledger/PayStatement.h"
#include "reports/PayStatementPrint.h"
#include "reports/PayStatementWindow.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    Bench::Application app(argc, argv);
    Bench::PrintedDialogs dialogs;
    Bench::Program program(dialogs);
    if (!program.started())
        return 1;
    WindowOwner& owner = program.owner();
    TDataModule6& dm = owner.dataModule();

    // The last whole month, and the worker with the most shift records in it.
    dm.Control.setSql(QStringLiteral("select (date_trunc('month', max(data)) - interval '1 month')::date as m from "
                                     "accounts_dep.smena"));
    dm.Control.open();
    // The month before the one holding the latest shift date. For example, if the latest shift
    // falls in some month's third week, this is the first day of the whole month that precedes it,
    // so the month measured is never a partial one.
    const QDate first = dm.Control.field(QStringLiteral("m")).asDate();
    dm.Control.close();
    const MonthRange month = MonthRange::of(first);
    // One month back from the first day gives the first day of the previous month; for January,
    // QDate::addMonths moves to December of the year before.
    const QDate before = month.first().addMonths(-1);
    const MonthRange previous(before.year(), before.month());
    // The worker with the most shift records in the half-open range [first, next); with LIMIT 1,
    // which of several equally busy workers is chosen is left to the database.
    dm.Control.setSql(QStringLiteral("select w_id, count(*) as n from accounts_dep.smena where data>=:first and data<:next "
                                     "group by w_id order by n desc limit 1"));
    dm.Control.setParam(QStringLiteral("first"), month.first());
    dm.Control.setParam(QStringLiteral("next"), month.next());
    dm.Control.open();
    const qlonglong worker = dm.Control.field(QStringLiteral("w_id")).asLongLong();
    const int records = dm.Control.field(QStringLiteral("n")).asInt();
    dm.Control.close();

    // Sums the server's own time for the piece-line and typed-line queries over this month and the
    // previous one, which is four queries in all. Passing true adds the worker parameter and asks
    // for one worker's lines; passing false asks for every worker's lines.
    auto serverOf = [&](bool oneWorker) {
        double ms = 0;
        for (const MonthRange& m : {month, previous}) {
            QHash<QString, QVariant> params{{QStringLiteral("first"), m.first()}, {QStringLiteral("next"), m.next()}};
            if (oneWorker)
                params.insert(QStringLiteral("worker"), worker);
            ms += Bench::serverMs(dm.ADO_DB, PayStatement::pieceLinesSql(oneWorker), params);
            ms += Bench::serverMs(dm.ADO_DB, PayStatement::typedLinesSql(oneWorker), params);
        }
        return ms;
    };

    PayStatement::Statement one;
    // Median of five loads; the statement kept in one comes from the last run, and the line count
    // printed next is taken from it.
    const double load = Bench::medianMs(5, [&] { one = PayStatement::load(dm, worker, month); });
    std::printf("month %02d.%d, worker %lld: %d shift records, %lld lines\n", month.month, month.year, worker, records,
                qlonglong(one.lines.size()));
    // This server time is measured once and then reused as the comparison for both the load and
    // the window below.
    const double oneServer = serverOf(true);
    Bench::report(QStringLiteral("one statement (figures, lines, previous month)"), load, oneServer);
    PayStatementWindow& window = owner.payStatementWindow();
    const double shown = Bench::medianMs(5, [&] { window.prepare(worker, month); });
    Bench::report(QStringLiteral("the window: the statement shown"), shown, oneServer);
    QVector<PayStatement::Record> behind;
    const double recordsMs = Bench::medianMs(5, [&] { behind = PayStatement::records(dm, worker, month); });
    Bench::report(QStringLiteral("the records behind it (%1)").arg(behind.size()), recordsMs,
                  Bench::serverMs(dm.ADO_DB, PayStatement::recordsSql(),
                                  {{QStringLiteral("first"), month.first()},
                                   {QStringLiteral("next"), month.next()},
                                   {QStringLiteral("worker"), worker}}));

    // Every statement of the month into one PDF: its parts, then the whole.
    QTemporaryDir dir;
    // The PDF lives inside the temporary directory, which is removed together with its files when
    // dir goes out of scope at the end of main.
    const QString file = dir.filePath(QStringLiteral("month.pdf"));
    double loadMs = 0, layoutMs = 0, pdfMs = 0;
    int statements = 0, pages = 0;
    // Median of three whole runs. The per-phase times, the statement count and the page count are
    // all overwritten on each run, so the printout below shows only the last run.
    const double all = Bench::medianMs(3, [&] {
        QElapsedTimer t;
        t.start();
        const QVector<PayStatement::Statement> month_ = PayStatement::loadMonth(dm, month);
        // nsecsElapsed divided by 1e6 keeps fractions of a millisecond, which elapsed() would
        // drop.
        loadMs = t.nsecsElapsed() / 1e6;
        t.restart();
        const report::PageModel model = PayStatementPrint::layoutAll(month_, month);
        layoutMs = t.nsecsElapsed() / 1e6;
        t.restart();
        report::writePdf(model, file);
        pdfMs = t.nsecsElapsed() / 1e6;
        statements = month_.size();
        pages = model.pageCount();
    });
    std::printf("all statements of the month: %d workers, %d pages; last run: figures %.0f ms, layout %.0f ms, PDF %.0f ms\n",
                statements, pages, loadMs, layoutMs, pdfMs);
    // Unlike serverOf(false), these two figures cover this month only, without the previous month.
    const QHash<QString, QVariant> params{{QStringLiteral("first"), month.first()}, {QStringLiteral("next"), month.next()}};
    std::printf("server alone, the month's statements: piece lines %.0f ms, maintenance lines %.0f ms\n",
                Bench::serverMs(dm.ADO_DB, PayStatement::pieceLinesSql(false), params),
                Bench::serverMs(dm.ADO_DB, PayStatement::typedLinesSql(false), params));
    Bench::report(QStringLiteral("all statements of the month to one PDF"), all, serverOf(false));
    // The exit status is 1 when any dialog reported an error during the run, even if every
    // measurement finished.
    return dialogs.errors == 0 ? 0 : 1;
}
