/*
 * Checks the month overview against the hand-worked workshop fixture: reading and showing money,
 * change percentages and trends, the per-day output, the three-period worker comparison, agreement
 * with the total pay timesheet query, and the product and reject figures. Each fixture test first
 * writes the workshop rows through the test database, then opens the data module's connection on
 * the same connection text. Every overview function is handed that connection, so it reads exactly
 * those rows. lineOf picks one worker's or product's Line out of a result by id.
 */
#include "db/TDataModule6.h"
#include "ledger/MonthOverview.h"
#include "ledger/TimesheetSql.h"
#include "tests/ledger/MonthOverviewFixture.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace MonthOverview;

namespace {

// SetUp fills the database before opening dm.ADO_DB on the same connection text, so every query
// made through db() sees the fixture rows.
class MonthOverviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addOverviewWorkshop(t.database);
        dm.ADO_DB.setConnectionText(t.database.db().connectionText());
        dm.ADO_DB.open();
    }
    Database& db() { return dm.ADO_DB; }

    // Members are built in declaration order, so t and its dialogs exist before dm is constructed
    // from them.
    TestContext t;
    TDataModule6 dm{t.dialogs};
};

// Linear search by id. The pointer points into the caller's vector and is valid only while that
// vector lives; nullptr means the id has no line.
const Line* lineOf(const QVector<Line>& lines, qlonglong id)
{
    for (const Line& line : lines)
        if (line.id == id)
            return &line;
    return nullptr;
}

} // namespace

