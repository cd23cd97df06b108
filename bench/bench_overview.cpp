// The month overview over a generated year: each tab of the last whole
// month, its figures alone and the window reading and drawing them, against
// the server's own time of the tab's statements; and the workers' pay and
// hours held against "Общий табель" of the same month.
#include "app/WindowOwner.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "bench/PrintedDialogs.h"
#include "db/TDataModule6.h"
#include "ledger/MonthOverview.h"
#include "ledger/TimesheetSql.h"
#include "reports/MonthOverviewWindow.h"

#include <QApplication>
#include <QHash>
#include <QTabWidget>
#include <cstdio>

using namespace MonthOverview;

// Exits 1 when the program could not start or any row of the timesheet differs from the overview's
// figures.
int main(int argc, char** argv)
{
    Bench::Application app(argc, argv);
    Bench::PrintedDialogs dialogs;
    Bench::Program program(dialogs);
    if (!program.started())
        return 1;
    WindowOwner& owner = program.owner();
    TDataModule6& dm = owner.dataModule();
    Database& db = dm.ADO_DB;

    // The first day of the month before the latest record's month, so the month measured is the
    // last complete one.
    dm.Control.setSql(QStringLiteral("select (date_trunc('month', max(data)) - interval '1 month')::date as m from "
                                     "accounts_dep.smena"));
    dm.Control.open();
    const QDate first = dm.Control.field(QStringLiteral("m")).asDate();
    dm.Control.close();
    const MonthRange month = MonthRange::of(first);
    // The previous month and the same month a year earlier feed the pay and comparison tabs'
    // parameters.
    const MonthRange previous = previousMonth(month), ago = yearAgo(month);

    // Parameters f0, n0, f1, n1 and so on: month i's first day and the first day of the month
    // after it, in the order the months are given.
    auto params = [](const QVector<MonthRange>& months) {
        QHash<QString, QVariant> p;
        for (int i = 0; i < months.size(); ++i) {
            p.insert(QStringLiteral("f%1").arg(i), months[i].first());
            p.insert(QStringLiteral("n%1").arg(i), months[i].next());
        }
        return p;
    };
    struct Tab {
        const char* name;
        std::function<void()> figures;
        double server;
    };
    // Each tab's server time; where a tab has several statements, their times are added.
    const double outputServer = Bench::serverMs(db, outputSql(), params({month, previous}));
    const double payServer = Bench::serverMs(db, workersSql(2), params({month, previous}));
    const double rejectsServer = Bench::serverMs(db, rejectsSql(RecordsOf::Product), params({month}))
        + Bench::serverMs(db, rejectsSql(RecordsOf::OperationKind), params({month}))
        + Bench::serverMs(db, workersSql(1), params({month}));
    const double compareServer = Bench::serverMs(db, workersSql(3), params({month, previous, ago}))
        + Bench::serverMs(db, productsSql(3), params({month, previous, ago}));
    // The order has to match the window's tab indices, since the loop below sets Tabs to index i
    // while timing tabs[i]; the loop's bound of 4 matches the four entries.
    const Tab tabs[] = {
        {"Выработка", [&] { output(db, month); }, outputServer},
        {"Заработок", [&] { workers(db, {month, previous}); }, payServer},
        {"Брак", [&] { rejects(db, month); }, rejectsServer},
        {"Сравнение", [&] { compare(db, month); }, compareServer},
    };

    std::printf("month %02d.%d\n", month.month, month.year);
    MonthOverviewWindow& window = owner.monthOverviewWindow();
    for (int i = 0; i < 4; ++i) {
        const double figures = Bench::medianMs(5, tabs[i].figures);
        Bench::report(QStringLiteral("%1: figures").arg(QString::fromUtf8(tabs[i].name)), figures, tabs[i].server);
        window.Tabs->setCurrentIndex(i);
        // prepare() reads the open tab anew and draws it.
        const double shown = Bench::medianMs(5, [&] { window.prepare(first); });
        Bench::report(QStringLiteral("%1: the window (figures and charts)").arg(QString::fromUtf8(tabs[i].name)), shown,
                      tabs[i].server);
    }

    // The workers' figures beside "Общий табель" of the month.
    const QVector<Line> lines = workers(db, {month});
    QHash<qlonglong, const Line*> byId;
    for (const Line& line : lines)
        byId.insert(line.id, &line);
    // The timesheet's rows for the same month, bound through bindPayMonth.
    Dataset all(db);
    all.setSql(TimesheetSql::hTabelAll());
    TimesheetSql::bindPayMonth(all, month, 4);
    all.open();
    int differ = 0;
    for (int r = 0; r < all.recordCount(); ++r) {
        // A timesheet row counts as differing when the overview has no line for its id, or its
        // hours or its pay in kopecks differ; overview lines missing from the timesheet are not
        // counted.
        const Line* line = byId.value(all.fieldAt(r, QStringLiteral("id")).asLongLong());
        if (!line || line->months[0].hours != all.fieldAt(r, QStringLiteral("i_time")).asLongLong()
            || line->months[0].pay != kopecksOf(all.fieldAt(r, QStringLiteral("f_price")).asString()))
            ++differ;
    }
    std::printf("workers: %lld of the overview, %d lines of \"Общий табель\", %d differ\n", qlonglong(lines.size()),
                all.recordCount(), differ);
    return differ == 0 ? 0 : 1;
}
