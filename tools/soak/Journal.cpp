/*
 * Writes and reads the tab-separated journals of the load copies and turns them into what the
 * smena and fatigue tables must hold. Writer appends one cleaned line per call and flushes it, so
 * a copy that is killed leaves every earlier line whole. shiftContent and maintenanceContent build
 * the same '|'-joined texts that the two SQL queries build on the server, so a record read back
 * can be compared as plain text. read walks each journal's T, R, D and S lines into Expectations
 * with a tally, and compare then sets those expectations against the records present after the
 * run.
 */
#include "tools/soak/Journal.h"

#include <QTextStream>

namespace Journal {

Writer::Writer(const QString& path) : m_file(path)
{
    // Append mode lets a copy that opens the same path again add to its journal rather than
    // overwrite it; a failed open is not reported here but through isOpen.
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void Writer::write(const QStringList& fields)
{
    // Tabs and newlines inside a field would break read's split into lines and fields, so each
    // becomes a space: a field "a\tb" is written as "a b".
    QStringList clean;
    for (QString f : fields)
        clean << f.replace(u'\t', u' ').replace(u'\n', u' ');
    m_file.write((clean.join(u'\t') + u'\n').toUtf8());
    // Flushing each line means a copy killed mid-action leaves its T line on disk, which read then
    // counts as untold.
    m_file.flush();
}

QString shiftContent(int worker, int shift, const QString& isoDate, int operation, int product, int colour,
                     qlonglong quantity, int rejects, int hours, double price, const QString& mark)
{
    return QStringList{QString::number(worker), QString::number(shift), isoDate, QString::number(operation),
                       QString::number(product), QString::number(colour), QString::number(quantity),
                       QString::number(rejects), QString::number(hours), QString::number(price, 'f', 4), mark}
        .join(u'|');
}

QString maintenanceContent(int worker, int kind, qlonglong group, const QString& isoDate, int hours, bool dayOff,
                           bool night, qint64 priceUnits)
{
    // Kind 7778 writes "*" in place of the price, matching the SQL case branch; otherwise the
    // units are ten-thousandths with the remainder zero-padded to four digits, so 123456 gives
    // "12.3456" and 5 gives "0.0005".
    const QString price = kind == 7778 ? QStringLiteral("*")
                                       : QStringLiteral("%1.%2").arg(priceUnits / 10000).arg(priceUnits % 10000, 4, 10, QChar(u'0'));
    return QStringList{QString::number(worker), QString::number(kind), QString::number(group), isoDate,
                       QString::number(hours), QString::number(dayOff ? 1 : 0), QString::number(night ? 1 : 0), price}
        .join(u'|');
}

QString shiftContentSql()
{
    // The field order and formats must match shiftContent exactly: coalesce gives colour 0 where
    // shiftContent would get 0, and the FM pattern gives four decimals with no padding, like
    // QString::number(price, 'f', 4).
    return QStringLiteral(
        "select id, concat_ws('|', w_id, smena, to_char(data, 'YYYY-MM-DD'), o_id, i_id, coalesce(color, 0), kol_vo, "
        "brak, \"time\", to_char(cena::numeric, 'FM999999990.0000'), ok) as content from accounts_dep.smena");
}

QString maintenanceContentSql()
{
    return QStringLiteral(
        "select id, concat_ws('|', id_p, id_o, id_nom, to_char(d_date, 'YYYY-MM-DD'), cnt, i_holiday, i_night, "
        "case when id_o = 7778 then '*' else to_char(price, 'FM999999990.0000') end) as content from accounts_dep.fatigue");
}

namespace {

// The last T line of one journal while it waits for its R line; open goes false once an R line
// answers it.
struct Pending {
    QString action, table, before, after;
    int id = 0;
    bool open = false;
};

// Only these two tables have records checked against the database; actions on other tables are
// only counted.
bool isRecordAction(const Pending& p) { return p.table == QLatin1String("smena") || p.table == QLatin1String("fatigue"); }

// An action whose outcome was never told: an insert (id 0) leaves its content as a row that may or
// may not exist, and an update or delete leaves either the before or the after content allowed.
void untold(Expectations& e, const Pending& p)
{
    ++e.tally.untold;
    if (!isRecordAction(p))
        return;
    if (p.id == 0)
        e.untoldInserts[p.table] << p.after;
    else
        e.records[p.table][p.id] = {p.before, p.after};
}

} // namespace

Expectations read(const QStringList& journals)
{
    Expectations e;
    for (const QString& text : journals) {
        // Pending starts fresh for each journal text, so an open action never carries into another
        // copy's journal.
        Pending p;
        const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            const QStringList f = line.split(u'\t');
            const QString kind = f.value(0);
            if (kind == QLatin1String("T") && f.size() >= 7) {
                // A new T line while the previous action is still open means that action never got
                // its R line, so it is untold.
                if (p.open)
                    untold(e, p);
                // The T fields are: kind, n, action, table, id, before, after; so f[4] is the id
                // and f[5], f[6] are before and after.
                p = {f[2], f[3], f[5], f[6], f[4].toInt(), true};
                ++e.tally.actions;
            } else if (kind == QLatin1String("R") && f.size() >= 3 && p.open) {
                const QString outcome = f[2];
                p.open = false;
                if (outcome == QLatin1String("done") || outcome == QLatin1String("unchanged")) {
                    ++e.tally.done;
                    if (isRecordAction(p)) {
                        // A new record takes its key from the R line: "R 5 done 812" records id
                        // 812 with the after content and no alternative.
                        const int id = p.id != 0 ? p.id : f.value(3).toInt();
                        if (id <= 0)
                            e.tally.problems << QStringLiteral("a new record without its key: ") + line;
                        else
                            e.records[p.table][id] = {p.after, QString()};
                    }
                } else if (outcome == QLatin1String("duplicate")) {
                    ++e.tally.duplicates;
                } else if (outcome == QLatin1String("closed")) {
                    ++e.tally.closed;
                } else if (outcome == QLatin1String("gone")) {
                    ++e.tally.gone;
                } else if (outcome == QLatin1String("lost")) {
                    // A lost connection is handled like a killed copy: either state may stand.
                    untold(e, p);
                } else {
                    ++e.tally.errors;
                    // The error text is the R line's fifth field, or empty when the line has fewer
                    // fields.
                    e.tally.errorTexts << f.value(4);
                }
            } else if (kind == QLatin1String("D")) {
                // Deadlock lines only add to the count; they leave Pending as it is.
                ++e.tally.deadlocks;
            } else if (kind == QLatin1String("S") && f.size() >= 4) {
                // Read back after the server answered again: it must be one
                // of the two states the untold action could have left.
                Expected& x = e.records[f[1]][f[2].toInt()];
                // operator[] creates an empty entry for an id not seen before; only an entry with
                // an alternative (an untold action) is checked, and after the check the read-back
                // content is the only state expected.
                if (!x.other.isEmpty() && f[3] != x.content && f[3] != x.other)
                    e.tally.problems << QStringLiteral("%1 %2 read back half-written: %3 (before %4, after %5)")
                                            .arg(f[1], f[2], f[3], x.content, x.other);
                x = {f[3], QString()};
            }
        }
        if (p.open)
            untold(e, p);   // the copy ended (was killed) in the middle of it
    }
    return e;
}

QStringList compare(const Expectations& expected, const QHash<QString, QMap<int, QString>>& present)
{
    QStringList wrong;
    for (const QString& table : {QStringLiteral("smena"), QStringLiteral("fatigue")}) {
        const QMap<int, Expected> want = expected.records.value(table);
        const QMap<int, QString> have = present.value(table);
        for (auto it = want.begin(); it != want.end(); ++it) {
            // An id missing from the database reads as kNone, so an expected deletion "-" matches
            // an absent row.
            const QString is = have.value(it.key(), kNone);
            if (is != it->content && (it->other.isEmpty() || is != it->other))
                wrong << QStringLiteral("%1 %2: %3, expected %4%5")
                             .arg(table)
                             .arg(it.key())
                             .arg(is, it->content, it->other.isEmpty() ? QString() : QStringLiteral(" or ") + it->other);
        }
        // Records no copy was told it wrote: each must be an insert whose
        // outcome was never told, whole.
        QStringList untold = expected.untoldInserts.value(table);
        for (auto it = have.begin(); it != have.end(); ++it) {
            // Ids the journals name were already checked in the loop above.
            if (want.contains(it.key()))
                continue;
            // Each untold insert can account for only one extra row: it is removed once matched,
            // so two identical rows need two untold inserts.
            const qsizetype at = untold.indexOf(it.value());
            if (at >= 0)
                untold.removeAt(at);
            else
                wrong << QStringLiteral("%1 %2: %3, written though no copy was told so").arg(table).arg(it.key()).arg(it.value());
        }
    }
    return wrong;
}

} // namespace Journal
