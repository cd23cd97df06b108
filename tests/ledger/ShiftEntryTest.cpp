// A shift entered at once, apart from its window: the brigade split, the
// slip warnings, the lookup, the batch save and copying a shift.
#include "db/TDataModule6.h"
#include "ledger/BrigadeSplit.h"
#include "ledger/MonthClosing.h"
#include "ledger/PriceRule.h"
#include "ledger/ShiftBatch.h"
#include "ledger/ShiftCopy.h"
#include "ledger/ShiftLookup.h"
#include "ledger/SlipCheck.h"
#include "tests/journal/JournalFixture.h"

#include <gtest/gtest.h>

namespace {

// Both dates fall in one week of March 2026, so a Monday and a Saturday of the same month can be
// compared.
const QDate kMonday(2026, 3, 2);
const QDate kSaturday(2026, 3, 7);

// Space-joined so that results compare as one string; an empty vector, which is how a split
// refuses, joins to "".
QString joined(const QVector<qlonglong>& v)
{
    QStringList out;
    for (qlonglong x : v)
        out << QString::number(x);
    return out.join(u' ');
}

} // namespace

// The expected shares show whole parts taken first and the leftover handed out by weight, not by
// fractional part. For 7 over {3, 5} the floors are 2 and 4, and the leftover 1 goes to the larger
// weight, giving "2 5" although 2.625 has the larger fraction. Equal weights hand the leftover out
// from the front.
TEST(BrigadeSplit, SharesAreWholeAndAddUpWithTheRemainderToTheLargestShares)
{
    struct Case {
        const char* what;
        qlonglong total;
        QVector<qint64> weights;
        QString shares;
    };
    // For 100 over {120, 100, 80}, the floors are 40, 33 and 26. The one left over goes to the
    // weight 120, giving 41. Zero weights get nothing. All-zero, empty or negative weights are
    // refused with an empty result.
    const Case cases[] = {
        {"equal, no remainder", 90, {1, 1, 1}, "30 30 30"},
        {"equal, remainder to the first in the list", 100, {1, 1, 1}, "34 33 33"},
        {"equal, two left over", 11, {1, 1, 1}, "4 4 3"},
        {"by hours", 100, {8, 8, 4}, "40 40 20"},
        {"by hours, remainder to the longest day", 11, {4, 8, 8}, "2 5 4"},
        {"by hours, remainder to the larger share, not the earlier", 7, {3, 5}, "2 5"},
        {"by coefficients in hundredths", 100, {120, 100, 80}, "41 33 26"},
        {"a coefficient of 0 gets nothing", 10, {100, 0, 100}, "5 0 5"},
        {"a coefficient of 0 gets no remainder either", 11, {0, 100, 100}, "0 6 5"},
        {"one worker takes it all", 17, {250}, "17"},
        {"nothing to share", 0, {1, 2}, "0 0"},
        {"fewer pieces than workers", 2, {1, 1, 1, 1}, "1 1 0 0"},
        {"all weights 0", 10, {0, 0}, ""},
        {"no workers", 10, {}, ""},
        {"a negative weight", 10, {1, -1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QVector<qlonglong> shares = BrigadeSplit::split(c.total, c.weights);
        EXPECT_EQ(joined(shares), c.shares);
        qlonglong sum = 0;
        for (qlonglong s : shares)
            sum += s;
        // Only a non-empty result must add up to the total, since empty is the refusal.
        if (!shares.isEmpty())
            EXPECT_EQ(sum, c.total);
    }
}

TEST(BrigadeSplit, RejectsSplitTheSameWayAndNeverExceedAShare)
{
    // Seven rejects over three equal weights are 2.33 each: floors of 2, with the leftover 1 to
    // the first, the worker who also got the extra piece. More rejects than quantity is refused.
    const BrigadeSplit::Shares s = BrigadeSplit::splitWithRejects(100, 7, {1, 1, 1});
    EXPECT_EQ(joined(s.quantities), "34 33 33");
    EXPECT_EQ(joined(s.rejects), "3 2 2");
    EXPECT_TRUE(BrigadeSplit::splitWithRejects(10, 11, {1, 1}).quantities.isEmpty());

    // Every quantity, rejects and a few weight sets: whole, exact, rejects within.
    const QVector<QVector<qint64>> weightSets{{1, 1, 1}, {3, 3, 1}, {2, 1, 1}, {120, 0, 85, 100}, {8, 4, 4, 1}};
    // Every quantity from 0 to 40 is tried with every reject count up to it, for each of the five
    // weight sets, one of which holds a 0. ASSERT stops at the first breach, which keeps a bug
    // from flooding the output.
    for (const QVector<qint64>& weights : weightSets) {
        for (qlonglong q = 0; q <= 40; ++q) {
            for (qlonglong r = 0; r <= q; ++r) {
                const BrigadeSplit::Shares split = BrigadeSplit::splitWithRejects(q, r, weights);
                ASSERT_EQ(split.quantities.size(), weights.size());
                qlonglong sq = 0, sr = 0;
                for (int i = 0; i < weights.size(); ++i) {
                    ASSERT_LE(split.rejects[i], split.quantities[i]) << q << " " << r << " worker " << i;
                    ASSERT_GE(split.rejects[i], 0);
                    sq += split.quantities[i];
                    sr += split.rejects[i];
                }
                ASSERT_EQ(sq, q);
                ASSERT_EQ(sr, r);
            }
        }
    }
}

// Either a comma or a dot marks the decimals, surrounding spaces are dropped, and a bare leading
// or trailing separator is allowed. More than two decimals, a minus sign, letters, an empty text
// or a second separator give no value.
TEST(BrigadeSplit, CoefficientsAreReadExactlyInHundredths)
{
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"1", 100}, {"0,85", 85}, {"1.2", 120}, {" 0 ", 0}, {",5", 50}, {"2,", 200},
        {"", std::nullopt}, {"-1", std::nullopt}, {"1,234", std::nullopt}, {"abc", std::nullopt}, {"1,2,3", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BrigadeSplit::coefficientHundredths(QString::fromUtf8(text)), expected) << text;
}

// The word follows Russian numeral agreement: "раз" after 10, 12 and 5, "раза" after 4, 22 and a
// fraction. The number keeps at most one decimal with a comma, so 5.04 is said as 5.
TEST(SlipCheckText, TimesAreSaidAsASentenceSaysThem)
{
    const std::pair<double, const char*> cases[] = {
        {10, "в 10 раз"}, {3.5, "в 3,5 раза"}, {4, "в 4 раза"}, {12, "в 12 раз"}, {22, "в 22 раза"}, {5.04, "в 5 раз"},
    };
    for (const auto& [times, text] : cases)
        EXPECT_EQ(SlipCheck::timesText(times), QString::fromUtf8(text)) << times;
}

namespace {

// The small workshop is written first; then the data module opens on the same connection, so
// lookups, checks and saves read and write those rows.
class ShiftEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSmallWorkshop(t.database);
        dm.ADO_DB.setConnectionText(t.database.db().connectionText());
        dm.ADO_DB.open();
    }

    // `count` records of operation 100 before Monday, `pieces` in 8 hours
    // each, one a day for worker 1 (the oldest `daysBack` days before).
    void history(int count, int pieces, int daysBack = 0)
    {
        // Records run one per day backward from the day before Monday, shifted back by daysBack.
        // So with daysBack 85 and count 10, they lie 86 to 95 days before Monday.
        for (int i = 0; i < count; ++i)
            addRecord(t.database, 1, 1, kMonday.addDays(-1 - daysBack - i), 8, "ok", pieces);
    }

    // Builds a complete, priced row for product 10, operation 100 at list price 2.5. Its
    // operationText is the same text the lookup gives that operation, so only the field a test
    // changes can fail a check.
    static ShiftBatch::Row row(int worker, const QString& quantity, const QString& hours = "8",
                               const QString& rejects = "0")
    {
        ShiftBatch::Row r;
        r.worker = worker;
        r.workerName = QStringLiteral("Работник %1").arg(worker);
        r.product = 10;
        r.operation = 100;
        r.operationText = "СТ-100; Резка; Готовая продукция";
        r.priced = true;
        r.listPrice = 2.5;
        r.quantity = quantity;
        r.hours = hours;
        r.rejects = rejects;
        return r;
    }

    // Reads the timesheet cell d<day> of a worker's row for that shift, month and year. The result
    // is null when no such row exists.
    QVariant dayHours(int worker, int shift, const QDate& day)
    {
        return t.database.scalar(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id=%2 and smena=%3 and "
                                                "month=%4 and year=%5")
                                     .arg(day.day())
                                     .arg(worker)
                                     .arg(shift)
                                     .arg(day.month())
                                     .arg(day.year()));
    }

    TestContext t;
    TDataModule6 dm{t.dialogs};
    // The insert command is bound to dm.ADO_DB, the connection every save runs on.
    Command insert{dm.ADO_DB};
    // A weekday shift-1 day with false in the third place, as in the weekday price cases. The
    // Saturday cases pass true there.
    const ShiftBatch::Day monday{kMonday, 1, false, kMonday};
};

} // namespace

