#pragma once
#include <QString>
#include <QVector>
#include <QtGlobal>
#include <optional>

// A brigade's output shared among its workers: whole pieces that add up
// exactly to the brigade's quantity.
namespace BrigadeSplit {

enum class Mode {
    Equal,         // one share each
    Hours,         // in proportion to each worker's hours
    Coefficients,  // in proportion to a coefficient typed per worker (КТУ)
};

// Each worker's whole share of `total` in proportion to `weights` (none
// negative). Every worker first gets the whole part of his exact share; the
// pieces left over (fewer than the workers) go one each to the largest
// shares, a tie to the worker earlier in the list. A worker of weight 0 gets
// nothing. Empty when the weights add up to 0 or `total` is negative.
QVector<qlonglong> split(qlonglong total, const QVector<qint64>& weights);

// Quantities and rejects split by the same weights. A worker never gets
// more rejects than pieces: where the rejects' own split would give him
// more, the excess goes to the next workers (in the list's order) with room.
struct Shares {
    QVector<qlonglong> quantities;
    QVector<qlonglong> rejects;
};
Shares splitWithRejects(qlonglong quantity, qlonglong rejects, const QVector<qint64>& weights);

// A coefficient as typed ("1", "0,85", "1.2"): in hundredths, at most two
// decimals, not negative; none when the text is no such number.
std::optional<qint64> coefficientHundredths(const QString& text);

// How the window states the rule of the remainder.
QString remainderRuleText();

} // namespace BrigadeSplit
