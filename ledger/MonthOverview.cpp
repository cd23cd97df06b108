/*
 * Gathers a month's production figures from accounts_dep.smena, and for workers also from
 * accounts_dep.fatigue. It gives a day-by-day comparison with the previous month, per-worker and
 * per-product lines over several months, reject Pareto lists and the single records behind a
 * product or operation kind. Every query takes its months as half-open date ranges bound to :f<i>
 * and :n<i> by bindMonths, where index i matches the k column the query returns. Money stays in
 * integer Kopecks parsed from the numeric text, never through floating point. readLines and
 * paretoOf turn rows into Line/Figures and RejectGroup, and change, trend and measureValue derive
 * displayed values from Figures.
 */
#include "ledger/MonthOverview.h"
#include "db/Dataset.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace MonthOverview {

// Parses decimal text by hand: an optional sign, the integer digits, then '.' or ',' and up to two
// fraction digits. A third fraction digit rounds the magnitude half up, further digits are
// ignored, and parsing stops at the first other character. So "-12.345" gives 12, 34 and a
// round-up, which is -1235, while empty text gives 0.
Kopecks kopecksOf(const QString& numericText)
{
    const QString text = numericText.trimmed();
    if (text.isEmpty())
        return 0;
    int i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        ++i;
    }
    Kopecks units = 0;
    for (; i < text.size() && text[i].isDigit(); ++i)
        units = units * 10 + text[i].digitValue();
    Kopecks fraction = 0;
    int digits = 0;
    bool roundUp = false;
    if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
        for (++i; i < text.size() && text[i].isDigit(); ++i, ++digits) {
            if (digits < 2)
                fraction = fraction * 10 + text[i].digitValue();
            else if (digits == 2)
                roundUp = text[i].digitValue() >= 5;
        }
    }
    // A single fraction digit means tenths: "7.5" gives fraction 5, scaled to 50, so 750 kopecks.
    if (digits == 1)
        fraction *= 10;
    const Kopecks value = units * 100 + fraction + (roundUp ? 1 : 0);
    return negative ? -value : value;
}

// Formats the magnitude with the current locale's grouping and decimal point and puts the sign in
// front separately, so -50 kopecks, whose whole part is 0, still prints as "-0" + point + "50".
// Likewise -123456 gives whole 1234 and part 56.
QString moneyText(Kopecks money)
{
    const QLocale locale;
    const Kopecks whole = money / 100;
    const Kopecks part = std::llabs(money % 100);
    QString text = locale.toString(qlonglong(std::llabs(whole)));
    if (money < 0)
        text.prepend(locale.negativeSign());
    return text + locale.decimalPoint() + QStringLiteral("%1").arg(part, 2, 10, QLatin1Char('0'));
}

MonthRange previousMonth(const MonthRange& month)
{
    // QDate::addMonths on the first day lets January step back to December of the previous year.
    return MonthRange::of(month.first().addMonths(-1));
}

MonthRange yearAgo(const MonthRange& month)
{
    // The same month number with the year decremented by one.
    return MonthRange(month.year - 1, month.month);
}

QString monthTitle(const MonthRange& month)
{
    return MonthRange::monthName(month.month) + u' ' + QString::number(month.year);
}