// Ten records of 80 pieces in 8 hours make a usual rate of 10 an hour. A quantity warns only when
// its rate is strictly above three times that: 240 in 8 hours is exactly 30 an hour and passes,
// while 241 in 8 hours warns. The ratio is said rounded, "в 3 раза".
TEST_F(ShiftEntryTest, SlipWarningsNeedEnoughHistoryAndPassTheirThresholdsOnly)
{
    struct Case {
        const char* what;
        int records;      // of 80 pieces in 8 hours: 10 pieces an hour
        int daysBack;     // how long before the day the newest of them is
        qlonglong quantity;
        int hours;
        QString warning;
    };
    // The last two cases find no rate to compare. With daysBack 85, only five records lie within
    // 90 days, which the expectation shows is too few, as nine is. Zero hours give no rate.
    const Case cases[] = {
        {"a usual record", 10, 0, 80, 8, ""},
        {"exactly three times the median", 10, 0, 240, 8, ""},
        {"just above three times", 10, 0, 241, 8, "Кол-во 241 шт. за 8 ч — в 3 раза больше обычного для этой операции."},
        {"a slip of 80 for 8", 10, 0, 80, 1, "Кол-во 80 шт. за 1 ч — в 8 раз больше обычного для этой операции."},
        {"nine records are too few", 9, 0, 80, 1, ""},
        {"records older than 90 days do not count", 10, 85, 80, 1, ""},
        {"no hours: no rate", 10, 0, 80, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from an empty smena table, so no history carries over from the case
        // before.
        t.database.exec("delete from accounts_dep.smena");
        history(c.records, 80, c.daysBack);
        const SlipCheck::History h = SlipCheck::read(dm, kMonday, {100}, {});
        const QStringList found = SlipCheck::warnings(h, 100, 1, c.quantity, c.hours);
        EXPECT_EQ(found.join(' '), c.warning);
    }
}

// Operation 999 has no history, so only the hours check can speak here.
TEST_F(ShiftEntryTest, HoursAboveTwiceTheWorkersUsualDayAreAskedAbout)
{
    // Worker 1: ten days of 8 hours (two records of 4 on one of them).
    history(9, 80);
    // Two 4-hour records on one date, in shifts 2 and 1, count as a single 8-hour day, making
    // worker 1's tenth day.
    addRecord(t.database, 1, 2, kMonday.addDays(-20), 4);
    addRecord(t.database, 1, 1, kMonday.addDays(-20), 4);
    // Worker 2: nine days only.
    for (int i = 0; i < 9; ++i)
        addRecord(t.database, 2, 1, kMonday.addDays(-1 - i), 8);
    const SlipCheck::History h = SlipCheck::read(dm, kMonday, {}, {1, 2});
    // Sixteen hours is exactly twice the usual 8 and passes. Seventeen is 2.125 times, said as
    // "2,1".
    EXPECT_TRUE(SlipCheck::warnings(h, 999, 1, 0, 16).isEmpty());
    EXPECT_EQ(SlipCheck::warnings(h, 999, 1, 0, 17),
              QStringList{"Время 17 ч — в 2,1 раза больше обычного дня работника (8 ч)."});
    // With only nine days of history, worker 2 gets no warning even at 24 hours.
    EXPECT_TRUE(SlipCheck::warnings(h, 999, 2, 0, 24).isEmpty());
    EXPECT_EQ(SlipCheck::question({"А.", "Б."}), "А.\nБ. Записать?");
}

// The expected results show that digits first match worker codes that begin with them, and only
// then names that begin with them. Names match regardless of case.
TEST_F(ShiftEntryTest, LookupFindsByCodeFirstThenByTheStartOfTheName)
{
    t.database.exec("insert into accounts_dep.person (id, fio) values (12, 'Иволгин А.А.'), (21, '12-й участок'), "
                    "(120, 'Яковлев Я.Я.')");
    const ShiftLookup::Catalog catalog = ShiftLookup::load(dm);
    const auto names = [&](const QString& typed, int limit = 10) {
        QStringList out;
        for (int i : ShiftLookup::find(catalog.workers, typed, limit))
            out << catalog.workers.at(i).name;
        return out.join(", ");
    };
    EXPECT_EQ(names("ив"), "Иванов И.И., Иволгин А.А.");
    EXPECT_EQ(names("ИВО"), "Иволгин А.А.");
    // "12" matches codes 12 and 120, then the name "12-й участок", whose code 21 doesn't begin
    // with 12. "2" matches the codes 2 and 21.
    EXPECT_EQ(names("12"), "Иволгин А.А., Яковлев Я.Я., 12-й участок");
    EXPECT_EQ(names("2"), "Петров П.П., 12-й участок");
    EXPECT_EQ(names("ив", 1), "Иванов И.И.");
    EXPECT_EQ(names("щ"), "");
    // Empty text matches every worker: five separators mean six names.
    EXPECT_EQ(names("").count(", "), 5);
    // Operations carry their product, price and the editor's text.
    ASSERT_EQ(catalog.operations.size(), 2);
    const ShiftLookup::Entry& cutting = catalog.operations.at(ShiftLookup::indexOf(catalog.operations, 100));
    EXPECT_EQ(cutting.fullText, "СТ-100; Резка; Готовая продукция");
    // name is fullText without its leading product caption.
    EXPECT_EQ(cutting.name, "Резка; Готовая продукция");
    EXPECT_EQ(cutting.productId, 10);
    EXPECT_EQ(cutting.listPrice, 2.5);
    EXPECT_EQ(catalog.products.size(), 1);
}

// Each change breaks one field of a good row, and the message is the one parse gives for that row.
TEST_F(ShiftEntryTest, RowsAreCheckedAsTheEditorChecksThem)
{
    struct Case {
        const char* what;
        std::function<void(ShiftBatch::Row&)> change;
        QString problem;
    };
    const Case cases[] = {
        {"a complete row", [](ShiftBatch::Row&) {}, ""},
        {"no worker", [](ShiftBatch::Row& r) { r.worker = 0; }, "Все поля должны быть заполнены!"},
        {"no operation", [](ShiftBatch::Row& r) { r.operation = 0; }, "Все поля должны быть заполнены!"},
        {"no hours", [](ShiftBatch::Row& r) { r.hours = " "; }, "Все поля должны быть заполнены!"},
        {"a painting without colour", [](ShiftBatch::Row& r) { r.operationText = "СТ-100; Окраска КРАСКА; Заготовки"; },
         "Все поля должны быть заполнены!"},
        {"a quantity that is no number", [](ShiftBatch::Row& r) { r.quantity = "1e3"; }, "'1e3' не является целым числом"},
        {"no price", [](ShiftBatch::Row& r) { r.priced = false; }, "У операции «СТ-100; Резка; Готовая продукция» нет цены!"},
        {"rejects above the quantity", [](ShiftBatch::Row& r) { r.rejects = "11"; }, "Брак больше количества!"},
        {"over 24 hours", [](ShiftBatch::Row& r) { r.hours = "25"; }, "Время больше 24 часов!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShiftBatch::Row r = row(1, "10");
        c.change(r);
        EXPECT_EQ(ShiftBatch::parse(r, monday).problem, c.problem);
    }
    // A row repeating an earlier one is the duplicate, the first stays good;
    // another colour of a painting is another record.
    ShiftBatch::Row painted = row(2, "5");
    painted.operationText = "СТ-100; Окраска КРАСКА; Заготовки";
    painted.colour = "3";
    ShiftBatch::Row otherColour = painted;
    otherColour.colour = "4";
    // Rows count from 0. Row 2 repeats row 0's worker, product and operation with another quantity
    // and other hours, so those fields don't make a record new. Row 5 repeats row 3, while row 4
    // differs only in colour and passes.
    const QVector<ShiftBatch::Problem> problems =
        ShiftBatch::check({row(1, "10"), row(2, "10"), row(1, "3", "2"), painted, otherColour, painted}, monday);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0].row, 2);
    EXPECT_EQ(problems[0].text, "Позиция с такими параметрами уже заведена!");
    EXPECT_EQ(problems[1].row, 5);
}

