// The month's work from the command line, run as the real program in a
// process of its own with no display: the month check's lines and exit
// status, the summary reports and the timesheets written to files and read
// back beside what the windows themselves give, and the arguments refused.
#include "app/CommandLine.h"
#include "app/WindowOwner.h"
#include "db/TDataModule6.h"
#include "ledger/PayStatement.h"
#include "reports/PayStatementWindow.h"
#include "reports/TForm18.h"
#include "tests/reports/SummaryFixture.h"
#include "tests/reports/XlsxReader.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestApp.h"
#include "tests/timesheets/MonthEndFixture.h"
#include "timesheets/TForm19.h"
#include "timesheets/TForm27.h"
#include "timesheets/MonthCheckWindow.h"
#include "widgets/ExcelExporter.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The program with `arguments`, without a display or a Qt platform;
// `language` replaces the run's language settings (see runProgram).
ProgramRun runPiecework(const QStringList& arguments, const std::optional<QStringList>& language = std::nullopt)
{
    // PW_PROGRAM is the program's path given to the test build.
    return runProgram(QStringLiteral(PW_PROGRAM), arguments, language);
}

// Every cell of a workbook's first sheet as "B3=n:12.5" or "A1=t@b:Март 2026"
// (text, text format, bold), over the columns and rows the exports use.
QStringList cells(const QString& file)
{
    // Reads columns 1 to 40 of rows 1 to 60; a cell reads "B3=n:12.5" for a number or "A1=t@b:…"
    // for text, "@" marking text format and "b" bold. Numbers print with 17 significant digits, so
    // 171.67 compares as 171.66999999999999 and any difference in the last bit shows.
    XlsxReader book(file);
    EXPECT_TRUE(book.ok()) << file.toStdString();
    QStringList out;
    for (int row = 1; row <= 60; ++row)
        for (int column = 1; column <= 40; ++column) {
            const auto c = book.cell(1, cellRef(column, row));
            if (!c)
                continue;
            out << QStringLiteral("%1=%2%3%4:%5")
                       .arg(cellRef(column, row), c->isText ? "t" : "n", c->textFormat ? "@" : "", c->bold ? "b" : "",
                            c->isText ? c->text : QString::number(c->number, 'g', 17));
        }
    // A count differing from the cells read means the workbook has cells outside the 60 by 40
    // range, which this comparison would otherwise miss.
    EXPECT_EQ(out.size(), book.cellCount(1)) << "cells beyond the compared range in " << file.toStdString();
    return out;
}

QStringList filesIn(const QTemporaryDir& dir)
{
    // Hidden files are listed too, so a file left behind under a dot name by an unfinished write
    // is found.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The window's next preview answered by saving its pages as PDF.
void savePreviewAsPdf(ScriptedDialogs& dialogs)
{
    // Triggers the preview's "ActSavePdf" action, which saves under the name the window's
    // askPdfFileName gives, then closes the preview as rejected.
    dialogs.onModal("ReportPreview", [](QDialog& d) {
        if (auto* save = d.findChild<QAction*>("ActSavePdf"))
            save->trigger();
        return int(QDialog::Rejected);
    });
}

// March 2026 with a finding of each kind, April clean (MonthEndFixture),
// the program's windows beside.
class CommandLineMonthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture is added before the windows start, so they open on its data.
        addMonthEndFixture(t.database);
        ASSERT_TRUE(owner.start(t.database.arguments()));
    }
    // The database arguments follow the command's own.
    QStringList withDatabase(QStringList arguments) const { return arguments << t.database.arguments(); }

    TestContext t;
    // Declared after `t`, so it is built from a context that already exists.
    WindowOwner owner{t.context()};
    QTemporaryDir dir;
};

// November 2026 of the summary reports' workshop.
class CommandLineReportTest : public CommandLineMonthTest {
protected:
    // Replaces the base SetUp without calling it, so only the summary workshop is in this
    // database.
    void SetUp() override
    {
        addSummaryWorkshop(t.database);
        ASSERT_TRUE(owner.start(t.database.arguments()));
        owner.form18().DTPicker1->setDate(kFrom);
        owner.form18().DTPicker2->setDate(kTo);
    }
};

} // namespace