namespace {

double number(const Field& field)
{
    // A null column counts as zero instead of failing.
    return field.isNull() ? 0.0 : field.asFloat();
}

Kopecks money(const Field& field)
{
    // Money is parsed from the column's text, so numeric(…,2) values keep their exact kopecks.
    return field.isNull() ? 0 : kopecksOf(field.asString());
}

// The months of a statement as a list of (index, first day, next month's
// first day); the dates are bound parameters :f<i> and :n<i>.
QString monthsValues(int count)
{
    // For count 2 this yields "m(k, d1, d2) as (values (0, cast(:f0 as date), cast(:n0 as date)),
    // (1, cast(:f1 as date), cast(:n1 as date)))"; workers and products return before calling it
    // with zero months.
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("(%1, cast(:f%1 as date), cast(:n%1 as date))").arg(i);
    return QStringLiteral("m(k, d1, d2) as (values ") + rows.join(QStringLiteral(", ")) + u')';
}

void bindMonths(Dataset& q, const QVector<MonthRange>& months)
{
    for (int i = 0; i < months.size(); ++i) {
        // Each month is bound as its first day and the next month's first day, and the queries
        // compare data>=first and data<next.
        q.setParam(QStringLiteral("f%1").arg(i), months[i].first());
        q.setParam(QStringLiteral("n%1").arg(i), months[i].next());
    }
}

// Reads rows of (k, id, name, pieces, rejects, quantity, hours, pay,
// per_hour), ordered by name and id, into lines of `count` months.
QVector<Line> readLines(const Dataset& q, int count)
{
    QVector<Line> lines;
    qlonglong lastId = 0;
    for (int row = 0; row < q.recordCount(); ++row) {
        const qlonglong id = q.fieldAt(row, QStringLiteral("id")).asLongLong();
        if (lines.isEmpty() || id != lastId) {
            Line line;
            line.id = id;
            line.name = q.fieldAt(row, QStringLiteral("name")).asTrimmed();
            line.months.resize(count);
            lines.append(line);
            lastId = id;
        }
        const int k = q.fieldAt(row, QStringLiteral("k")).asInt();
        // A k outside the requested months is skipped, though its line was already created.
        if (k < 0 || k >= count)
            continue;
        Figures& f = lines.last().months[k];
        f.present = true;
        f.pieces = number(q.fieldAt(row, QStringLiteral("pieces")));
        f.rejects = number(q.fieldAt(row, QStringLiteral("rejects")));
        f.quantity = number(q.fieldAt(row, QStringLiteral("quantity")));
        f.hours = q.fieldAt(row, QStringLiteral("hours")).asLongLong();
        f.pay = money(q.fieldAt(row, QStringLiteral("pay")));
        f.perHour = money(q.fieldAt(row, QStringLiteral("per_hour")));
    }
    return lines;
}

// Pay of an hour from the month's rounded pay, rounded to kopecks.
const char* const kPerHour =
    "case when t.hours=0 then 0 else (t.pay/t.hours)::numeric(10,2) end per_hour";

} // namespace

QString outputSql()
{
    // Expects exactly two months bound as f0/n0 and f1/n1 and returns one row per day that has
    // records in either; output binds the month and its previous month.
    return QStringLiteral(
        "select s.data, sum(s.kol_vo-s.brak)::numeric(14,2) pieces, "
        "sum((s.kol_vo-s.brak)*s.cena)::numeric(14,2) pay from accounts_dep.smena s "
        "where (s.data>=:f0 and s.data<:n0) or (s.data>=:f1 and s.data<:n1) group by s.data order by s.data");
}

QString workersSql(int months)
{
    // Shift and fatigue amounts are summed and rounded separately per month and worker, then
    // full-joined, so a worker with only one kind still gets a row, with the other side counted as
    // 0. Only ids found in cmn_contractor.person are returned.
    return QStringLiteral("with ") + monthsValues(months)
             + QStringLiteral(
                 ", s as (select m.k, s.w_id id, sum(s.kol_vo-s.brak) pieces, sum(s.brak) rejects, sum(s.kol_vo) quantity, "
                 "sum(s.time) hours, sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2) pay "
                 "from m join accounts_dep.smena s on s.data>=m.d1 and s.data<m.d2 group by m.k, s.w_id), "
                 "f as (select m.k, f.id_p id, sum(f.cnt) hours, sum(f.cnt*f.price)::numeric(10,2) pay "
                 "from m join accounts_dep.fatigue f on f.d_date>=m.d1 and f.d_date<m.d2 group by m.k, f.id_p), "
                 "t as (select coalesce(s.k, f.k) k, coalesce(s.id, f.id) id, coalesce(s.pieces,0) pieces, "
                 "coalesce(s.rejects,0) rejects, coalesce(s.quantity,0) quantity, "
                 "coalesce(s.hours,0)+coalesce(f.hours,0) hours, coalesce(s.pay,0)+coalesce(f.pay,0) pay "
                 "from s full join f on f.k=s.k and f.id=s.id) "
                 "select t.k, p.id, p.s_caption as name, t.pieces, t.rejects, t.quantity, t.hours, t.pay, ")
             + QLatin1String(kPerHour)
             + QStringLiteral(" from t join cmn_contractor.person p on p.id=t.id order by p.s_caption, p.id, t.k");
}

