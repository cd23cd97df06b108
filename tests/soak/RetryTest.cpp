/*
 * Tests Retry. isDeadlock tells deadlocks and serialization failures from other database errors.
 * runRetrying runs a body again only after such an error, up to a given number of attempts, and
 * tells a callback before each new attempt. reconnect waits for a stopped server within a time
 * limit. The last two tests use a real server: one provokes a deadlock between two connections
 * through advisory locks, and the other stops and restarts a private server under an open data
 * module.
 */
#include "tools/soak/Retry.h"

#include "tests/support/PrivateServer.h"
#include "tests/support/TestDatabase.h"

#include "db/Command.h"
#include "db/ConnectionText.h"
#include "db/Dataset.h"
#include "db/DbError.h"
#include "db/ErrorSink.h"
#include "db/TDataModule6.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Any error the data module would show in a box fails the test instead, so a swallowed error
// cannot pass unseen.
class NoBoxes : public ErrorSink {
public:
    void showError(const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

// Opening the dataset runs the statement and the rows are discarded, which suits calls such as
// pg_advisory_xact_lock that matter only for the lock they take.
void select(Database& db, const QString& sql)
{
    Dataset q(db);
    q.setSql(sql);
    q.open();
}

} // namespace

TEST(Retry, TellsDeadlocksAndSerializationFailuresFromOtherRefusals)
{
    struct Case {
        const char* text;
        bool deadlock;
    };
    // A deadlock, a serialization failure and the bare SQLSTATE 40P01 count as deadlocks. A
    // duplicate key, a closed month, a lost connection and an empty text do not.
    const Case cases[] = {
        {"ERROR: deadlock detected\nDETAIL: Process 4711 waits for ExclusiveLock on advisory lock", true},
        {"ERROR: could not serialize access due to concurrent update", true},
        {"40P01", true},
        {"ERROR: duplicate key value violates unique constraint \"closed_month_pkey\"", false},
        {"Месяц ноябрь 2026 закрыт 10.12.2026 14:05 (PC-1): изменения в нём не записываются.", false},
        {"server closed the connection unexpectedly", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Retry::isDeadlock(QString::fromUtf8(c.text)), c.deadlock) << c.text;
}

TEST(Retry, RunsAgainOnlyAfterADeadlockAndAtMostTheGivenTimes)
{
    struct Case {
        const char* name;
        QStringList errors;     // what the body throws on its attempts ("" = succeeds)
        int attempts;
        int calls;              // how often the body runs
        int retries;            // how often the retry is told
        bool throws;
    };
    const QString deadlock = QStringLiteral("ERROR: deadlock detected");
    // With three attempts and a deadlock every time, the body runs three times. The callback is
    // told twice, between attempts, and the last error is thrown out.
    const Case cases[] = {
        {"succeeds at once", {""}, 3, 1, 0, false},
        {"deadlock, then succeeds", {deadlock, ""}, 3, 2, 1, false},
        {"deadlocks every time", {deadlock, deadlock, deadlock, deadlock}, 3, 3, 2, true},
        {"another refusal is not retried", {QStringLiteral("Месяц закрыт"), ""}, 3, 1, 0, true},
    };
    for (const Case& c : cases) {
        int calls = 0;
        int retries = 0;
        bool threw = false;
        try {
            Retry::runRetrying(
                [&] {
                    // value() gives an empty string past the end of the list, so a body called
                    // more often than listed succeeds.
                    const QString error = c.errors.value(calls++);
                    if (!error.isEmpty())
                        throw DbError(error);
                },
                c.attempts, [&](const QString&) { ++retries; });
        } catch (const DbError&) {
            threw = true;
        }
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(retries, c.retries) << c.name;
        EXPECT_EQ(threw, c.throws) << c.name;
    }
}

// A real deadlock on the server: this connection waits first, so the
// server's check picks it as the victim; the retry runs the whole
// transaction again and it commits once.
TEST(Retry, RetriedTransactionCommitsOnceAfterTheServerChoseItAsDeadlockVictim)
{
    TestDatabase testDb;
    testDb.exec("create table soak_probe (n integer)");
    NoBoxes boxes;
    TDataModule6 dm(boxes);
    dm.openConnection(connectionText(testDb.name(), testDb.server()));

    std::atomic<bool> otherHoldsTwo{false};
    std::atomic<bool> otherDone{false};
    std::string otherError;
    std::thread other([&] {
        try {
            Database db;
            db.setConnectionText(connectionText(testDb.name(), testDb.server()));
            db.open();
            Transaction tx(db);
            // This connection holds lock 2 in its own transaction until it commits or rolls back.
            select(db, "select pg_advisory_xact_lock(2)");
            otherHoldsTwo = true;
            // Waits until the test's connection waits for lock 2, then asks
            // for lock 1, which that connection holds.
            for (int i = 0; i < 200; ++i) {
                // Polls up to 200 times, 20 ms apart, for an ungranted advisory lock, which is the
                // test's connection blocked on lock 2. After about four seconds it asks for lock 1
                // anyway.
                Dataset q(db);
                q.setSql("select count(*) as n from pg_locks where locktype = 'advisory' and not granted");
                q.open();
                if (q.field("n").asInt() > 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // This request closes the cycle: the test's transaction holds lock 1 and waits for
            // lock 2, which is held here, so the server aborts one of the two.
            select(db, "select pg_advisory_xact_lock(1)");
            tx.commit();
        } catch (const std::exception& e) {
            otherError = e.what();
        }
        otherDone = true;
    });
    // The first attempt must start only after lock 2 is held, or it could take both locks and no
    // deadlock would happen. otherDone ends the wait if the thread failed before holding the lock.
    while (!otherHoldsTwo && !otherDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    int attempts = 0;
    QStringList told;
    Retry::runRetrying(
        [&] {
            ++attempts;
            // The insert comes first, so a final count of one shows that the aborted attempt's
            // insert was rolled back with its transaction.
            inTransaction(dm.ADO_DB, [&] {
                Command(dm.ADO_DB, "insert into soak_probe values (1)").execute();
                select(dm.ADO_DB, "select pg_advisory_xact_lock(1)");
                select(dm.ADO_DB, "select pg_advisory_xact_lock(2)");
            });
        },
        3, [&](const QString& text) { told << text; });
    other.join();

    EXPECT_EQ(otherError, "");
    // One aborted attempt, then one that commits after the other connection released its locks,
    // give two attempts and one message to the callback.
    EXPECT_EQ(attempts, 2);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(Retry::isDeadlock(told[0])) << told[0].toStdString();
    EXPECT_EQ(testDb.count("select count(*) from soak_probe"), 1);
}

// The server goes away: the connection does not answer and cannot be opened
// while it is away; once it is back, the same data module works again.
TEST(Retry, ReconnectWaitsForTheServerAndGivesUpWhenItStaysAway)
{
    PrivateServer server;
    server.createDatabase("pw_retry");
    server.exec("pw_retry", "create table soak_probe (n integer)");
    NoBoxes boxes;
    TDataModule6 dm(boxes);
    dm.openConnection(connectionText("pw_retry", server.host()));
    Command(dm.ADO_DB, "insert into soak_probe values (1)").execute();

    server.stop();
    // With the server stopped, the open connection neither answers nor takes the insert of 2,
    // which is why the table ends up holding 1 and 3.
    EXPECT_FALSE(dm.connectionAnswers());
    EXPECT_THROW(Command(dm.ADO_DB, "insert into soak_probe values (2)").execute(), DbError);
    const auto before = std::chrono::steady_clock::now();
    // Waiting 600 ms in 100 ms steps while the server is away must fail and take about that long.
    // The bound is 500 ms to leave room for timer slack.
    EXPECT_FALSE(Retry::reconnect(dm, std::chrono::milliseconds(600), std::chrono::milliseconds(100)));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));

    std::string startError;
    // The server comes back after 500 ms, while reconnect is already trying within its 30 s limit.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        try {
            server.start();
        } catch (const std::exception& e) {
            startError = e.what();
        }
    });
    const bool back = Retry::reconnect(dm, std::chrono::seconds(30), std::chrono::milliseconds(100));
    later.join();
    // A failed start is checked first, so its message shows instead of a bare reconnect failure.
    ASSERT_EQ(startError, "");
    ASSERT_TRUE(back);
    Command(dm.ADO_DB, "insert into soak_probe values (3)").execute();
    Dataset q(dm.ADO_DB);
    q.setSql("select string_agg(n::text, ',' order by n) as n from soak_probe");
    q.open();
    EXPECT_EQ(q.field("n").asString(), "1,3");
}
