/*
 * Turns entries of the accounts_dep.change_log audit table into readable lines of who, when, what
 * and how it changed. read pulls one joined row per logged JSON key, groups the rows by entry id,
 * and then has a Reader format each column listed by columnsOf. Catalog ids are resolved through
 * cached lookups, numbers and money are written with a decimal comma, and timesheet rows also get
 * their day columns. The public functions only build the WHERE clause and parameters for read; the
 * last three compare a month's state against its first closing.
 */
#include "ledger/ChangeHistory.h"
#include "db/Command.h"
#include "db/Dataset.h"
#include "db/TDataModule6.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QMap>

#include <algorithm>

namespace {

// A column as the windows title it; `kind` says how its value reads.
enum class Kind { Text, Number, Money, Date, Worker, Product, Operation, WorkKind, Group, Flag, Shift, ProductType };

// name is the JSON key in the logged old and new rows, title is the label written before the
// value, and kind chooses the formatting in Reader::value.
struct Column {
    const char* name;
    QString title;
    Kind kind;
};

// The columns a person reads, in the order the windows show them; other
// columns (stamps, document links, marks kept for the program) are left out.
const QVector<Column>& columnsOf(const QString& table)
{
    // Built once and keyed by table name. The column order here is the order in which parts appear
    // in an entry's change text.
    static const QHash<QString, QVector<Column>> columns{
        {QStringLiteral("smena"),
         {{"data", QStringLiteral("Дата"), Kind::Date},
          {"smena", QStringLiteral("Смена"), Kind::Shift},
          {"w_id", QStringLiteral("ФИО"), Kind::Worker},
          {"i_id", QStringLiteral("Изделие"), Kind::Product},
          {"o_id", QStringLiteral("Операция"), Kind::Operation},
          {"time", QStringLiteral("Часы"), Kind::Number},
          {"kol_vo", QStringLiteral("Кол-во"), Kind::Number},
          {"brak", QStringLiteral("Брак"), Kind::Number},
          {"cena", QStringLiteral("Цена"), Kind::Money},
          {"prize", QStringLiteral("Премия (%)"), Kind::Number},
          {"ok", QStringLiteral("Принято"), Kind::Text}}},
        {QStringLiteral("fatigue"),
         {{"d_date", QStringLiteral("Дата"), Kind::Date},
          {"id_p", QStringLiteral("ФИО"), Kind::Worker},
          {"id_o", QStringLiteral("Вид работ"), Kind::WorkKind},
          {"id_nom", QStringLiteral("Группа"), Kind::Group},
          {"i_smena", QStringLiteral("Смена"), Kind::Number},
          {"cnt", QStringLiteral("Кол-во"), Kind::Number},
          {"price", QStringLiteral("Цена"), Kind::Money},
          {"i_holiday", QStringLiteral("Выходной"), Kind::Flag},
          {"i_night", QStringLiteral("Ночь"), Kind::Flag}}},
        {QStringLiteral("oper"),
         {{"vid", QStringLiteral("Операция"), Kind::WorkKind},
          {"i_id", QStringLiteral("Изделие"), Kind::Product},
          {"naimen", QStringLiteral("Тип"), Kind::ProductType},
          {"cena_new", QStringLiteral("Цена"), Kind::Money},
          {"cena_old", QStringLiteral("Прежняя цена"), Kind::Money}}},
        {QStringLiteral("norm"),
         {{"o_id", QStringLiteral("Операция"), Kind::Operation},
          {"norma", QStringLiteral("Норма"), Kind::Number},
          {"price", QStringLiteral("Цена"), Kind::Money},
          {"prize", QStringLiteral("Премия, %"), Kind::Number}}},
        {QStringLiteral("vid_oper"), {{"vid", QStringLiteral("Вид операции"), Kind::Text}}},
        {QStringLiteral("closed_month"), {{"closed_by", QStringLiteral("Компьютер"), Kind::Text}}},
    };
    // Only the fixed columns of h_tabel are listed here; read adds its day columns d1..d31 itself.
    static const QVector<Column> timesheet = [] {
        QVector<Column> c{{"w_id", QStringLiteral("ФИО"), Kind::Worker},
                          {"smena", QStringLiteral("Смена"), Kind::Number},
                          {"i_type", QStringLiteral("Вид работ"), Kind::WorkKind},
                          {"i_night", QStringLiteral("Ночь"), Kind::Flag}};
        return c;
    }();
    // An unknown table gets no columns, so its entries show only the month, reason or placeholder
    // parts that read adds.
    static const QVector<Column> none;
    if (table == QStringLiteral("h_tabel"))
        return timesheet;
    const auto it = columns.find(table);
    return it == columns.end() ? none : *it;
}

// Used only for month names in closed_month entries.
const QLocale& russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

// An exact decimal as the windows write it: decimal comma, no trailing
// zeros (money keeps two places).
QString decimalText(const QString& raw, bool money)
{
    QString text = raw.trimmed();
    bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    // For example, "-1234567.500" gives whole "1234567" and fraction "500", which trims to "5". As
    // a number it is written "-1 234 567,5", as money "-1 234 567,50".
    QString whole = text.section(u'.', 0, 0);
    QString fraction = text.contains(u'.') ? text.section(u'.', 1) : QString();
    // The whole part must be non-empty, so ".5" is also returned as stored.
    bool digits = !whole.isEmpty() && std::all_of(whole.begin(), whole.end(), [](QChar c) { return c.isDigit(); })
        && std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c.isDigit(); });
    if (!digits)
        return raw;   // an exponent or a word: as stored
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (money)
        while (fraction.size() < 2)
            fraction.append(u'0');
    QString grouped;
    for (int i = 0; i < whole.size(); ++i) {
        // A no-break space goes before each digit that has a multiple of three digits from itself
        // to the end: "1234567" becomes 1 234 567.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(QChar(0x00A0));
        grouped.append(whole.at(i));
    }
    return (negative ? QStringLiteral("-") : QString()) + grouped + (fraction.isEmpty() ? QString() : u',' + fraction);
}

