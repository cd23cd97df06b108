// The shift entry grid over a generated year: finding a worker or an
// operation as one types (a key into a cell's editor, the list redrawn),
// and saving a grid of 100 rows end to end (checks, the unusual figures'
// history, locks, duplicate counts, inserts, postings, the journal re-read).
// It writes: run it on a copy of the bench database (PW_BENCH_DB).
#include "app/WindowOwner.h"
#include "bench/BenchProgram.h"
#include "bench/BenchSupport.h"
#include "bench/PrintedDialogs.h"
#include "db/Command.h"
#include "db/TDataModule6.h"
#include "journal/ShiftEntryWindow.h"
#include "journal/TForm1.h"
#include "ledger/DayPosting.h"
#include "ledger/RecordEntry.h"
#include "ledger/ShiftBatch.h"
#include "ledger/ShiftLookup.h"
#include "ledger/SlipCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <algorithm>
#include <cstdio>

namespace {

// The entry date of the benchmark's records, so that they are found and removed.
const QDate kMarker(1999, 1, 1);

// A press and a release carrying the text, sent with sendEvent so that each is handled before it
// returns and the timing covers the handling.
void typeKey(QWidget* target, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

void run(Bench::PrintedDialogs& dialogs)
{
    Bench::Program program(dialogs);
    if (!program.started())
        return;
    WindowOwner& owner = program.owner();
    TDataModule6& dm = owner.dataModule();
    TForm1& journal = owner.form1();
    ShiftEntryWindow& window = owner.shiftEntryWindow();
    // Each of the four shift datasets gets the ok parameter that the journal re-read's server
    // timing below also uses.
    for (int shift = 1; shift <= 4; ++shift)
        dm.Smena(shift).setParam(QStringLiteral("ok"), QStringLiteral("ta"));

    // The last day of the year's records, shift 1.
    Dataset& q = dm.Control;
    q.setSql(QStringLiteral("select max(data) as last from accounts_dep.smena where smena=1"));
    q.open();
    const QDate day = q.field(QStringLiteral("last")).asDate();
    q.close();
    // Records left with the marker entry date are removed before the journal is opened on the day.
    Command(dm.ADO_DB, QStringLiteral("delete from accounts_dep.smena where vvod=date '1999-01-01'")).execute();
    journal.today = [day] { return day; };
    journal.FormActivate();
    journal.RadioButtonClick(1);

    // Five openings of the grid for shift 1 on the day, with kMarker as the entry date; the median
    // is reported.
    const double prepareMs = Bench::medianMs(5, [&] {
        window.prepare({day, 1, false, kMarker});
    });
    Bench::report(QStringLiteral("open the grid (lookup lists, the day to copy from)"), prepareMs);

    // Typing: the prefixes of real names, one key at a time, into the
    // worker and the operation cells.
    const ShiftLookup::Catalog& catalog = ShiftLookup::load(dm);
    // The window is shown and pending events processed so that the grid can take focus and open
    // cell editors.
    window.show();
    QApplication::processEvents();
    // Forty names per list, picked at (i * 37) % size: with 100 entries that is 0, 37, 74, 11, 48
    // and on, spread over the list. Up to six keys are typed per name, each timed alone, and the
    // focus widget is asked again before each key, since focus may change as keys are typed. Two
    // Escapes then leave the cell.
    const auto typing = [&](int column, const QVector<ShiftLookup::Entry>& list) {
        QVector<double> perKey;
        int listed = 0;
        for (int i = 0; i < 40; ++i) {
            const QString name = list.at((i * 37) % list.size()).name;
            window.Grid->setCurrentCell(0, column);
            window.Grid->setFocus();
            for (int k = 0; k < std::min<qsizetype>(6, name.size()); ++k) {
                QWidget* target = window.focusWidget();
                QElapsedTimer timer;
                timer.start();
                typeKey(target, name.mid(k, 1));
                perKey << timer.nsecsElapsed() / 1e6;
            }
            // listed adds up the choice list's size after each name's last key.
            listed += window.Choices->count();
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(window.focusWidget(), &escape);
            QApplication::sendEvent(window.focusWidget(), &escape);
            window.Grid->setFocus();
        }
        std::sort(perKey.begin(), perKey.end());
        std::printf("  (%d keys, %d entries listed after the last keys)\n", int(perKey.size()), listed);
        // From the sorted timings: the middle one and the slowest.
        return std::pair{perKey.at(perKey.size() / 2), perKey.last()};
    };
    const auto [workerKey, workerWorst] = typing(ShiftEntryWindow::Worker, catalog.workers);
    std::printf("  (workers: %d, operations: %d)\n", int(catalog.workers.size()), int(catalog.operations.size()));
    Bench::report(QStringLiteral("a key typed in the worker cell (list of %1)").arg(catalog.workers.size()), workerKey);
    std::printf("  slowest key %.2f ms\n", workerWorst);
    const auto [operationKey, operationWorst] = typing(ShiftEntryWindow::Operation, catalog.operations);
    Bench::report(QStringLiteral("a key typed in the operation cell (list of %1)").arg(catalog.operations.size()),
                  operationKey);
    std::printf("  slowest key %.2f ms\n", operationWorst);
    std::fflush(stdout);
    window.hide();

    // 100 rows: 100 workers of the day's shift 1 or others, one priced
    // operation each that they have no record of on the day.
    q.setSql(QStringLiteral(
        "select p.id as w, (select o.id from accounts_dep.oper o join accounts_dep.norm n on n.o_id=o.id "
        "join accounts_dep.vid_oper v on v.id=o.vid where n.price > 0 and upper(v.vid) not like '%КРАСКА%' "
        "and not exists (select 1 from accounts_dep.smena s where s.o_id=o.id and s.w_id=p.id and s.data=:d "
        "and s.smena=1) order by o.id limit 1) as o from accounts_dep.person p order by p.id limit 100"));
    q.setParam(QStringLiteral("d"), day);
    q.open();
    QVector<QPair<int, int>> pairs;
    for (int r = 0; r < q.recordCount(); ++r)
        pairs.append({q.valueAt(r, 0).toInt(), q.valueAt(r, 1).toInt()});
    q.close();

    // Reopens the grid, empties it and appends one row per pair with 1 hour, quantity 3 and no
    // rejects; the name, product, text and price come from the catalog entries found by indexOf.
    const auto fill = [&] {
        window.prepare({day, 1, false, kMarker});
        window.Grid->setRowCount(0);
        for (const auto& [worker, operation] : pairs) {
            const int w = ShiftLookup::indexOf(catalog.workers, worker);
            const int o = ShiftLookup::indexOf(catalog.operations, operation);
            ShiftBatch::Row row;
            row.worker = worker;
            row.workerName = catalog.workers.at(w).name;
            row.product = catalog.operations.at(o).productId;
            row.operation = operation;
            row.operationText = catalog.operations.at(o).fullText;
            row.priced = catalog.operations.at(o).hasPrice;
            row.listPrice = catalog.operations.at(o).listPrice;
            row.hours = QStringLiteral("1");
            row.quantity = QStringLiteral("3");
            row.rejects = QStringLiteral("0");
            window.appendRow(row);
        }
    };
    // Removes the saved records by their marker date and calls DayPosting::shiftAfterDelete for
    // each worker's shift 1 on the day.
    const auto undo = [&] {
        Command(dm.ADO_DB, QStringLiteral("delete from accounts_dep.smena where vvod=date '1999-01-01'")).execute();
        for (const auto& pair : pairs)
            DayPosting::shiftAfterDelete(dm, pair.first, 1, day);
    };
    QVector<double> saves;
    int written = 0;
    // Five end-to-end saves, each from a freshly filled grid and undone afterwards; written keeps
    // the marker-record count of the last save, or 0 when that save returned false.
    for (int i = 0; i < 5; ++i) {
        fill();
        QElapsedTimer timer;
        timer.start();
        const bool ok = window.save();
        saves << timer.nsecsElapsed() / 1e6;
        q.setSql(QStringLiteral("select count(*) as n from accounts_dep.smena where vvod=date '1999-01-01'"));
        q.open();
        written = ok ? q.field(QStringLiteral("n")).asInt() : 0;
        q.close();
        undo();
    }
    // Five sorted timings: index size/2, which is 2, is the median.
    std::sort(saves.begin(), saves.end());
    // The batch save alone (locks, counts, insert, postings).
    QVector<double> batches;
    // The rows are read from the grid before the timer starts, so only ShiftBatch::save is
    // measured, with a fresh Command each time.
    for (int i = 0; i < 5; ++i) {
        fill();
        const QVector<ShiftBatch::Row> rows = window.rows();
        Command insert(dm.ADO_DB);
        QElapsedTimer timer;
        timer.start();
        ShiftBatch::save(dm, insert, rows, {day, 1, false, kMarker});
        batches << timer.nsecsElapsed() / 1e6;
        undo();
    }
    std::sort(batches.begin(), batches.end());
    QElapsedTimer lockTimer;
    QVector<DayPosting::ShiftKey> keys;
    for (const auto& pair : pairs)
        keys << DayPosting::ShiftKey{pair.first, 1, day};
    double lockMs = 0;
    // Only lockShiftKeys is timed, inside the transaction inTransaction runs, for the 100 worker
    // keys of shift 1 on the day.
    inTransaction(dm.ADO_DB, [&] {
        lockTimer.start();
        DayPosting::lockShiftKeys(dm, keys);
        lockMs = lockTimer.nsecsElapsed() / 1e6;
    });
    // The server alone: its read statements of a save, each once.
    QVector<int> ops, workers;
    // Parallel lists in the pairs' order, for one SlipCheck::read.
    for (const auto& [w, o] : pairs) {
        workers << w;
        ops << o;
    }
    QElapsedTimer historyTimer;
    historyTimer.start();
    SlipCheck::read(dm, day, ops, workers);
    const double historyMs = historyTimer.nsecsElapsed() / 1e6;
    Bench::report(QStringLiteral("save a grid of %1 rows end to end (%2 written)").arg(pairs.size()).arg(written),
                  saves.at(saves.size() / 2));
    Bench::report(QStringLiteral("  of which the unusual figures' history (two statements)"), historyMs);
    Bench::report(QStringLiteral("  of which the batch save (ShiftBatch::save)"), batches.at(batches.size() / 2));
    Bench::report(QStringLiteral("    of which the locks of the month and 100 keys"), lockMs);
    // Closing and opening Smena1 times the journal's re-read of shift 1; serverMs times its
    // statement on the server with the same day and ok parameter.
    const double journalMs = Bench::medianMs(5, [&] {
        dm.Smena1.close();
        dm.Smena1.open();
    });
    const double journalServer = Bench::serverMs(dm.ADO_DB, dm.Smena1.sql(), {{"data", day}, {"ok", QStringLiteral("ta")}});
    Bench::report(QStringLiteral("  of which the journal re-read of shift 1"), journalMs, journalServer);
}

} // namespace

int main(int argc, char** argv)
{
    Bench::Application app(argc, argv);
    Bench::PrintedDialogs dialogs;
    run(dialogs);
    // Exits 1 when any dialog box was shown during the run.
    return dialogs.boxes == 0 ? 0 : 1;
}