// The cases show that kopecksOf rounds half away from zero at the third decimal (0.125 to 13,
// -0.125 to -13, 0.124 to 12) and reads an empty text as 0. They also show that amounts past the
// 32-bit range, such as 9999999999 kopecks, are held exactly.
TEST(MonthOverviewMoney, KopecksAreReadExactlyAndShownInTheRussianWay)
{
    struct Case {
        const char* text;
        Kopecks kopecks;
    };
    const Case cases[] = {
        {"1234.5", 123450}, {"-0.05", -5},    {"12", 1200},      {"0.125", 13},  {"-0.125", -13},
        {"47.375", 4738},   {"0.124", 12},    {"", 0},           {"10.00", 1000}, {"99999999.99", 9999999999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kopecksOf(QString::fromLatin1(c.text)), c.kopecks) << c.text;
    // The group separator comes from the default locale, so the check holds under any locale; the
    // decimal comma is expected in every case.
    const QString group = QLocale().groupSeparator();
    EXPECT_EQ(moneyText(123456789), "1" + group + "234" + group + "567,89");
    EXPECT_EQ(moneyText(-5), "-0,05");
    EXPECT_EQ(moneyText(0), "0,00");
    EXPECT_EQ(monthTitle(MonthRange(2026, 11)), "Ноябрь 2026");
    EXPECT_EQ(previousMonth(MonthRange(2026, 1)).year, 2025);
    EXPECT_EQ(previousMonth(MonthRange(2026, 1)).month, 12);
}

// The cases show the percent is the difference over the size of the old value: 340 to 425 gives
// 85/340 = 25 %, and -10 to -5 gives +50 %. An old value of 0 gives no percent, and no percent is
// always Steady.
TEST(MonthOverviewMoney, AChangeIsARiseOrAFallOnlyBeyondTheThreshold)
{
    struct Case {
        double before, now, threshold;
        std::optional<double> percent;
        Trend trend;
    };
    // Rise and Fall need to go strictly past the threshold: plus or minus 20 % against a threshold
    // of 20 stays Steady, while -10 % becomes a Fall once the threshold is 5.
    const Case cases[] = {
        {340, 425, 20, 25.0, Trend::Rise},
        {1050, 758, 20, -27.8095238, Trend::Fall},
        {25, 22.5, 20, -10.0, Trend::Steady},
        {25, 22.5, 5, -10.0, Trend::Fall},
        {100, 120, 20, 20.0, Trend::Steady},     // exactly the threshold: not beyond it
        {100, 80, 20, -20.0, Trend::Steady},
        {0, 120, 20, std::nullopt, Trend::Steady},   // new: no change to speak of
        {-10, -5, 20, 50.0, Trend::Rise},
    };
    // The has_value check is an ASSERT so that *c.percent is never read when the expected value is
    // empty.
    for (const Case& c : cases) {
        const auto percent = change(c.before, c.now);
        ASSERT_EQ(percent.has_value(), c.percent.has_value()) << c.before << " " << c.now;
        if (percent)
            EXPECT_NEAR(*percent, *c.percent, 1e-6) << c.before << " " << c.now;
        EXPECT_EQ(trend(percent, c.threshold), c.trend) << c.before << " " << c.now << " " << c.threshold;
    }
}

// Per-day pay leaves out the 05.11 maintenance of 600.00: day 5 shows 0, and the month's pay is
// 333.00 + 222.50 + 120.00 + 50.00 = 725.50.
TEST_F(MonthOverviewTest, OutputPerDayHoldsTheMonthsGoodPiecesAndPayWithDaysOffAndThePreviousMonth)
{
    const Output out = output(db(), kOverviewMonth);
    ASSERT_EQ(out.days.size(), 31);   // October's 31 days over November's 30
    struct Case {
        int day;
        double pieces;
        Kopecks pay;
        bool dayOff;
        double previousPieces;
        Kopecks previousPay;
    };
    // Day 2 is Иванов's 90 good pieces plus Петров's 36, paid 225.00 + 108.00. Day 6 of October is
    // Петров's 50 plus Сидоров's 10, paid 150.00 + 25.00.
    const Case cases[] = {
        {1, 0, 0, true, 0, 0},         {2, 126, 33300, false, 0, 0}, {3, 59, 22250, false, 0, 0},
        {4, 30, 12000, false, 0, 0},   {5, 0, 0, false, 120, 30000}, {6, 0, 0, false, 60, 17500},
        {7, 20, 5000, true, 0, 0},     {8, 0, 0, true, 0, 0},        {30, 0, 0, false, 0, 0},
        {31, 0, 0, false, 10, 4000},
    };
    for (const Case& c : cases) {
        // Days are held from index 0, so day d sits at d - 1, and index 30 is the extra 31st day.
        const Day& d = out.days[c.day - 1];
        EXPECT_EQ(d.day, c.day);
        EXPECT_EQ(d.pieces, c.pieces) << c.day;
        EXPECT_EQ(d.pay, c.pay) << c.day;
        EXPECT_EQ(d.dayOff, c.dayOff) << c.day;
        EXPECT_EQ(d.previousPieces, c.previousPieces) << c.day;
        EXPECT_EQ(d.previousPay, c.previousPay) << c.day;
    }
    EXPECT_FALSE(out.days[30].inMonth);
    EXPECT_TRUE(out.days[30].inPrevious);
    // Neither 30.09 nor 01.12 counts.
    EXPECT_EQ(out.pieces(), 235);
    // 235 = 126 + 59 + 30 + 20, the good pieces of days 2, 3, 4 and 7.
    EXPECT_EQ(out.pay(), 72550);
}

TEST_F(MonthOverviewTest, WorkersOverThreeMonthsHoldPiecesHoursPayAndPayOfAnHour)
{
    const Comparison c = compare(db(), kOverviewMonth);
    ASSERT_EQ(c.workers.size(), 4);
    QStringList names;
    for (const Line& line : c.workers)
        names << line.name;
    // Lines come sorted by name, so the new worker Кузнецов, id 4, is second.
    EXPECT_EQ(names, QStringList({"Иванов И.И.", "Кузнецов К.К.", "Петров П.П.", "Сидоров С.С."}));
    struct Case {
        qlonglong worker;
        int period;
        bool present;
        double pieces, rejects, quantity;
        qint64 hours;
        Kopecks pay, perHour;
    };
    // pieces = quantity − rejects, and perHour is pay over hours rounded to kopecks with halves
    // up. For example, 42500 / 16 = 2656.25 gives 2656, 75800 / 16 = 4737.5 gives 4738, and 2250 /
    // 4 = 562.5 gives 563. A period without records has present false and all zeros.
    const Case cases[] = {
        {1, ThisMonth, true, 140, 10, 150, 16, 42500, 2656},
        {1, PreviousMonth, true, 130, 0, 130, 10, 34000, 3400},
        {1, YearAgo, true, 72, 8, 80, 8, 18000, 2250},
        {2, ThisMonth, true, 56, 4, 60, 16, 75800, 4738},
        {2, PreviousMonth, true, 50, 0, 50, 14, 105000, 7500},
        {2, YearAgo, false, 0, 0, 0, 0, 0, 0},
        {3, ThisMonth, true, 9, 1, 10, 4, 2250, 563},
        {3, PreviousMonth, true, 10, 0, 10, 4, 2500, 625},
        {4, ThisMonth, true, 30, 0, 30, 6, 12000, 2000},
        {4, PreviousMonth, false, 0, 0, 0, 0, 0, 0},   // new this month
    };
    for (const Case& k : cases) {
        const Line* line = lineOf(c.workers, k.worker);
        ASSERT_NE(line, nullptr) << k.worker;
        const Figures& f = line->months[k.period];
        const std::string at = std::to_string(k.worker) + "/" + std::to_string(k.period);
        EXPECT_EQ(f.present, k.present) << at;
        EXPECT_EQ(f.pieces, k.pieces) << at;
        EXPECT_EQ(f.rejects, k.rejects) << at;
        EXPECT_EQ(f.quantity, k.quantity) << at;
        EXPECT_EQ(f.hours, k.hours) << at;
        EXPECT_EQ(f.pay, k.pay) << at;
        EXPECT_EQ(f.perHour, k.perHour) << at;
    }
    // The comparison's measures, as the table and the workbook read them.
    const Line& ivanov = *lineOf(c.workers, 1);
    // Pay is given in roubles, and RejectShare as a percent: 10 rejects of 150 pieces is 100/15,
    // about 6.67. A period that isn't present has no value.
    EXPECT_EQ(*measureValue(ivanov.months[ThisMonth], Measure::Pay), 425.0);
    EXPECT_NEAR(*measureValue(ivanov.months[ThisMonth], Measure::RejectShare), 100.0 / 15, 1e-9);
    EXPECT_FALSE(measureValue(lineOf(c.workers, 4)->months[PreviousMonth], Measure::Pieces));
}

// For each of the three months, the only period asked for sits at months[0]. It must match the
// total pay timesheet query row by row on id, trimmed name, hours and pay.
TEST_F(MonthOverviewTest, WorkersFiguresEqualThoseOfTheTotalPayTimesheet)
{
    for (const MonthRange& month : {kOverviewMonth, MonthRange(2026, 10), MonthRange(2025, 11)}) {
        const QVector<Line> lines = workers(db(), {month});
        Dataset all(db());
        all.setSql(TimesheetSql::hTabelAll());
        TimesheetSql::bindPayMonth(all, month, 4);
        all.open();
        ASSERT_GT(all.recordCount(), 0);
        EXPECT_EQ(all.recordCount(), lines.size()) << monthTitle(month).toStdString();
        for (int r = 0; r < all.recordCount(); ++r) {
            const qlonglong id = all.fieldAt(r, "id").asLongLong();
            const Line* line = lineOf(lines, id);
            ASSERT_NE(line, nullptr) << id;
            EXPECT_EQ(line->name, all.fieldAt(r, "fio").asTrimmed());
            EXPECT_EQ(line->months[0].hours, all.fieldAt(r, "i_time").asLongLong()) << id;
            EXPECT_EQ(line->months[0].pay, kopecksOf(all.fieldAt(r, "f_price").asString())) << id;
        }
    }
}

// СТ-100 in November is 90 + 36 + 20 + 9 = 155 good pieces, 10 + 4 + 1 = 15 rejects and 8 + 8 + 4
// + 4 = 24 hours. Its pay is 225.00 + 108.00 + 50.00 + 22.50 = 405.50. October, months[1], gives
// 120 + 50 + 10 = 180.
TEST_F(MonthOverviewTest, ProductsAndRejectsByProductAndOperationKind)
{
    const QVector<Line> lines = products(db(), {kOverviewMonth, MonthRange(2026, 10)});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].name, "СТ-100");
    EXPECT_EQ(lines[0].months[0].pieces, 155);
    EXPECT_EQ(lines[0].months[0].rejects, 15);
    EXPECT_EQ(lines[0].months[0].hours, 24);
    EXPECT_EQ(lines[0].months[0].pay, 40550);
    EXPECT_EQ(lines[0].months[1].pieces, 180);
    EXPECT_EQ(lines[1].name, "СТ-200");
    EXPECT_EQ(lines[1].months[0].pieces, 80);
    // СТ-200 has quantity but no rejects, so its reject share exists and is 0, not empty.
    EXPECT_EQ(*lines[1].months[0].rejectShare(), 0.0);

    const Rejects r = rejects(db(), kOverviewMonth);
    // A product without rejects has no bar.
    ASSERT_EQ(r.byProduct.size(), 1);
    EXPECT_EQ(r.byProduct[0].name, "СТ-100");
    EXPECT_EQ(r.byProduct[0].rejects, 15);
    // quantity here is pieces plus rejects, 155 + 15 = 170.
    EXPECT_EQ(r.byProduct[0].quantity, 170);
    EXPECT_DOUBLE_EQ(r.byProduct[0].cumulativeShare, 1.0);
    ASSERT_EQ(r.byOperation.size(), 2);
    EXPECT_EQ(r.byOperation[0].name, "Резка");
    EXPECT_EQ(r.byOperation[0].rejects, 11);
    // Kinds come with the most rejects first. cumulativeShare is the running share of all rejects:
    // cutting's 10 + 1 = 11 of 15, then painting brings the total to 1.
    EXPECT_DOUBLE_EQ(r.byOperation[0].cumulativeShare, 11.0 / 15);
    EXPECT_EQ(r.byOperation[1].name, "Окраска КРАСКА");
    EXPECT_EQ(r.byOperation[1].rejects, 4);
    EXPECT_DOUBLE_EQ(r.byOperation[1].cumulativeShare, 1.0);
    ASSERT_EQ(r.workers.size(), 4);
    // Here the share is a fraction: Сидоров's 1 reject in 10 is 0.1, not the percent that
    // measureValue gives.
    EXPECT_NEAR(*lineOf(r.workers, 3)->months[0].rejectShare(), 0.1, 1e-12);
    EXPECT_EQ(*lineOf(r.workers, 4)->months[0].rejectShare(), 0.0);

    // The records behind a product and an operation kind, by date.
    const QVector<Record> product = records(db(), kOverviewMonth, RecordsOf::Product, 10);
    // Product 10 has four November records, ordered by date from 02.11 to Петров's Saturday 07.11
    // at 50.00.
    ASSERT_EQ(product.size(), 4);
    EXPECT_EQ(product[0].date, QDate(2026, 11, 2));
    EXPECT_EQ(product[3].date, QDate(2026, 11, 7));
    EXPECT_EQ(product[3].worker, "Петров П.П.");
    EXPECT_EQ(product[3].pay, 5000);
    const QVector<Record> painting = records(db(), kOverviewMonth, RecordsOf::OperationKind, 2);
    ASSERT_EQ(painting.size(), 1);
    EXPECT_EQ(painting[0].rejects, 4);
    EXPECT_EQ(painting[0].operation, "Окраска КРАСКА");
}
