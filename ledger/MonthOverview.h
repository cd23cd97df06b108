#pragma once
#include "ledger/MonthRange.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

class Database;

// The figures of the month overview: output per day, pay per worker,
// rejects by product and operation kind, and a month against the previous
// one and the same month a year ago. Each comes from a few set-based
// statements whose sums are written as the pay timesheets and the summary
// reports write theirs, so that the figures equal theirs:
// - a worker's pieces, hours and pay are those of "Общий табель" (shift
//   records and maintenance records of the month, each part rounded to
//   kopecks before they are added);
// - a product's and an operation kind's figures are those of the products
//   report (shift records joined to their product, operation and kind).
namespace MonthOverview {

// Money in kopecks: exact, as the database's numeric gives it.
using Kopecks = qint64;
// "1234.5", "-0.05", "12" (the database's numeric text) in kopecks; the
// third decimal and beyond round half away from zero, as the database rounds.
Kopecks kopecksOf(const QString& numericText);
// "1 234,50" in the default (Russian) locale.
QString moneyText(Kopecks money);
// Kopecks as a number of roubles (for charts and workbook cells).
inline double roubles(Kopecks money) { return double(money) / 100.0; }

// The previous month and the same month a year before.
MonthRange previousMonth(const MonthRange& month);
MonthRange yearAgo(const MonthRange& month);
// "Ноябрь 2026".
QString monthTitle(const MonthRange& month);

// ---- "Выработка": good pieces and piece-work pay per day.
struct Day {
    int day = 0;                 // 1..31
    bool inMonth = false;        // the month has this day
    bool dayOff = false;         // a Saturday or a Sunday of the month
    double pieces = 0;           // good pieces (quantity less rejects)
    Kopecks pay = 0;             // piece-work pay
    bool inPrevious = false;     // the previous month has this day
    double previousPieces = 0;
    Kopecks previousPay = 0;
};
struct Output {
    MonthRange month, previous;
    QVector<Day> days;           // days 1 .. the longer of the two months
    double pieces() const;
    Kopecks pay() const;
};
Output output(Database& db, const MonthRange& month);

// ---- A worker's or a product's figures of one month.
struct Figures {
    bool present = false;        // anything at all that month
    double pieces = 0;           // good pieces
    double rejects = 0;
    double quantity = 0;         // pieces made, rejects included
    qint64 hours = 0;
    Kopecks pay = 0;
    Kopecks perHour = 0;         // pay / hours, rounded to kopecks; 0 without hours
    // Rejects of what was made, 0..1; nothing when nothing was made.
    std::optional<double> rejectShare() const;
};

struct Line {
    qlonglong id = 0;            // worker or product
    QString name;
    QVector<Figures> months;     // as the months asked for, in their order
};

// Per worker over the given months, by name (then id): shift records and
// maintenance records, as the pay timesheet "Общий табель" sums them.
QVector<Line> workers(Database& db, const QVector<MonthRange>& months);
// Per product over the given months, by name (then id): shift records, as
// the products report sums them.
QVector<Line> products(Database& db, const QVector<MonthRange>& months);

// The statements, for the benchmark: their dates are :f<i> (a month's
// first day) and :n<i> (the next month's first day), i from 0.
QString outputSql();                 // months 0 and 1: the month and the previous one
QString workersSql(int months);
QString productsSql(int months);

// ---- "Брак": rejects by product and by operation kind (a Pareto chart).
struct RejectGroup {
    qlonglong id = 0;            // product or operation kind
    QString name;
    double rejects = 0;
    double quantity = 0;
    double cumulativeShare = 0;  // of all the month's rejects, up to and including this one (0..1)
};
struct Rejects {
    QVector<RejectGroup> byProduct;     // those with rejects, most rejects first
    QVector<RejectGroup> byOperation;   // operation kinds, the same way
    QVector<Line> workers;              // every worker of the month (one month of figures)
};
Rejects rejects(Database& db, const MonthRange& month);

// ---- "Сравнение".
enum Period { ThisMonth = 0, PreviousMonth = 1, YearAgo = 2 };
struct Comparison {
    MonthRange months[3];
    QVector<Line> workers;       // three months each
    QVector<Line> products;
};
Comparison compare(Database& db, const MonthRange& month);

// The change from `before` to `now` in percent; nothing when `before` is 0
// (a worker new this month, a product not made then).
std::optional<double> change(double before, double now);
enum class Trend { Steady, Rise, Fall };
// A change beyond the threshold (in percent, strictly) is a rise or a fall.
Trend trend(const std::optional<double>& changePercent, double thresholdPercent);

// The measures the comparison lists for each month.
enum class Measure { Pieces, Hours, Pay, PerHour, RejectShare };
inline constexpr int kMeasureCount = 5;
QString measureTitle(Measure measure);   // "Штук", "Часы", "Заработок", "За час", "Брак, %"
// The measure's value (reject share in percent); nothing when it has none.
std::optional<double> measureValue(const Figures& figures, Measure measure);

} // namespace MonthOverview

namespace MonthOverview {

// ---- The shift records behind a product or an operation kind of a month.
enum class RecordsOf { Product, OperationKind };
struct Record {
    qlonglong id = 0;
    QDate date;
    int shift = 0;
    QString worker, product, operation;
    double quantity = 0, rejects = 0;
    qint64 hours = 0;
    Kopecks pay = 0;             // (quantity - rejects) * price, rounded to kopecks
};
// By date, shift and id; the records the products report counts.
QVector<Record> records(Database& db, const MonthRange& month, RecordsOf of, qlonglong id);
// The rejects of a month by product or operation kind (:f0, :n0).
QString rejectsSql(RecordsOf of);

} // namespace MonthOverview