QString productsSql(int months)
{
    // The inner joins to izdel, oper and vid_oper leave out smena rows without a matching
    // operation kind, the same set that rejectsSql and records count.
    return QStringLiteral("with ") + monthsValues(months)
             + QStringLiteral(
                 ", t as (select m.k, izdel.id, sum(s.kol_vo-s.brak) pieces, sum(s.brak) rejects, sum(s.kol_vo) quantity, "
                 "sum(s.time) hours, sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2) pay "
                 "from m join accounts_dep.smena s on s.data>=m.d1 and s.data<m.d2 "
                 "join accounts_dep.izdel on izdel.id=s.i_id join accounts_dep.oper on oper.id=s.o_id "
                 "join accounts_dep.vid_oper on vid_oper.id=oper.vid group by m.k, izdel.id) "
                 "select t.k, t.id, izdel.marka as name, t.pieces, t.rejects, t.quantity, t.hours, t.pay, ")
             + QLatin1String(kPerHour)
             + QStringLiteral(" from t join accounts_dep.izdel on izdel.id=t.id order by izdel.marka, t.id, t.k");
}

double Output::pieces() const
{
    double sum = 0;
    for (const Day& d : days)
        sum += d.pieces;
    return sum;
}

Kopecks Output::pay() const
{
    Kopecks sum = 0;
    for (const Day& d : days)
        sum += d.pay;
    return sum;
}

Output output(Database& db, const MonthRange& month)
{
    Output out;
    out.month = month;
    out.previous = previousMonth(month);
    // One row per day of either month: good pieces and piece-work pay, as
    // the reports sum them per row.
    Dataset q(db, QStringLiteral("overview_output"));
    q.setSql(outputSql());
    bindMonths(q, {month, out.previous});
    q.open();

    // The day array spans the longer of the two months: March against February gives 31 entries,
    // and days 29–31 have inPrevious false.
    const int length = std::max(month.days(), out.previous.days());
    out.days.resize(length);
    for (int i = 0; i < length; ++i) {
        Day& d = out.days[i];
        d.day = i + 1;
        d.inMonth = d.day <= month.days();
        d.inPrevious = d.day <= out.previous.days();
        // dayOfWeek 6 and 7 are Saturday and Sunday; days past the month's end are never marked as
        // days off.
        d.dayOff = d.inMonth && QDate(month.year, month.month, d.day).dayOfWeek() >= 6;
    }
    for (int row = 0; row < q.recordCount(); ++row) {
        const QDate date = q.fieldAt(row, QStringLiteral("data")).asDate();
        // A row's day of month picks its slot, and the month and year comparison decides whether
        // it fills the current or the previous figures.
        Day& d = out.days[date.day() - 1];
        const double pieces = number(q.fieldAt(row, QStringLiteral("pieces")));
        const Kopecks pay = money(q.fieldAt(row, QStringLiteral("pay")));
        if (MonthRange::of(date).month == month.month && date.year() == month.year) {
            d.pieces = pieces;
            d.pay = pay;
        } else {
            d.previousPieces = pieces;
            d.previousPay = pay;
        }
    }
    return out;
}

QVector<Line> workers(Database& db, const QVector<MonthRange>& months)
{
    // An empty month list returns no lines without touching the database.
    if (months.isEmpty())
        return {};
    // The shift part and the maintenance part of each worker and month,
    // each summed and rounded as "Общий табель" rounds them, then added.
    Dataset q(db, QStringLiteral("overview_workers"));
    q.setSql(workersSql(months.size()));
    bindMonths(q, months);
    q.open();
    return readLines(q, months.size());
}

