/*
 * Checks that the server keeps a log of every write to the ledger tables, one entry per changed
 * row with old and new values, the writer's name and an optional context or reason, and that
 * ChangeHistory turns those entries into readable lines, newest first. Each test starts from a
 * small workshop whose setup entries are archived away, with a data module dm opened as the shift
 * master of ЦЕХ-2. Writes made with raw SQL through the fixture's own connection are logged with
 * an actor containing "sys". Writes made through a module carry the actor text set on it. The
 * readers are checked against exact texts for shift records, maintenance records, norms, timesheet
 * days and month reopenings, along with the pay difference since a month's first closing.
 */
#include "db/TDataModule6.h"
#include "db/DbError.h"
#include "ledger/ChangeHistory.h"
#include "ledger/DayPosting.h"
#include "ledger/LoginCodes.h"
#include "ledger/MonthClosing.h"
#include "ledger/MonthRebuild.h"
#include "ledger/RecordEntry.h"
#include "tests/timesheets/TimesheetFixture.h"

#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh context and one module; a test that needs a second writer opens its own
// module with open() under a different actor.
class ChangeHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSmallWorkshop(t.database);
        // Kind 7777 is used by the maintenance records below; adding it before the archiving keeps
        // its insert out of the log the tests read.
        t.database.exec("insert into accounts_dep.vid_oper (id, vid) values (7777, 'Хоз. работы')");
        // The workshop's own inserts are not what the tests look at.
        t.database.exec("select accounts_dep.archive_change_log(now() + interval '1 day')");
        // Entries written through dm are then expected under "ЦЕХ-2 / мастер смены", as the
        // history tests check.
        open(dm, actorText("ЦЕХ-2", LoginRole::ShiftMaster));
    }

    // The connection is opened before the actor is set on it; the second test shows the actor
    // still holds after reopenConnection.
    void open(TDataModule6& module, const QString& actor)
    {
        module.openConnection(t.database.db().connectionText());
        module.setActor(actor);
    }

    // The log's entries, oldest first, as "table action row_id".
    QStringList log()
    {
        // Reads on the fixture's connection; coalesce prints "-" for an entry that has no row id.
        Dataset q(t.database.db());
        q.setSql("select table_name || ' ' || action || ' ' || coalesce(row_id::text, '-') as e from accounts_dep.change_log "
                 "order by id");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.field("e").asString();
        return out;
    }

    // Joins each entry's what and change with " | ", so a whole history compares as one
    // QStringList.
    static QStringList lines(const QVector<ChangeHistory::Entry>& entries)
    {
        QStringList out;
        for (const ChangeHistory::Entry& e : entries)
            out << e.what + " | " + e.change;
        return out;
    }

    TestContext t;
    // Declared after t, so t exists when dm is built from its dialogs.
    TDataModule6 dm{t.dialogs};
};

} // namespace