// The amount is the price times good pieces, 7 − 2 = 5. On a weekday shift 1 that is 2.5 × 5 =
// 12.5, and on Saturday 5 × 5 = 25. Shift 4 on a weekday gives 3.75. Texts use a decimal comma and
// drop trailing zeros.
TEST_F(ShiftEntryTest, PricesAndAmountsFollowTheDayAndShift)
{
    const ShiftBatch::Row r = row(1, "7", "8", "2");
    const struct {
        ShiftBatch::Day day;
        QString price;
        QString amount;
    } cases[] = {
        {{kMonday, 1, false, kMonday}, "2,5", "12,5"},
        {{kSaturday, 1, true, kMonday}, "5", "25"},
        {{kSaturday, 3, true, kMonday}, "6", "30"},
        {{kMonday, 4, false, kMonday}, "3,75", "18,75"},
    };
    // A row without a price has an empty amount rather than zero.
    for (const auto& c : cases) {
        EXPECT_EQ(PriceRule::displayText(ShiftBatch::priceOf(r, c.day)), c.price);
        EXPECT_EQ(ShiftBatch::amountText(r, c.day), c.amount);
    }
    ShiftBatch::Row unpriced = r;
    unpriced.priced = false;
    EXPECT_EQ(ShiftBatch::amountText(unpriced, monday), "");
}

