/*
 * Runs one copy of the load test against the database, doing random actions until its time is up.
 * Run first reads a small shared working set: workers, priced operations, groups and the two
 * maintenance norm prices. exec then draws a roll per turn and calls one action. Every action goes
 * through act, which writes a T line, runs the body with deadlock retries and writes an R line.
 * After a lost connection, act reconnects and reads the record back, writing an S line. m_shift
 * and m_maintenance hold the copy's own records as last known to stand. Only these records are
 * changed or deleted, and they are updated only when the change is known to be applied.
 */
#include "tools/soak/Copy.h"

#include "tools/soak/Journal.h"
#include "tools/soak/Retry.h"

#include "db/ConnectionText.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ErrorSink.h"
#include "db/TDataModule6.h"
#include "ledger/MaintenanceEntry.h"
#include "ledger/MaintenanceJournal.h"
#include "ledger/MonthClosing.h"
#include "ledger/MonthRange.h"
#include "ledger/MonthRebuild.h"
#include "ledger/PriceRule.h"
#include "ledger/RecordEntry.h"

#include <QDateTime>
#include <QMap>
#include <QTextStream>
#include <QVector>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

namespace Copy {
namespace {

// The data module's own refusals are the copy's messages.
class Messages : public ErrorSink {
public:
    void showError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

// product is the operation's i_id. price is the smallest positive norm price rounded to four
// places, and painting is set when the operation kind's name contains КРАСКА.
struct Operation {
    int id = 0;
    int product = 0;
    double price = 0;
    bool painting = false;
};

// mark starts as "no" and is toggled by acceptShift; it is part of the journal content, so it must
// match what the database shows.
struct ShiftRecord {
    RecordEntry::Values values;
    QString mark = QStringLiteral("no");
};

// id carries the new key after a done insert and is 0 otherwise.
struct Outcome {
    QString what;     // done, duplicate, closed, gone, error, lost; after a lost one, what was read
                      // back: applied, not-applied, unknown
    int id = 0;
    QString text;
};

// The record's change stands: told so, or read back after the connection
// was lost during it.
bool applied(const Outcome& o) { return o.what == QLatin1String("done") || o.what == QLatin1String("applied"); }

class Run {
public:
    // m_messages is declared before m_dm, so it is constructed first and the reference handed to
    // the data module is valid.
    explicit Run(const Settings& s) : m_s(s), m_dm(m_messages), m_journal(s.journal), m_random(s.seed) {}

    int exec();

private:
    // Reading the copy's working set.
    template <typename Read>
    void rows(const QString& sql, Read read);
    bool prepare();

    // Uniform over 0..n-1, so n must be at least 1. exec reaches the actions that pick from
    // m_shift or m_maintenance only when that map is not empty.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // True with probability p; chance(0.6) is true about six times in ten.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    QDate someDay();

    QString content(const ShiftRecord& r) const;
    QString content(const MaintenanceEntry::Record& r) const;

    // One action: its journal lines, retried after a deadlock, a lost
    // connection waited out and the record it was about read back.
    Outcome act(const QString& action, const QString& table, int id, const QString& before, const QString& after,
                const std::function<Outcome()>& body);
    // Timestamped to the millisecond and tagged with the copy's index, so the stderr of several
    // copies can be merged.
    void say(const QString& text);
    std::optional<QString> readBack(const QString& table, int id);
    int lastKey(const QString& table);

    void addShift();
    void changeShift();
    void acceptShift();
    void deleteShift();
    void addMaintenance();
    void changeMaintenance();
    void deleteMaintenance();
    void rebuild();
    void averageRates();
    void closeAndReopen();

    Settings m_s;
    Messages m_messages;
    TDataModule6 m_dm;
    Journal::Writer m_journal;
    std::mt19937 m_random;
    // Numbers the actions; the same number ties an action's T, D and R lines together, and the
    // final count is printed.
    int m_seq = 0;
    std::chrono::steady_clock::time_point m_end;

