/*
 * Drives the shift timesheet window from the journal's menu against a seeded test database, and
 * checks what it shows, rebuilds, prints, exports and reports as history. Each test seeds records
 * and timesheet rows through fixture helpers, then opens the window with openOn. The checks run
 * inside the modal dialog handler, because the window is only alive while its modal loop runs. The
 * names and line helpers read a shift's grid as text, and days renders the 31 day cells, so an
 * expected grid line can be written as a map of day to hours. Checks after openOn look at the
 * database, the print pages or the exported files.
 */
#include "widgets/DBGrid.h"
#include "db/TDataModule6.h"
#include "app/WindowOwner.h"
#include "db/DbError.h"
#include "journal/TForm1.h"
#include "tests/reports/SummaryFixture.h"
#include "tests/reports/XlsxReader.h"
#include "tests/timesheets/TimesheetFixture.h"
#include "timesheets/TForm19.h"
#include "widgets/ChangeHistoryView.h"
#include "ledger/DayPosting.h"
#include <QLabel>
#include <QTreeWidget>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ShiftTimesheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSmallWorkshop(t.database);
        ASSERT_TRUE(owner.start(t.database.arguments()));
        for (int shift = 1; shift <= 4; ++shift)
            dm().Smena(shift).setParam("ok", "ta");   // as every login sets it
    }

    TForm1& j() { return owner.form1(); }
    TForm19& w() { return owner.form19(); }
    TDataModule6& dm() { return owner.dataModule(); }

    // Opens the window from the journal's menu on `date` and runs `inside`.
    void openOn(const QDate& date, const std::function<void()>& inside)
    {
        j().DateT->setDate(date);
        // Returning Rejected closes the window after `inside`, so the trigger below returns.
        t.dialogs.onModal("Form19", [&](QDialog&) {
            inside();
            return int(QDialog::Rejected);
        });
        // The window runs modally from this trigger, so the handler above runs before it returns.
        j().ActShiftTimesheet->trigger();
    }

    // The names a shift's grid lists.
    QStringList names(int shift)
    {
        QStringList out;
        // grid(shift) is that shift's tab grid; column 0 holds the name.
        DBGrid* g = w().grid(shift);
        for (int r = 0; r < g->model()->rowCount(); ++r)
            out << g->cellText(r, 0);
        return out;
    }

    // A grid row as "fio|d1|...|d31|summ", NULL days empty.
    QString line(int shift, int row)
    {
        QStringList cells;
        DBGrid* g = w().grid(shift);
        for (int c = 0; c < g->model()->columnCount(); ++c)
            cells << g->cellText(row, c);
        return cells.join('|');
    }

    TestContext t;
    WindowOwner owner{t.context()};
};

// Renders day cells 1 to 31 in grid order, empty where a day has no hours. For example, {{3, 8}}
// gives two empty cells, then 8, then 28 empty, joined by '|'.
QString days(const QMap<int, int>& hours)
{
    QStringList cells;
    for (int d = 1; d <= 31; ++d)
        cells << (hours.contains(d) ? QString::number(hours.value(d)) : QString());
    return cells.join('|');
}

} // namespace

