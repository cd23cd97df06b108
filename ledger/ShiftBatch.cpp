/*
 * Saves a whole shift of rows entered together: each row is parsed by RecordEntry's rules, priced
 * by PriceRule, and checked against earlier rows of the grid. save runs check, stops on any
 * problem, then in one transaction locks every row's timesheet key, counts stored duplicates for
 * all rows in one union query, inserts all rows in one statement fed by a JSON array, and posts
 * the keys' days through shiftAfterSaveAll. A row index is what ties a Problem back to the grid
 * throughout.
 */
#include "ledger/ShiftBatch.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/TDataModule6.h"
#include "ledger/DayPosting.h"
#include "ledger/PriceRule.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <limits>
#include <tuple>

namespace ShiftBatch {

namespace {

// Tuples compare field by field, so two rows clash only when all six key fields match;
// non-painting rows carry colour 0.
auto keyTuple(const RecordEntry::Key& k)
{
    return std::make_tuple(k.worker, k.operation, k.product, k.date, k.shift, k.colour);
}

} // namespace

double priceOf(const Row& row, const Day& day)
{
    return PriceRule::round4(PriceRule::finalPrice(row.listPrice, day.shift, day.dayOff));
}

std::optional<qint64> amountKopecks(const Row& row, const Day& day)
{
    // No amount is shown until an operation with a price is picked.
    if (!row.priced || row.operation == 0)
        return std::nullopt;
    qlonglong quantity = 0;
    qlonglong rejects = 0;
    try {
        quantity = RecordEntry::wholeNumber(row.quantity, 999999999);
        // Unlike parse, an empty rejects field counts as 0 here so the sum shows while typing; the
        // 999999999 cap keeps quantity times price units far inside 128 bits.
        rejects = row.rejects.trimmed().isEmpty() ? 0 : RecordEntry::wholeNumber(row.rejects, 999999999);
    } catch (const RecordEntry::InputError&) {
        return std::nullopt;
    }
    const double price = priceOf(row, day);
    if (!PriceRule::inRange(price))
        return std::nullopt;
    // Ten-thousandths times pieces, then kopecks.
    const __int128 units = __int128(PriceRule::units(price)) * (quantity - rejects);
    const __int128 half = units < 0 ? -50 : 50;
    return qint64((units + half) / 100);
}

QString amountText(const Row& row, const Day& day)
{
    const std::optional<qint64> kopecks = amountKopecks(row, day);
    return kopecks ? PriceRule::displayText(double(*kopecks) / 100.0) : QString();
}

Parsed parse(const Row& row, const Day& day)
{
    Parsed parsed;
    // Names typed before an id is picked count as empty, so isComplete reports the row incomplete.
    const RecordEntry::Input input{row.worker ? row.workerName : QString(), row.operation ? row.operationText : QString(),
                                   row.quantity, row.rejects, row.hours, row.colour};
    if (!RecordEntry::isComplete(input) || row.worker == 0 || row.operation == 0 || row.product == 0) {
        parsed.problem = RecordEntry::incompleteText();
        return parsed;
    }
    RecordEntry::Values& v = parsed.values;
    try {
        // A colour counts for a painting operation only, as the editor clears it otherwise.
        const int colour = RecordEntry::isPainting(row.operationText) ? RecordEntry::colourCode(row.colour) : 0;
        v.key = {row.worker, row.operation, row.product, day.date, day.shift, colour};
        v.quantity = RecordEntry::wholeNumber(row.quantity, std::numeric_limits<qlonglong>::max());
        v.rejects = int(RecordEntry::wholeNumber(row.rejects, std::numeric_limits<int>::max()));
        v.hours = int(RecordEntry::wholeNumber(row.hours, std::numeric_limits<int>::max()));
    } catch (const RecordEntry::InputError& e) {
        parsed.problem = QString::fromStdString(e.what());
        return parsed;
    }
    // The price is set even for an unpriced row; refusal then reports the missing price.
    v.price = priceOf(row, day);
    v.priced = row.priced;
    v.entered = day.entered;
    parsed.problem = RecordEntry::refusal(v, row.operationText);
    return parsed;
}

QVector<Problem> check(const QVector<Row>& rows, const Day& day, QVector<RecordEntry::Values>* values)
{
    QVector<Problem> problems;
    QVector<RecordEntry::Values> parsedValues;
    QVector<bool> valid;
    // Each row gets at most one problem: a parse problem, or else at most one duplicate, since the
    // inner loop breaks on the first earlier match.
    for (int i = 0; i < rows.size(); ++i) {
        const Parsed parsed = parse(rows.at(i), day);
        parsedValues << parsed.values;
        valid << parsed.problem.isEmpty();
        if (!parsed.problem.isEmpty())
            problems << Problem{i, parsed.problem};
    }
    for (int i = 0; i < rows.size(); ++i) {
        if (!valid[i])
            continue;
        for (int j = 0; j < i; ++j) {
            // Only earlier valid rows are compared, so with rows 0 and 2 equal the duplicate is
            // told at row 2.
            if (valid[j] && keyTuple(parsedValues[j].key) == keyTuple(parsedValues[i].key)) {
                problems << Problem{i, RecordEntry::duplicateText()};
                break;
            }
        }
    }
    std::sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) { return a.row < b.row; });
    // The values of every row are handed back, including rows that failed to parse.
    if (values)
        *values = parsedValues;
    return problems;
}