// All three rows are written as new records with ok 'no'. Each worker's timesheet cell for the day
// holds all his hours in that shift.
TEST_F(ShiftEntryTest, ASavedBatchWritesEveryRowAndPostsEachDayOnce)
{
    // Worker 1 has 2 hours of another operation that day already; worker 2
    // has his timesheet row of the month, with another day in it.
    addRecord(t.database, 1, 1, kMonday, 2, "ok", 10, 0, 3, 101);
    t.database.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d5) values (2, 1, 3, 2026, 7)");
    const ShiftBatch::Result result = ShiftBatch::save(
        dm, insert, {row(1, "10", "3"), row(2, "20", "8", "1"), row(3, "5", "4")}, monday);
    ASSERT_TRUE(result.written);
    EXPECT_TRUE(result.problems.isEmpty());
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena where ok='no' and vvod::date='2026-03-02'"), 3);
    EXPECT_FALSE(dm.ADO_DB.inTransaction());
    // Five hours are the 2 already recorded for operation 101 plus the 3 just saved.
    EXPECT_EQ(dayHours(1, 1, kMonday).toInt(), 5);
    EXPECT_EQ(dayHours(2, 1, kMonday).toInt(), 8);
    EXPECT_EQ(dayHours(2, 1, kMonday.addDays(3)).toInt(), 7);
    EXPECT_EQ(dayHours(3, 1, kMonday).toInt(), 4);
    // Three rows: worker 2's existing one is reused, with its other day kept, and workers 1 and 3
    // get one each.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.h_tabel"), 3);
    EXPECT_EQ(t.database.scalar("select concat_ws('|', w_id, i_id, o_id, cena, kol_vo, brak, smena, color, time) "
                                "from accounts_dep.smena where w_id=2")
                  .toString(),
              "2|10|100|2.5|20|1|1|0|8");
}