class Reader {
public:
    explicit Reader(TDataModule6& dm) : m_dm(dm) {}

    // A null value reads "пусто" whatever the kind. A Flag reads "да" for anything other than "0".
    // A Date takes the first ten characters as yyyy-MM-dd and falls back to the raw text when they
    // don't parse.
    QString value(const QString& table, const Column& column, const QVariant& raw)
    {
        if (raw.isNull())
            return QStringLiteral("пусто");
        const QString text = raw.toString().trimmed();
        switch (column.kind) {
        case Kind::Text:
            return text.isEmpty() ? QStringLiteral("пусто") : QStringLiteral("«%1»").arg(text);
        case Kind::Number:
            return decimalText(text, false);
        case Kind::Money:
            return decimalText(text, true);
        case Kind::Date: {
            const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
            return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : text;
        }
        case Kind::Flag:
            return text == QStringLiteral("0") ? QStringLiteral("нет") : QStringLiteral("да");
        case Kind::Shift:
            return text;
        case Kind::ProductType:
            return text == QStringLiteral("0") ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
        case Kind::Worker:
            return name(QStringLiteral("select fio as name from accounts_dep.person where id=:id"), text);
        case Kind::Product:
            return name(QStringLiteral("select marka as name from accounts_dep.izdel where id=:id"), text);
        case Kind::Operation:
            return name(QStringLiteral("select vo.vid as name from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id=o.vid "
                                       "where o.id=:id"),
                        text);
        case Kind::WorkKind:
            return name(QStringLiteral("select vid as name from accounts_dep.vid_oper where id=:id"), text);
        case Kind::Group:
            return name(QStringLiteral("select s_caption as name from cmn_classifier.item where id=:id"), text);
        }
        Q_UNUSED(table);
        return text;
    }

private:
    // The name of a catalog entry; "№ 12" when it is gone.
    QString name(const QString& sql, const QString& id)
    {
        // The query is part of the key, so the same id in different catalogs is cached separately.
        // A miss is cached too, so each key is looked up at most once per Reader.
        const QString key = sql + u'\n' + id;
        if (const auto it = m_names.find(key); it != m_names.end())
            return *it;
        bool ok = false;
        // Text that is not a number skips the query and keeps the "№" fallback.
        const qlonglong number = id.toDouble(&ok);
        QString found = QStringLiteral("№ %1").arg(id);
        if (ok) {
            Dataset q(m_dm.ADO_DB);
            q.setSql(sql);
            q.setParam(QStringLiteral("id"), number);
            q.open();
            // An entry that exists but has a blank name also keeps the fallback.
            if (!q.isEmpty() && !q.field(QStringLiteral("name")).asTrimmed().isEmpty())
                found = q.field(QStringLiteral("name")).asTrimmed();
        }
        m_names.insert(key, found);
        return found;
    }