Result save(TDataModule6& dm, Command& command, const QVector<Row>& rows, const Day& day)
{
    Result result;
    QVector<RecordEntry::Values> values;
    result.problems = check(rows, day, &values);
    // With no rows nothing is written and written stays false.
    if (!result.problems.isEmpty() || rows.isEmpty())
        return result;

    QVector<DayPosting::ShiftKey> keys;
    for (const RecordEntry::Values& v : values)
        keys << DayPosting::ShiftKey{v.key.worker, v.key.shift, v.key.date};

    result.written = inTransaction(dm.ADO_DB, [&] {
        // Every key's lock before anything is read, in the one order.
        DayPosting::lockShiftKeys(dm, keys);
        // The rows' duplicate counts in one statement: the editor's count per row.
        QStringList counts;
        for (int i = 0; i < values.size(); ++i)
            counts << QStringLiteral("select %1 as n, cnt from (%2) c%1").arg(i).arg(RecordEntry::duplicateSql(values[i].key));
        Dataset q(dm.ADO_DB, QStringLiteral("shift_batch_duplicates"));
        q.setSql(counts.join(QStringLiteral("\nunion all\n")));
        q.open();
        for (q.first(); !q.eof(); q.next())
            if (q.field(QStringLiteral("cnt")).asInt() > 0)
                result.problems << Problem{q.field(QStringLiteral("n")).asInt(), RecordEntry::duplicateText()};
        q.close();
        // Any stored duplicate writes nothing and leaves written false.
        if (!result.problems.isEmpty())
            return false;
        // All rows in one insert: the values travel as one bound JSON text.
        QJsonArray list;
        for (const RecordEntry::Values& v : values) {
            list.append(QJsonObject{{QStringLiteral("w_id"), v.key.worker},
                                    {QStringLiteral("i_id"), v.key.product},
                                    {QStringLiteral("o_id"), v.key.operation},
                                    {QStringLiteral("cena"), v.price},
                                    {QStringLiteral("kol_vo"), QString::number(v.quantity)},
                                    {QStringLiteral("brak"), v.rejects},
                                    {QStringLiteral("data"), v.key.date.toString(Qt::ISODate)},
                                    {QStringLiteral("smena"), v.key.shift},
                                    {QStringLiteral("color"), v.key.colour},
                                    {QStringLiteral("time"), v.hours},
                                    {QStringLiteral("vvod"), v.entered.toString(Qt::ISODate)}});
        }
        command.setText(QStringLiteral(
            "insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok, prize, "
            "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) "
            "select r.w_id, r.i_id, r.o_id, r.cena, r.kol_vo, r.brak, r.data, r.smena, r.color, r.time, r.vvod, 'no', 0, "
            "0, 0, 0, 0, 0 from json_populate_recordset(null::accounts_dep.smena, cast(:rows as text)::json) r"));
        command.clearParams();
        command.setParam(QStringLiteral("rows"), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
        command.execute();
        // The posting gets every row's key together rather than one call per row.
        DayPosting::shiftAfterSaveAll(dm, keys);
        return true;
    });
    // The duplicate rows come back in the query's order, so the problems are sorted by row again.
    std::sort(result.problems.begin(), result.problems.end(),
              [](const Problem& a, const Problem& b) { return a.row < b.row; });
    return result;
}

} // namespace ShiftBatch