// A batch is all or nothing. A row that repeats a stored record is flagged by its index in the
// batch, and neither smena nor h_tabel changes.
TEST_F(ShiftEntryTest, ABatchWithADuplicateOrABadRowOrAClosedMonthWritesNothing)
{
    addRecord(t.database, 2, 1, kMonday, 8);   // row 2 repeats it
    ShiftBatch::Result result = ShiftBatch::save(dm, insert, {row(1, "10"), row(2, "10"), row(3, "10")}, monday);
    EXPECT_FALSE(result.written);
    ASSERT_EQ(result.problems.size(), 1);
    // Row 1, worker 2, repeats the record added above. Rows 0 and 2 are fine, but they aren't
    // written either.
    EXPECT_EQ(result.problems[0].row, 1);
    EXPECT_EQ(result.problems[0].text, "Позиция с такими параметрами уже заведена!");
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 1);
    EXPECT_TRUE(dayHours(1, 1, kMonday).isNull());
    EXPECT_FALSE(dm.ADO_DB.inTransaction());

    result = ShiftBatch::save(dm, insert, {row(1, "10"), row(3, "10", "30")}, monday);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 1);

    // Once March is closed, save throws instead of returning problems. The record count and the
    // open transaction are checked afterward, to show nothing was left behind.
    ASSERT_EQ(MonthClosing::close(dm, 2026, 3, LoginRole::Full), MonthClosing::Outcome::Done);
    EXPECT_THROW(ShiftBatch::save(dm, insert, {row(1, "10")}, monday), MonthClosing::ClosedMonthError);
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena"), 1);
    EXPECT_FALSE(dm.ADO_DB.inTransaction());
}