TEST_F(ChangeHistoryTest, EveryWriterOfEveryTableLeavesOneEntryPerChangedRow)
{
    // The ids of these three rows are used by the update and delete cases below.
    const int record = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    const int maintenance = addMaintenance(t.database, 1, 7777, QDate(2026, 3, 5), 4, 100);
    addTimesheetRow(t.database, 1, 1, 0, 0, 3, 2026, {{5, 8}});
    // With only the one timesheet row present, this query's single value is that row's id.
    const int row = t.database.count("select id from accounts_dep.h_tabel");
    // Moves the entries of the three inserts above to the archive, so each case below starts from
    // a log it alone changes.
    t.database.exec("select accounts_dep.archive_change_log(now() + interval '1 day')");

    // An oldRow or newRow text starting with '{' must equal the stored jsonb text exactly; any
    // other text only has to be contained in it, and an empty one means the entry keeps no row.
    struct Case {
        const char* what;
        QString sql;          // as another program writes it, on its own connection
        QString entry;        // "table action row_id"
        QString oldRow;       // what the entry keeps (jsonb as text), empty for none
        QString newRow;
    };
    // The cases run in order and build on each other: the timesheet delete expects the d5=9 of the
    // update before it, and operation 300 gets its norm after its insert and loses it before its
    // own delete. The closed month's entry is expected with row id 202604 for year 2026, month 4.
    const Case cases[] = {
        {"shift record insert",
         "insert into accounts_dep.smena (id, data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, ok) "
         "values (500, '06.03.2026', 2, 2, 10, 100, 2.5, 3, 0, 4, 'ok')",
         "smena insert 500", "", "\"kol_vo\": 3"},
        {"shift record update keeps the changed columns only",
         QString("update accounts_dep.smena set kol_vo=12 where id=%1").arg(record), QString("smena update %1").arg(record),
         "{\"kol_vo\": 10}", "{\"kol_vo\": 12}"},
        {"shift record delete keeps the whole row", QString("delete from accounts_dep.smena where id=%1").arg(record),
         QString("smena delete %1").arg(record), "\"w_id\": 1", ""},
        {"maintenance insert",
         "insert into accounts_dep.fatigue (id, id_p, id_o, id_nom, d_date, cnt, price, i_holiday, i_night) "
         "values (600, 2, 7777, 1, '06.03.2026', 2, 50, 0, 0)",
         "fatigue insert 600", "", "\"cnt\": 2"},
        {"maintenance update", QString("update accounts_dep.fatigue set cnt=5 where id=%1").arg(maintenance),
         QString("fatigue update %1").arg(maintenance), "{\"cnt\": 4}", "{\"cnt\": 5}"},
        {"maintenance delete", QString("delete from accounts_dep.fatigue where id=%1").arg(maintenance),
         QString("fatigue delete %1").arg(maintenance), "\"id_o\": 7777", ""},
        {"timesheet update", QString("update accounts_dep.h_tabel set d5=9 where id=%1").arg(row),
         QString("h_tabel update %1").arg(row), "{\"d5\": 8}", "{\"d5\": 9}"},
        {"timesheet delete", QString("delete from accounts_dep.h_tabel where id=%1").arg(row), QString("h_tabel delete %1").arg(row),
         "\"d5\": 9", ""},
        {"operation insert", "insert into accounts_dep.oper (id, vid, i_id, naimen) values (300, 1, 10, 0)", "oper insert 300", "",
         "\"vid\": 1"},
        {"operation price", "update accounts_dep.oper set cena_new=4.25 where id=300", "oper update 300", "{\"cena_new\": 0}",
         "{\"cena_new\": 4.25}"},
        {"norm insert", "insert into accounts_dep.norm (id, o_id, norma, prize, price) values (700, 300, 1, 0, 4.25)",
         "norm insert 700", "", "\"price\": 4.25"},
        {"norm price", "update accounts_dep.norm set price=5 where id=700", "norm update 700", "{\"price\": 4.25}",
         "{\"price\": 5}"},
        {"norm delete", "delete from accounts_dep.norm where id=700", "norm delete 700", "\"o_id\": 300", ""},
        {"operation delete", "delete from accounts_dep.oper where id=300", "oper delete 300", "\"i_id\": 10", ""},
        {"kind insert", "insert into accounts_dep.vid_oper (id, vid) values (400, 'Сварка')", "vid_oper insert 400", "", "Сварка"},
        {"kind rename", "update accounts_dep.vid_oper set vid='Пайка' where id=400", "vid_oper update 400", "Сварка", "Пайка"},
        {"kind delete", "delete from accounts_dep.vid_oper where id=400", "vid_oper delete 400", "Пайка", ""},
        {"month closing", "insert into accounts_dep.closed_month (year, month, closed_by) values (2026, 4, 'ЦЕХ-1')",
         "closed_month insert 202604", "", "\"closed_by\": \"ЦЕХ-1\""},
        {"month opening", "delete from accounts_dep.closed_month where year=2026 and month=4", "closed_month delete 202604",
         "\"month\": 4", ""},
    };
    for (const Case& c : cases) {
        const int before = t.database.count("select count(*) from accounts_dep.change_log");
        t.database.exec(c.sql);
        const QStringList entries = log();
        // Every statement here changes exactly one row, so it must add exactly one entry.
        ASSERT_EQ(entries.size(), before + 1) << c.what;
        EXPECT_EQ(entries.last().toStdString(), c.entry.toStdString()) << c.what;
        // coalesce turns a missing old row into "", so an insert compares equal to an empty
        // expectation.
        const QString oldRow = t.database.scalar("select coalesce(old_row::text, '') from accounts_dep.change_log order by id desc limit 1").toString();
        const QString newRow = t.database.scalar("select coalesce(new_row::text, '') from accounts_dep.change_log order by id desc limit 1").toString();
        // An update keeps only its changed columns, so its small object is compared whole; a
        // delete keeps the whole old row, so only one field is looked for.
        if (c.oldRow.isEmpty())
            EXPECT_EQ(oldRow, "") << c.what;
        else if (c.oldRow.startsWith('{'))
            EXPECT_EQ(oldRow.toStdString(), c.oldRow.toStdString()) << c.what;
        else
            EXPECT_TRUE(oldRow.contains(c.oldRow)) << c.what << ": " << oldRow.toStdString();
        if (c.newRow.isEmpty())
            EXPECT_EQ(newRow, "") << c.what;
        else if (c.newRow.startsWith('{'))
            EXPECT_EQ(newRow.toStdString(), c.newRow.toStdString()) << c.what;
        else
            EXPECT_TRUE(newRow.contains(c.newRow)) << c.what << ": " << newRow.toStdString();
        // Another program is told by what the server knows of it.
        const QString actor = t.database.scalar("select actor from accounts_dep.change_log order by id desc limit 1").toString();
        // These writes come through the fixture's connection, not a module with an actor set, so
        // the server's own session name is expected.
        EXPECT_TRUE(actor.contains("sys")) << c.what << ": " << actor.toStdString();
    }

    // An update that changes nothing is no change; a rolled-back one leaves no trace.
    const int before = t.database.count("select count(*) from accounts_dep.change_log");
    // This touches every row but changes no value, and it must add no entry, as checked at the
    // end.
    t.database.exec("update accounts_dep.smena set kol_vo=kol_vo");
    // Both statements run before the throw, yet the count is unchanged afterwards, so the entries
    // are written in the same transaction and roll back with it.
    EXPECT_THROW(inTransaction(dm.ADO_DB, [&] {
                     Command(dm.ADO_DB, "update accounts_dep.smena set kol_vo=99").execute();
                     Command(dm.ADO_DB, "insert into accounts_dep.norm (o_id, norma, price) values (100, 2, 1)").execute();
                     throw DbError("откат");
                 }),
                 DbError);
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log"), before);
}

