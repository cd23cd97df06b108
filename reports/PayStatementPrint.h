#pragma once
#include "ledger/PayStatement.h"
#include "reports/engine/ReportEngine.h"

#include <QVector>

class CellWriter;

// The pay statement on paper and in a workbook: A4 portrait, the heading
// (worker, position, month, the month's state and the column titles) on
// every page, the lines, and the totals beside the previous month's.
namespace PayStatementPrint {

// The pages of one statement.
report::PageModel layout(const PayStatement::Statement& statement);
// The pages of several statements, each starting on a page of its own
// (its pages numbered from 1), for handing out.
report::PageModel layoutAll(const QVector<PayStatement::Statement>& statements, const MonthRange& month);

// The document title: "Расчётный лист: Иванов И.И., Ноябрь 2026" or, for a
// month's statements, "Расчётные листы за Ноябрь 2026".
QString title(const PayStatement::Statement& statement);
QString monthTitle(const MonthRange& month);

// Writes the statements into sheet 1 from row `row` on, one after another
// with a blank row between them; numbers are numeric cells. Answers the
// row after the last one written.
int writeCells(const PayStatement::Statement& statement, CellWriter& cells, int row = 1);
void writeCells(const QVector<PayStatement::Statement>& statements, CellWriter& cells);

} // namespace PayStatementPrint