TEST_F(ShiftTimesheetTest, OpensOnTheJournalMonthWithItsDayColumnsAndListsWorkersWithRecords)
{
    // Worker 1 works two February days in shift 1. Worker 3's record has 0 hours and still lists
    // him.
    addRecord(t.database, 1, 1, {2012, 2, 3}, 8);
    addRecord(t.database, 1, 1, {2012, 2, 4}, 12);
    addRecord(t.database, 3, 1, {2012, 2, 6}, 0);
    addTimesheetRow(t.database, 1, 1, 0, 0, 2, 2012, {{3, 8}, {4, 12}});
    addTimesheetRow(t.database, 3, 1, 0, 0, 2, 2012, {{6, 0}});
    addTimesheetRow(t.database, 1, 2, 0, 0, 2, 2012, {{7, 4}});   // worker 1 has records (in shift 1)
    addTimesheetRow(t.database, 2, 2, 0, 0, 2, 2012, {{7, 4}});   // worker 2 has no record at all
    addTimesheetRow(t.database, 1, 1, 0, 0, 3, 2012, {{1, 8}});   // another month

    bool ran = false;
    openOn({2012, 2, 15}, [&] {
        ran = true;
        EXPECT_EQ(w().windowTitle(), "Табель по времени");
        EXPECT_EQ(w().ComboBox1->currentText(), "Февраль");
        EXPECT_EQ(w().ComboBox2->currentText(), "2012");
        EXPECT_EQ(w().PageControl1->currentIndex(), 0);
        EXPECT_EQ(w().PageControl1->tabText(1), "Смена №2");
        EXPECT_FALSE(w().PB->isVisible());
        EXPECT_EQ(w().Button2->text(), "Excel");

        // Shift 1 lists both workers with records. Shift 2 lists only worker 1, because a
        // timesheet row alone does not list worker 2. Shift 3 is empty.
        EXPECT_EQ(names(1), (QStringList{"Иванов И.И.", "Сидоров С.С."}));
        EXPECT_EQ(names(2), QStringList{"Иванов И.И."});
        EXPECT_TRUE(names(3).isEmpty());
        // The total is the row's day sum: 8 + 12 = 20.
        EXPECT_EQ(line(1, 0), "Иванов И.И.|" + days({{3, 8}, {4, 12}}) + "|20");

        DatasetModel* m = w().DBGrid1->datasetModel();
        // Weekend days of February 2012. That February has 29 days, so titles 30 and 31 are
        // silver.
        const QList<int> weekends{4, 5, 11, 12, 18, 19, 25, 26};
        for (int d = 1; d <= 31; ++d) {
            const QColor title = m->headerData(d, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
            const QColor expected = d > 29 ? DayColours::silver()
                                  : weekends.contains(d) ? DayColours::red() : DayColours::windowText();
            EXPECT_EQ(title, expected) << "title of day " << d;
        }
        // Columns are 0 for the name, 1 to 31 for the days and 32 for the total.
        auto cell = [&](int row, int day, int role) { return m->data(m->index(row, day), role); };
        // 8 on Friday the 3rd: bold; 12 on Saturday the 4th: bold, red on money green.
        EXPECT_TRUE(cell(0, 3, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(cell(0, 4, Qt::BackgroundRole).value<QColor>(), DayColours::moneyGreen());
        EXPECT_EQ(cell(0, 4, Qt::ForegroundRole).value<QColor>(), DayColours::red());
        // 0 on Monday the 6th: silver; NULL on Sunday the 5th: red and empty; day 30 vanishes.
        EXPECT_EQ(cell(1, 6, Qt::ForegroundRole).value<QColor>(), DayColours::silver());
        EXPECT_EQ(cell(1, 6, Qt::DisplayRole).toString(), "0");
        EXPECT_EQ(cell(1, 5, Qt::ForegroundRole).value<QColor>(), DayColours::red());
        EXPECT_EQ(cell(1, 5, Qt::DisplayRole).toString(), "");
        // Day 30 does not exist in February, so its cell takes the window background and
        // disappears.
        EXPECT_EQ(cell(1, 30, Qt::ForegroundRole).value<QColor>(), DayColours::windowBackground());
        EXPECT_TRUE(cell(0, 32, Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(cell(0, 32, Qt::BackgroundRole).value<QColor>(), DayColours::totals());

        // March: every day shown again, other weekends.
        w().ComboBox1->setCurrentIndex(2);
        EXPECT_EQ(names(1), QStringList{});   // no records in March 2012
        EXPECT_EQ(m->headerData(30, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), DayColours::windowText());
        // The 31st is a Saturday in March 2012, so its title is red; the 30th is a weekday.
        EXPECT_EQ(m->headerData(31, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), DayColours::red());
    });
    EXPECT_TRUE(ran);
    // Closing the window closes every shift's timesheet query.
    for (int shift = 1; shift <= 3; ++shift)
        EXPECT_FALSE(dm().H_Tabel(shift).isOpen()) << shift;
}

TEST_F(ShiftTimesheetTest, TheYearListRunsToNextYearAndTakesTheJournalYear)
{
    // The last year follows the clock, so the expected items are built from the current year.
    const int thisYear = QDate::currentDate().year();
    struct Case {
        QDate date;
        QString first, last;
    } cases[] = {
        {QDate(thisYear, 12, 10), "2007", QString::number(thisYear + 1)},
        {QDate(thisYear + 1, 1, 5), "2007", QString::number(thisYear + 1)},
        {QDate(2005, 6, 1), "2005", QString::number(thisYear + 1)},   // an old date is added, not lost
    };
    // In each case the list starts at 2007 unless the journal's year is older, and ends a year
    // past the current one; the month index is zero-based.
    for (const Case& c : cases) {
        openOn(c.date, [&] {
            EXPECT_EQ(w().ComboBox2->currentText(), QString::number(c.date.year()));
            EXPECT_EQ(w().ComboBox1->currentIndex(), c.date.month() - 1);
            EXPECT_EQ(w().ComboBox2->itemText(0), c.first);
            EXPECT_EQ(w().ComboBox2->itemText(w().ComboBox2->count() - 1), c.last);
        });
    }
}

TEST_F(ShiftTimesheetTest, DecemberCountsTheRecordsUpToTheFirstOfJanuary)
{
    addRecord(t.database, 1, 1, {2025, 12, 1}, 8, "ok", 10, 0, 2.5);    // 25.00
    addRecord(t.database, 1, 1, {2025, 12, 31}, 8, "ok", 10, 0, 1.5);   // 15.00
    // The first of January is date2, an exclusive bound, so this record falls outside December.
    addRecord(t.database, 1, 1, {2026, 1, 1}, 8, "ok", 10, 0, 100);     // next year: not counted
    addRecord(t.database, 1, 1, {2025, 11, 30}, 8, "ok", 10, 0, 100);   // before: not counted
    addTimesheetRow(t.database, 1, 1, 0, 0, 12, 2025, {{1, 8}, {31, 8}});
    openOn({2025, 12, 20}, [&] {
        Dataset& q = dm().H_Tabel_1;
        // The range runs from the month's first day to the next month's first day, so December
        // needs no special end date.
        EXPECT_EQ(q.param("date1").toDate(), QDate(2025, 12, 1));
        EXPECT_EQ(q.param("date2").toDate(), QDate(2026, 1, 1));
        ASSERT_EQ(q.recordCount(), 1);
        // 25.00 + 15.00 from the two December records. The average 2.50 equals 40.00 over the 16
        // hours summed from the row.
        EXPECT_EQ(q.field("cena_all").asString(), "40.00");
        EXPECT_EQ(q.field("average_price").asString(), "2.50");
        EXPECT_EQ(q.field("summ").asInt(), 16);
    });
}

TEST_F(ShiftTimesheetTest, RebuildRewritesTheShiftRowsAndShowsThemAgain)
{
    // Worker 1 has 8 hours on the 2nd in shift 1 and 10 on the 3rd in shift 2; the seeded shift
    // rows disagree with these records.
    addRecord(t.database, 1, 1, {2026, 3, 2}, 8);
    addRecord(t.database, 1, 2, {2026, 3, 3}, 10);
    addTimesheetRow(t.database, 1, 1, 0, 0, 3, 2026, {{2, 5}});
    addTimesheetRow(t.database, 3, 1, 0, 0, 3, 2026, {{4, 8}});                 // records deleted
    addTimesheetRow(t.database, 3, 0, 7777, 0, 3, 2026, {{4, 6}});              // typed row
    openOn({2026, 3, 10}, [&] {
        EXPECT_EQ(names(1), QStringList{"Иванов И.И."});
        // The rebuild rewrites the shift rows from the records. The 5 on the 2nd becomes 8, worker
        // 3's row goes, and shift 2 gains the 10 on the 3rd.
        w().Button1->click();
        EXPECT_FALSE(w().PB->isVisible());
        // The progress bar counts the month's days and is hidden again when done.
        EXPECT_EQ(w().PB->maximum(), 31);
        EXPECT_EQ(line(1, 0), "Иванов И.И.|" + days({{2, 8}}) + "|8");
        EXPECT_EQ(names(2), QStringList{"Иванов И.И."});
        EXPECT_EQ(line(2, 0), "Иванов И.И.|" + days({{3, 10}}) + "|10");

        // Another copy posts a record; "Обновить" reads the month again.
        addRecord(t.database, 2, 3, {2026, 3, 4}, 7);
        addTimesheetRow(t.database, 2, 3, 0, 0, 3, 2026, {{4, 7}});
        // The grid does not see another copy's rows until it is refreshed.
        EXPECT_TRUE(names(3).isEmpty());
        w().Button5->click();
        EXPECT_EQ(names(3), QStringList{"Петров П.П."});
    });
    // The typed row 7777 survives the shift rebuild untouched.
    EXPECT_EQ(monthRows(t.database.db(), 3, 2026),
              (QStringList{"1/1/0/0: d2=8", "1/2/0/0: d3=10", "2/3/0/0: d4=7", "3/0/7777/0: d4=6"}));
    // A successful rebuild shows no message box.
    EXPECT_TRUE(t.dialogs.shownBoxes().isEmpty());
}

TEST_F(ShiftTimesheetTest, AFailedRebuildShowsTheErrorAndKeepsTheMonth)
{
    addRecord(t.database, 1, 1, {2026, 3, 2}, 8);
    addTimesheetRow(t.database, 1, 1, 0, 0, 3, 2026, {{2, 5}});
    // Makes the database refuse new timesheet rows and returns the error text it will raise.
    const QString refused = refuseNewTimesheetRows(t.database);
    ASSERT_FALSE(refused.isEmpty());
    openOn({2026, 3, 10}, [&] {
        // Registered before the click: the rebuild's failure must show as an error box with
        // exactly that text.
        t.dialogs.expectBox(MessageKind::Error, refused);
        w().Button1->click();
        EXPECT_FALSE(w().PB->isVisible());
        EXPECT_EQ(line(1, 0), "Иванов И.И.|" + days({{2, 5}}) + "|5");   // the month as it was
    });
    // The rebuild rolled back: the stored row still has 5 on the 2nd, and no transaction is left
    // open.
    EXPECT_EQ(monthRows(t.database.db(), 3, 2026), QStringList{"1/1/0/0: d2=5"});
    EXPECT_FALSE(dm().ADO_DB.inTransaction());
}

namespace {

// Seventy workers, two of them of one name, with rows of every kind in
// February 2012: enough for more than one landscape page.
void addBusyFebruary(TestDatabase& db)
{
    // Workers 101 to 170 get two-digit numbered names, so they sort in number order.
    db.exec("insert into accounts_dep.person (id, fio) select 100 + g, 'Рабочий ' || lpad(g::text, 2, '0') "
            "from generate_series(1, 70) g");
    db.exec("insert into accounts_dep.person (id, fio) values (200, 'Иванов И.И.')");   // the name of worker 1
    // Worker 1 and namesake 200 each get a February record.
    for (int w : {1, 200})
        addRecord(db, w, 1, {2012, 2, 1}, 8);
    addTimesheetRow(db, 1, 1, 0, 0, 2, 2012, {{1, 8}, {2, 4}});
    addTimesheetRow(db, 1, 4, 0, 0, 2, 2012, {{2, 2}});            // overtime
    addTimesheetRow(db, 1, 0, 7777, 1, 2, 2012, {{29, 6}});        // maintenance work at night
    addTimesheetRow(db, 200, 3, 0, 0, 2, 2012, {{1, 3}});          // a namesake
    // Every numbered worker gets 8 hours on the 10th in shift 1.
    db.exec("insert into accounts_dep.h_tabel (w_id, smena, month, year, d10) "
            "select 100 + g, 1, 2, 2012, 8 from generate_series(1, 70) g");
}

} // namespace

TEST_F(ShiftTimesheetTest, PrintSumsEveryRowPerNameOnPagesThatEachRepeatTheHeader)
{
    addBusyFebruary(t.database);
    QTemporaryDir dir;
    // Answers the PDF file dialog with a path in the temporary folder; the saved file is then read
    // as that path plus .pdf.
    w().askPdfFileName = [&](QWidget*) { return dir.filePath("табель"); };
    openOn({2012, 2, 15}, [&] {
        bool openWhileShown = false;
        t.dialogs.onModal("ReportPreview", [&](QDialog& d) {
            // Checked while the preview is shown: the print has already read and closed its query.
            openWhileShown = w().Form15.H_Tabel.isOpen();
            if (auto* save = d.findChild<QAction*>("ActSavePdf"))
                save->trigger();
            return int(QDialog::Rejected);
        });
        w().Button6->click();
        EXPECT_FALSE(openWhileShown);
        EXPECT_FALSE(w().Form15.H_Tabel.isOpen());
    });
    const report::PageModel& pages = w().Form15.pages();
    ASSERT_GE(pages.pageCount(), 2);
    EXPECT_EQ(pages.setup.orientation, report::PaperOrientation::Landscape);
    for (const report::Page& page : pages.pages) {
        // Each page repeats the month title, the day heading up to 31 and its own page number.
        EXPECT_EQ(page.textsOf("QRLabel33"), QStringList{"Февраль 2012 г."}) << "page " << page.number;
        EXPECT_EQ(page.textsOf("QRLabel31"), QStringList{"31"}) << "page " << page.number;
        EXPECT_EQ(page.textsOf("QRExpr2"), QStringList{QString::number(page.number)});
    }
    const QStringList names = pages.textsOf("QRDBText32");
    // 70 numbered workers plus one Иванов line, since the two namesakes are merged into one line
    // per name.
    EXPECT_EQ(names.size(), 71);
    EXPECT_EQ(names.first(), "Иванов И.И.");
    // Иванов's line: both namesakes, all shifts, overtime and the typed row.
    EXPECT_EQ(pages.textsOf("QRDBText1").first(), "11");
    // Day 1 is 8 + 3 from the namesake = 11. Day 2 is 4 + 2 overtime = 6, and day 29 is 6 from the
    // typed row. Day 3 stays empty. The total is 8 + 4 + 2 + 6 + 3 = 23, and the last line totals
    // its 8.
    EXPECT_EQ(pages.textsOf("QRDBText2").first(), "6");
    EXPECT_EQ(pages.textsOf("QRDBText29").first(), "6");
    EXPECT_EQ(pages.textsOf("QRDBText3").first(), "");
    EXPECT_EQ(pages.textsOf("QRExpr1").first(), "23");
    EXPECT_EQ(pages.textsOf("QRExpr1").last(), "8");

    // The saved PDF holds the month title and the last worker's name.
    const QString text = pdfText(dir.filePath("табель.pdf"));
    EXPECT_TRUE(text.contains("Февраль 2012 г.")) << text.toStdString();
    EXPECT_TRUE(text.contains("Рабочий 70")) << text.toStdString();
}

TEST_F(ShiftTimesheetTest, ExcelWritesTheMonthSummaryWithNumbersAsNumbers)
{
    addBusyFebruary(t.database);
    QTemporaryDir dir;
    // Exports into the temporary folder. The opener records the file and the button caption
    // instead of launching a program.
    w().exporter().setExportFolder(dir.path());
    QString file, captionWhenOpened;
    w().exporter().setOpener([&](const QString& f) {
        file = f;
        captionWhenOpened = w().Button2->text();
        return true;
    });
    openOn({2012, 2, 15}, [&] {
        w().Button2->click();
        // The caption counts lines written out of lines to write: all 71 name lines.
        EXPECT_EQ(w().Button2->text(), "Excel (71 из 71)");
        EXPECT_FALSE(w().Form15.H_Tabel.isOpen());
    });
    EXPECT_EQ(captionWhenOpened, "Excel (71 из 71)");
    ASSERT_FALSE(file.isEmpty());
    XlsxReader book(file);
    ASSERT_TRUE(book.ok());
    // Text cells must be stored as text with a text format, number cells as numbers without one.
    auto text = [&](int column, int row) {
        const auto c = book.cell(1, cellRef(column, row));
        EXPECT_TRUE(c && c->isText && c->textFormat) << cellRef(column, row).toStdString();
        return c ? c->text : QString();
    };
    auto number = [&](int column, int row) {
        const auto c = book.cell(1, cellRef(column, row));
        EXPECT_TRUE(c && !c->isText && !c->textFormat) << cellRef(column, row).toStdString();
        return c ? c->number : -1;
    };
    EXPECT_EQ(text(1, 1), "Февраль 2012");
    EXPECT_TRUE(book.cell(1, "A1")->bold);
    EXPECT_EQ(text(1, 2), "Фамилия И.О.");
    // Row 2 holds the day numbers 1 to 31 as numbers in columns 2 to 32; column 33 is the total.
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(number(d + 1, 2), d);
    EXPECT_TRUE(book.cell(1, "AF2")->bold);
    EXPECT_EQ(text(33, 2), "Итого");
    EXPECT_EQ(text(1, 3), "Иванов И.И.");
    EXPECT_FALSE(book.cell(1, "A3")->bold);
    // Row 3 is Иванов. Column 2 is day 1 (11), column 3 is day 2 (6), column 30 is day 29 (6) and
    // column 33 is the total 23.
    EXPECT_EQ(number(2, 3), 11);
    EXPECT_EQ(number(3, 3), 6);
    EXPECT_EQ(number(30, 3), 6);
    EXPECT_FALSE(book.cell(1, cellRef(4, 3)).has_value());   // NULL: the cell stays empty
    EXPECT_EQ(number(33, 3), 23);
    // Row 73 is the 71st name line, the last worker, with 8 on the 10th in column 11; nothing
    // follows it.
    EXPECT_EQ(text(1, 73), "Рабочий 70");
    EXPECT_EQ(number(11, 73), 8);
    EXPECT_EQ(number(33, 73), 8);
    EXPECT_FALSE(book.cell(1, "A74").has_value());

    // The caption is "Excel" again when the window is next shown.
    openOn({2012, 2, 15}, [&] { EXPECT_EQ(w().Button2->text(), "Excel"); });
}

TEST_F(ShiftTimesheetTest, HistoryOfADayCellShowsItsPostingsAndTheRecordsBehindIt)
{
    // Two records are posted through the day posting, then the first one's quantity is changed
    // behind it with plain SQL.
    const int record = addRecord(t.database, 1, 1, QDate(2026, 3, 5), 8);
    DayPosting::shiftAfterSave(dm(), 1, 1, QDate(2026, 3, 5));
    addRecord(t.database, 1, 1, QDate(2026, 3, 6), 4);
    DayPosting::shiftAfterSave(dm(), 1, 1, QDate(2026, 3, 6));
    t.database.exec(QString("update accounts_dep.smena set kol_vo=15 where id=%1").arg(record));

    QString subject;
    QStringList shown;
    openOn(QDate(2026, 3, 10), [&] {
        DBGrid* g = w().grid(1);
        ASSERT_EQ(g->model()->rowCount(), 1);
        // Column 5 is day 5, since column 0 is the name.
        g->setCurrentIndex(g->model()->index(0, 5));   // the 5th
        t.dialogs.onModal("ChangeHistory", [&](QDialog& d) {
            auto& h = static_cast<ChangeHistoryDialog&>(d);
            subject = h.Label1->text();
            for (int r = 0; r < h.Tree1->topLevelItemCount(); ++r)
                shown << h.Tree1->topLevelItem(r)->text(2) + " | " + h.Tree1->topLevelItem(r)->text(3);
            return int(QDialog::Accepted);
        });
        w().ButtonHistory->click();
    });
    // The cell shows three changes, newest first: the record's quantity change, the timesheet
    // row's creation, then the record's creation.
    EXPECT_EQ(subject, "Табель, смена №1, Иванов И.И., 05.03.2026: изменений 3, последние сверху.");
    ASSERT_EQ(shown.size(), 3) << shown.join('\n').toStdString();
    EXPECT_EQ(shown.at(0), "Запись изменена | Кол-во: 10 → 15");
    EXPECT_EQ(shown.at(1), "Строка табеля добавлена | ФИО Иванов И.И.; Смена 1; Часы за 05.03.2026 8");
    EXPECT_TRUE(shown.at(2).startsWith("Запись добавлена | Дата 05.03.2026; Смена 1; ФИО Иванов И.И.")) << shown.at(2).toStdString();
}