    TDataModule6& m_dm;
    // Lives only as long as one read call, so names are fetched fresh on each read.
    QHash<QString, QString> m_names;
};

QString whatText(const QString& table, const QString& action, const QString& context)
{
    // Any action other than insert or update is worded as a delete.
    const int a = action == QStringLiteral("insert") ? 0 : action == QStringLiteral("update") ? 1 : 2;
    auto pick = [a](const char* inserted, const char* updated, const char* deleted) {
        return QString::fromUtf8(a == 0 ? inserted : a == 1 ? updated : deleted);
    };
    QString what;
    if (table == QStringLiteral("smena"))
        what = pick("Запись добавлена", "Запись изменена", "Запись удалена");
    else if (table == QStringLiteral("fatigue"))
        what = pick("Запись хоз. работ добавлена", "Запись хоз. работ изменена", "Запись хоз. работ удалена");
    else if (table == QStringLiteral("h_tabel"))
        what = pick("Строка табеля добавлена", "Табель изменён", "Строка табеля удалена");
    else if (table == QStringLiteral("oper"))
        what = pick("Операция добавлена", "Операция изменена", "Операция удалена");
    else if (table == QStringLiteral("norm"))
        what = pick("Норма добавлена", "Норма изменена", "Норма удалена");
    else if (table == QStringLiteral("vid_oper"))
        what = pick("Вид операции добавлен", "Вид операции изменён", "Вид операции удалён");
    else if (table == QStringLiteral("closed_month"))
        what = pick("Месяц закрыт", "Закрытие месяца изменено", "Месяц открыт");
    else
        what = table + u' ' + action;
    // Only the contexts "rebuild" and "fix" add a suffix; others leave the wording plain.
    if (context == QStringLiteral("rebuild"))
        what += QStringLiteral(" (перестроение табеля)");
    else if (context == QStringLiteral("fix"))
        what += QStringLiteral(" (исправление табеля)");
    return what;
}

// The columns of one entry, as read from the log: old and new text values.
struct RawEntry {
    ChangeHistory::Entry entry;
    QString action;
    QString context;
    QString reason;
    QDate day;
    QMap<QString, QPair<QVariant, QVariant>> values;
};

// The lateral join yields one row per key of new_row, or of old_row when new_row is null. The left
// join keeps an entry with no keys as a single row whose key is null. %1 takes the caller's
// condition on alias l.
const QString kSelect = QStringLiteral(
    "select l.id, to_char(l.at, 'DD.MM.YYYY HH24:MI') as at_text, l.actor, l.table_name, l.row_id, l.action, l.context, "
    "l.reason, l.day, k.key, l.old_row->>k.key as old_value, l.new_row->>k.key as new_value "
    "from accounts_dep.change_log l "
    "left join lateral jsonb_object_keys(coalesce(l.new_row, l.old_row)) as k(key) on true "
    "where %1 order by l.at desc, l.id desc");