// Only shift 1 records that aren't 'ta' are copied, including the one still marked 'no'. Prices
// aren't taken from the stored records.
TEST_F(ShiftEntryTest, CopyingAWeekdaysShiftToADayOffPricesItAnew)
{
    addRecord(t.database, 2, 1, kMonday.addDays(-7), 8, "ok", 30);
    addRecord(t.database, 1, 1, kMonday, 8, "ok", 10, 1, 2.5, 100);
    const int painted = addRecord(t.database, 3, 1, kMonday, 6, "no", 4, 0, 3, 101);
    t.database.exec(QStringLiteral("update accounts_dep.smena set color=7 where id=%1").arg(painted));
    addRecord(t.database, 2, 1, kMonday, 8, "ta");   // hidden: not copied
    addRecord(t.database, 2, 2, kMonday, 8);          // another shift
    addRecord(t.database, 2, 1, kMonday.addDays(3), 8);
    // The last day before Saturday with records of shift 1 is Thursday, before Thursday Monday.
    EXPECT_EQ(ShiftCopy::lastDayBefore(dm, kSaturday, 1), kMonday.addDays(3));
    EXPECT_EQ(ShiftCopy::lastDayBefore(dm, kMonday.addDays(3), 1), kMonday);
    EXPECT_EQ(ShiftCopy::lastDayBefore(dm, kMonday, 2), std::nullopt);
    EXPECT_EQ(ShiftCopy::lastDayBefore(dm, kMonday, 3), std::nullopt);

    // Today's list price of operation 100 differs from the stored one.
    t.database.exec("update accounts_dep.norm set price=3 where o_id=100");
    // Copied without numbers, the rows keep worker, operation and colour but leave quantity, hours
    // and rejects empty.
    const QVector<ShiftBatch::Row> copied = ShiftCopy::rows(dm, kMonday, 1, false);
    ASSERT_EQ(copied.size(), 2);
    EXPECT_EQ(copied[0].worker, 1);
    EXPECT_EQ(copied[0].operationText, "СТ-100; Резка; Готовая продукция");
    EXPECT_TRUE(copied[0].quantity.isEmpty() && copied[0].hours.isEmpty() && copied[0].rejects.isEmpty());
    EXPECT_EQ(copied[1].worker, 3);
    EXPECT_EQ(copied[1].colour, "7");
    const ShiftBatch::Day saturday{kSaturday, 1, true, kMonday};
    // Worker 1's stored price was 2.5. The copy is priced from today's list price of 3, doubled on
    // a Saturday.
    EXPECT_EQ(ShiftBatch::priceOf(copied[0], saturday), 6.0);   // 3 doubled
    EXPECT_EQ(ShiftBatch::priceOf(copied[1], saturday), 6.0);   // 3 doubled

    const QVector<ShiftBatch::Row> withNumbers = ShiftCopy::rows(dm, kMonday, 1, true);
    EXPECT_EQ(withNumbers[0].quantity + "|" + withNumbers[0].rejects + "|" + withNumbers[0].hours, "10|1|8");
    // Saved on Saturday they are new records at the doubled price.
    QVector<ShiftBatch::Row> toSave = withNumbers;
    const ShiftBatch::Result result = ShiftBatch::save(dm, insert, toSave, saturday);
    ASSERT_TRUE(result.written);
    // Both copies are saved on Saturday at 6. Worker 3's 6 hours land in the Saturday cell of his
    // timesheet.
    EXPECT_EQ(t.database.count("select count(*) from accounts_dep.smena where data='07.03.2026' and cena=6"), 2);
    EXPECT_EQ(dayHours(3, 1, kSaturday).toInt(), 6);
}
