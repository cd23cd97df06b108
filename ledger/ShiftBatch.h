#pragma once
#include "ledger/RecordEntry.h"

#include <QDate>
#include <QString>
#include <QVector>

class Command;
class TDataModule6;

// A whole shift of records entered at once (the shift entry grid): each
// row checked as the record editor checks it, and all rows saved in one
// transaction with their day postings, or none.
namespace ShiftBatch {

// The day and shift the rows are entered for.
struct Day {
    QDate date;
    int shift = 1;
    bool dayOff = false;   // the journal's day-off mark of the date
    QDate entered;         // today, the entry date of the records
};

// A row as typed: the picked worker, product and operation (0 while none
// is picked) and the texts of the numbers.
struct Row {
    int worker = 0;
    QString workerName;
    int product = 0;
    int operation = 0;
    QString operationText;   // "mark; kind; product type", as the editor names it
    bool priced = false;     // some norm of the operation has a price
    double listPrice = 0;    // its lowest norm price
    QString colour;
    QString hours;
    QString quantity;
    QString rejects;
};

// The price a record of the row gets, as the editor computes it: the list
// price with the day-off and shift factors, kept to 4 places.
double priceOf(const Row& row, const Day& day);
// (quantity - rejects) × price in kopecks, rounded half away from zero, as
// the journal shows a record's sum; none while a number is not one.
std::optional<qint64> amountKopecks(const Row& row, const Day& day);
QString amountText(const Row& row, const Day& day);

// The row as the values of a record, or the reason it cannot be one (the
// editor's texts: an empty field, a number that is none, no price, rejects
// above the quantity, too many hours).
struct Parsed {
    RecordEntry::Values values;
    QString problem;   // empty when the row can be written
};
Parsed parse(const Row& row, const Day& day);

struct Problem {
    int row = 0;   // 0-based index into the rows
    QString text;
};

// Every row's problem, and rows that repeat the key of an earlier row (the
// later one is told as a duplicate). `values` receives the parsed rows.
QVector<Problem> check(const QVector<Row>& rows, const Day& day, QVector<RecordEntry::Values>* values = nullptr);

struct Result {
    bool written = false;
    QVector<Problem> problems;   // why nothing was written
};

// Checks the rows, then in one transaction (the caller's, or one of its
// own) takes the posting locks of all their timesheet keys up front in the
// one order (a closed month refuses: MonthClosing::ClosedMonthError),
// looks for records equal to a row (a duplicate is told for its row and
// nothing is written), inserts every row through `command` and posts each
// key's day once. Writes all rows or none.
Result save(TDataModule6& dm, Command& command, const QVector<Row>& rows, const Day& day);

} // namespace ShiftBatch