// Two modules with different computers and roles write to the same rows.
TEST_F(ChangeHistoryTest, TwoCopiesWithTwoRolesAreToldApartAndTheNameSurvivesAReconnect)
{
    const int first = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8, "no");
    const int second = addRecord(t.database, 2, 1, QDate(2026, 3, 5), 8, "no");
    TDataModule6 other{t.dialogs};
    open(other, actorText("ЦЕХ-1", LoginRole::Full));

    RecordEntry::setAcceptance(dm, first, "ok");
    RecordEntry::setAcceptance(other, second, "ok");
    // The reconnect falls between the two writes of other, so the delete shows whether the actor
    // text is kept.
    other.reopenConnection();
    // Deleting a record also re-posts its day into the timesheet; those h_tabel entries must carry
    // the same actor.
    RecordEntry::deleteRecord(other, first);

    const auto actorOf = [&](const QString& where) {
        return t.database.scalar("select string_agg(actor, ', ' order by id) from accounts_dep.change_log where " + where).toString();
    };
    // string_agg joins the actors in id order; each filter matches one entry, so a single actor
    // name is expected.
    EXPECT_EQ(actorOf(QString("table_name='smena' and row_id=%1 and action='update'").arg(first)), "ЦЕХ-2 / мастер смены");
    EXPECT_EQ(actorOf(QString("table_name='smena' and row_id=%1 and action='update'").arg(second)), "ЦЕХ-1 / полный доступ");
    EXPECT_EQ(actorOf(QString("table_name='smena' and row_id=%1 and action='delete'").arg(first)), "ЦЕХ-1 / полный доступ");
    // The delete's re-posting of the day is recorded as the same author's.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log where table_name='h_tabel' and actor<>'ЦЕХ-1 / полный доступ'"),
              0);
    // The program names itself on its connection.
    EXPECT_EQ(t.database.count("select count(*) from pg_stat_activity where application_name='piecework' and datname=current_database()"),
              2);
}

