#pragma once
#include "ledger/ShiftBatch.h"

#include <QDate>
#include <QVector>
#include <optional>

class TDataModule6;

// A shift filled from an earlier one: the same workers, products,
// operations and colours, priced anew for the day it is copied to.
namespace ShiftCopy {

// The last day before `date` with records of `shift` (the journal's shown
// records, not the hidden ones); none when there is no such day.
std::optional<QDate> lastDayBefore(TDataModule6& dm, const QDate& date, int shift);

// The rows of the records of `shift` on `date`, in the journal's order
// (worker, product, kind, type, colour), with today's list price of each
// operation; hours, quantities and rejects are copied only with
// `withNumbers`, otherwise left empty to be typed.
QVector<ShiftBatch::Row> rows(TDataModule6& dm, const QDate& date, int shift, bool withNumbers);

} // namespace ShiftCopy
