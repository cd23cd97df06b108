#pragma once
#include <QString>
#include <QVector>

class TDataModule6;

// The change history the database keeps (accounts_dep.change_log, written
// by its triggers for every writer), read as a person reads it: when, who,
// what happened, and from what to what under the field titles the windows
// use ("Кол-во", "Цена", "Часы за 05.03.2026").
namespace ChangeHistory {

// Marks the changes of the open transaction as made by a bulk action of
// the program ("rebuild", "fix"), so that the history tells them apart
// from the changes a person made one by one.
void markContext(TDataModule6& dm, const QString& context);

struct Entry {
    qlonglong id = 0;
    QString when;     // "11.12.2026 14:05"
    QString who;      // "ЦЕХ-2 / мастер смены", or "psql, sys, 10.0.0.5" for another program
    QString what;     // "Запись изменена", "Норма удалена", "Месяц открыт"
    QString change;   // "Кол-во: 10 → 12; Дата: 05.03.2026 → 06.03.2026", a deleted row's last content
    QString table;    // accounts_dep table the entry is of
    qlonglong rowId = 0;
};

// Newest first. An empty list when nothing was recorded.
QVector<Entry> forShiftRecord(TDataModule6& dm, qlonglong id);
QVector<Entry> forMaintenanceRecord(TDataModule6& dm, qlonglong id);
// The operation's own row (its list price) and its norms, deleted ones too.
QVector<Entry> forNorms(TDataModule6& dm, qlonglong operationId);

// A worker's timesheet rows of a month (accounts_dep.h_tabel) and the
// records behind them: the rows' postings and rebuilds, and the changes of
// the records of that worker and key in the month (shift rows: his shift
// records of that shift, or of every shift; a typed row: his maintenance
// records of that kind and night mark). With `day` (1..31) only the
// postings of that day and the records of that day (also those moved out
// of it).
struct TimesheetKey {
    int worker = 0;
    int year = 0;
    int month = 0;
    int shift = 0;      // shift rows: 1..4, or 0 for all of them
    int kind = 0;       // a typed row: its maintenance kind; 0 for shift rows
    int night = 0;      // a typed row: its night mark
};
QVector<Entry> forTimesheetRow(TDataModule6& dm, const TimesheetKey& key, int day = 0);

// What changed in a month since it was first closed: changes of its shift
// and maintenance records, timesheet rows and closings after that moment.
// Empty for a month never closed.
QVector<Entry> forMonthSinceFirstClosing(TDataModule6& dm, int year, int month);

// When the month was first closed ("10.12.2026 14:05"); empty if never.
QString firstClosingText(TDataModule6& dm, int year, int month);

// A month that was opened again after a closing.
bool everReopened(TDataModule6& dm, int year, int month);

// A worker's pay for the month when it was first closed and now.
struct PayDifference {
    int worker = 0;
    QString name;
    QString then;   // "1 234,50"
    QString now;
    QString difference;   // "+12,00", "-3,50"
};
// Workers whose pay differs, by name. Exact decimals throughout.
QVector<PayDifference> payDifferenceSinceFirstClosing(TDataModule6& dm, int year, int month);

} // namespace ChangeHistory