QVector<Line> products(Database& db, const QVector<MonthRange>& months)
{
    if (months.isEmpty())
        return {};
    Dataset q(db, QStringLiteral("overview_products"));
    q.setSql(productsSql(months.size()));
    bindMonths(q, months);
    q.open();
    return readLines(q, months.size());
}

namespace {

// Rows arrive most rejects first, so the running share climbs to 1. For example, rejects 6, 3 and
// 1 out of a total of 10 give cumulative shares 0.6, 0.9 and 1.0. A zero total gives 0 instead of
// dividing.
QVector<RejectGroup> paretoOf(const Dataset& q)
{
    QVector<RejectGroup> groups;
    double total = 0;
    for (int row = 0; row < q.recordCount(); ++row) {
        RejectGroup g;
        g.id = q.fieldAt(row, QStringLiteral("id")).asLongLong();
        g.name = q.fieldAt(row, QStringLiteral("name")).asTrimmed();
        g.rejects = number(q.fieldAt(row, QStringLiteral("rejects")));
        g.quantity = number(q.fieldAt(row, QStringLiteral("quantity")));
        total += g.rejects;
        groups.append(g);
    }
    double running = 0;
    for (RejectGroup& g : groups) {
        running += g.rejects;
        g.cumulativeShare = total > 0 ? running / total : 0;
    }
    return groups;
}

} // namespace

QString rejectsSql(RecordsOf of)
{
    // Products and operation kinds with rejects, most first (ties by name),
    // over the records the products report counts.
    const bool product = of == RecordsOf::Product;
    // %1 is the grouped table, izdel or vid_oper, and %2 its name column. The having clause drops
    // groups with no rejects, and ties are ordered by name, then id.
    return QStringLiteral("select %1.id, %2 as name, sum(s.brak) rejects, sum(s.kol_vo) quantity "
                          "from accounts_dep.smena s join accounts_dep.izdel on izdel.id=s.i_id "
                          "join accounts_dep.oper on oper.id=s.o_id join accounts_dep.vid_oper on vid_oper.id=oper.vid "
                          "where s.data>=:f0 and s.data<:n0 group by %1.id, %2 having sum(s.brak)>0 "
                          "order by rejects desc, name, %1.id")
        .arg(product ? QStringLiteral("izdel") : QStringLiteral("vid_oper"),
             product ? QStringLiteral("izdel.marka") : QStringLiteral("vid_oper.vid"));
}

Rejects rejects(Database& db, const MonthRange& month)
{
    Rejects out;
    Dataset byProduct(db, QStringLiteral("overview_rejects_products"));
    byProduct.setSql(rejectsSql(RecordsOf::Product));
    bindMonths(byProduct, {month});
    byProduct.open();
    out.byProduct = paretoOf(byProduct);

    Dataset byKind(db, QStringLiteral("overview_rejects_kinds"));
    byKind.setSql(rejectsSql(RecordsOf::OperationKind));
    bindMonths(byKind, {month});
    byKind.open();
    out.byOperation = paretoOf(byKind);

    // The per-worker rejects come from the same one-month workers query.
    out.workers = workers(db, {month});
    return out;
}

Comparison compare(Database& db, const MonthRange& month)
{
    Comparison c;
    c.months[ThisMonth] = month;
    c.months[PreviousMonth] = previousMonth(month);
    c.months[YearAgo] = yearAgo(month);
    // Line::months[k] of the results follows this order, so index k matches c.months[k].
    const QVector<MonthRange> months{c.months[0], c.months[1], c.months[2]};
    c.workers = workers(db, months);
    c.products = products(db, months);
    return c;
}

std::optional<double> Figures::rejectShare() const
{
    // Zero or negative quantity has no share, rather than a division by zero.
    if (quantity <= 0)
        return std::nullopt;
    return rejects / quantity;
}

std::optional<double> change(double before, double now)
{
    if (before == 0)
        return std::nullopt;
    // The percentage is taken relative to the size of the old value, so the sign shows direction
    // even for negatives: before -200 and now -100 give +50. A zero before has no percentage.
    return (now - before) / std::fabs(before) * 100.0;
}