// Turns a record's entries into sentences, one per logged change.
TEST_F(ChangeHistoryTest, RecordHistoryReadsAsAPersonSpeaksNewestFirst)
{
    const int id = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    // Written through dm, so this entry is ЦЕХ-2's; the insert by addRecord went through the
    // fixture and shows "sys".
    Command change(dm.ADO_DB, "update accounts_dep.smena set kol_vo=12 where id=:id");
    change.setParam("id", id);
    change.execute();
    // One statement changing three columns gives one entry that lists all three changes, with the
    // worker's id shown as a name.
    Command move(dm.ADO_DB, "update accounts_dep.smena set data='06.03.2026', w_id=2, cena=3.1 where id=:id");
    move.setParam("id", id);
    move.execute();

    QVector<ChangeHistory::Entry> entries = ChangeHistory::forShiftRecord(dm, id);
    // One insert and two updates: three entries, the newest first.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(lines(entries),
              (QStringList{"Запись изменена | Дата: 05.03.2026 → 06.03.2026; ФИО: Иванов И.И. → Петров П.П.; Цена: 2,50 → 3,10",
                           "Запись изменена | Кол-во: 10 → 12",
                           "Запись добавлена | Дата 05.03.2026; Смена 1; ФИО Иванов И.И.; Изделие СТ-100; Операция Резка; "
                           "Часы 8; Кол-во 10; Брак 0; Цена 2,50; Премия (%) 0; Принято «ok»"}));
    EXPECT_EQ(entries.at(0).who, "ЦЕХ-2 / мастер смены");
    EXPECT_TRUE(entries.at(2).who.contains("sys"));
    // Only the length of the time text is checked, 16 characters as in "11.12.2026 14:05", since
    // the actual moment varies.
    EXPECT_EQ(entries.at(0).when.size(), QString("11.12.2026 14:05").size());

    // After the delete, the newest entry repeats the whole row as it was before the delete.
    RecordEntry::deleteRecord(dm, id);
    entries = ChangeHistory::forShiftRecord(dm, id);
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(lines(entries).first(),
              "Запись удалена | Было: Дата 06.03.2026; Смена 1; ФИО Петров П.П.; Изделие СТ-100; Операция Резка; Часы 8; "
              "Кол-во 12; Брак 0; Цена 3,10; Премия (%) 0; Принято «ok»");

    // A maintenance record and an operation's price and norms read the same way.
    const int m = addMaintenance(t.database, 1, 7777, QDate(2026, 3, 5), 4, 100);
    // Two columns in one update give one entry, and the night flag 0 → 1 reads as "нет → да".
    t.database.exec(QString("update accounts_dep.fatigue set cnt=6, i_night=1 where id=%1").arg(m));
    EXPECT_EQ(lines(ChangeHistory::forMaintenanceRecord(dm, m)).first(), "Запись хоз. работ изменена | Кол-во: 4 → 6; Ночь: нет → да");
    // The norm is changed before the operation's price, so in the history of operation 100 the
    // operation's entry comes first.
    t.database.exec("update accounts_dep.norm set price=2.75 where o_id=100");
    t.database.exec("delete from accounts_dep.norm where o_id=101");
    t.database.exec("update accounts_dep.oper set cena_new=2.75 where id=100");
    EXPECT_EQ(lines(ChangeHistory::forNorms(dm, 100)),
              (QStringList{"Операция изменена | Цена: 0,00 → 2,75", "Норма изменена | Цена: 2,50 → 2,75"}));
    // A norm deleted from operation 101 is still found by that operation's id.
    EXPECT_EQ(lines(ChangeHistory::forNorms(dm, 101)),
              (QStringList{"Норма удалена | Было: Операция Окраска КРАСКА; Норма 1; Цена 3,00; Премия, % 0"}));
}

