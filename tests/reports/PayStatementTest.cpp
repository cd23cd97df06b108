#include "app/WindowOwner.h"
#include "catalogs/TForm5.h"
#include "db/TDataModule6.h"
#include "journal/TForm1.h"
#include "ledger/MaintenanceJournal.h"
#include "ledger/MonthRebuild.h"
#include "ledger/PayStatement.h"
#include "reports/PayStatementPrint.h"
#include "reports/PayStatementWindow.h"
#include "reports/TForm20.h"
#include "tests/reports/SummaryFixture.h"
#include "tests/reports/XlsxReader.h"
#include "tests/support/TestApp.h"
#include "timesheets/TForm25.h"
#include "timesheets/TForm27.h"
#include "widgets/DBGrid.h"
#include "widgets/ExcelExporter.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace PayStatement;

namespace {

const MonthRange kNovember(2026, 11);

// The summary reports' workshop (SummaryFixture.h), with for Иванов (1) in
// November besides: the cutting of СТ-100 at a second price (5 on 02.11),
// overtime (shift 4), night maintenance work; average piecework calculated
// for the month, then a record of it added (not calculated). Орлов (7) has
// maintenance work only, Пустов (8) nothing. Records on 31.12.2026 and
// 01.01.2027 bound December.
//
// Иванов's November by hand: piece work 20 + 20 + 60 (shift 1) + 16
// (shift 2) + 7.50 (overtime) = 123.50 in 18 hours, 6.86 an hour;
// maintenance work 80 by day (8 h at 10) + 25 by night (2 h at 12.50) =
// 105.00; average piecework at night 2 h at the calculated rate
// 123.50 * 1.2 / 18 = 8.23 = 16.46, by day 1 h at 8 = 8.00 (not
// calculated): 24.46; all 252.96 (without the coefficient 210.80) in 31
// hours. October: 250.00 of piece work in 8 hours (31.10).
void addStatementMonth(TestDatabase& db)
{
    addSummaryWorkshop(db);
    db.exec("insert into accounts_dep.person (id, fio, s_staffpos_hl) values (7, 'Орлов О.О.', 'Слесарь'), "
            "(8, 'Пустов П.П.', 'Ученик')");
    db.exec("update accounts_dep.person set s_staffpos_hl='Резчик' where id=1");
    db.exec("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, prize) values "
            "('02.11.2026', 1, 1, 10, 100, 5, 4, 0, 0, 2, 'ok', 0),"      // the second price: 20.00
            "('03.11.2026', 4, 1, 10, 100, 3.75, 2, 0, 0, 1, 'ok', 0),"   // overtime: 7.50
            "('31.12.2026', 1, 1, 10, 100, 2.5, 4, 0, 0, 2, 'ok', 0),"    // December's last day: 10.00
            "('01.01.2027', 1, 1, 10, 100, 2.5, 400, 0, 0, 8, 'ok', 0)"); // not December's
    db.exec("insert into accounts_dep.fatigue (id_p, id_o, id_nom, d_date, cnt, price, i_night) values "
            "(1, 7777, 501, '08.11.2026', 2, 12.5, 1),"   // 25 by night
            "(7, 7777, 501, '09.11.2026', 6, 11, 0)");    // Орлов: 66
    db.exec("update accounts_dep.fatigue set i_mnth=extract(month from d_date), i_year=extract(year from d_date), "
            "i_holiday=0, i_smena=0");
}

class PayStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addStatementMonth(t.database);
        ASSERT_TRUE(owner.start(t.database.arguments()));
        TDataModule6& dm = owner.dataModule();
        for (int shift = 1; shift <= 4; ++shift)
            dm.Smena(shift).setParam("ok", "ta");   // as every login sets it
        MaintenanceJournal::calculateAverageRates(dm, kNovember.first());
        // Added after the calculation: not calculated.
        t.database.exec("insert into accounts_dep.fatigue (id_p, id_o, id_nom, d_date, i_mnth, i_year, cnt, price, i_holiday, "
                        "i_night) values (1, 7778, 501, '09.11.2026', 11, 2026, 1, 8, 0, 0)");
        for (const MonthRange& m : {MonthRange(2026, 10), kNovember, MonthRange(2026, 12)}) {
            MonthRebuild::shiftRows(dm, m);
            MonthRebuild::typedRows(dm, m);
        }
        owner.form27().today = [] { return QDate(2026, 11, 18); };
        j().DateT->setDate(QDate(2026, 11, 1));
    }

    TForm1& j() { return owner.form1(); }
    TDataModule6& dm() { return owner.dataModule(); }
    PayStatementWindow& w() { return owner.payStatementWindow(); }

    // The rows of a tree as "text|text|..." of the given columns.
    static QStringList treeRows(QTreeWidget* tree, const QList<int>& columns)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c : columns)
                cells << tree->topLevelItem(i)->text(c);
            out << cells.join('|');
        }
        return out;
    }

    static QTreeWidgetItem* item(QTreeWidget* tree, int column, const QString& text, int nth = 0)
    {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(column) == text && nth-- == 0)
                return tree->topLevelItem(i);
        ADD_FAILURE() << "no line " << text.toStdString();
        return nullptr;
    }

    TestContext t;
    WindowOwner owner{t.context()};
};