    // The working set filled by prepare; each must be non-empty before the loop starts.
    QVector<int> m_workers;
    QVector<Operation> m_operations;
    QVector<qlonglong> m_groups;
    QMap<int, qint64> m_kindPrice;   // 7777, 7778 -> norm price in ten-thousandths
    QMap<int, ShiftRecord> m_shift;  // the copy's own records by key
    // The copy's maintenance records by key, as last known to stand.
    QMap<int, MaintenanceEntry::Record> m_maintenance;
};

template <typename Read>
void Run::rows(const QString& sql, Read read)
{
    Dataset q(m_dm.ADO_DB);
    q.setSql(sql);
    q.open();
    for (q.first(); !q.eof(); q.next())
        read(q);
}

bool Run::prepare()
{
    // Few workers and operations, the same for every copy: the copies meet
    // on the same timesheet rows and the same duplicate keys.
    rows(QStringLiteral("select id from accounts_dep.person order by id limit 12"),
         [&](Dataset& q) { m_workers << q.field(QStringLiteral("id")).asInt(); });
    // Only kinds below 7777 with a positive norm are taken, at most 40, ordered by id so every
    // copy gets the same list.
    rows(QStringLiteral(
             "select o.id, o.i_id, (select min(price)::numeric from accounts_dep.norm n where n.o_id = o.id and n.price > 0) as price, "
             "upper(v.vid) like '%КРАСКА%' as painting from accounts_dep.oper o join accounts_dep.vid_oper v on v.id = o.vid "
             "where o.vid < 7777 and exists (select 1 from accounts_dep.norm n where n.o_id = o.id and n.price > 0) "
             "order by o.id limit 40"),
         [&](Dataset& q) {
             // The boolean arrives as text, so both "1" and a value starting with t or T count as
             // painting.
             m_operations << Operation{q.field(QStringLiteral("id")).asInt(), q.field(QStringLiteral("i_id")).asInt(),
                                       PriceRule::round4(q.field(QStringLiteral("price")).asFloat()),
                                       q.field(QStringLiteral("painting")).asString() == QLatin1String("1")
                                           || q.field(QStringLiteral("painting")).asString().startsWith(u't', Qt::CaseInsensitive)};
         });
    rows(QStringLiteral("select id from cmn_classifier.item where id_level = 2 order by id limit 5"),
         [&](Dataset& q) { m_groups << q.field(QStringLiteral("id")).asLongLong(); });
    rows(QStringLiteral("select o.vid, min(n.price)::numeric as price from accounts_dep.oper o join accounts_dep.norm n on n.o_id = o.id "
                        "where o.vid in (7777, 7778) and n.price > 0 group by o.vid"),
         [&](Dataset& q) {
             // Stored in ten-thousandths, so a norm price of 12.5 becomes 125000.
             m_kindPrice[q.field(QStringLiteral("vid")).asInt()] = qRound64(q.field(QStringLiteral("price")).asFloat() * 10000);
         });
    // Both maintenance kinds 7777 and 7778 must have a price, or priceUnits would get nothing for
    // one of them.
    return !m_workers.isEmpty() && !m_operations.isEmpty() && !m_groups.isEmpty() && m_kindPrice.size() == 2;
}

QDate Run::someDay()
{
    const MonthRange first(m_s.year, m_s.month);
    const QDate from = first.first();
    // The offset range covers the chosen month and the one after, so records fall into both
    // months. For months of 31 and 30 days, pick(61) gives offsets 0..60.
    const int days = int(from.daysTo(first.next().addMonths(1)));
    return from.addDays(pick(days));
}

// Builds the same text form readBack returns, so a record read back can be compared with the
// before and after of an action.
QString Run::content(const ShiftRecord& r) const
{
    const RecordEntry::Key& k = r.values.key;
    return Journal::shiftContent(k.worker, k.shift, k.date.toString(Qt::ISODate), k.operation, k.product, k.colour,
                                 r.values.quantity, r.values.rejects, r.values.hours, r.values.price, r.mark);
}

QString Run::content(const MaintenanceEntry::Record& r) const
{
    return Journal::maintenanceContent(r.worker, r.kind, r.group, r.date.toString(Qt::ISODate), r.hours, r.dayOff, r.night,
                                       r.priceUnits);
}

void Run::say(const QString& text)
{
    std::fprintf(stderr, "%s копия %d: %s\n", qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                 m_s.index, qPrintable(text));
    std::fflush(stderr);
}

// The record's current content text, or nullopt when the row no longer exists.
std::optional<QString> Run::readBack(const QString& table, int id)
{
    const QString sql = (table == QLatin1String("smena") ? Journal::shiftContentSql() : Journal::maintenanceContentSql())
        + QStringLiteral(" where id = :id");
    Dataset q(m_dm.ADO_DB);
    q.setSql(sql);
    q.setParam(QStringLiteral("id"), id);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(QStringLiteral("content")).asString();
}

// currval is per session, so inserts by other copies between the insert and this read do not
// change the answer.
int Run::lastKey(const QString& table)
{
    // The key the insert of this session took from the table's sequence.
    Dataset q(m_dm.ADO_DB);
    q.setSql(QStringLiteral("select currval(pg_get_serial_sequence('accounts_dep.") + table + QStringLiteral("', 'id')) as id"));
    q.open();
    return q.field(QStringLiteral("id")).asInt();
}

Outcome Run::act(const QString& action, const QString& table, int id, const QString& before, const QString& after,
                 const std::function<Outcome()>& body)
{
    // The T line is written before any attempt, so an action cut off by a lost connection still
    // leaves its intent in the journal.
    const int seq = ++m_seq;
    m_journal.write({QStringLiteral("T"), QString::number(seq), action, table, QString::number(id), before, after});
    Outcome outcome;
    try {
        // Each deadlock writes a D line with the same number and retries the body, with a limit of
        // 5 passed to Retry; the body must therefore be repeatable.
        Retry::runRetrying([&] { outcome = body(); }, 5, [&](const QString& text) {
            m_journal.write({QStringLiteral("D"), QString::number(seq), text});
            say(QStringLiteral("взаимоблокировка, действие повторено: ") + text);
        });
    } catch (const MonthClosing::ClosedMonthError& e) {
        outcome = {QStringLiteral("closed"), 0, e.text()};
    } catch (const DbError& e) {
        // If the server still answers, the failure was a refusal: "deadlock" when the retries ran
        // out, else "error". Otherwise the connection was lost and the result is unknown.
        if (m_dm.connectionAnswers()) {
            outcome = {Retry::isDeadlock(e.text()) ? QStringLiteral("deadlock") : QStringLiteral("error"), 0, e.text()};
        } else {
            outcome = {QStringLiteral("lost"), 0, e.text()};
        }
    }
    // Every action gets exactly one R line, whatever happened, before any reconnecting.
    m_journal.write({QStringLiteral("R"), QString::number(seq), outcome.what, QString::number(outcome.id), outcome.text});
    if (outcome.what == QLatin1String("error") || outcome.what == QLatin1String("deadlock"))
        say(QStringLiteral("отказ: ") + outcome.text);
    // Only a lost outcome goes on to reconnect and read back.
    if (outcome.what != QLatin1String("lost"))
        return outcome;

    say(QStringLiteral("связь с сервером потеряна, действие прервано: ") + outcome.text);
    const auto wait = std::chrono::seconds(m_s.reconnectSeconds);
    // When the server does not come back within reconnectSeconds, the action stays "lost" and exec
    // carries on with the next turn.
    if (!Retry::reconnect(m_dm, std::chrono::duration_cast<std::chrono::milliseconds>(wait))) {
        say(QStringLiteral("сервер не ответил"));
        return outcome;
    }
    say(QStringLiteral("связь восстановлена"));
    // Adds and month actions have id 0, so nothing can be read back; a lost insert is never
    // tracked by the copy.
    if (id != 0) {
        // The action was never told: what it left is read back and is the
        // copy's knowledge from now on.
        try {
            const std::optional<QString> now = readBack(table, id);
            m_journal.write({QStringLiteral("S"), table, QString::number(id), now.value_or(Journal::kNone)});
            const QString is = now.value_or(Journal::kNone);
            // Compares the read text with the action's two states. For a lost delete, after is
            // kNone; a missing row also reads as kNone, so the outcome is "applied".
            outcome.what = is == after ? QStringLiteral("applied")
                           : is == before ? QStringLiteral("not-applied") : QStringLiteral("unknown");
            if (outcome.what == QLatin1String("unknown")) {
                // Neither state: the check says so; the copy leaves the record.
                m_shift.remove(id);
                m_maintenance.remove(id);
            }
        } catch (const DbError& e) {
            say(QStringLiteral("запись не прочитана: ") + e.text());
        }
    }
    return outcome;
}

void Run::addShift()
{
    // The key combines worker, operation, product, day, a shift of 1..4 and, for painting, a
    // colour of 0, 5 or 7. The small working set makes duplicate keys across copies likely.
    const Operation& op = m_operations[pick(int(m_operations.size()))];
    ShiftRecord r;
    RecordEntry::Values& v = r.values;
    v.key = {m_workers[pick(int(m_workers.size()))], op.id, op.product, someDay(), 1 + pick(4),
             op.painting ? (QVector<int>{0, 5, 7})[pick(3)] : 0};
    v.price = op.price;
    v.quantity = 20 + pick(180);
    v.rejects = pick(4);
    v.hours = 1 + pick(8);
    v.entered = QDate::currentDate();
    // The body captures this copy, so each retry saves the same values.
    RecordEntry::Values values = v;
    const Outcome o = act(QStringLiteral("add-shift"), QStringLiteral("smena"), 0, Journal::kNone, content(r), [&] {
        Command insert(m_dm.ADO_DB);
        Outcome out;
        // A duplicate is not an error; only a done insert asks for its new key and is tracked.
        out.what = RecordEntry::saveRecord(m_dm, insert, values) == RecordEntry::Outcome::Duplicate ? QStringLiteral("duplicate")
                                                                                                      : QStringLiteral("done");
        if (out.what == QLatin1String("done"))
            out.id = lastKey(QStringLiteral("smena"));
        return out;
    });
    if (o.what == QLatin1String("done"))
        m_shift.insert(o.id, r);
}

void Run::changeShift()
{
    // A random record of the copy's own; std::next walks the map, linear in its size.
    auto it = std::next(m_shift.begin(), pick(int(m_shift.size())));
    const int id = it.key();
    ShiftRecord r = it.value();
    RecordEntry::Values& v = r.values;
    // One field changes per action; a new date, shift or worker changes the key and may meet an
    // existing record, giving "duplicate".
    switch (pick(5)) {
    case 0: v.quantity = 20 + pick(180); break;
    case 1: v.hours = 1 + pick(8); break;
    case 2: v.key.date = someDay(); break;
    case 3: v.key.shift = 1 + pick(4); break;
    default: v.key.worker = m_workers[pick(int(m_workers.size()))]; break;
    }
    const QString before = content(it.value());
    const RecordEntry::Values values = v;
    const Outcome o = act(QStringLiteral("change-shift"), QStringLiteral("smena"), id, before, content(r), [&] {
        Command update(m_dm.ADO_DB);
        return Outcome{RecordEntry::saveRecord(m_dm, update, values, id) == RecordEntry::Outcome::Duplicate
                           ? QStringLiteral("duplicate") : QStringLiteral("done")};
    });
    // Updated when done, or when a lost change read back as applied; a duplicate or failure leaves
    // the known state.
    if (applied(o))
        m_shift[id] = r;
}

void Run::acceptShift()
{
    auto it = std::next(m_shift.begin(), pick(int(m_shift.size())));
    const int id = it.key();
    ShiftRecord r = it.value();
    // The acceptance mark flips both ways, so repeated accepts alternate the stored mark.
    r.mark = RecordEntry::toggledMark(r.mark);
    const QString mark = r.mark;
    const Outcome o = act(QStringLiteral("accept"), QStringLiteral("smena"), id, content(it.value()), content(r), [&] {
        return Outcome{RecordEntry::setAcceptance(m_dm, id, mark) == RecordEntry::Outcome::Gone ? QStringLiteral("gone")
                                                                                                 : QStringLiteral("done")};
    });
    if (applied(o))
        m_shift[id] = r;
}

void Run::deleteShift()
{
    auto it = std::next(m_shift.begin(), pick(int(m_shift.size())));
    const int id = it.key();
    const Outcome o = act(QStringLiteral("delete-shift"), QStringLiteral("smena"), id, content(it.value()), Journal::kNone, [&] {
        return Outcome{RecordEntry::deleteRecord(m_dm, id) == RecordEntry::Outcome::Gone ? QStringLiteral("gone")
                                                                                         : QStringLiteral("done")};
    });
    // "gone" means the row is already missing, so the copy forgets it as well.
    if (applied(o) || o.what == QLatin1String("gone"))
        m_shift.remove(id);
}

void Run::addMaintenance()
{
    MaintenanceEntry::Record r;
    r.group = m_groups[pick(int(m_groups.size()))];
    r.kind = chance(0.6) ? MaintenanceEntry::MaintenanceWork : MaintenanceEntry::AveragePiecework;
    r.worker = m_workers[pick(int(m_workers.size()))];
    r.date = someDay();
    r.hours = 1 + pick(6);
    // Saturday and Sunday (dayOfWeek 6 and 7) count as days off and affect the price.
    r.dayOff = r.date.dayOfWeek() >= 6;
    r.night = chance(0.3);
    // Derived from the kind's norm price, the day off and the night mark; the value is journaled
    // as part of the content.
    r.priceUnits = MaintenanceEntry::priceUnits(m_kindPrice.value(r.kind), r.dayOff, r.night);
    const Outcome o = act(QStringLiteral("add-maintenance"), QStringLiteral("fatigue"), 0, Journal::kNone, content(r), [&] {
        MaintenanceEntry::save(m_dm, r);
        // save reports no outcome, so success is "done" and the key comes from the session's
        // sequence.
        return Outcome{QStringLiteral("done"), lastKey(QStringLiteral("fatigue"))};
    });
    if (o.what == QLatin1String("done"))
        m_maintenance.insert(o.id, r);
}

void Run::changeMaintenance()
{
    auto it = std::next(m_maintenance.begin(), pick(int(m_maintenance.size())));
    const int id = it.key();
    MaintenanceEntry::Record r = it.value();
    switch (pick(4)) {
    case 0: r.hours = 1 + pick(6); break;
    case 1: r.worker = m_workers[pick(int(m_workers.size()))]; break;
    case 2: r.kind = r.kind == MaintenanceEntry::MaintenanceWork ? MaintenanceEntry::AveragePiecework
                                                                 : MaintenanceEntry::MaintenanceWork; break;
    default: r.night = !r.night; break;
    }
    // Recomputed because the kind or night mark may have changed; the date, and with it dayOff,
    // stays as it was.
    r.priceUnits = MaintenanceEntry::priceUnits(m_kindPrice.value(r.kind), r.dayOff, r.night);
    const Outcome o = act(QStringLiteral("change-maintenance"), QStringLiteral("fatigue"), id, content(it.value()), content(r), [&] {
        MaintenanceEntry::save(m_dm, r, id);
        return Outcome{QStringLiteral("done")};
    });
    if (applied(o))
        m_maintenance[id] = r;
}

void Run::deleteMaintenance()
{
    auto it = std::next(m_maintenance.begin(), pick(int(m_maintenance.size())));
    const int id = it.key();
    const Outcome o = act(QStringLiteral("delete-maintenance"), QStringLiteral("fatigue"), id, content(it.value()), Journal::kNone, [&] {
        // remove answering false means no row was there, recorded as "gone".
        return Outcome{MaintenanceJournal::remove(m_dm, id) ? QStringLiteral("done") : QStringLiteral("gone")};
    });
    if (applied(o) || o.what == QLatin1String("gone"))
        m_maintenance.remove(id);
}

void Run::rebuild()
{
    // A month of either of the two, rebuilt half the time as shift rows, otherwise as typed rows.
    const MonthRange month = MonthRange::of(someDay());
    const bool shift = chance(0.5);
    act(shift ? QStringLiteral("rebuild-shift") : QStringLiteral("rebuild-typed"), QStringLiteral("month"), 0, Journal::kNone,
        Journal::kNone, [&] {
            if (shift)
                MonthRebuild::shiftRows(m_dm, month);
            else
                MonthRebuild::typedRows(m_dm, month);
            return Outcome{QStringLiteral("done")};
        });
}

void Run::averageRates()
{
    const QDate day = someDay();
    act(QStringLiteral("average"), QStringLiteral("month"), 0, Journal::kNone, Journal::kNone, [&] {
        MaintenanceJournal::calculateAverageRates(m_dm, day);
        return Outcome{QStringLiteral("done")};
    });
}

void Run::closeAndReopen()
{
    // Opening is needed only when closing was done, or lost and may have been applied; "unchanged"
    // means the month was not closed by this call.
    const Outcome closed = act(QStringLiteral("close"), QStringLiteral("month"), 0, Journal::kNone, Journal::kNone, [&] {
        return Outcome{MonthClosing::close(m_dm, m_s.year, m_s.month, LoginRole::Full) == MonthClosing::Outcome::Done
                           ? QStringLiteral("done") : QStringLiteral("unchanged")};
    });
    if (closed.what != QLatin1String("done") && closed.what != QLatin1String("lost"))
        return;
    // The accountant looks at the closed month a moment, then opens it
    // again; whatever happens meanwhile, the month is not left closed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + pick(300)));
    // Up to 20 tries, ending on done or unchanged. A closed, error, deadlock or lost outcome tries
    // again, so the month is not left closed by this copy.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const Outcome opened = act(QStringLiteral("open"), QStringLiteral("month"), 0, Journal::kNone, Journal::kNone, [&] {
            return Outcome{MonthClosing::open(m_dm, m_s.year, m_s.month, LoginRole::Full, QStringLiteral("нагрузочный прогон")) == MonthClosing::Outcome::Done
                               ? QStringLiteral("done") : QStringLiteral("unchanged")};
        });
        if (opened.what == QLatin1String("done") || opened.what == QLatin1String("unchanged"))
            return;
    }
}