// A timesheet day leads to the timesheet changes for that day and to the records that fed it.
TEST_F(ChangeHistoryTest, TimesheetDayLeadsToItsPostingsAndTheRecordsBehindIt)
{
    const int kept = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    // The first posting creates the timesheet row with 8 hours for the 5th; the second adds the
    // new record's 2 hours, which logs "8 → 10".
    DayPosting::shiftAfterSave(dm, 1, 1, QDate(2026, 3, 5));
    const int moved = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 2);
    DayPosting::shiftAfterSave(dm, 1, 1, QDate(2026, 3, 5));
    addRecord(t.database, 1, 1, QDate(2026, 3, 9), 3);
    DayPosting::shiftAfterSave(dm, 1, 1, QDate(2026, 3, 9));
    // Never posted, and of worker 2, so it must not appear in worker 1's history.
    addRecord(t.database, 2, 1, QDate(2026, 3, 5), 7);   // another worker's
    // The second record moves to the 6th: it still belongs to the 5th's story.
    t.database.exec(QString("update accounts_dep.smena set data='06.03.2026' where id=%1").arg(moved));

    // Worker, year, month and shift identify one timesheet row; the day is passed apart.
    ChangeHistory::TimesheetKey key;
    key.worker = 1;
    key.year = 2026;
    key.month = 3;
    key.shift = 1;
    // For day 5 the story is five entries: the move, the 8 → 10 posting, the 2-hour insert, the
    // row's creation and the first 8-hour insert. The 9th's record and posting are left out.
    const QStringList day = lines(ChangeHistory::forTimesheetRow(dm, key, 5));
    EXPECT_EQ(day,
              (QStringList{"Запись изменена | Дата: 05.03.2026 → 06.03.2026", "Табель изменён | Часы за 05.03.2026: 8 → 10",
                           QString("Запись добавлена | Дата 05.03.2026; Смена 1; ФИО Иванов И.И.; Изделие СТ-100; Операция "
                                   "Резка; Часы 2; Кол-во 10; Брак 0; Цена 2,50; Премия (%) 0; Принято «ok»"),
                           "Строка табеля добавлена | ФИО Иванов И.И.; Смена 1; Часы за 05.03.2026 8",
                           QString("Запись добавлена | Дата 05.03.2026; Смена 1; ФИО Иванов И.И.; Изделие СТ-100; Операция "
                                   "Резка; Часы 8; Кол-во 10; Брак 0; Цена 2,50; Премия (%) 0; Принято «ok»")}))
        << day.join('\n').toStdString();
    Q_UNUSED(kept);
    // The whole month: also the 9th's posting and record.
    EXPECT_EQ(ChangeHistory::forTimesheetRow(dm, key).size(), 7);

    // A rebuild's entries are marked as the rebuild's; the row it writes
    // anew keeps the story.
    MonthRebuild::shiftRows(dm, MonthRange(2026, 3));
    // The rebuild deletes the row holding 10 hours and writes a new one with 8, since the moved
    // record is no longer on the 5th. That adds two entries to the five, both marked as the
    // rebuild's.
    const QStringList rebuilt = lines(ChangeHistory::forTimesheetRow(dm, key, 5));
    ASSERT_EQ(rebuilt.size(), 7) << rebuilt.join('\n').toStdString();
    EXPECT_EQ(rebuilt.at(0), "Строка табеля добавлена (перестроение табеля) | ФИО Иванов И.И.; Смена 1; Часы за 05.03.2026 8");
    EXPECT_EQ(rebuilt.at(1), "Строка табеля удалена (перестроение табеля) | Было: ФИО Иванов И.И.; Смена 1; Часы за 05.03.2026 10");
    // One row deleted, two written (Иванов's and Петров's), each its own entry.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log where table_name='h_tabel' and context='rebuild'"), 3);
    // The rebuild's mark is set on timesheet entries only, so no shift record entry carries a
    // context.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log where table_name='smena' and context is not null"), 0);
}