// Runs in two phases. All log rows are grouped first and the dataset is closed, and only then are
// catalog names looked up and text built. When day is positive, a timesheet entry shows only that
// day's column.
QVector<ChangeHistory::Entry> read(TDataModule6& dm, const QString& where, const QVariantMap& params, int day = 0)
{
    Dataset q(dm.ADO_DB);
    q.setSql(kSelect.arg(where));
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    QVector<RawEntry> raw;
    for (q.first(); !q.eof(); q.next()) {
        const qlonglong id = q.field(QStringLiteral("id")).asLongLong();
        // All rows of one entry share the same (at, id), so the ordering keeps them adjacent and a
        // change of id starts a new entry.
        if (raw.isEmpty() || raw.last().entry.id != id) {
            RawEntry r;
            r.entry.id = id;
            r.entry.when = q.field(QStringLiteral("at_text")).asString();
            r.entry.who = q.field(QStringLiteral("actor")).asString();
            r.entry.table = q.field(QStringLiteral("table_name")).asString();
            r.entry.rowId = q.field(QStringLiteral("row_id")).asLongLong();
            r.action = q.field(QStringLiteral("action")).asString();
            r.context = q.field(QStringLiteral("context")).asString();
            r.reason = q.field(QStringLiteral("reason")).asString();
            r.day = q.field(QStringLiteral("day")).asDate();
            raw.append(r);
        }
        // A null key means an entry without columns: only its header fields are kept.
        if (!q.field(QStringLiteral("key")).isNull())
            raw.last().values.insert(q.field(QStringLiteral("key")).asString(),
                                     {q.field(QStringLiteral("old_value")).value(), q.field(QStringLiteral("new_value")).value()});
    }
    q.close();

    Reader reader(dm);
    QVector<ChangeHistory::Entry> entries;
    for (RawEntry& r : raw) {
        QStringList parts;
        const QVector<Column>& columns = columnsOf(r.entry.table);
        auto describe = [&](const Column& c, const QString& title) {
            const auto it = r.values.find(QString::fromLatin1(c.name));
            if (it == r.values.end())
                return;
            if (r.action == QStringLiteral("update"))
                parts << QStringLiteral("%1: %2 → %3")
                             .arg(title, reader.value(r.entry.table, c, it->first), reader.value(r.entry.table, c, it->second));
            else {
                // An insert shows the new value and a delete shows the old one.
                const QVariant& v = r.action == QStringLiteral("insert") ? it->second : it->first;
                // A timesheet row's key columns that its kind of row leaves at 0.
                if (r.entry.table == QStringLiteral("h_tabel") && v.toString() == QStringLiteral("0"))
                    return;
                parts << QStringLiteral("%1 %2").arg(title, reader.value(r.entry.table, c, v));
            }
        };
        for (const Column& c : columns)
            describe(c, c.title);
        if (r.entry.table == QStringLiteral("h_tabel")) {
            // The day columns: "Часы за 05.03.2026"; a day's view keeps its own day.
            for (int d = 1; d <= 31; ++d) {
                if (day > 0 && d != day)
                    continue;
                // A day the month does not have, such as 31 in April, or an entry without a valid
                // day, falls back to the "-е" form.
                const QString title = r.day.isValid() && QDate(r.day.year(), r.day.month(), d).isValid()
                    ? QStringLiteral("Часы за %1").arg(QDate(r.day.year(), r.day.month(), d).toString(QStringLiteral("dd.MM.yyyy")))
                    : QStringLiteral("Часы за %1-е").arg(d);
                const QByteArray name = QByteArray("d") + QByteArray::number(d);
                const Column c{name.constData(), title, Kind::Number};
                // Updates bypass this filter: describe shows any day column the update carries,
                // even one set to 0.
                if (r.action != QStringLiteral("update")) {
                    // A whole row: its days with hours only.
                    const auto it = r.values.find(QString::fromLatin1(name));
                    if (it == r.values.end())
                        continue;
                    const QVariant& v = r.action == QStringLiteral("insert") ? it->second : it->first;
                    if (v.isNull() || v.toString() == QStringLiteral("0"))
                        continue;
                }
                describe(c, title);
            }
            // With a day chosen, an update that produced no part (no fixed column and not that
            // day) is dropped.
            if (day > 0 && parts.isEmpty() && r.action == QStringLiteral("update"))
                continue;   // a change of other days
        }
        if (r.entry.table == QStringLiteral("closed_month")) {
            // row_id holds year * 100 + month, the same code everReopened queries. For example,
            // 202603 gives month 3, so the text is the lowercase Russian name of March followed by
            // 2026. A code outside 1–12 is shown as the plain number.
            const qlonglong ym = r.entry.rowId;
            parts.prepend(ym % 100 >= 1 && ym % 100 <= 12
                              ? russian().standaloneMonthName(int(ym % 100)).toLower() + u' ' + QString::number(ym / 100)
                              : QString::number(ym));
        }
        // An update that touched only unlisted columns still gets a visible change text.
        if (r.action == QStringLiteral("update") && parts.isEmpty())
            parts << QStringLiteral("служебные поля");
        QString change = parts.join(QStringLiteral("; "));
        // A closed_month delete shows the month alone, because whatText already words it as a
        // reopening.
        if (r.action == QStringLiteral("delete") && r.entry.table != QStringLiteral("closed_month"))
            change = QStringLiteral("Было: ") + change;
        if (!r.reason.isEmpty())
            change += QStringLiteral("; причина: %1").arg(r.reason);
        r.entry.change = change;
        r.entry.what = whatText(r.entry.table, r.action, r.context);
        entries.append(r.entry);
    }
    return entries;
}