TEST_F(CommandLineMonthTest, CheckMonthPrintsTheWindowsFindingsAndSummaryAndExitsThreeOrZero)
{
    // The database content before, compared at the end to show the month check changes nothing.
    const QString before = monthData(t.database);
    MonthCheckWindow& window = owner.monthCheckWindow();
    struct Case {
        QString month;
        QDate date;
        int exitCode;
        QString firstLine;
    } cases[] = {
        {"2026-03", {2026, 3, 1}, 3, "03.03.2026\tсмена 1\tИванов И.И.\tсмена 1: в табеле 6 ч, по записям 8 ч"},
        {"2026-05", {2026, 5, 1}, 0, "За май 2026 замечаний нет."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toStdString());
        // Each month is shown in the window first, and its shown lines become the program output
        // expected.
        window.prepare(c.date, LoginRole::Full);
        QStringList shown;
        // Only the child rows are findings; the top-level rows group them, and the summary label
        // follows as the last line.
        for (int g = 0; g < window.Tree1->topLevelItemCount(); ++g)
            for (int i = 0; i < window.Tree1->topLevelItem(g)->childCount(); ++i) {
                const QTreeWidgetItem* item = window.Tree1->topLevelItem(g)->child(i);
                shown << QStringList{item->text(0), item->text(1), item->text(2), item->text(3)}.join('\t');
            }
        shown << window.LabelSummary->text();

        const ProgramRun run = runPiecework(withDatabase({"--check-month", c.month}));

        // March has findings and exits 3; May has none and exits 0.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(run.out, shown);
        EXPECT_EQ(run.out.value(0), c.firstLine);
    }
    EXPECT_EQ(cases[0].exitCode, 3);
    // The "--check-month=value" form gives the same run as the separate value.
    const ProgramRun march = runPiecework(withDatabase({"--check-month=2026-03"}));
    EXPECT_EQ(march.out.size(), 13);
    EXPECT_TRUE(march.out.value(11).startsWith("18.03.2026\tхоз. работы\t(код 55)\tработник с кодом 55 не существует "
                                               "(журнал хоз. работ её не показывает: работника с кодом 55 нет; запись №"))
        << march.out.value(11).toStdString();
    EXPECT_EQ(march.out.value(12), "За март 2026 замечаний: 12, из них по табелю и ценам: 6.");
    EXPECT_EQ(monthData(t.database), before);

    // No database of that name: the reason, and 1.
    const ProgramRun missing = runPiecework({"--check-month", "2026-03", "pw_no_such_database", "localhost"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.startsWith("Подключение к БД отсутсвует!!!")) << missing.err.toStdString();
    EXPECT_TRUE(missing.out.isEmpty());
}

TEST_F(CommandLineMonthTest, TimesheetsAreTheWindowsPrintAndExports)
{
    const QString before = monthData(t.database);
    // The shift timesheet of March through its window: print and export.
    TForm19& shifts = owner.form19();
    shifts.prepare({2026, 3, 1});
    // The name is given without an extension; the saved file is read back with ".pdf" appended.
    shifts.askPdfFileName = [&](QWidget*) { return dir.filePath("окно-смены"); };
    savePreviewAsPdf(t.dialogs);
    shifts.Button6Click();
    QString windowFile;
    shifts.exporter().setExportFolder(dir.filePath("export"));
    // The opener records the written file instead of opening it, and answers success.
    shifts.exporter().setOpener([&](const QString& f) {
        windowFile = f;
        return true;
    });
    shifts.Button2Click();
    ASSERT_FALSE(windowFile.isEmpty());

    // The program's PDF of the same timesheet must read as the same text as the window's.
    ProgramRun run = runPiecework(withDatabase({"--timesheet", "shift", "--month", "2026-03", "--pdf", dir.filePath("смены.pdf")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString printed = pdfText(dir.filePath("смены.pdf"));
    EXPECT_EQ(printed, pdfText(dir.filePath("окно-смены.pdf")));
    EXPECT_TRUE(printed.contains("Март 2026 г.")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Иванов И.И.")) << printed.toStdString();

    run = runPiecework(withDatabase({"--timesheet", "shift", "--month", "2026-03", "--xlsx", dir.filePath("смены.xlsx")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList shiftCells = cells(dir.filePath("смены.xlsx"));
    EXPECT_EQ(shiftCells, cells(windowFile));
    // Column D is the 3rd day and E the 4th; "AG" holds the row's last figure.
    for (const char* cell : {"A1=t@b:Март 2026", "A3=t@:Иванов И.И.", "D3=n:6", "E3=n:8", "AG3=n:25"})
        EXPECT_TRUE(shiftCells.contains(QString::fromUtf8(cell))) << cell << "\n" << shiftCells.join('\n').toStdString();

    // The pay timesheet's four variants through its window's export.
    TForm27& pay = owner.form27();
    // A fixed today keeps the window's export of March the same on every run.
    pay.today = [] { return QDate(2026, 3, 20); };
    QString payFile;
    pay.prepareExporter = [&](ExcelExporter& e) {
        e.setExportFolder(dir.filePath("export"));
        e.setOpener([&](const QString& f) {
            payFile = f;
            return true;
        });
    };
    const struct {
        const char* name;
        TForm27::Mode mode;
        QStringList expected;   // cells the variant must hold
    } variants[] = {
        // Иванов: 6 h posted on the 3rd, 8 h on the 4th; 19 h of records for 75.00.
        {"piecework", TForm27::Piece, {"A1=t@b:Март 2026", "AJ2=t@b:Час (р.)", "A3=t@:Иванов И.И.", "E3=n:6", "F3=n:8", "AH3=n:19", "AI3=n:75"}},
        // Петров's maintenance: 2 h posted on the 5th, 6 h on the 12th; 10 h of records at 100.
        {"maintenance", TForm27::Maintenance, {"A3=t@:Петров П.П.", "B3=t@:дн.", "G3=n:2", "N3=n:6", "AH3=n:10", "AI3=n:1000"}},
        {"average", TForm27::Average, {"A3=t@:Сидоров С.С.", "R3=n:5", "AH3=n:5", "AI3=n:500"}},
        // Петров's 12th: 20 h of shifts and 6 of maintenance; 25.00 and 1000.00.
        {"all", TForm27::Total, {"A1=t@b:Март 2026", "A4=t@:Петров П.П.", "N4=n:26", "AH4=n:38", "AI4=n:1025"}},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // Each variant is prepared, exported and finished in the window, then written by the
        // program, and the two workbooks must hold the same cells.
        pay.prepare(v.mode);
        payFile.clear();
        pay.Button2Click();
        pay.finish();
        ASSERT_FALSE(payFile.isEmpty());
        const QString file = dir.filePath(QStringLiteral("%1.xlsx").arg(v.name));
        run = runPiecework(withDatabase({"--timesheet", v.name, "--month", "2026-03", "--xlsx", file}));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList got = cells(file);
        EXPECT_EQ(got, cells(payFile));
        for (const QString& cell : v.expected)
            EXPECT_TRUE(got.contains(cell)) << cell.toStdString() << "\n" << got.join('\n').toStdString();
        // Only the shift timesheet has a print.
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(v.name));
        // Only the shift timesheet has a print, so every variant asked for a PDF exits 2 and
        // writes no file.
        run = runPiecework(withDatabase({"--timesheet", v.name, "--month", "2026-03", "--pdf", pdf}));
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains("нет печатной формы")) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // A file of the same name is replaced whole; a folder that is not there is a failure.
    run = runPiecework(withDatabase({"--timesheet", "all", "--month", "2026-04", "--xlsx", dir.filePath("all.xlsx")}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(cells(dir.filePath("all.xlsx")).contains("A1=t@b:Апрель 2026"));
    // A folder that is not there makes the run exit 1, naming the file it could not write.
    run = runPiecework(withDatabase({"--timesheet", "all", "--month", "2026-04", "--xlsx", dir.filePath("нет/all.xlsx")}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("Не удалось записать файл \"" + dir.filePath("нет/all.xlsx"))) << run.err.toStdString();
    // Nothing is left of the files being written.
    EXPECT_TRUE(filesIn(dir).filter(QRegularExpression("^\\.")).isEmpty()) << filesIn(dir).join(' ').toStdString();
    EXPECT_EQ(monthData(t.database), before);
}

TEST_F(CommandLineReportTest, EachReportIsTheWindowsPagesAndTheProductionWorkbookItsExport)
{
    TForm18& window = owner.form18();
    const struct {
        const char* name;
        QPushButton* button;
        int productType;
        const char* title;
        QStringList figures;
    } reports[] = {
        {"workers", window.Button4, 0, "Отчет по рабочим за период с 01.11.2026 по 01.12.2026", {"Иванов И.И.", "206,00", "415,00", "345,83"}},
        {"workers-detailed", window.Button1, 0, "Детальный отчет по рабочим за период с 01.11.2026 по 01.12.2026", {"Петров П.П."}},
        {"products", window.Button2, 2, "Отчет по продукции за период с 01.11.2026 по 01.12.2026", {"Группа Б"}},
        {"products-detailed", window.Button3, 1, "Детальный отчет по продукции за период с 01.11.2026 по 01.12.2026", {"Группа А"}},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        savePreviewAsPdf(t.dialogs);
        // Each report runs with its own product type in the window and on the command line, and
        // the window's PDF is saved under "окно-" and the report's name.
        window.setProductType(r.productType);
        window.askPdfFileName = [&](QWidget*) { return dir.filePath(QStringLiteral("окно-%1").arg(r.name)); };
        r.button->click();
        const QString file = dir.filePath(QStringLiteral("%1.pdf").arg(r.name));

        const ProgramRun run = runPiecework(withDatabase({"--report", r.name, "--from", "01.11.2026", "--to", "01.12.2026",
                                                        "--type", QString::number(r.productType), "--pdf", file}));

        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        // The program's first output line starts with the report title also printed in the PDF.
        EXPECT_TRUE(run.out.value(0).startsWith(QString::fromUtf8(r.title))) << run.out.join('\n').toStdString();
        const QString text = pdfText(file);
        EXPECT_EQ(text, pdfText(dir.filePath(QStringLiteral("окно-%1.pdf").arg(r.name))));
        EXPECT_TRUE(text.contains(QString::fromUtf8(r.title))) << text.toStdString();
        for (const QString& figure : r.figures)
            EXPECT_TRUE(text.contains(figure)) << figure.toStdString();
    }
    // Blanks only: the finished goods' group is not in the products report.
    EXPECT_FALSE(pdfText(dir.filePath("products.pdf")).contains("(цвет: 5)"));

    // The production workbook, all types and blanks only, against the
    // window's "Excel".
    QString windowFile;
    window.exporter().setExportFolder(dir.filePath("export"));
    window.exporter().setOpener([&](const QString& f) {
        windowFile = f;
        return true;
    });
    // Types 0 and 2 of the products workbook, each compared with the window's Excel export of the
    // same type.
    for (int type : {0, 2}) {
        SCOPED_TRACE(type);
        window.setProductType(type);
        window.Button6->click();
        ASSERT_FALSE(windowFile.isEmpty());
        const QString file = dir.filePath(QStringLiteral("продукция-%1.xlsx").arg(type));
        const ProgramRun run = runPiecework(withDatabase({"--report", "products", "--from=01.11.2026", "--to=01.12.2026",
                                                        "--type", QString::number(type), "--xlsx", file}));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QStringList got = cells(file);
        EXPECT_EQ(got, cells(windowFile));
        // Boxes and counts are numbers.
        for (const char* cell : {"A1=t:Наименование", "E1=t:Кол-во"})
            EXPECT_TRUE(got.contains(QString::fromUtf8(cell))) << cell;
        // Columns D and E of rows 2 to 9 are numeric cells: four rows for type 0, two for type 2.
        EXPECT_EQ(got.filter(QRegularExpression("^[DE][2-9]=n:")).size(), 2 * (type == 0 ? 4 : 2)) << got.join('\n').toStdString();
        // The 10.5 boxes may be in either of the first two data rows.
        EXPECT_TRUE(got.contains("D2=n:10.5") || got.contains("D3=n:10.5")) << got.join('\n').toStdString();
    }
    // A workers report has no workbook.
    const ProgramRun refused = runPiecework(withDatabase({"--report", "workers", "--from", "01.11.2026", "--to", "01.12.2026",
                                                        "--xlsx", dir.filePath("рабочие.xlsx")}));
    // A workers report has no workbook form: exit 2 and no file.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("рабочие.xlsx")));
}

TEST_F(CommandLineReportTest, UnderPlainCLanguageCyrillicAndDecimalCommaComeBackExactly)
{
    const QString file = dir.filePath("Продукция ноябрь.xlsx");
    const ProgramRun run = runPiecework(withDatabase({"--report", "products", "--from", "01.11.2026", "--to", "01.12.2026",
                                                    "--xlsx", file}),
                                      QStringList{"LANG=C"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The output is UTF-8 and names the file as given.
    EXPECT_EQ(run.out.value(0), "Отчет по продукции за период с 01.11.2026 по 01.12.2026: строк 4, файл " + file);
    XlsxReader book(file);
    ASSERT_TRUE(book.ok());
    // "10,5" boxes (0.525 a piece, 20 pieces) read as the number 10.5.
    bool found = false;
    // The report has four rows, in rows 2 to 5 under the title row.
    for (int row = 2; row <= 5; ++row) {
        const auto name = book.cell(1, cellRef(1, row));
        const auto operation = book.cell(1, cellRef(2, row));
        const auto boxes = book.cell(1, cellRef(4, row));
        ASSERT_TRUE(name && operation && boxes);
        if (operation->text == "Резка" && name->text == "Группа А") {
            found = true;
            EXPECT_FALSE(boxes->isText);
            // 0.525 a piece times 20 pieces gives 10.5, stored as a number, not as the text with a
            // comma.
            EXPECT_EQ(boxes->number, 10.5);
            EXPECT_EQ(book.cell(1, cellRef(3, row))->text, "Готовая продукция");
        }
    }
    EXPECT_TRUE(found);

    // The month check's lines are the same UTF-8 as under the run's own language.
    const ProgramRun plain = runPiecework(withDatabase({"--check-month", "2026-11"}), QStringList{"LANG=C"});
    const ProgramRun own = runPiecework(withDatabase({"--check-month", "2026-11"}));
    EXPECT_EQ(plain.exitCode, 3) << plain.err.toStdString();
    // Under LANG=C the month check's lines must be the same as under the run's own language.
    EXPECT_EQ(plain.out, own.out);
    EXPECT_TRUE(plain.out.last().startsWith("За ноябрь 2026 замечаний: ")) << plain.out.last().toStdString();
    EXPECT_TRUE(plain.out.join('\n').contains("\tИванов И.И.\t")) << plain.out.join('\n').toStdString();
}

// The month's pay statements in one PDF, each worker from a new page, the
// same pages as the window's; one worker's statement as a workbook of
// numeric cells; a worker who is not there and a month without pay write
// nothing.
TEST_F(CommandLineReportTest, StatementsOfTheMonthAreTheWindowsPages)
{
    PayStatementWindow& window = owner.payStatementWindow();
    // Worker 1 in November 2026; Button3 prints every worker's statement of that month, whichever
    // worker is shown.
    window.prepare(1, MonthRange(2026, 11));
    savePreviewAsPdf(t.dialogs);
    window.askPdfFileName = [&](QWidget*) { return dir.filePath("окно"); };
    window.Button3->click();
    const QString file = dir.filePath("листы.pdf");
    ProgramRun run = runPiecework(withDatabase({"--statement", "--month", "2026-11", "--pdf", file}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringList{"Расчётные листы за Ноябрь 2026: работников 3, страниц 3, файл " + file});
    const QString text = pdfText(file);
    EXPECT_EQ(text, pdfText(dir.filePath("окно.pdf")));
    // The PDF text splits into pages at form feeds; the pages holding the caption are the
    // statements, one per worker.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts).filter("Расчётный лист");
    ASSERT_EQ(pages.size(), 3);
    const char* names[] = {"Иванов И.И.", "Петров П.П.", "Сидоров С.С."};
    // Each page holds only its own worker's name, in the order of the names list.
    for (int p = 0; p < 3; ++p)
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(pages[p].contains(QString::fromUtf8(names[n])), p == n) << p << " " << names[n];

    const QString book = dir.filePath("иванов.xlsx");
    // A single worker's statement as a workbook, with the "--month=value" form.
    run = runPiecework(withDatabase({"--statement", "--month=2026-11", "--worker", "1", "--xlsx", book}));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList got = cells(book);
    // Иванов: 96.00 of piece work in 15 hours, 80.00 of maintenance work, 30.00 of average piecework.
    for (const char* cell : {"A1=t@b:Расчётный лист", "B2=t@b:Иванов И.И.", "A4=t@:Месяц открыт", "H9=n:20", "H10=nb:80",
                             "A21=t@b:Сдельная", "B21=n:96", "C21=n:80", "B22=n:80", "B23=n:30", "A24=t@b:Всего начислено",
                             "B24=n:206", "C24=n:171.66999999999999", "D24=n:250", "E24=n:-44", "B25=n:25",
                             "B26=n:6.4000000000000004"})
        EXPECT_TRUE(got.contains(QString::fromUtf8(cell))) << cell << "\n" << got.join('\n').toStdString();

    const QString none = dir.filePath("нет.pdf");
    // A worker code that is not in the list of workers exits 1.
    run = runPiecework(withDatabase({"--statement", "--month", "2026-11", "--worker", "99", "--pdf", none}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Работника с кодом 99 нет в справочнике рабочих")) << run.err.toStdString();
    // A month with no pay exits 1 with the month named, and in neither case is a file written.
    run = runPiecework(withDatabase({"--statement", "--month", "2030-01", "--pdf", none}));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("За январь 2030 начислений нет ни у одного работника")) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(none));
    EXPECT_TRUE(filesIn(dir).filter(QRegularExpression("^\\.")).isEmpty()) << filesIn(dir).join(' ').toStdString();
}

// None of these runs gets database arguments; each exits 2 with the reason on stderr, prints
// nothing on stdout and writes no file.
TEST(CommandLine, WrongArgumentsSayWhichExitWithTwoAndWriteNothing)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const QString xlsx = dir.filePath("out.xlsx");
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--chek-month", "2026-03"}, "Неизвестный параметр: --chek-month"},
        {{"--check-month"}, "Не указано значение параметра --check-month"},
        {{"--check-month", "2026-13"}, "Неверный месяц в --check-month: \"2026-13\""},
        {{"--check-month", "03.2026"}, "Неверный месяц в --check-month: \"03.2026\""},
        {{"--check-month", "2026-03", "--pdf", pdf}, "Параметр --pdf не применяется с --check-month"},
        {{"--report", "staff", "--from", "01.11.2026", "--to", "01.12.2026", "--pdf", pdf}, "Неизвестный отчет в --report: \"staff\""},
        {{"--report", "workers", "--from", "31.11.2026", "--to", "01.12.2026", "--pdf", pdf}, "Неверная дата в --from: \"31.11.2026\""},
        {{"--report", "workers", "--from", "01.11.2026", "--to", "2026-12-01", "--pdf", pdf}, "Неверная дата в --to: \"2026-12-01\""},
        {{"--report", "workers", "--from", "01.12.2026", "--to", "01.11.2026", "--pdf", pdf}, "Период пуст"},
        {{"--report", "workers", "--to", "01.12.2026", "--pdf", pdf}, "Не указано начало периода"},
        {{"--report", "workers", "--from", "01.11.2026", "--to", "01.12.2026", "--type", "3", "--pdf", pdf}, "Неверный вид продукции в --type: \"3\""},
        {{"--report", "workers", "--from", "01.11.2026", "--to", "01.12.2026"}, "Не указан файл"},
        {{"--report", "products", "--from", "01.11.2026", "--to", "01.12.2026", "--pdf", pdf, "--xlsx", xlsx}, "Указаны и --pdf, и --xlsx"},
        {{"--report", "workers", "--from", "01.11.2026", "--from", "02.11.2026", "--to", "01.12.2026", "--pdf", pdf}, "Параметр --from указан дважды"},
        {{"--report", "workers", "--from", "01.11.2026", "--to", "01.12.2026", "--pdf", pdf, "--landscape"}, "Неизвестный параметр: --landscape"},
        {{"--report", "workers", "--from", "01.11.2026", "--to", "01.12.2026", "--pdf", pdf, "a", "b", "c"}, "Лишний аргумент: c"},
        {{"--timesheet", "shift", "--month", "2026-3", "--pdf", pdf}, "Неверный месяц в --month: \"2026-3\""},
        {{"--timesheet", "shift", "--pdf", pdf}, "Не указан месяц"},
        {{"--timesheet", "weekly", "--month", "2026-03", "--pdf", pdf}, "Неизвестный табель в --timesheet: \"weekly\""},
        {{"--timesheet", "all", "--month", "2026-03", "--pdf", pdf}, "нет печатной формы"},
        {{"--timesheet", "shift", "--month", "2026-03", "--type", "1", "--xlsx", xlsx}, "Параметр --type не применяется с --timesheet"},
        {{"--version", "base"}, "Лишний аргумент после --version: base"},
        {{"--check-month", "2026-03", "--version"}, "Параметр --version не применяется с --check-month"},
        {{"--statement", "--pdf", pdf}, "Не указан месяц"},
        {{"--statement=2026-11", "--pdf", pdf}, "Параметр --statement указывается без значения"},
        {{"--statement", "--month", "2026-11"}, "Не указан файл"},
        {{"--statement", "--month", "2026-11", "--worker", "Иванов", "--pdf", pdf}, "Неверный код работника в --worker: \"Иванов\""},
        {{"--statement", "--month", "2026-11", "--worker", "0", "--pdf", pdf}, "Неверный код работника в --worker: \"0\""},
        {{"--statement", "--month", "2026-11", "--from", "01.11.2026", "--pdf", pdf}, "Параметр --from не применяется с --statement"},
        {{"--check-month", "2026-11", "--worker", "1"}, "Параметр --worker не применяется с --check-month"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runPiecework(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.join('\n').toStdString();
        // The folder stays empty after every refused run.
        EXPECT_TRUE(filesIn(dir).isEmpty()) << filesIn(dir).join(' ').toStdString();
    }

    // The help names every option, the import's too, and ends well.
    const ProgramRun help = runPiecework({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    const QString text = help.out.join('\n');
    for (const char* option : {"--check-month", "--report", "--from", "--to", "--type", "--pdf", "--xlsx", "--timesheet",
                               "--month", "--import-legacy", "--version", "--help", "workers-detailed", "products-detailed", "shift",
                               "piecework", "maintenance", "average", "all", "Табель ср. сдельная", "--statement", "--worker"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(option))) << option;

    // The version is the build's own, one line, with no database opened.
    const ProgramRun version = runPiecework({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringList{QStringLiteral("piecework " PW_VERSION)});
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

TEST(CommandLine, MonthsAndDatesReadOnlyInTheirOneForm)
{
    const struct {
        const char* text;
        int year, month;
    } months[] = {{"2026-03", 2026, 3}, {"2026-12", 2026, 12}, {"2026-00", 0, 0}, {"2026-3", 0, 0}, {" 2026-03", 0, 0}, {"26-03", 0, 0}};
    for (const auto& m : months) {
        const MonthRange got = CommandLine::parseMonth(QString::fromLatin1(m.text));
        EXPECT_EQ(got.year, m.year) << m.text;
        EXPECT_EQ(got.month, m.month) << m.text;
    }
    const struct {
        const char* text;
        QDate date;
    } dates[] = {{"01.11.2026", {2026, 11, 1}}, {"29.02.2024", {2024, 2, 29}}, {"29.02.2026", {}}, {"1.11.2026", {}},
                 {"01.11.26", {}}, {"01/11/2026", {}}};
    for (const auto& d : dates)
        EXPECT_EQ(CommandLine::parseDate(QString::fromLatin1(d.text)), d.date) << d.text;
}