// The log refuses updates, deletes and truncation, but its own archiving function may move entries
// out of it.
TEST_F(ChangeHistoryTest, TheLogCannotBeRewrittenOnlyArchived)
{
    addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    const QString refused = "История изменений не изменяется и не удаляется";
    for (const char* sql : {"update accounts_dep.change_log set actor='кто-то'", "delete from accounts_dep.change_log",
                            "truncate accounts_dep.change_log"}) {
        try {
            Command(dm.ADO_DB, sql).execute();
            ADD_FAILURE() << sql << " went through";
        } catch (const DbError& e) {
            // Each refusal is expected to carry the same fixed message.
            EXPECT_TRUE(e.text().contains(refused)) << sql << ": " << e.text().toStdString();
        }
    }
    // Nor by pretending to be the archiving procedure.
    EXPECT_THROW(inTransaction(dm.ADO_DB, [&] {
                     // Setting the archiving setting by hand, inside a transaction, still does not
                     // allow a delete; the log keeps its single entry.
                     Command(dm.ADO_DB, "select set_config('piecework.archiving', 'on', true)").execute();
                     Command(dm.ADO_DB, "delete from accounts_dep.change_log").execute();
                 }),
                 DbError);
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log"), 1);

    // The administrator's archiving moves entries older than the date given.
    t.database.exec("select accounts_dep.archive_change_log(now() - interval '1 day')");
    // A cutoff in the past leaves the entry, which is newer than that.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log"), 1);
    // The function's value is the number of entries moved: one, with a cutoff a day ahead.
    EXPECT_EQ(t.database.count("select accounts_dep.archive_change_log(now() + interval '1 day')"), 1);
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log"), 0);
    // The moved entry keeps its table name in the archive.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.change_log_archive where table_name='smena'"), 1);
}