Trend trend(const std::optional<double>& changePercent, double thresholdPercent)
{
    // A missing change counts as steady, and only changes strictly beyond the threshold count:
    // with threshold 5, exactly +5 is Steady.
    if (!changePercent)
        return Trend::Steady;
    if (*changePercent > thresholdPercent)
        return Trend::Rise;
    if (*changePercent < -thresholdPercent)
        return Trend::Fall;
    return Trend::Steady;
}

QString measureTitle(Measure measure)
{
    switch (measure) {
    case Measure::Pieces: return QStringLiteral("Штук");
    case Measure::Hours: return QStringLiteral("Часы");
    case Measure::Pay: return QStringLiteral("Заработок");
    case Measure::PerHour: return QStringLiteral("За час");
    case Measure::RejectShare: return QStringLiteral("Брак, %");
    }
    return {};
}

std::optional<double> measureValue(const Figures& f, Measure measure)
{
    // A month without records yields no value, so it is not shown as zero.
    if (!f.present)
        return std::nullopt;
    switch (measure) {
    case Measure::Pieces: return f.pieces;
    case Measure::Hours: return double(f.hours);
    case Measure::Pay: return roubles(f.pay);
    case Measure::PerHour:
        // Zero hours has no per-hour value, although the query stores 0 for it.
        if (f.hours == 0)
            return std::nullopt;
        return roubles(f.perHour);
    case Measure::RejectShare: {
        const auto share = f.rejectShare();
        if (!share)
            return std::nullopt;
        // The share is returned in percent, for example 3 rejects of 60 gives 5.
        return *share * 100.0;
    }
    }
    return std::nullopt;
}

} // namespace MonthOverview

namespace MonthOverview {

// Lists the single smena records of one month for one product or one operation kind, ordered by
// date, shift and id. The left join keeps records whose w_id matches no person.
QVector<Record> records(Database& db, const MonthRange& month, RecordsOf of, qlonglong id)
{
    Dataset q(db, QStringLiteral("overview_records"));
    q.setSql(QStringLiteral(
                 "select s.id, s.data, s.smena, p.s_caption worker, izdel.marka product, vid_oper.vid operation, "
                 "s.kol_vo quantity, s.brak rejects, s.time hours, ((s.kol_vo-s.brak)*s.cena)::numeric(10,2) pay "
                 "from accounts_dep.smena s join accounts_dep.izdel on izdel.id=s.i_id "
                 "join accounts_dep.oper on oper.id=s.o_id join accounts_dep.vid_oper on vid_oper.id=oper.vid "
                 "left join cmn_contractor.person p on p.id=s.w_id "
                 "where s.data>=:f0 and s.data<:n0 and ")
             + (of == RecordsOf::Product ? QStringLiteral("izdel.id=:id") : QStringLiteral("vid_oper.id=:id"))
             + QStringLiteral(" order by s.data, s.smena, s.id"));
    bindMonths(q, {month});
    // id is matched against izdel.id or vid_oper.id depending on `of`.
    q.setParam(QStringLiteral("id"), id);
    q.open();
    QVector<Record> out;
    out.reserve(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        Record r;
        r.id = q.fieldAt(row, QStringLiteral("id")).asLongLong();
        r.date = q.fieldAt(row, QStringLiteral("data")).asDate();
        r.shift = q.fieldAt(row, QStringLiteral("smena")).asInt();
        r.worker = q.fieldAt(row, QStringLiteral("worker")).asTrimmed();
        r.product = q.fieldAt(row, QStringLiteral("product")).asTrimmed();
        r.operation = q.fieldAt(row, QStringLiteral("operation")).asTrimmed();
        r.quantity = number(q.fieldAt(row, QStringLiteral("quantity")));
        r.rejects = number(q.fieldAt(row, QStringLiteral("rejects")));
        r.hours = q.fieldAt(row, QStringLiteral("hours")).asLongLong();
        r.pay = money(q.fieldAt(row, QStringLiteral("pay")));
        out.append(r);
    }
    return out;
}

} // namespace MonthOverview