// An entry of a record dated in a period: by its date after the change
// (a delete: before), or by the date an update moved it from. Both are
// indexed, so that the log of years is not read whole.
QString inPeriod(const QString& from, const QString& to, const QString& fromText, const QString& toText)
{
    // The old row's date is compared as text in byte order, so ISO strings order like dates:
    // "2026-03-15" falls between "2026-03-01" and "2026-04-01". The callers' subqueries alias the
    // log as c, which this clause relies on.
    return QStringLiteral("(c.day >= %1 and c.day < %2 or coalesce(c.old_row->>'data', c.old_row->>'d_date') COLLATE \"C\" >= %3 "
                          "and coalesce(c.old_row->>'data', c.old_row->>'d_date') COLLATE \"C\" < %4)")
        .arg(from, to, fromText, toText);
}

// ISO text of the first of the month, for comparisons against dates stored as JSON text.
QString monthStart(int year, int month)
{
    return QDate(year, month, 1).toString(Qt::ISODate);
}

} // namespace

namespace ChangeHistory {

void markContext(TDataModule6& dm, const QString& context)
{
    // The third argument true makes the setting local to the current transaction. It must
    // therefore be set inside the transaction whose writes it should accompany, and it is gone
    // after commit.
    Command set(dm.ADO_DB, QStringLiteral("select set_config('piecework.context', :context, true)"));
    set.setParam(QStringLiteral("context"), context);
    set.execute();
}

QVector<Entry> forShiftRecord(TDataModule6& dm, qlonglong id)
{
    // Entries of one shift record, newest first.
    return read(dm, QStringLiteral("l.table_name='smena' and l.row_id=:id"), {{QStringLiteral("id"), id}});
}

QVector<Entry> forMaintenanceRecord(TDataModule6& dm, qlonglong id)
{
    // Entries of one maintenance (fatigue) record, newest first.
    return read(dm, QStringLiteral("l.table_name='fatigue' and l.row_id=:id"), {{QStringLiteral("id"), id}});
}

QVector<Entry> forNorms(TDataModule6& dm, qlonglong operationId)
{
    // An update keeps only the changed columns: the norms of the operation
    // are those that stand on it now and those the log saw on it.
    return read(dm,
                QStringLiteral("((l.table_name='oper' and l.row_id=:op1) or (l.table_name='norm' and l.row_id in ("
                               "select id from accounts_dep.norm where o_id=:op2 union "
                               "select row_id from accounts_dep.change_log where table_name='norm' and "
                               "((new_row->>'o_id')::bigint=:op3 or (old_row->>'o_id')::bigint=:op4))))"),
                {{QStringLiteral("op1"), operationId},
                 {QStringLiteral("op2"), operationId},
                 {QStringLiteral("op3"), operationId},
                 {QStringLiteral("op4"), operationId}});
}

// Covers the key's month, or a single day [day, day + 1) when day is positive. A key with kind > 0
// describes a work-kind row fed by fatigue records and matched by kind and night. Any other key
// has i_type 0, may be narrowed by shift, and is fed by smena records.
QVector<Entry> forTimesheetRow(TDataModule6& dm, const TimesheetKey& key, int day)
{
    const QDate first(key.year, key.month, 1);
    QDate from = first;
    QDate to = first.addMonths(1);
    if (day > 0) {
        from = QDate(key.year, key.month, day);
        to = from.addDays(1);
    }
    const bool typed = key.kind > 0;
    QVariantMap params;
    int n = 0;
    // Every placeholder is bound once: a fresh name for each use.
    auto bind = [&](const QVariant& value) {
        // Each call yields a new :pN placeholder holding its value. The order of the numbers among
        // one arg call's arguments does not matter, because every name carries its own value.
        const QString name = QStringLiteral("p%1").arg(++n);
        params.insert(name, value);
        return u':' + name;
    };
    // The row's rows: those of the key now, and those the log saw inserted
    // or deleted under it (a rebuild writes the month's rows anew).
    auto rowKey = [&](const QString& col) {
        // col is a pattern with %1 for the column name, so the same key can be written against
        // live columns or against casts of logged JSON fields.
        QString k = QStringLiteral("%1 = %2 and %3 = %4 and %5 = %6")
                        .arg(col.arg(QStringLiteral("w_id")), bind(key.worker), col.arg(QStringLiteral("year")), bind(key.year),
                             col.arg(QStringLiteral("month")), bind(key.month));
        if (typed)
            k += QStringLiteral(" and %1 = %2 and %3 = %4")
                     .arg(col.arg(QStringLiteral("i_type")), bind(key.kind), col.arg(QStringLiteral("i_night")), bind(key.night));
        else {
            k += QStringLiteral(" and %1 = 0").arg(col.arg(QStringLiteral("i_type")));
            if (key.shift > 0)
                k += QStringLiteral(" and %1 = %2").arg(col.arg(QStringLiteral("smena")), bind(key.shift));
        }
        return k;
    };
    // The log stores the month's first day in day for h_tabel entries, so bind(first) finds
    // entries of the month. Updates are left out because rows whose key changed are not tracked
    // this way.
    const QString rows = QStringLiteral(
                             "select 'h_tabel'::text, id::bigint from accounts_dep.h_tabel where %1 union "
                             "select 'h_tabel', row_id from accounts_dep.change_log where table_name='h_tabel' and day=%2 "
                             "and action<>'update' and %3")
                             .arg(rowKey(QStringLiteral("%1")), bind(first),
                                  rowKey(QStringLiteral("(coalesce(new_row, old_row)->>'%1')::int")));
    // The records behind it: those of its worker and key in the period now,
    // and those the log saw there (deleted, moved out, moved to another
    // worker), by what their entries and current rows say.
    QString records;
    if (!typed) {
        // Prefers the logged old value, then the new value, then the current row's, so a record
        // moved to another worker is still found under the previous one.
        const QString c = QStringLiteral("coalesce(c.old_row->>'%1', c.new_row->>'%1', s.%1::text)");
        records = QStringLiteral("select 'smena'::text, id::bigint from accounts_dep.smena where w_id=%1 and data>=%2 and "
                                 "data<%3 %4 union "
                                 "select 'smena', c.row_id from accounts_dep.change_log c left join accounts_dep.smena s on s.id=c.row_id "
                                 "where c.table_name='smena' and %5::bigint=%6 and %7 %8")
                      .arg(bind(key.worker), bind(from), bind(to),
                           key.shift > 0 ? QStringLiteral("and smena=") + bind(key.shift) : QString(),
                           c.arg(QStringLiteral("w_id")), bind(key.worker), inPeriod(bind(from), bind(to), bind(from.toString(Qt::ISODate)), bind(to.toString(Qt::ISODate))),
                           key.shift > 0 ? QStringLiteral("and %1::int=%2").arg(c.arg(QStringLiteral("smena")), bind(key.shift))
                                         : QString());
    } else {
        const QString c = QStringLiteral("coalesce(c.old_row->>'%1', c.new_row->>'%1', f.%1::text)");
        // More than nine placeholders: the first arg call fills %1–%9 and the second fills
        // %10–%12.
        records = QStringLiteral("select 'fatigue'::text, id::bigint from accounts_dep.fatigue where id_p=%1 and id_o=%2 and "
                                 "i_night=%3 and d_date>=%4 and d_date<%5 union "
                                 "select 'fatigue', c.row_id from accounts_dep.change_log c left join accounts_dep.fatigue f on f.id=c.row_id "
                                 "where c.table_name='fatigue' and %6::numeric=%7 and %8::numeric=%9 and %10::int=%11 and %12")
                      .arg(bind(key.worker), bind(key.kind), bind(key.night), bind(from), bind(to), c.arg(QStringLiteral("id_p")),
                           bind(key.worker), c.arg(QStringLiteral("id_o")), bind(key.kind))
                      .arg(c.arg(QStringLiteral("i_night")), bind(key.night),
                           inPeriod(bind(from), bind(to), bind(from.toString(Qt::ISODate)), bind(to.toString(Qt::ISODate))));
    }
    // One list of (table, row) pairs, so that the log is reached through its
    // index on them.
    return read(dm, QStringLiteral("(l.table_name, l.row_id) in (%1 union %2)").arg(rows, records), params, day);
}

// When the month has never been closed, the subquery yields null and l.at > null is never true, so
// nothing is returned. from1/to1 are dates for l.day, while from2/to2 are ISO text for the JSON
// dates.
QVector<Entry> forMonthSinceFirstClosing(TDataModule6& dm, int year, int month)
{
    // The month's records and rows by the date they had before or have
    // after the change (a record moved out of the month counts).
    return read(dm,
                QStringLiteral(
                    "l.table_name in ('smena', 'fatigue', 'h_tabel', 'closed_month') and "
                    "l.at > (select closed_at from accounts_dep.month_first_closing where year=:y1 and month=:m1) and "
                    "(l.day >= :from1 and l.day < :to1 or "
                    "coalesce(l.old_row->>'data', l.old_row->>'d_date') COLLATE \"C\" >= :from2 and "
                    "coalesce(l.old_row->>'data', l.old_row->>'d_date') COLLATE \"C\" < :to2)"),
                {{QStringLiteral("y1"), year},
                 {QStringLiteral("m1"), month},
                 {QStringLiteral("from1"), QDate(year, month, 1)},
                 {QStringLiteral("to1"), QDate(year, month, 1).addMonths(1)},
                 {QStringLiteral("from2"), monthStart(year, month)},
                 {QStringLiteral("to2"), QDate(year, month, 1).addMonths(1).toString(Qt::ISODate)}});
}

QString firstClosingText(TDataModule6& dm, int year, int month)
{
    Dataset q(dm.ADO_DB);
    q.setSql(QStringLiteral("select to_char(closed_at, 'DD.MM.YYYY HH24:MI') as at_text from accounts_dep.month_first_closing "
                            "where year=:y and month=:m"));
    q.setParam(QStringLiteral("y"), year);
    q.setParam(QStringLiteral("m"), month);
    q.open();
    // Returns an empty string when the month has no first closing.
    return q.isEmpty() ? QString() : q.field(QStringLiteral("at_text")).asString();
}

bool everReopened(TDataModule6& dm, int year, int month)
{
    Dataset q(dm.ADO_DB);
    q.setSql(QStringLiteral("select count(*) as cnt from accounts_dep.change_log where table_name='closed_month' "
                            "and row_id=:ym and action='delete'"));
    // Month code as year * 100 + month: March 2026 gives 202603. A delete of that row is what
    // whatText calls reopening the month.
    q.setParam(QStringLiteral("ym"), qlonglong(year) * 100 + month);
    q.open();
    return q.field(QStringLiteral("cnt")).asInt() > 0;
}

QVector<PayDifference> payDifferenceSinceFirstClosing(TDataModule6& dm, int year, int month)
{
    Dataset q(dm.ADO_DB);
    // Compares the pay stored at first closing with the pay month_pay computes now. The full join
    // counts a worker found on only one side as 0, and only differing workers are kept. The exists
    // clause gives nothing for a month never closed. Amounts travel as text so decimalText keeps
    // them exact. Rows are sorted by name, then by worker id.
    q.setSql(QStringLiteral(
        "select coalesce(t.w_id, n.w_id) as w_id, p.fio, coalesce(t.pay, 0)::text as then_pay, "
        "coalesce(n.pay, 0)::text as now_pay, (coalesce(n.pay, 0) - coalesce(t.pay, 0))::text as diff "
        "from (select w_id, pay from accounts_dep.month_pay_at_closing where year=:y1 and month=:m1) t "
        "full join accounts_dep.month_pay(:y2, :m2) n on n.w_id=t.w_id "
        "left join accounts_dep.person p on p.id=coalesce(t.w_id, n.w_id) "
        "where coalesce(n.pay, 0) <> coalesce(t.pay, 0) "
        "and exists (select 1 from accounts_dep.month_first_closing where year=:y3 and month=:m3) "
        "order by p.fio, 1"));
    // Each value is bound under three names, since each placeholder is used once.
    for (const char* y : {"y1", "y2", "y3"})
        q.setParam(QString::fromLatin1(y), year);
    for (const char* m : {"m1", "m2", "m3"})
        q.setParam(QString::fromLatin1(m), month);
    q.open();
    QVector<PayDifference> out;
    for (q.first(); !q.eof(); q.next()) {
        PayDifference d;
        d.worker = q.field(QStringLiteral("w_id")).asInt();
        d.name = q.field(QStringLiteral("fio")).asTrimmed();
        if (d.name.isEmpty())
            d.name = QStringLiteral("№ %1").arg(d.worker);
        d.then = decimalText(q.field(QStringLiteral("then_pay")).asString(), true);
        d.now = decimalText(q.field(QStringLiteral("now_pay")).asString(), true);
        const QString diff = q.field(QStringLiteral("diff")).asString();
        // Zero differences are filtered out in SQL, so a non-negative diff is positive: "150.5"
        // becomes "+150,50" and "-20" becomes "-20,00".
        d.difference = (diff.startsWith(u'-') ? QString() : QStringLiteral("+")) + decimalText(diff, true);
        out.append(d);
    }
    return out;
}

} // namespace ChangeHistory
