#pragma once
#include "ledger/MonthClosing.h"
#include "ledger/MonthRange.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

class TDataModule6;

// A worker's pay statement for a month: his piece work line by line with
// subtotals by shift, his maintenance work and average piecework by day and
// night, the month's totals beside the previous month's, and for every line
// the records behind it. The figures are those of the pay timesheet and the
// summary reports: the same expressions over the same half-open month.
namespace PayStatement {

// Money in kopecks, exact.
using Kopecks = qint64;

// "1234,50", "-0,05": two decimals, the decimal comma, no digit grouping.
QString moneyText(Kopecks amount);
// The amount without the regional coefficient (divided by 1.2), to the
// kopeck, half a kopeck away from zero.
Kopecks withoutCoefficient(Kopecks amount);
// An exact decimal as the database writes it ("12.50", "-3", "0.125") in
// kopecks, half a kopeck away from zero; 0 for an empty text.
Kopecks kopecksOf(const QString& decimal);

// A colour as the statement names it: "грунт" for 1, "RAL n" above 1,
// "без окраски" for 0.
QString colourText(const QString& colour);

inline constexpr int kMaintenanceKind = 7777;
inline constexpr int kAverageKind = 7778;
inline constexpr int kOvertimeShift = 4;

// "Хоз. работы", "Ср. сдельная", or another kind by its name.
QString kindTitle(int kind, const QString& name);

enum class Section { Piece, Typed };
enum class Level { Line, Subtotal, Total };

// One line of the statement and the key of the records behind it. A piece
// line is keyed by shift, product, operation and price, its subtotal by the
// shift, the total by none; a typed line by kind, night mark and price, its
// subtotal by kind and night mark, its total by kind.
struct Line {
    Section section = Section::Piece;
    Level level = Level::Line;
    // Keys as the database writes them (empty: NULL).
    QString shift;        // piece: the record's shift
    QString product;      // piece: the product id
    QString operation;    // piece: the operation id
    QString priceKey;     // the price as text
    int kind = 0;         // typed: 7777, 7778 (or another kind)
    QString night;        // typed: 0 by day, 1 by night

    QString productName, operationName, kindName;
    QString colour;       // the colour, where the product's operation has several prices in the shift
    double price = 0;     // price of a line (piece price or rate per hour)
    QString good, rejects;   // piece: good pieces and rejects, as exact decimals ("8", "2.5")
    qint64 hours = 0;
    Kopecks amount = 0;
    int notCalculated = 0;   // average piecework: records the calculation has not priced as it would now

    // "Смена 1" .. "Смена 3", "Переработка".
    QString shiftTitle() const;
    // "Хоз. работы", "Ср. сдельная" (or the kind's name), then "(дн.)" / "(ноч.)".
    QString typedTitle() const;
};

// The month's totals of one worker.
struct Totals {
    Kopecks piece = 0;
    Kopecks maintenance = 0;
    Kopecks average = 0;
    Kopecks typed = 0;         // every maintenance record: maintenance, average piecework, any other kind
    qint64 pieceHours = 0;
    qint64 typedHours = 0;
    Kopecks perHour = 0;       // piece-work pay of one hour of piece work
    bool any = false;          // he has records in the month

    Kopecks all() const { return piece + typed; }
    qint64 allHours() const { return pieceHours + typedHours; }
};

struct Statement {
    qlonglong worker = 0;
    QString name;             // as the workers catalog has it ("№ 12" when he is not there)
    QString position;
    bool inCatalog = false;   // the workers catalog has him
    MonthRange month;
    std::optional<MonthClosing::Closure> closure;
    QVector<Line> lines;      // piece lines, shift subtotals, piece total; then typed lines, subtotals, kind totals
    Totals totals;
    Totals previous;          // the month before

    bool isEmpty() const { return !totals.any; }
    // "Ноябрь 2026".
    QString monthTitle() const;
    // "открыт" or "закрыт 10.12.2026 14:05".
    QString stateText() const;
    // Whether every average-piecework record is priced as the calculation would price it now.
    bool averageCalculated() const;
};

// The statement of one worker.
Statement load(TDataModule6& dm, qlonglong worker, const MonthRange& month);
// The statements of every worker with shift or maintenance records in the
// month (or of `worker` alone when he is given), by name: the same
// statements, from four statements whatever their number.
QVector<Statement> loadMonth(TDataModule6& dm, const MonthRange& month, std::optional<qlonglong> worker = {});

// A record behind a line.
struct Record {
    qlonglong id = 0;
    bool maintenance = false;
    QDate date;
    int shift = 0;            // a shift record's shift
    int kind = 0;             // a maintenance record's kind
    int night = 0;
    QString product, operation;   // product and operation (kind of a maintenance record, its group as product)
    QString quantity, rejects;    // exact decimals
    double price = 0;
    qint64 hours = 0;
    Kopecks amount = 0;

    // Keys as the statement's lines have them.
    QString shiftKey, productKey, operationKey, priceKey, nightKey;
};

// The worker's records of the month (shift records, then maintenance
// records, each by date).
QVector<Record> records(TDataModule6& dm, qlonglong worker, const MonthRange& month);
// Whether `record` stands behind `line`.
bool belongsTo(const Record& record, const Line& line);
// Which records stand behind a total of the statement.
enum class TotalKind { Piece, Maintenance, Average, All };
bool belongsTo(const Record& record, TotalKind total);

// The statement as it is shown, printed and exported: its lines and its
// totals as texts, each line leading to the records behind it.
struct ShownRow {
    enum Style { SectionTitle, Line, Subtotal, Total, Empty };
    Style style = Line;
    QString title;        // product, or what a subtotal or total sums
    QString operation, colour;
    QString good, rejects, price, hours, amount, net;   // net: the amount without the regional coefficient
    QString note;         // average piecework: whether it is calculated
    int line = -1;        // index into Statement::lines; -1 for a section title or the empty note
};
QVector<ShownRow> shownRows(const Statement& statement);

struct ShownTotal {
    QString title;
    QString value, net, previous, change;   // net of money only
    TotalKind records = TotalKind::All;     // the records behind it
};
QVector<ShownTotal> shownTotals(const Statement& statement);

// What the statement of a worker without records says.
QString emptyText(const Statement& statement);

// The statements' SQL (:first, :next, and :worker when `oneWorker`).
QString pieceLinesSql(bool oneWorker);
QString typedLinesSql(bool oneWorker);
QString recordsSql();

} // namespace PayStatement
