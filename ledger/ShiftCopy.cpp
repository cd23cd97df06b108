/*
 * Reads earlier shift records back so that a new shift can be filled from them. lastDayBefore
 * finds the latest earlier date that has shown records of a shift. rows loads the records of one
 * date as ShiftBatch rows, joined to worker, product and operation names, with each operation's
 * lowest norm price as it stands at the time of the read. Each function opens and closes its own
 * Dataset on dm.ADO_DB, so the two share no state; rows takes any date, such as the one
 * lastDayBefore returns.
 */
#include "ledger/ShiftCopy.h"
#include "db/Dataset.h"
#include "db/SharedSql.h"
#include "db/TDataModule6.h"
#include "ledger/RecordEntry.h"

namespace ShiftCopy {

std::optional<QDate> lastDayBefore(TDataModule6& dm, const QDate& date, int shift)
{
    Dataset q(dm.ADO_DB, QStringLiteral("shift_copy_day"));
    // The comparison is strictly before :data, so the given date itself is never returned. Records
    // carrying the hidden mark are left out through ok<>:ok.
    q.setSql(QStringLiteral("select max(data) as day from accounts_dep.smena where smena=:smena and data < :data and ok<>:ok"));
    q.setParam(QStringLiteral("smena"), shift);
    q.setParam(QStringLiteral("data"), date);
    q.setParam(QStringLiteral("ok"), SharedSql::hiddenMark());
    q.open();
    std::optional<QDate> day;
    // max() over no matching rows still yields one row with a NULL day, so the null check is what
    // turns "no earlier day" into an empty optional.
    if (!q.isEmpty() && !q.field(QStringLiteral("day")).isNull())
        day = q.field(QStringLiteral("day")).asDate();
    q.close();
    return day;
}

QVector<ShiftBatch::Row> rows(TDataModule6& dm, const QDate& date, int shift, bool withNumbers)
{
    Dataset q(dm.ADO_DB, QStringLiteral("shift_copy_rows"));
    // cena is a correlated subquery: the minimum price over the operation's norms at the time of
    // reading, not a price stored with the old record, and NULL when the operation has no norm.
    // The case maps naimen 0 to one product-type label and any other value to the other. The order
    // by fixes the order in which the copied rows appear.
    q.setSql(QStringLiteral(
        "select s.w_id, p.fio, s.i_id, i.marka, s.o_id, v.vid, "
        "(case o.naimen when 0 then 'Готовая продукция' else 'Заготовки' end) as nmn, "
        "s.color, s.time, s.kol_vo::numeric as kol_vo, s.brak, "
        "(select min(n.price)::numeric from accounts_dep.norm n where n.o_id = s.o_id) as cena "
        "from accounts_dep.smena s "
        "join accounts_dep.person p on p.id = s.w_id "
        "join accounts_dep.izdel i on i.id = s.i_id "
        "join accounts_dep.oper o on o.id = s.o_id "
        "join accounts_dep.vid_oper v on v.id = o.vid "
        "where s.smena = :smena and s.data = :data and s.ok <> :ok "
        "order by p.fio, i.marka, v.vid, o.naimen, s.color, s.id"));
    q.setParam(QStringLiteral("smena"), shift);
    q.setParam(QStringLiteral("data"), date);
    q.setParam(QStringLiteral("ok"), SharedSql::hiddenMark());
    q.open();
    QVector<ShiftBatch::Row> result;
    for (q.first(); !q.eof(); q.next()) {
        ShiftBatch::Row r;
        r.worker = q.field(QStringLiteral("w_id")).asInt();
        r.workerName = q.field(QStringLiteral("fio")).asTrimmed();
        r.product = q.field(QStringLiteral("i_id")).asInt();
        r.operation = q.field(QStringLiteral("o_id")).asInt();
        // The text is "mark; kind; type". It is built before the colour step because
        // RecordEntry::isPainting decides from this text whether a colour is kept.
        r.operationText = q.field(QStringLiteral("marka")).asTrimmed() + QStringLiteral("; ")
            + q.field(QStringLiteral("vid")).asTrimmed() + QStringLiteral("; ") + q.field(QStringLiteral("nmn")).asTrimmed();
        // priced tells a missing norm apart from a real price. listPrice is 0 in both the unpriced
        // case and a zero price, so only priced distinguishes them.
        r.priced = !q.field(QStringLiteral("cena")).isNull();
        r.listPrice = r.priced ? q.field(QStringLiteral("cena")).asFloat() : 0;
        const int colour = q.field(QStringLiteral("color")).asInt();
        // A colour is kept only for a painting operation and only when it is nonzero. For example,
        // colour 5 on a painting operation gives "5", while colour 0, or any colour on another
        // operation, gives an empty string.
        r.colour = RecordEntry::isPainting(r.operationText) && colour != 0 ? QString::number(colour) : QString();
        // Without withNumbers, hours, quantity and rejects keep their default empty strings, so
        // the copied row carries only who, what and the colour.
        if (withNumbers) {
            r.hours = QString::number(q.field(QStringLiteral("time")).asInt());
            // kol_vo is cast to numeric in the query, so it is passed as a raw value to
            // RecordEntry::quantityText rather than read as an int like time and brak.
            r.quantity = RecordEntry::quantityText(q.field(QStringLiteral("kol_vo")).value());
            r.rejects = QString::number(q.field(QStringLiteral("brak")).asInt());
        }
        result << r;
    }
    q.close();
    return result;
}

} // namespace ShiftCopy
