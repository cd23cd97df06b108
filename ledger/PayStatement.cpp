/*
 * Builds each worker's monthly pay statement from shift records (smena) and typed records
 * (fatigue). readMonth runs two grouping-sets statements whose rows become detail lines, subtotals
 * and totals per worker, with sums written by TimesheetSql. loadMonth joins this month's lines and
 * totals with the previous month's totals, the person catalog and the month's closure, giving one
 * Statement per worker sorted by name. shownRows and shownTotals turn a Statement into display
 * text. records and the two belongsTo overloads find the records behind a chosen line or total by
 * comparing the same key texts. Money is kept in kopecks parsed from the database's numeric text.
 */
#include "ledger/PayStatement.h"
#include "db/Dataset.h"
#include "db/TDataModule6.h"
#include "ledger/MaintenanceJournal.h"
#include "ledger/PriceRule.h"
#include "ledger/TimesheetSql.h"

#include <QHash>
#include <QLocale>
#include <algorithm>

namespace PayStatement {

namespace {

// Replaces every point with the Russian decimal point, so "12.5" shows as "12,5"; used for the
// piece counts, which stay text as the database wrote them.
QString decimalComma(QString text)
{
    return text.replace(u'.', QLocale(QLocale::Russian).decimalPoint());
}

// A NULL field gives an empty string, which the key comparisons and shownRows read as no value (no
// shift, no price).
QString text(const Dataset& q, int row, const QString& field)
{
    const QVariant v = q.valueAt(row, field);
    return v.isNull() ? QString() : v.toString().trimmed();
}

qlonglong whole(const Dataset& q, int row, const QString& field)
{
    return q.fieldAt(row, field).asLongLong();
}

// A key as the lines and the records compare it: the number as the
// database wrote it, without a decimal tail of zeros (ids of numeric columns).
QString keyText(const Dataset& q, int row, const QString& field)
{
    // Only a number with a point loses its tail: "12.500" becomes "12.5", "7.0" becomes "7", while
    // "100" stays as it is. price_key keeps its zeros; both lines and records take price keys as
    // written.
    QString t = text(q, row, field);
    if (t.contains(u'.') && field != QLatin1String("price_key")) {
        while (t.endsWith(u'0'))
            t.chop(1);
        if (t.endsWith(u'.'))
            t.chop(1);
    }
    return t;
}

// :worker is bound only for one worker, matching the statements, which hold it only when built
// with oneWorker true.
void bindMonth(Dataset& q, const MonthRange& month, std::optional<qlonglong> worker)
{
    q.setParam(QStringLiteral("first"), month.first());
    q.setParam(QStringLiteral("next"), month.next());
    if (worker)
        q.setParam(QStringLiteral("worker"), *worker);
}

MonthRange previousOf(const MonthRange& month)
{
    // Steps back from the first day, so January gives December of the year before.
    const QDate before = month.first().addMonths(-1);
    return MonthRange(before.year(), before.month());
}

// Keyed by worker id; lines are filled only when readMonth is asked for them.
struct Read {
    QHash<qlonglong, QVector<Line>> lines;
    QHash<qlonglong, Totals> totals;
};

// Reads the piece lines and the typed lines of a month into lines and
// totals per worker; with `linesToo` false only the totals.
Read readMonth(TDataModule6& dm, const MonthRange& month, std::optional<qlonglong> worker, bool linesToo)
{
    Read out;
    Dataset q(dm.ADO_DB, QStringLiteral("PayStatementLines"));
    q.setSql(pieceLinesSql(worker.has_value()));
    bindMonth(q, month, worker);
    q.open();
    // Rows come in the statement's order: per worker, each shift's lines, then that shift's
    // subtotal, and the worker's total last, so lines are appended in display order.
    for (int r = 0; r < q.recordCount(); ++r) {
        const qlonglong w = whole(q, r, QStringLiteral("w_id"));
        // g_shift is 1 only on the per-worker row of the (s.w_id) grouping set; g_line 1 with
        // g_shift 0 marks a shift subtotal.
        const bool total = whole(q, r, QStringLiteral("g_shift")) == 1;
        const bool subtotal = !total && whole(q, r, QStringLiteral("g_line")) == 1;
        // The worker's row carries the totals as the statement computed them; nothing is summed
        // here.
        if (total) {
            Totals& t = out.totals[w];
            t.any = true;
            t.piece = kopecksOf(text(q, r, QStringLiteral("amount")));
            t.pieceHours = whole(q, r, QStringLiteral("hours"));
            t.perHour = kopecksOf(text(q, r, QStringLiteral("per_hour")));
        }
        // For the previous month only the totals are wanted, so lines are skipped once the totals
        // are taken.
        if (!linesToo)
            continue;
        Line l;
        l.section = Section::Piece;
        l.level = total ? Level::Total : subtotal ? Level::Subtotal : Level::Line;
        l.shift = keyText(q, r, QStringLiteral("smena"));
        l.product = keyText(q, r, QStringLiteral("i_id"));
        l.operation = keyText(q, r, QStringLiteral("o_id"));
        l.priceKey = text(q, r, QStringLiteral("price_key"));
        l.productName = text(q, r, QStringLiteral("marka"));
        l.operationName = text(q, r, QStringLiteral("vid"));
        // prices counts the detail rows of one shift, product and operation, that is, their
        // distinct prices; only then is a colour shown, and the statement gives NULL colour when
        // the records differ in colour.
        if (l.level == Level::Line && whole(q, r, QStringLiteral("prices")) > 1)
            l.colour = text(q, r, QStringLiteral("color"));
        l.price = q.fieldAt(r, QStringLiteral("price")).asFloat();
        l.good = text(q, r, QStringLiteral("good"));
        l.rejects = text(q, r, QStringLiteral("brak"));
        l.hours = whole(q, r, QStringLiteral("hours"));
        l.amount = kopecksOf(text(q, r, QStringLiteral("amount")));
        out.lines[w].append(l);
    }
    q.close();

    q.setSql(typedLinesSql(worker.has_value()));
    bindMonth(q, month, worker);
    q.open();
    // Rows come per worker as price lines, then each kind and night subtotal, then each kind
    // total, with the worker's all-kinds row (g_kind 1) last.
    for (int r = 0; r < q.recordCount(); ++r) {
        const qlonglong w = whole(q, r, QStringLiteral("w_id"));
        const bool all = whole(q, r, QStringLiteral("g_kind")) == 1;
        const bool kindTotal = !all && whole(q, r, QStringLiteral("g_night")) == 1;
        const bool subtotal = !all && !kindTotal && whole(q, r, QStringLiteral("g_line")) == 1;
        const int kind = int(whole(q, r, QStringLiteral("kind")));
        const Kopecks amount = kopecksOf(text(q, r, QStringLiteral("amount")));
        const qint64 hours = whole(q, r, QStringLiteral("hours"));
        Totals& t = out.totals[w];
        // The worker's row only gives totals and never becomes a line.
        if (all) {
            t.any = true;
            t.typed = amount;
            t.typedHours = hours;
            continue;
        }
        // Only the maintenance and the average kinds get their own totals; other kinds count only
        // within typed.
        if (kindTotal && kind == kMaintenanceKind)
            t.maintenance = amount;
        if (kindTotal && kind == kAverageKind)
            t.average = amount;
        if (!linesToo)
            continue;
        Line l;
        l.section = Section::Typed;
        l.level = kindTotal ? Level::Total : subtotal ? Level::Subtotal : Level::Line;
        l.kind = kind;
        l.night = keyText(q, r, QStringLiteral("night"));
        l.priceKey = text(q, r, QStringLiteral("price_key"));
        l.kindName = text(q, r, QStringLiteral("vid"));
        l.price = q.fieldAt(r, QStringLiteral("price")).asFloat();
        l.hours = hours;
        l.amount = amount;
        l.notCalculated = int(whole(q, r, QStringLiteral("not_calculated")));
        out.lines[w].append(l);
    }
    q.close();
    // A day or night subtotal of a single price says what its one line says.
    for (QVector<Line>& lines : out.lines) {
        QHash<QString, int> perNight;
        for (const Line& l : lines)
            if (l.section == Section::Typed && l.level == Level::Line)
                ++perNight[QString::number(l.kind) + u'/' + l.night];
        lines.removeIf([&](const Line& l) {
            return l.section == Section::Typed && l.level == Level::Subtotal
                && perNight.value(QString::number(l.kind) + u'/' + l.night) < 2;
        });
    }
    return out;
}

struct Person {
    QString name, position;
};

// Without a worker the whole catalog is read, since loadMonth looks every listed worker up in it.
QHash<qlonglong, Person> persons(TDataModule6& dm, std::optional<qlonglong> worker)
{
    QHash<qlonglong, Person> out;
    Dataset q(dm.ADO_DB, QStringLiteral("PayStatementWorkers"));
    q.setSql(worker ? QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person where id=:worker")
                    : QStringLiteral("select id, fio, s_staffpos_hl from accounts_dep.person"));
    if (worker)
        q.setParam(QStringLiteral("worker"), *worker);
    q.open();
    for (int r = 0; r < q.recordCount(); ++r)
        out.insert(whole(q, r, QStringLiteral("id")),
                   Person{text(q, r, QStringLiteral("fio")), text(q, r, QStringLiteral("s_staffpos_hl"))});
    q.close();
    return out;
}

} // namespace

// No group separators: 123456 gives "1234,56", -5 gives "-0,05"; the kopecks are padded to two
// digits.
QString moneyText(Kopecks amount)
{
    const Kopecks magnitude = amount < 0 ? -amount : amount;
    return QStringLiteral("%1%2%3%4")
        .arg(amount < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(QLocale(QLocale::Russian).decimalPoint())
        .arg(magnitude % 100, 2, 10, QChar(u'0'));
}

Kopecks withoutCoefficient(Kopecks amount)
{
    // amount / 1.2 = amount * 10 / 12, rounded half away from zero.
    const Kopecks magnitude = amount < 0 ? -amount : amount;
    // Doubling and adding 12, half of 24, before dividing rounds halves up: 1000 gives
    // (20000+12)/24 = 833, and 3 gives 72/24 = 3 for 2.5; a negative amount rounds the same by its
    // magnitude.
    const Kopecks net = (magnitude * 10 * 2 + 12) / 24;
    return amount < 0 ? -net : net;
}

// Parses the text digit by digit, so no floating point is involved: "1234.5" gives 123450, "12"
// gives 1200, "-0.05" gives -5, "12.345" gives 1235. Empty text gives 0, and a leading plus is
// accepted.
Kopecks kopecksOf(const QString& decimal)
{
    const QString t = decimal.trimmed();
    if (t.isEmpty())
        return 0;
    const bool negative = t.startsWith(u'-');
    const QString digits = negative || t.startsWith(u'+') ? t.mid(1) : t;
    const int point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    Kopecks value = whole.toLongLong() * 100 + fraction.left(2).leftJustified(2, u'0').toLongLong();
    // Half a kopeck and more of the rest rounds away from zero.
    if (fraction.size() > 2 && fraction.at(2) >= u'5')
        value += 1;
    return negative ? -value : value;
}

// Empty means no colour is shown; 0 and 1 have names of their own and any other number is shown as
// a RAL code.
QString colourText(const QString& colour)
{
    if (colour.isEmpty())
        return QString();
    const int c = colour.toInt();
    return c == 0 ? QStringLiteral("без окраски") : c == 1 ? QStringLiteral("грунт") : QStringLiteral("RAL %1").arg(colour);
}

QString Line::shiftTitle() const
{
    // The shift is key text, so the overtime shift is compared as the text of kOvertimeShift; an
    // empty key is the group of records without a shift.
    if (shift == QString::number(kOvertimeShift))
        return QStringLiteral("Переработка");
    return shift.isEmpty() ? QStringLiteral("Без смены") : QStringLiteral("Смена %1").arg(shift);
}

// A kind other than the two named ones shows its operation kind's name, or its number when the
// name is empty.
QString kindTitle(int kind, const QString& name)
{
    return kind == kMaintenanceKind ? QStringLiteral("Хоз. работы")
           : kind == kAverageKind   ? QStringLiteral("Ср. сдельная")
           : name.isEmpty()         ? QStringLiteral("Вид %1").arg(kind)
                                    : name;
}

QString Line::typedTitle() const
{
    QString title = kindTitle(kind, kindName);
    // A kind total spans both night marks, so it carries no mark; night "1" is night and any other
    // value, empty included, is day.
    if (level != Level::Total)
        title += night == QLatin1String("1") ? QStringLiteral(" (ноч.)") : QStringLiteral(" (дн.)");
    return title;
}

QString Statement::monthTitle() const
{
    return MonthRange::monthName(month.month) + QStringLiteral(" ") + QString::number(month.year);
}

QString Statement::stateText() const
{
    return closure ? QStringLiteral("закрыт ") + closure->closedAt : QStringLiteral("открыт");
}

bool Statement::averageCalculated() const
{
    // False as soon as any typed kind total reports records not calculated; a statement without
    // typed lines counts as calculated.
    for (const Line& l : lines)
        if (l.section == Section::Typed && l.level == Level::Total && l.notCalculated > 0)
            return false;
    return true;
}

// grouping() is 0 on detailed rows, so ordering by it puts a shift's lines before its subtotal and
// every shift before the worker's row. prices counts same-level rows of one shift, product and
// operation partitioned by the grouping flags; color is NULL unless the group's records share one.
// cena::text becomes the price key that records are matched by.
QString pieceLinesSql(bool oneWorker)
{
    // One row per shift, product, operation and price; a row per shift
    // (g_line 1) and one per worker (g_shift 1), whose money, hours and pay
    // of one hour are the pay timesheet's.
    return QStringLiteral(
               "select s.w_id, s.smena, s.i_id, s.o_id, s.cena::text as price_key, s.cena as price, "
               "grouping(s.smena) as g_shift, grouping(s.i_id) as g_line, min(i.marka) as marka, min(v.vid) as vid, "
               "case when count(distinct s.color)=1 then min(s.color) end as color, "
               "count(*) over (partition by s.w_id, grouping(s.smena), grouping(s.i_id), s.smena, s.i_id, s.o_id) as prices, "
               "sum(s.kol_vo-s.brak) as good, sum(s.brak) as brak, coalesce(sum(s.time),0) as hours, "
               "coalesce(%1,0) as amount, %2 as per_hour "
               "from accounts_dep.smena s left join accounts_dep.izdel i on i.id=s.i_id "
               "left join accounts_dep.oper o on o.id=s.o_id left join accounts_dep.vid_oper v on v.id=o.vid "
               "where s.data>=:first and s.data<:next and s.w_id is not null%3 "
               "group by grouping sets ((s.w_id, s.smena, s.i_id, s.o_id, s.cena), (s.w_id, s.smena), (s.w_id)) "
               "order by s.w_id, grouping(s.smena), s.smena, grouping(s.i_id), min(i.marka), min(v.vid), s.i_id, s.o_id, s.cena")
        .arg(TimesheetSql::pieceMoney(), TimesheetSql::piecePerHour(),
             oneWorker ? QStringLiteral(" and s.w_id=:worker") : QString());
}

// The worker filter fills %3 in both the rates query and the main one, as arg replaces every %3. A
// record left out of rates has no rate and counts as not calculated only when it is not priced by
// average.
QString typedLinesSql(bool oneWorker)
{
    // One row per kind, night mark and price, per kind and night mark
    // (g_line 1), per kind (g_night 1) and per worker (g_kind 1). An
    // average-piecework record counts as not calculated as the month check
    // finds it: not priced by the calculation since its last change, or
    // priced otherwise than the calculation would price it now.
    const QString worker = oneWorker ? QStringLiteral(" and f.id_p=:worker") : QString();
    return QStringLiteral(
               "with rates as (select f.id, %1 as rate from accounts_dep.fatigue f "
               "where f.d_date>=:first and f.d_date<:next and f.id_o=7778 and f.price_by_average "
               "and f.i_mnth between 1 and 12 and f.i_year between 1 and 9999%3) "
               "select f.id_p as w_id, f.id_o as kind, f.i_night as night, f.price::text as price_key, f.price, "
               "grouping(f.id_o) as g_kind, grouping(f.i_night) as g_night, grouping(f.price) as g_line, min(v.vid) as vid, "
               "coalesce(sum(f.cnt),0) as hours, coalesce(%2,0) as amount, "
               "count(*) filter (where f.id_o=7778 and (not f.price_by_average or (r.id is not null and f.price is distinct from r.rate))) "
               "as not_calculated "
               "from accounts_dep.fatigue f left join rates r on r.id=f.id left join accounts_dep.vid_oper v on v.id=f.id_o "
               "where f.d_date>=:first and f.d_date<:next and f.id_p is not null%3 "
               "group by grouping sets ((f.id_p, f.id_o, f.i_night, f.price), (f.id_p, f.id_o, f.i_night), (f.id_p, f.id_o), (f.id_p)) "
               "order by f.id_p, grouping(f.id_o), f.id_o, grouping(f.i_night), f.i_night, grouping(f.price), f.price")
        .arg(MaintenanceJournal::currentAverageRate(), TimesheetSql::typedMoney(), worker);
}

// Shift records (maint 0) and typed records (maint 1) of one worker, shift records first, then by
// date, shift and id. Keys are cast to text as the lines' keys are; columns the other kind of
// record lacks are empty text. Each amount is rounded to kopecks per record.
QString recordsSql()
{
    return QStringLiteral(
        "select 0 as maint, s.id, s.data as d, s.smena as shift, 0 as night, s.smena::text as shift_key, s.i_id::text as product_key, "
        "s.o_id::text as operation_key, s.cena::text as price_key, ''::text as night_key, 0 as kind, "
        "i.marka as product, v.vid as operation, s.kol_vo::text as quantity, s.brak::text as rejects, s.cena::float8 as price, "
        "coalesce(s.time,0) as hours, coalesce(((s.kol_vo-s.brak)*s.cena)::numeric(12,2),0)::text as amount "
        "from accounts_dep.smena s left join accounts_dep.izdel i on i.id=s.i_id "
        "left join accounts_dep.oper o on o.id=s.o_id left join accounts_dep.vid_oper v on v.id=o.vid "
        "where s.w_id=:worker and s.data>=:first and s.data<:next "
        "union all "
        "select 1, f.id, f.d_date, f.i_smena, coalesce(f.i_night,0), '', '', '', f.price::text, f.i_night::text, f.id_o::integer, "
        "g.s_caption, v.vid, f.cnt::text, '', f.price::float8, coalesce(f.cnt,0), coalesce((f.cnt*f.price)::numeric(12,2),0)::text "
        "from accounts_dep.fatigue f left join accounts_dep.vid_oper v on v.id=f.id_o "
        "left join cmn_classifier.item g on g.id=f.id_nom "
        "where f.id_p=:worker and f.d_date>=:first and f.d_date<:next "
        "order by 1, 3, 4, 2");
}

Statement load(TDataModule6& dm, qlonglong worker, const MonthRange& month)
{
    // loadMonth adds the asked worker even without records, so this is his statement, empty when
    // he has no pay.
    QVector<Statement> one = loadMonth(dm, month, worker);
    if (!one.isEmpty())
        return one.first();
    Statement s;
    s.worker = worker;
    s.month = month;
    return s;
}

QVector<Statement> loadMonth(TDataModule6& dm, const MonthRange& month, std::optional<qlonglong> worker)
{
    const Read current = readMonth(dm, month, worker, true);
    // The previous month is read for totals only; they feed the comparison columns of shownTotals.
    const Read previous = readMonth(dm, previousOf(month), worker, false);
    const QHash<qlonglong, Person> people = persons(dm, worker);
    const std::optional<MonthClosing::Closure> closure = MonthClosing::closure(dm, month.year, month.month);

    // Workers come from this month's totals, so anyone with a piece or typed row is listed, even
    // one missing from the catalog.
    QList<qlonglong> ids = current.totals.keys();
    if (worker && !ids.contains(*worker))
        ids.append(*worker);   // his statement says that he has no pay
    QVector<Statement> out;
    out.reserve(ids.size());
    for (qlonglong id : ids) {
        Statement s;
        s.worker = id;
        const auto person = people.constFind(id);
        // Without a catalog entry the name is "№" with the id, the position is empty and inCatalog
        // is false.
        s.name = person != people.constEnd() ? person->name : QStringLiteral("№ %1").arg(id);
        s.position = person != people.constEnd() ? person->position : QString();
        s.inCatalog = person != people.constEnd();
        s.month = month;
        s.closure = closure;
        s.lines = current.lines.value(id);
        s.totals = current.totals.value(id);
        // A worker with no totals last month gets default Totals, since QHash::value returns a
        // default-constructed value.
        s.previous = previous.totals.value(id);
        out.append(s);
    }
    // Locale-aware by name; equal names are ordered by id.
    std::sort(out.begin(), out.end(), [](const Statement& a, const Statement& b) {
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.worker < b.worker;
    });
    return out;
}

// Key texts go through keyText as the lines' keys do, so belongsTo compares like with like; a
// typed record's operation is its kind title.
QVector<Record> records(TDataModule6& dm, qlonglong worker, const MonthRange& month)
{
    QVector<Record> out;
    Dataset q(dm.ADO_DB, QStringLiteral("PayStatementRecords"));
    q.setSql(recordsSql());
    bindMonth(q, month, worker);
    q.open();
    for (int r = 0; r < q.recordCount(); ++r) {
        Record rec;
        rec.id = whole(q, r, QStringLiteral("id"));
        rec.maintenance = whole(q, r, QStringLiteral("maint")) == 1;
        rec.date = q.fieldAt(r, QStringLiteral("d")).asDate();
        rec.shift = int(whole(q, r, QStringLiteral("shift")));
        rec.night = int(whole(q, r, QStringLiteral("night")));
        rec.kind = int(whole(q, r, QStringLiteral("kind")));
        rec.product = text(q, r, QStringLiteral("product"));
        rec.operation = rec.maintenance ? kindTitle(rec.kind, text(q, r, QStringLiteral("operation")))
                                        : text(q, r, QStringLiteral("operation"));
        rec.quantity = text(q, r, QStringLiteral("quantity"));
        rec.rejects = text(q, r, QStringLiteral("rejects"));
        rec.price = q.fieldAt(r, QStringLiteral("price")).asFloat();
        rec.hours = whole(q, r, QStringLiteral("hours"));
        rec.amount = kopecksOf(text(q, r, QStringLiteral("amount")));
        rec.shiftKey = keyText(q, r, QStringLiteral("shift_key"));
        rec.productKey = keyText(q, r, QStringLiteral("product_key"));
        rec.operationKey = keyText(q, r, QStringLiteral("operation_key"));
        rec.priceKey = text(q, r, QStringLiteral("price_key"));
        rec.nightKey = keyText(q, r, QStringLiteral("night_key"));
        out.append(rec);
    }
    q.close();
    return out;
}

bool belongsTo(const Record& record, const Line& line)
{
    // A line takes the records its group summed: a piece total every shift record, a subtotal
    // those of its shift, a detail line also its product, operation and price key. A typed total
    // takes its kind, a subtotal also its night mark, a line also its price key.
    if (line.section == Section::Piece) {
        if (record.maintenance)
            return false;
        if (line.level == Level::Total)
            return true;
        if (record.shiftKey != line.shift)
            return false;
        return line.level == Level::Subtotal
            || (record.productKey == line.product && record.operationKey == line.operation && record.priceKey == line.priceKey);
    }
    if (!record.maintenance || record.kind != line.kind)
        return false;
    if (line.level == Level::Total)
        return true;
    if (record.nightKey != line.night)
        return false;
    return line.level == Level::Subtotal || record.priceKey == line.priceKey;
}

bool belongsTo(const Record& record, TotalKind total)
{
    // Piece is every shift record, Maintenance and Average only typed records of that kind, All
    // every record.
    switch (total) {
    case TotalKind::Piece: return !record.maintenance;
    case TotalKind::Maintenance: return record.maintenance && record.kind == kMaintenanceKind;
    case TotalKind::Average: return record.maintenance && record.kind == kAverageKind;
    case TotalKind::All: return true;
    }
    return false;
}

namespace {

QString hoursText(qint64 hours)
{
    return QString::number(hours);
}

QString signedMoney(Kopecks amount)
{
    // Only a positive change gets a plus; a negative one keeps moneyText's minus, and zero has no
    // sign.
    return amount > 0 ? QStringLiteral("+") + moneyText(amount) : moneyText(amount);
}

QString signedHours(qint64 hours)
{
    return hours > 0 ? QStringLiteral("+%1").arg(hours) : QString::number(hours);
}

QString noteOf(const Line& l)
{
    // Only the average kind gets a note, on its lines, subtotals and total alike, from the count
    // of records the statement found not calculated.
    if (l.kind != kAverageKind)
        return QString();
    return l.notCalculated == 0 ? QStringLiteral("рассчитана")
                                : QStringLiteral("не рассчитана: %1 зап.").arg(l.notCalculated);
}

} // namespace

QString emptyText(const Statement& statement)
{
    return QStringLiteral("За %1 начислений нет: ни сдельных записей, ни хоз. работ.").arg(statement.monthTitle().toLower());
}

QVector<ShownRow> shownRows(const Statement& st)
{
    QVector<ShownRow> out;
    // An empty statement gives just one Empty row carrying emptyText.
    if (st.isEmpty()) {
        ShownRow r;
        r.style = ShownRow::Empty;
        r.title = emptyText(st);
        out.append(r);
        return out;
    }
    // Each section title goes in once, before the section's first line; readMonth appends piece
    // lines before typed ones, so each section is one run.
    bool pieceTitle = false, typedTitle = false;
    for (int i = 0; i < st.lines.size(); ++i) {
        const Line& l = st.lines.at(i);
        if (l.section == Section::Piece && !pieceTitle) {
            out.append({ShownRow::SectionTitle, QStringLiteral("Сдельная работа")});
            pieceTitle = true;
        }
        if (l.section == Section::Typed && !typedTitle) {
            out.append({ShownRow::SectionTitle, QStringLiteral("Хоз. работы и ср. сдельная")});
            typedTitle = true;
        }
        ShownRow r;
        // The index into st.lines lets a shown row lead back to its Line, for instance for
        // belongsTo.
        r.line = i;
        r.style = l.level == Level::Line ? ShownRow::Line : l.level == Level::Subtotal ? ShownRow::Subtotal : ShownRow::Total;
        r.hours = hoursText(l.hours);
        r.amount = moneyText(l.amount);
        // net is the amount divided by the 1.2 coefficient, rounded as withoutCoefficient rounds.
        r.net = moneyText(withoutCoefficient(l.amount));
        if (l.section == Section::Piece) {
            r.good = decimalComma(l.good);
            r.rejects = decimalComma(l.rejects);
            switch (l.level) {
            case Level::Line:
                r.title = l.productName;
                r.operation = l.operationName;
                r.colour = colourText(l.colour);
                // A group whose price is NULL has an empty price key and shows no price.
                r.price = l.priceKey.isEmpty() ? QString() : PriceRule::displayText(l.price);
                break;
            case Level::Subtotal: r.title = QStringLiteral("Итого: ") + l.shiftTitle(); break;
            case Level::Total: r.title = QStringLiteral("Итого сдельная"); break;
            }
        } else {
            r.note = noteOf(l);
            switch (l.level) {
            case Level::Line:
                r.title = l.typedTitle();
                r.price = l.priceKey.isEmpty() ? QString() : PriceRule::displayText(l.price);
                break;
            case Level::Subtotal: r.title = QStringLiteral("Итого: ") + l.typedTitle(); break;
            // A typed total's title has no night mark and is lowercased after "Итого ".
            case Level::Total: r.title = QStringLiteral("Итого ") + l.typedTitle().toLower(); break;
            }
        }
        out.append(r);
    }
    return out;
}

QVector<ShownTotal> shownTotals(const Statement& st)
{
    // Six rows in a fixed order; each money row shows this month, its value without the
    // coefficient, the previous month and the signed change, with the TotalKind whose records back
    // it. The hours row has no net value, and the per-hour row compares the timesheet's pay per
    // hour.
    const Totals& now = st.totals;
    const Totals& before = st.previous;
    auto money = [](const QString& title, Kopecks value, Kopecks previous, TotalKind records) {
        return ShownTotal{title, moneyText(value), moneyText(withoutCoefficient(value)), moneyText(previous),
                          signedMoney(value - previous), records};
    };
    return {
        money(QStringLiteral("Сдельная"), now.piece, before.piece, TotalKind::Piece),
        money(QStringLiteral("Хоз. работы"), now.maintenance, before.maintenance, TotalKind::Maintenance),
        money(QStringLiteral("Ср. сдельная"), now.average, before.average, TotalKind::Average),
        money(QStringLiteral("Всего начислено"), now.all(), before.all(), TotalKind::All),
        ShownTotal{QStringLiteral("Всего часов"), hoursText(now.allHours()), QString(), hoursText(before.allHours()),
                   signedHours(now.allHours() - before.allHours()), TotalKind::All},
        money(QStringLiteral("Сдельная за 1 ч."), now.perHour, before.perHour, TotalKind::Piece),
    };
}

} // namespace PayStatement