// Answers 2 when the journal, the connection or the working set is missing; otherwise runs until
// the deadline and answers 0.
int Run::exec()
{
    if (!m_journal.isOpen()) {
        say(QStringLiteral("журнал не открыт: ") + m_s.journal);
        return 2;
    }
    try {
        m_dm.openConnection(connectionText(m_s.database, m_s.server));
        if (!prepare()) {
            say(QStringLiteral("в базе нет работников, операций с ценой, групп или цен хоз. работ"));
            return 2;
        }
    } catch (const DbError& e) {
        say(QStringLiteral("не подключиться: ") + e.text());
        return 2;
    }
    m_end = std::chrono::steady_clock::now() + std::chrono::seconds(m_s.seconds);
    while (std::chrono::steady_clock::now() < m_end) {
        // The roll is out of 1000: about 28% add shift, 15% change, 7% accept, 6% delete, 12% add
        // maintenance, 10% change, 6% delete, 6% rebuild, 5% average, 0.7% close and reopen, and
        // the rest idle. With no shift records, rolls 0..599 all add one; with no maintenance
        // records, rolls 560..879 add one.
        const int roll = pick(1000);
        try {
            if (roll < 280 || (roll < 600 && m_shift.isEmpty()))
                addShift();
            else if (roll < 430)
                changeShift();
            else if (roll < 500)
                acceptShift();
            else if (roll < 560)
                deleteShift();
            else if (roll < 680 || (roll < 880 && m_maintenance.isEmpty()))
                addMaintenance();
            else if (roll < 780)
                changeMaintenance();
            else if (roll < 840)
                deleteMaintenance();
            else if (roll < 900)
                rebuild();
            else if (roll < 950)
                averageRates();
            else if (roll < 957)
                closeAndReopen();
            // else: the user reads the journal a moment.
        } catch (const std::exception& e) {
            // A failure outside an action (reading the key back after a
            // lost connection): said, and the copy goes on.
            say(QStringLiteral("сбой: ") + QString::fromUtf8(e.what()));
        }
    }
    // m_seq counts every action started, including the refused ones.
    say(QStringLiteral("закончила: %1 действий").arg(m_seq));
    return 0;
}

} // namespace

// The Run lives for this call only; its data module and journal go with it.
int run(const Settings& settings)
{
    return Run(settings).exec();
}

} // namespace Copy