// Opening a closed month needs a non-blank reason, and afterwards the month lists its changes and
// its pay difference since the first closing.
TEST_F(ChangeHistoryTest, ReopeningNeedsAReasonAndTheMonthShowsWhatChangedSinceItsFirstClosing)
{
    // March: Иванов 10 × 2,50 and maintenance 4 × 100; Петров 3 × 3,10.
    const int ivanov = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    // Petrov's 3 pieces at 3,10 make 9,30, the pay recorded at the first closing.
    const int petrov = addRecord(t.database, 2, 1, QDate(2026, 3, 6), 8, "ok", 3, 0, 3.1);
    addMaintenance(t.database, 1, 7777, QDate(2026, 3, 7), 4, 100);
    // Worker 3's April record lies outside March, so at the first closing Sidorov has no March
    // pay.
    addRecord(t.database, 3, 1, QDate(2026, 4, 1), 8);   // April: not March's
    ASSERT_EQ(MonthClosing::close(dm, 2026, 3, LoginRole::Full), MonthClosing::Outcome::Done);
    EXPECT_FALSE(ChangeHistory::everReopened(dm, 2026, 3));

    // Both the empty and the all-space reason are refused, and the month stays closed, as the
    // count after the loop shows.
    for (const QString& blank : {QString(), QString("   ")}) {
        try {
            MonthClosing::open(dm, 2026, 3, LoginRole::Full, blank);
            ADD_FAILURE() << "opened without a reason";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), MonthClosing::reasonRequiredText());
        }
    }
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.closed_month"), 1);
    // The reason is stored trimmed, without the surrounding spaces.
    ASSERT_EQ(MonthClosing::open(dm, 2026, 3, LoginRole::Full, "  Пересчёт премии  "), MonthClosing::Outcome::Done);
    EXPECT_TRUE(ChangeHistory::everReopened(dm, 2026, 3));
    EXPECT_EQ(t.database.scalar("select reason from accounts_dep.change_log where table_name='closed_month' and action='delete'")
                  .toString(),
              "Пересчёт премии");

    // Changes after the opening: Иванов's quantity, Петров's record moved to April, a new record of Сидоров.
    t.database.exec(QString("update accounts_dep.smena set kol_vo=12 where id=%1").arg(ivanov));
    t.database.exec(QString("update accounts_dep.smena set data='01.04.2026' where id=%1").arg(petrov));
    // 2 pieces at 0,125 make 0,25, Sidorov's whole March pay now.
    addRecord(t.database, 3, 2, QDate(2026, 3, 10), 4, "ok", 2, 0, 0.125);
    // This changes an April record, so it must not appear among March's changes.
    t.database.exec("update accounts_dep.smena set kol_vo=kol_vo+1 where data='01.04.2026' and w_id=3");   // April
    ASSERT_EQ(MonthClosing::close(dm, 2026, 3, LoginRole::Full), MonthClosing::Outcome::Done);

    // Five entries, newest first: the second closing, Sidorov's insert, Petrov's move, Ivanov's
    // quantity and the opening with its reason. The first closing is the starting point and is not
    // listed.
    const QStringList changes = lines(ChangeHistory::forMonthSinceFirstClosing(dm, 2026, 3));
    ASSERT_EQ(changes.size(), 5) << changes.join('\n').toStdString();
    // The closing entry names the computer by this machine's host name.
    EXPECT_EQ(changes.at(0), "Месяц закрыт | март 2026; Компьютер «" + QSysInfo::machineHostName() + "»");
    EXPECT_TRUE(changes.at(1).startsWith("Запись добавлена | Дата 10.03.2026; Смена 2; ФИО Сидоров С.С."));
    EXPECT_EQ(changes.at(2), "Запись изменена | Дата: 06.03.2026 → 01.04.2026");
    EXPECT_EQ(changes.at(3), "Запись изменена | Кол-во: 10 → 12");
    // The reason follows "; причина" at the end of the opening entry.
    EXPECT_EQ(changes.at(4).section("; причина", 1), ": Пересчёт премии");
    EXPECT_TRUE(changes.at(4).startsWith("Месяц открыт | март 2026"));

    QStringList pay;
    for (const ChangeHistory::PayDifference& d : ChangeHistory::payDifferenceSinceFirstClosing(dm, 2026, 3))
        pay << QString("%1: %2 → %3 (%4)").arg(d.name, d.then, d.now, d.difference);
    // Ivanov: 10 × 2,50 plus 4 × 100 = 425,00, then 12 × 2,50 + 400 = 430,00. Petrov's 9,30 drops
    // to 0,00 once his record is moved to April, and Sidorov goes from 0,00 to 0,25.
    EXPECT_EQ(pay, (QStringList{"Иванов И.И.: 425,00 → 430,00 (+5,00)", "Петров П.П.: 9,30 → 0,00 (-9,30)",
                                "Сидоров С.С.: 0,00 → 0,25 (+0,25)"}));
    // The first closing's totals stay what they were after closing again.
    EXPECT_EQ(t.database.scalar("select string_agg(w_id || '=' || pay, ' ' order by w_id) from accounts_dep.month_pay_at_closing")
                  .toString(),
              "1=425.00 2=9.30");
    // A month never reopened shows nothing.
    EXPECT_TRUE(ChangeHistory::payDifferenceSinceFirstClosing(dm, 2026, 4).isEmpty());
    // April has never been closed and reopened, so both readers give nothing.
    EXPECT_TRUE(ChangeHistory::forMonthSinceFirstClosing(dm, 2026, 4).isEmpty());
}
