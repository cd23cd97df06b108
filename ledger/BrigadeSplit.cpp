/*
 * Divides a brigade's whole quantity among its workers by non-negative weights. Each worker first
 * gets the floor of his exact share, and the pieces left over go to the largest weights. Rejects
 * are divided by the same weights and then capped at each worker's pieces. Coefficients typed as
 * text are parsed into integer hundredths so they can serve as weights.
 */
#include "ledger/BrigadeSplit.h"

#include <algorithm>
#include <numeric>

namespace BrigadeSplit {

QVector<qlonglong> split(qlonglong total, const QVector<qint64>& weights)
{
    if (total < 0)
        return {};
    qint64 sum = 0;
    for (qint64 w : weights) {
        if (w < 0)
            return {};
        sum += w;
    }
    if (sum == 0)
        return {};
    QVector<qlonglong> shares(weights.size());
    qlonglong given = 0;
    for (int i = 0; i < weights.size(); ++i) {
        // total * w may exceed 64 bits for huge quantities: 128-bit product.
        const __int128 exact = __int128(total) * weights[i];
        // Integer division floors each share. For example, total 10 and weights {1,1,1} give 3
        // each, with 1 piece left.
        shares[i] = qlonglong(exact / sum);
        given += shares[i];
    }
    // The largest shares first (the largest weights), earlier workers first on a tie.
    QVector<int> order(weights.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return weights[a] > weights[b]; });
    // Each non-zero weight loses less than one piece to the floor, so left is smaller than their
    // count and one pass hands it all out. In the example above, worker 0 ends with 4.
    qlonglong left = total - given;
    for (int i : order) {
        if (left == 0)
            break;
        // Zero weights sort last; skipping them keeps their share at 0.
        if (weights[i] == 0)
            continue;
        ++shares[i];
        --left;
    }
    return shares;
}

Shares splitWithRejects(qlonglong quantity, qlonglong rejects, const QVector<qint64>& weights)
{
    Shares result;
    result.quantities = split(quantity, weights);
    // An empty quantities vector means a negative quantity or weights that add up to 0.
    if (result.quantities.isEmpty() || rejects < 0 || rejects > quantity)
        return {};
    result.rejects = split(rejects, weights);
    qlonglong excess = 0;
    for (int i = 0; i < weights.size(); ++i) {
        if (result.rejects[i] > result.quantities[i]) {
            excess += result.rejects[i] - result.quantities[i];
            result.rejects[i] = result.quantities[i];
        }
    }
    // Total rejects never exceed the quantity, so the room left after capping is at least the
    // excess and this pass places all of it.
    for (int i = 0; i < weights.size() && excess > 0; ++i) {
        const qlonglong room = std::min(excess, result.quantities[i] - result.rejects[i]);
        result.rejects[i] += room;
        excess -= room;
    }
    return result;
}

std::optional<qint64> coefficientHundredths(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype point = t.indexOf(u',');
    if (point < 0)
        point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    // Nine whole digits keep units * 100 far inside qint64. A sign or a second separator fails the
    // digit check below.
    if ((whole.isEmpty() && fraction.isEmpty()) || fraction.size() > 2 || whole.size() > 9)
        return std::nullopt;
    for (const QString* part : {&whole, &fraction})
        for (const QChar c : *part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    // One decimal means tenths: "1.2" gives 100 + 20 = 120. ",5" gives 50 and "1," gives 100.
    const qint64 cents = fraction.isEmpty() ? 0 : (fraction.size() == 1 ? fraction.toLongLong() * 10 : fraction.toLongLong());
    return units * 100 + cents;
}

QString remainderRuleText()
{
    return QStringLiteral("Каждому — целая часть его доли; оставшиеся штуки — по одной самым большим долям "
                          "(при равных долях — тем, кто выше в списке). Брак делится так же.");
}

} // namespace BrigadeSplit