TEST_F(PayStatementTest, IvanovsNovemberLineByLine)
{
    const Statement st = load(dm(), 1, kNovember);
    EXPECT_EQ(st.name, "Иванов И.И.");
    EXPECT_EQ(st.position, "Резчик");
    EXPECT_EQ(st.monthTitle(), "Ноябрь 2026");
    EXPECT_EQ(st.stateText(), "открыт");
    QStringList shown;
    for (const ShownRow& r : shownRows(st))
        shown << QStringList{r.title, r.operation, r.colour, r.good, r.rejects, r.price, r.hours, r.amount, r.net, r.note}.join('|');
    const QStringList expected{
        "Сдельная работа|||||||||",
        "СТ-100|Окраска КРАСКА||20|0|3|4|60,00|50,00|",
        // One operation at two prices: a line each, with the colour.
        "СТ-100|Резка|без окраски|8|2|2,5|8|20,00|16,67|",
        "СТ-100|Резка|без окраски|4|0|5|2|20,00|16,67|",
        "Итого: Смена 1|||32|2||14|100,00|83,33|",
        "СТ-200|Окраска КРАСКА||4|1|4|3|16,00|13,33|",
        "Итого: Смена 2|||4|1||3|16,00|13,33|",
        "СТ-100|Резка||2|0|3,75|1|7,50|6,25|",
        "Итого: Переработка|||2|0||1|7,50|6,25|",
        "Итого сдельная|||38|3||18|123,50|102,92|",
        "Хоз. работы и ср. сдельная|||||||||",
        "Хоз. работы (дн.)|||||10|8|80,00|66,67|",
        "Хоз. работы (ноч.)|||||12,5|2|25,00|20,83|",
        "Итого хоз. работы||||||10|105,00|87,50|",
        "Ср. сдельная (дн.)|||||8|1|8,00|6,67|не рассчитана: 1 зап.",
        "Ср. сдельная (ноч.)|||||8,23|2|16,46|13,72|рассчитана",
        "Итого ср. сдельная||||||3|24,46|20,38|не рассчитана: 1 зап.",
    };
    EXPECT_EQ(shown.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(st.averageCalculated());

    QStringList totals;
    for (const ShownTotal& s : shownTotals(st))
        totals << QStringList{s.title, s.value, s.net, s.previous, s.change}.join('|');
    const QStringList expectedTotals{
        "Сдельная|123,50|102,92|250,00|-126,50",
        "Хоз. работы|105,00|87,50|0,00|+105,00",
        "Ср. сдельная|24,46|20,38|0,00|+24,46",
        "Всего начислено|252,96|210,80|250,00|+2,96",
        "Всего часов|31||8|+23",
        "Сдельная за 1 ч.|6,86|5,72|31,25|-24,39",
    };
    EXPECT_EQ(totals.join('\n').toStdString(), expectedTotals.join('\n').toStdString());
}

// Every worker's figures are those of the pay timesheet's four variants
// and of the detailed workers report for the same month.
TEST_F(PayStatementTest, FiguresAreThoseOfThePayTimesheetAndTheWorkersReport)
{
    const QVector<Statement> all = loadMonth(dm(), kNovember);
    QHash<qlonglong, Statement> byWorker;
    QStringList names;
    for (const Statement& s : all) {
        byWorker.insert(s.worker, s);
        names << s.name;
    }
    EXPECT_EQ(names, (QStringList{"Иванов И.И.", "Орлов О.О.", "Петров П.П.", "Сидоров С.С."}));

    TForm27& pay = owner.form27();
    struct Variant {
        TForm27::Mode mode;
        std::function<Kopecks(const Totals&)> money;
        std::function<qint64(const Totals&)> hours;   // empty: the variant's hours are by night
    };
    const Variant variants[] = {
        {TForm27::Piece, [](const Totals& t) { return t.piece; }, [](const Totals& t) { return t.pieceHours; }},
        {TForm27::Maintenance, [](const Totals& t) { return t.maintenance; }, {}},
        {TForm27::Average, [](const Totals& t) { return t.average; }, {}},
        {TForm27::Total, [](const Totals& t) { return t.all(); }, [](const Totals& t) { return t.allHours(); }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(int(v.mode));
        pay.prepare(v.mode);
        Dataset& q = pay.query();
        ASSERT_GT(q.recordCount(), 0);
        QHash<qlonglong, Kopecks> money;
        for (int r = 0; r < q.recordCount(); ++r) {
            const qlonglong id = q.fieldAt(r, "id").asLongLong();
            ASSERT_TRUE(byWorker.contains(id)) << id;
            money[id] += kopecksOf(q.fieldAt(r, "f_price").asString());
            if (v.hours)
                EXPECT_EQ(q.fieldAt(r, "i_time").asLongLong(), v.hours(byWorker[id].totals)) << id;
            if (v.mode == TForm27::Piece)
                EXPECT_EQ(kopecksOf(q.fieldAt(r, "average_price").asString()), byWorker[id].totals.perHour) << id;
        }
        for (auto it = money.cbegin(); it != money.cend(); ++it)
            EXPECT_EQ(it.value(), v.money(byWorker[it.key()].totals)) << it.key();
        pay.finish();
    }

    TForm20 report(dm().ADO_DB);
    const report::PageModel& m = prepareLayout(report, kNovember.first(), kNovember.next());
    const struct {
        const char* item;
        std::function<QString(const Totals&)> figure;
    } items[] = {
        {"Piece", [](const Totals& t) { return moneyText(t.piece); }},
        {"PieceNet", [](const Totals& t) { return moneyText(withoutCoefficient(t.piece)); }},
        {"PieceHours", [](const Totals& t) { return QString::number(t.pieceHours) + ",00"; }},
        {"Total", [](const Totals& t) { return moneyText(t.all()); }},
        {"TotalNet", [](const Totals& t) { return moneyText(withoutCoefficient(t.all())); }},
        {"TotalHours", [](const Totals& t) { return QString::number(t.allHours()) + ",00"; }},
        {"PerHour", [](const Totals& t) { return moneyText(t.perHour); }},
    };
    for (const auto& i : items) {
        QStringList expected;
        for (const Statement& s : all)
            expected << i.figure(s.totals);
        EXPECT_EQ(printed(m, i.item), expected) << i.item;
    }
    // The report's day and night rows add up to the statement's maintenance and average piecework.
    const QStringList f7 = printed(m, "F7"), f7n = printed(m, "F7n"), f8 = printed(m, "F8"), f8n = printed(m, "F8n");
    ASSERT_EQ(f7.size(), all.size());
    for (int k = 0; k < all.size(); ++k) {
        auto kop = [](const QString& text) { return kopecksOf(QString(text).replace(',', '.')); };
        EXPECT_EQ(kop(f7[k]) + kop(f7n[k]), all[k].totals.maintenance) << all[k].name.toStdString();
        EXPECT_EQ(kop(f8[k]) + kop(f8n[k]), all[k].totals.average) << all[k].name.toStdString();
    }
}

// The month is half-open at both ends: its first day is in, the next
// month's first day is out, across a year's end and a leap February.
TEST_F(PayStatementTest, MonthBoundsAndThePreviousMonth)
{
    t.database.exec("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, prize) values "
                    "('31.01.2028', 1, 1, 10, 100, 1, 3, 0, 0, 1, 'ok', 0),"
                    "('01.02.2028', 1, 1, 10, 100, 1, 5, 0, 0, 1, 'ok', 0),"
                    "('29.02.2028', 1, 1, 10, 100, 1, 7, 0, 0, 1, 'ok', 0),"
                    "('01.03.2028', 1, 1, 10, 100, 1, 11, 0, 0, 1, 'ok', 0)");
    const struct {
        MonthRange month;
        Kopecks piece, maintenance, previousAll;
    } cases[] = {
        {MonthRange(2026, 12), 26000, 9000, 25296},    // 01.12 and 31.12; November before it
        {MonthRange(2027, 1), 100000, 0, 35000},       // 01.01.2027 alone; December of the year before
        {MonthRange(2028, 2), 1200, 0, 300},           // 01.02 and 29.02; 31.01 before
        {MonthRange(2028, 3), 1100, 0, 1200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month.first().toString("MM.yyyy").toStdString());
        const Statement st = load(dm(), 1, c.month);
        EXPECT_EQ(st.totals.piece, c.piece);
        EXPECT_EQ(st.totals.maintenance, c.maintenance);
        EXPECT_EQ(st.previous.all(), c.previousAll);
    }
}

TEST_F(PayStatementTest, MaintenanceOnlyAndNoPay)
{
    const Statement orlov = load(dm(), 7, kNovember);
    EXPECT_FALSE(orlov.isEmpty());
    EXPECT_EQ(orlov.totals.piece, 0);
    EXPECT_EQ(orlov.totals.maintenance, 6600);
    EXPECT_EQ(orlov.totals.all(), 6600);
    EXPECT_EQ(orlov.totals.allHours(), 6);
    EXPECT_EQ(orlov.totals.perHour, 0);
    for (const Line& l : orlov.lines)
        EXPECT_EQ(l.section, Section::Typed);

    // Пустов has nothing: his statement says so, in the window too.
    w().prepare(8, kNovember);
    EXPECT_TRUE(w().statement().isEmpty());
    EXPECT_EQ(w().LabelWorker->text(), "Работник: Пустов П.П.");
    EXPECT_EQ(w().LabelPosition->text(), "Должность: Ученик");
    ASSERT_EQ(w().Tree1->topLevelItemCount(), 1);
    EXPECT_EQ(w().Tree1->topLevelItem(0)->text(0), "За ноябрь 2026 начислений нет: ни сдельных записей, ни хоз. работ.");
    EXPECT_EQ(treeRows(w().Tree2, {0, 1}).join(';'),
              "Сдельная|0,00;Хоз. работы|0,00;Ср. сдельная|0,00;Всего начислено|0,00;Всего часов|0;Сдельная за 1 ч.|0,00");
    EXPECT_FALSE(w().Button2->isEnabled());
    // And he has no page among the month's statements.
    for (const Statement& s : loadMonth(dm(), kNovember))
        EXPECT_NE(s.worker, 8);
}

// From the pay timesheet's total to the statement, from a line to its
// records, from a record to the journal on its day and shift.
TEST_F(PayStatementTest, FromThePayTimesheetToTheRecordsAndIntoTheJournal)
{
    const qlonglong record = t.database.scalar("select id from accounts_dep.smena where data='01.11.2026' and w_id=1").toLongLong();
    bool statementShown = false, recordsShown = false;
    t.dialogs.onModal("PayStatementWindow", [&](QDialog&) {
        statementShown = true;
        EXPECT_EQ(w().LabelWorker->text(), "Работник: Иванов И.И.");
        EXPECT_EQ(w().LabelState->text(), "Месяц открыт");
        // A subtotal leads to the records of its shift.
        t.dialogs.onModal("PayRecordsWindow", [&](QDialog&) {
            EXPECT_EQ(w().Records->Tree1->topLevelItemCount(), 3);
            return int(QDialog::Rejected);
        });
        w().Tree1DblClick(item(w().Tree1, 0, "Итого: Смена 1"));
        // A line at one price leads to its one record, and that to the journal.
        t.dialogs.onModal("PayRecordsWindow", [&](QDialog&) {
            recordsShown = true;
            EXPECT_EQ(treeRows(w().Records->Tree1, {0, 1, 2, 3, 4, 5, 6, 7, 8}),
                      QStringList{"01.11.2026|Смена 1|СТ-100|Резка|10|2|2,5|8|20,00"});
            w().Records->Tree1DblClick(w().Records->Tree1->topLevelItem(0));
            return w().Records->result();
        });
        w().Tree1DblClick(item(w().Tree1, 0, "СТ-100", 1));
        EXPECT_FALSE(w().isVisible());
        return int(QDialog::Rejected);
    });
    t.dialogs.onModal("Form27", [&](QDialog&) {
        TForm27& pay = owner.form27();
        EXPECT_TRUE(pay.query().locate("id", 1));
        EXPECT_FALSE(pay.DBGrid1DblClick(pay.column("fio")));   // a day or the name leads nowhere
        EXPECT_FALSE(statementShown);
        EXPECT_TRUE(pay.DBGrid1DblClick(pay.column("average_price")));
        return int(QDialog::Rejected);
    });
    j().ActPieceTimesheet->trigger();
    EXPECT_TRUE(statementShown);
    EXPECT_TRUE(recordsShown);
    EXPECT_EQ(j().DateT->date(), QDate(2026, 11, 1));
    EXPECT_EQ(j().currentShift, 1);
    ASSERT_NE(j().currentShiftQuery, nullptr);
    EXPECT_EQ(j().currentShiftQuery->field("id").asLongLong(), record);
}

// A maintenance record opens in the maintenance journal on its day, over
// the records; the journal's current record and the workers list lead to
// the statement of their worker.
TEST_F(PayStatementTest, MaintenanceRecordsAndTheOtherWaysIn)
{
    int maintenanceShown = 0;
    t.dialogs.onModal("PayStatementWindow", [&](QDialog&) {
        EXPECT_EQ(w().LabelWorker->text(), "Работник: Иванов И.И.");
        t.dialogs.onModal("PayRecordsWindow", [&](QDialog&) {
            // The maintenance total: his four records of kind 7777.
            EXPECT_EQ(treeRows(w().Records->Tree1, {0, 1, 3, 7, 8}),
                      (QStringList{"01.11.2026|день|Хоз. работы|1|10,00", "03.11.2026|день|Хоз. работы|4|40,00",
                                   "07.11.2026|день|Хоз. работы|3|30,00", "08.11.2026|ночь|Хоз. работы|2|25,00"}));
            t.dialogs.onModal("Form25", [&](QDialog&) {
                ++maintenanceShown;
                EXPECT_EQ(owner.form25().DTPcker1->date(), QDate(2026, 11, 3));
                return int(QDialog::Rejected);
            });
            w().Records->Tree1DblClick(w().Records->Tree1->topLevelItem(1));
            EXPECT_TRUE(w().Records->isVisible() || !w().Records->pendingJournal);
            return int(QDialog::Rejected);
        });
        w().Tree2DblClick(item(w().Tree2, 0, "Хоз. работы"));
        return int(QDialog::Rejected);
    });
    // The journal's current record on 01.11.2026 is Иванов's.
    j().DateT->setDate(QDate(2026, 11, 1));
    j().showRecord(QDate(2026, 11, 1), 1, 0);
    ASSERT_TRUE(j().ActPayStatement->isEnabled());
    j().ActPayStatement->trigger();
    EXPECT_EQ(maintenanceShown, 1);
    EXPECT_EQ(w().selectedMonth().month, 11);

    // From the workers list, at the journal's month (back on today's date
    // since the statement closed).
    EXPECT_EQ(j().DateT->date(), QDate::currentDate());
    j().DateT->setDate(QDate(2026, 11, 20));
    bool shown = false;
    t.dialogs.onModal("PayStatementWindow", [&](QDialog&) {
        shown = true;
        EXPECT_EQ(w().LabelWorker->text(), "Работник: Орлов О.О.");
        EXPECT_EQ(w().statement().totals.maintenance, 6600);
        return int(QDialog::Rejected);
    });
    TForm5& workers = owner.form5();
    t.dialogs.onModal("Form5", [&](QDialog&) {
        EXPECT_TRUE(dm().Workers.locate("id", 7));
        EXPECT_TRUE(workers.Button5->isVisible());
        workers.Button5->click();
        return int(QDialog::Rejected);
    });
    j().ActWorkers->trigger();
    EXPECT_TRUE(shown);
}

TEST_F(PayStatementTest, PrintAndWorkbookOfTheStatement)
{
    w().prepare(1, kNovember);
    QTemporaryDir dir;
    w().askPdfFileName = [&](QWidget*) { return dir.filePath("лист"); };
    t.dialogs.onModal("ReportPreview", [](QDialog& d) {
        auto* save = d.findChild<QAction*>("ActSavePdf");
        if (!save)
            return -1;
        save->trigger();
        return int(QDialog::Rejected);
    });
    w().Button1->click();
    const QString text = pdfText(dir.filePath("лист.pdf"));
    for (const char* e : {"Расчётный лист", "Ноябрь 2026", "Иванов И.И.", "Резчик", "Месяц открыт", "Итого: Переработка",
                          "123,50", "102,92", "252,96", "210,80", "Пред. месяц", "не рассчитана: 1 зап."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(e))) << e << "\n" << text.toStdString();

    w().prepareExporter = [&](ExcelExporter& e) {
        e.setExportFolder(dir.path());
        e.setOpener([](const QString&) { return true; });
    };
    w().Button2->click();
    ASSERT_FALSE(w().lastExportFile().isEmpty());
    XlsxReader book(w().lastExportFile());
    ASSERT_TRUE(book.ok());
    // Find a title in column A and read the figures beside it.
    auto rowOf = [&](const QString& title) {
        for (int r = 1; r < 80; ++r)
            if (auto c = book.cell(1, QStringLiteral("A%1").arg(r)); c && c->text == title)
                return r;
        return -1;
    };
    const int all = rowOf("Всего начислено");
    ASSERT_GT(all, 0);
    const struct {
        const char* column;
        double value;
    } figures[] = {{"B", 252.96}, {"C", 210.80}, {"D", 250.00}, {"E", 2.96}};
    for (const auto& f : figures) {
        const auto c = book.cell(1, QStringLiteral("%1%2").arg(f.column).arg(all));
        ASSERT_TRUE(c) << f.column;
        EXPECT_FALSE(c->isText) << f.column;
        EXPECT_DOUBLE_EQ(c->number, f.value) << f.column;
    }
    const int overtime = rowOf("Итого: Переработка");
    ASSERT_GT(overtime, 0);
    const auto amount = book.cell(1, QStringLiteral("H%1").arg(overtime));
    ASSERT_TRUE(amount);
    EXPECT_FALSE(amount->isText);
    EXPECT_DOUBLE_EQ(amount->number, 7.5);
    EXPECT_TRUE(amount->bold);
}

// All statements of the month in one PDF: each worker from a new page, a
// long statement over several pages with its heading on each.
TEST_F(PayStatementTest, AllStatementsOfTheMonthEachFromANewPage)
{
    addLongNames(t.database);
    // Sixty prices of one operation: sixty lines.
    t.database.exec("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, color, time, ok, prize) "
                    "select '21.11.2026', 1, 6, 15, 106, 100 + c, 1, 0, 0, 1, 'ok', 0 from generate_series(1, 60) c");
    const QVector<Statement> all = loadMonth(dm(), kNovember);
    ASSERT_EQ(all.size(), 5);
    const report::PageModel long6 = PayStatementPrint::layout(all.at(0).worker == 6 ? all.at(0) : load(dm(), 6, kNovember));
    ASSERT_GE(long6.pageCount(), 2);
    for (const report::Page& p : long6.pages) {
        EXPECT_EQ(p.textsOf("Caption"), QStringList{"Расчётный лист"});
        EXPECT_EQ(p.textsOf("Worker").size(), 1);
    }

    w().prepare(1, kNovember);
    QTemporaryDir dir;
    w().askPdfFileName = [&](QWidget*) { return dir.filePath("месяц"); };
    t.dialogs.onModal("ReportPreview", [](QDialog& d) {
        d.findChild<QAction*>("ActSavePdf")->trigger();
        return int(QDialog::Rejected);
    });
    w().Button3->click();
    const QStringList pages = pdfText(dir.filePath("месяц.pdf")).split('\f', Qt::SkipEmptyParts);
    QStringList workerOfPage;
    for (const QString& page : pages) {
        if (page.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(page.contains("Расчётный лист"));
        QString who;
        for (const char* name : {"Иванов И.И.", "Константинопольский", "Орлов О.О.", "Петров П.П.", "Сидоров С.С."})
            if (page.contains(QString::fromUtf8(name))) {
                EXPECT_TRUE(who.isEmpty()) << "two workers on one page: " << who.toStdString() << ", " << name;
                who = QString::fromUtf8(name);
            }
        workerOfPage << who;
    }
    // One worker after another, the long one over several pages.
    workerOfPage.removeDuplicates();
    EXPECT_EQ(workerOfPage, (QStringList{"Иванов И.И.", "Константинопольский", "Орлов О.О.", "Петров П.П.", "Сидоров С.С."}));
    EXPECT_EQ(pages.size() - int(pages.last().trimmed().isEmpty()), 4 + long6.pageCount());
}

TEST(PayStatementMoney, KopecksAndTheRegionalCoefficient)
{
    const struct {
        const char* text;
        Kopecks kopecks;
    } parsed[] = {{"12.50", 1250}, {"-3", -300}, {"0.125", 13}, {"-0.125", -13}, {"0.1249", 12}, {"", 0}, {"7", 700}};
    for (const auto& p : parsed)
        EXPECT_EQ(kopecksOf(p.text), p.kopecks) << p.text;
    const struct {
        Kopecks gross, net;
    } nets[] = {{25296, 21080}, {12, 10}, {3, 3}, {-3, -3}, {9, 8}, {0, 0}, {100000000000, 83333333333}};
    for (const auto& n : nets)
        EXPECT_EQ(withoutCoefficient(n.gross), n.net) << n.gross;
    EXPECT_EQ(moneyText(-5), "-0,05");
    EXPECT_EQ(moneyText(123450), "1234,50");
}

} // namespace
