/*
 * Assembles the SQL texts of the monthly timesheet and pay reports and binds their month
 * parameters; it runs no query itself. The money fragments pieceMoney, typedMoney and
 * piecePerHour, plus daySums, are concatenated into the pay statements, so each figure is computed
 * the same way in every statement. Each pay statement uses a fixed number of :d_date pairs, and
 * bindPayMonth must be called with that number: 3 pairs for hTabel0 and hTabelTyped, 4 for
 * hTabelAll.
 */
#include "ledger/TimesheetSql.h"
#include "db/Dataset.h"
#include "ledger/MonthRange.h"

#include <QStringList>

namespace TimesheetSql {

QString daySums()
{
    QStringList parts;
    // Always d1 through d31, whatever the month's length.
    for (int d = 1; d <= 31; ++d)
        parts << QStringLiteral("sum( h. d%1 ) as d%1").arg(d);
    return parts.join(QStringLiteral(" , "));
}

QString pieceMoney()
{
    // Good pieces (kol_vo minus brak) times the price stored on each record, summed and rounded to
    // kopecks.
    return QStringLiteral("sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)");
}

QString typedMoney()
{
    return QStringLiteral("sum(f.cnt*f.price)::numeric(10,2)");
}

QString piecePerHour()
{
    // When the worker has no hours in the month, the figure is 0 instead of a division by zero.
    // Otherwise it is piece money divided by total hours, also to two decimals.
    return QStringLiteral("case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
                          "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(s.time),0)::numeric(10,2) end");
}

QString hTabelPrint()
{
    QStringList sums;
    for (int d = 1; d <= 31; ++d)
        sums << QStringLiteral("sum(d%1) as sd%1").arg(d);
    // Rows are grouped by the person's caption, so timesheet rows of all persons sharing one
    // caption are summed into one line.
    return QStringLiteral("select person.s_caption fio,") + sums.join(u',')
        + QStringLiteral(" from accounts_dep.h_tabel, cmn_contractor.person person where "
                         "h_tabel.w_id=person.s_code::t_integer and month=:mnth and year=:yea group by fio order by fio");
}

QString hTabel0()
{
    // Each subquery takes its own pair of bounds: 1/2 for hours, 3/4 for piece money and 5/6 for
    // money per hour. An odd bound is the next month's first day, compared with <, and an even one
    // is the month's first day, compared with >=. Only timesheet rows with i_type 0 are listed.
    return QStringLiteral(
               "select p.s_caption fio, p.id,h.i_type, "
               "(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id) i_time, "
               "(select ")
        + pieceMoney()
        + QStringLiteral(" from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price, "
                         "(select ")
        + piecePerHour()
        + QStringLiteral(" from accounts_dep.smena s where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price, ")
        + daySums()
        + QStringLiteral(" from cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and h.month=:i_month "
                         "and h.w_id=p.id and i_type=0 group by p.id, p.s_caption, h.i_type order by fio");
}

QString hTabelTyped(int kind)
{
    const QString k = QString::number(kind);
    // kind is placed into both id_o filters and i_type, and rows are further split by i_night with
    // a day or night label. average_price here is typed money per unit of cnt. The first arg fills
    // %1 and %2 in one pass, and the tail's %1 is filled separately by its own arg(k).
    return QStringLiteral(
               "select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as s_night, h.i_night, "
               "(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) i_time, "
               "(select %2 from accounts_dep.fatigue f where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) f_price, "
               "(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "
               "from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) average_price, ")
               .arg(k, typedMoney())
        + daySums()
        + QStringLiteral(" from cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and h.month=:i_month "
                         "and h.w_id=p.id and i_type=%1 group by p.id, p.s_caption, h.i_type, h.i_night order by fio")
              .arg(k);
}

QString hTabelAll()
{
    // Uses eight bounds. Pairs 1/2 and 7/8 add shift hours to fatigue cnt, and pairs 3/4 and 5/6
    // add piece money to typed money. Each side is coalesced to 0, so a worker with records on
    // only one side still gets totals, and every i_type is included.
    return QStringLiteral(
               "select p.s_caption fio, p.id, "
               "coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and s.w_id=p.id),0)+ "
               "coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and f.d_date>=:d_date8 and f.id_p=p.id),0) i_time, "
               "coalesce((select ")
        + pieceMoney()
        + QStringLiteral(" from accounts_dep.smena s where s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ "
                         "coalesce((select ")
        + typedMoney()
        + QStringLiteral(" from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price, ")
        + daySums()
        + QStringLiteral(" from cmn_contractor.person p, accounts_dep.h_tabel h where h.year=:i_year and h.month=:i_month "
                         "and h.w_id=p.id group by p.id, p.s_caption order by fio");
}

QString price()
{
    // Only records with a positive price and a positive quantity count toward the footer total.
    return QStringLiteral("select sum((s.kol_vo-s.brak)*s.cena)::numeric(100,2) as price from accounts_dep.smena s "
                          "where s.data<:d_date1 and s.data>=:d_date2 and s.cena>0 and s.kol_vo>0");
}

QString priceTyped(int kind)
{
    return QStringLiteral("select sum(f.cnt*f.price)::numeric(100,2) as price from accounts_dep.fatigue f "
                          "where f.d_date<:d_date1 and f.d_date>=:d_date2 and f.cnt>0 and f.price>0 and f.id_o=%1")
        .arg(kind);
}

QString allPrice()
{
    // The sum of the shift and fatigue totals over bounds 1/2 and 3/4, each coalesced to 0 before
    // being added.
    return QStringLiteral(
        "select( (coalesce((select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where s.data<:d_date1 and "
        "s.data>=:d_date2 and s.cena>0 and s.kol_vo>0),0)+ coalesce((select sum(f.cnt*f.price) from accounts_dep.fatigue f "
        "where f.d_date<:d_date3 and f.d_date>=:d_date4 and f.cnt>0 and f.price>0),0))::numeric(20,2)) price");
}

QString qYear()
{
    return QStringLiteral("select distinct ht.year from accounts_dep.h_tabel ht order by year");
}

void bindPayMonth(Dataset& q, const MonthRange& month, int pairs)
{
    // Odd d_date* the next month's first day, even ones the month's first day.
    const bool known = month.year > 0;
    // With pairs 3, this binds d_date1, d_date3 and d_date5 to the next month's first day and
    // d_date2, d_date4 and d_date6 to this month's first day.
    for (int i = 1; i <= 2 * pairs; ++i) {
        const QDate bound = i % 2 == 1 ? month.next() : month.first();
        // When the year is 0, a typed NULL date is bound instead. A comparison with NULL matches
        // no row, so the statement reads nothing.
        q.setParam(QStringLiteral("d_date%1").arg(i), known ? QVariant(bound) : QVariant(QMetaType(QMetaType::QDate)));
    }
    q.setParam(QStringLiteral("i_month"), month.month);
    // i_month is bound even without a year, but the NULL year alone already makes every h_tabel
    // filter fail.
    q.setParam(QStringLiteral("i_year"), known ? QVariant(month.year) : QVariant(QMetaType(QMetaType::Int)));
}

void bindPrintMonth(Dataset& q, const MonthRange& month)
{
    q.setParam(QStringLiteral("mnth"), month.month);
    q.setParam(QStringLiteral("yea"), month.year);
}

} // namespace TimesheetSql
