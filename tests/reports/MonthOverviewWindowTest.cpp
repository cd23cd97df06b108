/*
 * Drives the month overview dialog through the running application and checks what its charts,
 * grids and exports show for a prepared workshop of three months. The fixture starts the
 * application with the journal's clock fixed, and each test opens the dialog from the menu action.
 * It inspects the dialog inside the modal handler, because the dialog exists only while shown.
 * Three helpers read series, category labels and bar values back out of chart views. Bar clicks
 * and row double clicks are followed into the journal, pay statements and record lists, and the
 * last test ties the overview's figures to the summary reports' queries.
 */
#include "app/WindowOwner.h"
#include "db/SharedSql.h"
#include "db/TDataModule6.h"
#include "journal/TForm1.h"
#include "reports/MonthOverviewWindow.h"
#include "reports/MonthRecordsWindow.h"
#include "reports/PayStatementWindow.h"
#include "widgets/ExcelExporter.h"
#include "tests/ledger/MonthOverviewFixture.h"
#include "tests/reports/SummaryFixture.h"
#include "reports/TForm16.h"
#include "reports/TForm17.h"
#include "tests/reports/XlsxReader.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QBarSeries>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QHash>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace MonthOverview;

namespace {

// The whole application over the three months; the journal on 20.11.2026.
class MonthOverviewWindowTest : public ::testing::Test {
protected:
    // Setup runs in the constructor, where gtest's ASSERT cannot stop the test, so a failed start
    // is kept in started and every test asserts it first.
    MonthOverviewWindowTest()
    {
        addOverviewWorkshop(t.database);
        started = owner.start(t.database.arguments());
        if (started) {
            // A fixed today makes the overview open on November 2026, which every expected label,
            // month name and figure below depends on.
            j().today = [] { return QDate(2026, 11, 20); };
            j().role = LoginRole::Full;
            // As the login leaves the journal's queries.
            for (int shift = 1; shift <= 4; ++shift)
                owner.dataModule().Smena(shift).setParam("ok", SharedSql::hiddenMark());
            // Activation comes after the clock, the role and the query parameters are set, so it
            // runs with them.
            j().FormActivate();
        }
    }

    TForm1& j() { return owner.form1(); }
    MonthOverviewWindow& w() { return owner.monthOverviewWindow(); }

    // Opens "Обзор месяца" from the menu and runs `inside` while it is shown.
    void inOverview(const std::function<void(MonthOverviewWindow&)>& inside)
    {
        bool shown = false;
        // The handler is registered before the action is triggered so that it catches the modal;
        // returning d.result() hands back whatever result the code inside left, for example after
        // a bar click that closes the dialog.
        t.dialogs.onModal("MonthOverviewWindow", [&](QDialog& d) {
            shown = true;
            inside(static_cast<MonthOverviewWindow&>(d));
            return d.result();
        });
        // An ASSERT here only leaves this helper; the calling test goes on, and nothing inside
        // runs.
        ASSERT_TRUE(j().ActMonthOverview->isEnabled());
        j().ActMonthOverview->trigger();
        // shown catches a trigger that opened no dialog at all.
        EXPECT_TRUE(shown);
    }

    // t is declared before owner, so it is constructed first; owner's initializer reads
    // t.context().
    TestContext t;
    WindowOwner owner{t.context()};
    bool started = false;
};

// Yields nullptr both when the chart has no series at index and when the series there is of
// another type, so callers check the pointer before use.
template <class Series>
Series* seriesOf(QChartView* view, int index)
{
    const auto all = view->chart()->series();
    return index < all.size() ? qobject_cast<Series*>(all[index]) : nullptr;
}

// Returns the labels of the first category axis in that orientation, or an empty list when the
// chart has none.
QStringList categories(QChartView* view, Qt::Orientation orientation)
{
    for (QAbstractAxis* axis : view->chart()->axes(orientation))
        if (auto* c = qobject_cast<QBarCategoryAxis*>(axis))
            return c->categories();
    return {};
}

QList<double> values(QBarSet* set)
{
    QList<double> out;
    for (int i = 0; i < set->count(); ++i)
        out << set->at(i);
    return out;
}

} // namespace

TEST_F(MonthOverviewWindowTest, EachTabDrawsTheMonthsFiguresReadBackFromItsCharts)
{
    ASSERT_TRUE(started);
    inOverview([&](MonthOverviewWindow& o) {
        EXPECT_EQ(o.selectedMonth().year, 2026);
        EXPECT_EQ(o.selectedMonth().month, 11);
        EXPECT_EQ(o.SpinThreshold->value(), 20);

        // "Выработка": working days and days off as two stacked sets, the
        // previous month as a line over them.
        EXPECT_EQ(o.Tabs->tabText(0), "Выработка");
        // Series order is part of the check: the bars are series 0 and the previous month's line
        // is series 1.
        auto* bars = seriesOf<QStackedBarSeries>(o.ChartOutput, 0);
        auto* previous = seriesOf<QLineSeries>(o.ChartOutput, 1);
        ASSERT_TRUE(bars && previous);
        ASSERT_EQ(bars->count(), 2);
        EXPECT_EQ(bars->barSets()[0]->label(), "Ноябрь 2026");
        EXPECT_EQ(bars->barSets()[1]->label(), "выходные");
        EXPECT_EQ(previous->name(), "Октябрь 2026");
        // Bar values are indexed by day from 0, so work[1] is the second day of the month; every
        // day not set here must be exactly 0.
        QList<double> work(31, 0.0), off(31, 0.0);
        work[1] = 126;
        work[2] = 59;
        work[3] = 30;
        off[6] = 20;
        EXPECT_EQ(values(bars->barSets()[0]), work);
        EXPECT_EQ(values(bars->barSets()[1]), off);
        EXPECT_EQ(categories(o.ChartOutput, Qt::Horizontal).size(), 31);
        ASSERT_EQ(previous->count(), 31);
        // Line points are (day index, value), so at(4) is the fifth day of October.
        EXPECT_EQ(previous->at(4), QPointF(4, 120));
        EXPECT_EQ(previous->at(30), QPointF(30, 10));
        o.ComboOutput->setCurrentIndex(1);   // "Заработок"
        // The series is fetched again rather than reusing the earlier pointer, as switching the
        // measure may rebuild the chart's series.
        bars = seriesOf<QStackedBarSeries>(o.ChartOutput, 0);
        ASSERT_TRUE(bars);
        EXPECT_EQ(bars->barSets()[0]->at(2), 222.5);
        EXPECT_EQ(seriesOf<QLineSeries>(o.ChartOutput, 1)->at(5), QPointF(5, 175));
        EXPECT_TRUE(o.LabelOutput->text().contains("сдельный заработок 725,50")) << o.LabelOutput->text().toStdString();

        // "Заработок": the top worker on top (appended last), each with his change.
        o.Tabs->setCurrentIndex(MonthOverviewWindow::PayTab);
        auto* pay = seriesOf<QHorizontalBarSeries>(o.ChartPay, 0);
        ASSERT_TRUE(pay);
        // Values run bottom to top in ascending pay, so the top earner, 758, is last. The label
        // changes follow from the second set, the previous month: 425 against 340 is +25,0 %, 758
        // against 1050 is -27,8 %, 22,5 against 25 is -10,0 %. Кузнецов, with 0 before, is
        // labelled new instead of with a percent.
        EXPECT_EQ(values(pay->barSets()[0]), QList<double>({22.5, 120, 425, 758}));
        EXPECT_EQ(values(pay->barSets()[1]), QList<double>({25, 0, 340, 1050}));
        EXPECT_EQ(categories(o.ChartPay, Qt::Vertical),
                  QStringList({"Сидоров С.С. (-10,0 %)", "Кузнецов К.К. (новый)", "Иванов И.И. (+25,0 %)",
                               "Петров П.П. (-27,8 %)"}));
        auto* perHour = seriesOf<QHorizontalBarSeries>(o.ChartPerHour, 0);
        ASSERT_TRUE(perHour);
        EXPECT_EQ(values(perHour->barSets()[0]), QList<double>({5.63, 20, 26.56, 47.38}));
        EXPECT_EQ(categories(o.ChartPerHour, Qt::Vertical).last(), "Петров П.П. (-36,8 %)");

        // "Брак": Pareto of products (the one without rejects has no bar)
        // and of operation kinds, with the cumulative share in percent.
        o.Tabs->setCurrentIndex(MonthOverviewWindow::RejectsTab);
        auto* products = seriesOf<QBarSeries>(o.ChartRejectProducts, 0);
        ASSERT_TRUE(products);
        EXPECT_EQ(values(products->barSets()[0]), QList<double>({15}));
        EXPECT_EQ(categories(o.ChartRejectProducts, Qt::Horizontal), QStringList({"СТ-100"}));
        auto* kinds = seriesOf<QBarSeries>(o.ChartRejectKinds, 0);
        auto* share = seriesOf<QLineSeries>(o.ChartRejectKinds, 1);
        ASSERT_TRUE(kinds && share);
        EXPECT_EQ(values(kinds->barSets()[0]), QList<double>({11, 4}));
        EXPECT_EQ(categories(o.ChartRejectKinds, Qt::Horizontal), QStringList({"Резка", "Окраска КРАСКА"}));
        ASSERT_EQ(share->count(), 2);
        // The cumulative share works out as 11 of 11 + 4 = 15, which is 73,333 %, and the second
        // kind brings it to 100.
        EXPECT_NEAR(share->at(0).y(), 73.333, 0.001);
        EXPECT_EQ(share->at(1).y(), 100.0);
        // Кузнецов still gets a row, the last one, with 0,0 in the share column.
        ASSERT_EQ(o.GridRejectWorkers->rowCount(), 4);
        EXPECT_EQ(o.GridRejectWorkers->item(0, 0)->text(), "Сидоров С.С.");
        EXPECT_EQ(o.GridRejectWorkers->item(0, 3)->text(), "10,0");
        EXPECT_EQ(o.GridRejectWorkers->item(3, 0)->text(), "Кузнецов К.К.");
        EXPECT_EQ(o.GridRejectWorkers->item(3, 3)->text(), "0,0");
    });
}

TEST_F(MonthOverviewWindowTest, ComparisonColoursChangesBeyondTheThresholdAndGoesToAWorkbookOfNumbers)
{
    ASSERT_TRUE(started);
    QTemporaryDir dir;
    QString file;
    inOverview([&](MonthOverviewWindow& o) {
        o.Tabs->setCurrentIndex(MonthOverviewWindow::CompareTab);
        ASSERT_EQ(o.GridCompare->rowCount(), 4);
        // One name column plus five measures of five columns each gives 1 + 5 × 5 = 26. Pay starts
        // at 11 = 1 + 2 × 5, per hour at 16 and reject share at 21, while column 3 is the pieces'
        // change.
        ASSERT_EQ(o.GridCompare->columnCount(), 26);
        EXPECT_EQ(o.GridCompare->horizontalHeaderItem(11)->text(), "Заработок\nНоябрь 2026");
        // Columns of a measure: this month, the previous, its change, a year ago, that change.
        const int pay = 11, perHour = 16;
        auto cell = [&](int row, int column) { return o.GridCompare->item(row, column); };
        struct Case {
            int row, column;
            const char* text;
            QColor background;   // invalid: none
        };
        // With the threshold at 20, +25,0 %, +136,1 % (425 against 180 a year ago) and -27,8 %
        // exceed it and are coloured; -10,0 % and +7,7 % stay plain.
        const QColor rise(198, 239, 206), fall(255, 199, 206);
        const Case cases[] = {
            {0, 0, "Иванов И.И.", QColor()},
            {0, pay, "425,00", QColor()},
            {0, pay + 1, "340,00", QColor()},
            {0, pay + 2, "+25,0 %", rise},
            {0, pay + 3, "180,00", QColor()},
            {0, pay + 4, "+136,1 %", rise},
            {0, perHour + 2, "-21,9 %", fall},
            {0, 3, "+7,7 %", QColor()},            // pieces: within the threshold
            {1, pay, "120,00", QColor()},          // Кузнецов, new this month
            {1, pay + 1, "", QColor()},
            {1, pay + 2, "", QColor()},
            {2, pay + 2, "-27,8 %", fall},
            {3, pay + 2, "-10,0 %", QColor()},
            {3, pay + 3, "", QColor()},            // Сидоров a year ago: nothing
        };
        for (const Case& c : cases) {
            QTableWidgetItem* item = cell(c.row, c.column);
            ASSERT_TRUE(item) << c.row << "," << c.column;
            EXPECT_EQ(item->text(), QString::fromUtf8(c.text)) << c.row << "," << c.column;
            // An uncoloured item keeps the default QBrush, whose colour is black and style
            // NoBrush, so both are checked.
            EXPECT_EQ(item->background().color(), c.background.isValid() ? c.background : QColor(Qt::black))
                << c.row << "," << c.column;
            if (!c.background.isValid())
                EXPECT_EQ(item->background().style(), Qt::NoBrush) << c.row << "," << c.column;
        }
        // A higher threshold leaves the 25 % rise uncoloured, the 136 % one coloured.
        o.SpinThreshold->setValue(30);
        EXPECT_EQ(cell(0, pay + 2)->background().style(), Qt::NoBrush);
        EXPECT_EQ(cell(0, pay + 4)->background().color(), rise);

        // Exports go to the temporary folder and the opener is replaced so no external program
        // starts. The file name is read here because the dialog is gone once the handler returns.
        o.prepareExporter = [&](ExcelExporter& e) {
            e.setExportFolder(dir.path());
            e.setOpener([](const QString&) { return true; });
        };
        o.ButtonExcel->click();
        file = o.lastExportFile();

        // Products: rows of their own.
        o.ComboCompare->setCurrentIndex(1);
        ASSERT_EQ(o.GridCompare->rowCount(), 2);
        EXPECT_EQ(cell(0, 0)->text(), "СТ-100");
        EXPECT_EQ(cell(1, 21)->text(), "0,0");   // reject share of СТ-200
        return;
    });
    ASSERT_FALSE(file.isEmpty());
    XlsxReader book(file);
    ASSERT_TRUE(book.ok());
    struct Case {
        const char* ref;
        bool isText;
        const char* text;
        double number;
    };
    // Workbook columns follow the grid's columns: L is 11 (pay), M 12, N 13 (its change), P 15, Q
    // 16 (per hour), V 21 (reject share). Figures are stored as numbers, not formatted text, so N2
    // holds 25 rather than "+25,0 %".
    const Case cases[] = {
        {"A1", true, "Рабочий", 0},       {"L1", true, "Заработок Ноябрь 2026", 0},
        {"A2", true, "Иванов И.И.", 0},   {"B2", false, "", 140},
        {"L2", false, "", 425},           {"M2", false, "", 340},
        {"N2", false, "", 25},            {"P2", false, "", 136.1},
        {"Q2", false, "", 26.56},         {"V2", false, "", 100.0 / 15},
        {"A3", true, "Кузнецов К.К.", 0}, {"L3", false, "", 120},
        {"A4", true, "Петров П.П.", 0},   {"L4", false, "", 758},
        {"N4", false, "", -27.8},
    };
    for (const Case& c : cases) {
        const auto cell = book.cell(1, c.ref);
        ASSERT_TRUE(cell) << c.ref;
        EXPECT_EQ(cell->isText, c.isText) << c.ref;
        if (c.isText)
            EXPECT_EQ(cell->text, QString::fromUtf8(c.text)) << c.ref;
        else
            EXPECT_NEAR(cell->number, c.number, 1e-9) << c.ref;
    }
    // Кузнецов has nothing in October: empty, not 0.
    EXPECT_FALSE(book.cell(1, "M3").has_value());
}

TEST_F(MonthOverviewWindowTest, BarsAndRowsLeadToTheJournalThePayStatementAndTheRecords)
{
    ASSERT_TRUE(started);
    // A day's bar: the overview closes and the journal shows the day.
    inOverview([&](MonthOverviewWindow& o) {
        auto* bars = seriesOf<QStackedBarSeries>(o.ChartOutput, 0);
        ASSERT_TRUE(bars);
        // Bar index 6 is the seventh day, hence 07.11.2026 in the journal; the days-off set is the
        // one clicked.
        emit bars->clicked(6, bars->barSets()[1]);
    });
    EXPECT_EQ(j().DateT->date(), QDate(2026, 11, 7));

    // A worker's bar: his pay statement of the month, over the overview.
    j().FormActivate();
    qlonglong current = 0;
    MonthRange shown;
    // Before each way in the handler is registered again; it records the worker and month the
    // statement was opened for, then rejects it.
    auto expectPay = [&] {
        t.dialogs.onModal("PayStatementWindow", [&](QDialog& d) {
            auto& statement = static_cast<PayStatementWindow&>(d);
            shown = statement.selectedMonth();
            current = statement.statement().worker;
            return int(QDialog::Rejected);
        });
    };
    inOverview([&](MonthOverviewWindow& o) {
        o.Tabs->setCurrentIndex(MonthOverviewWindow::PayTab);
        auto* pay = seriesOf<QHorizontalBarSeries>(o.ChartPay, 0);
        ASSERT_TRUE(pay);
        expectPay();
        emit pay->clicked(1, pay->barSets()[0]);   // Кузнецов, second from the bottom
        EXPECT_EQ(current, 4);
        EXPECT_EQ(shown.year, 2026);
        EXPECT_EQ(shown.month, 11);
        // The comparison's row and the rejects' row lead there too.
        o.Tabs->setCurrentIndex(MonthOverviewWindow::CompareTab);
        expectPay();
        // Row 2 of the comparison is Петров, worker 2; row 0 of the rejects grid below is Сидоров,
        // worker 3.
        o.GridCompareDblClick(2);
        EXPECT_EQ(current, 2);
        o.Tabs->setCurrentIndex(MonthOverviewWindow::RejectsTab);
        expectPay();
        o.GridRejectWorkersDblClick(0);
        EXPECT_EQ(current, 3);
        // Opening a statement does not send the overview back to the journal.
        EXPECT_FALSE(o.pendingJournal);
        // Without full access the statement is not opened.
        j().role = LoginRole::ViewOnly;
        t.dialogs.expectBox(MessageKind::Information, "Расчётный лист доступен только при полном доступе.");
        o.GridRejectWorkersDblClick(1);
        j().role = LoginRole::Full;
    });
    // Three, not four: the view-only double click was refused with the message box.
    EXPECT_EQ(t.dialogs.shownWindows().count("PayStatementWindow"), 3);

    // An operation kind's bar: its records of the month; one chosen goes
    // to the journal on its day and shift, current there.
    j().FormActivate();
    int records = 0;
    t.dialogs.onModal("MonthRecordsWindow", [&](QDialog& d) {
        auto& r = static_cast<MonthRecordsWindow&>(d);
        records = r.Grid1->rowCount();
        EXPECT_TRUE(r.Label1->text().contains("Операция «Окраска КРАСКА», Ноябрь 2026")) << r.Label1->text().toStdString();
        // Choosing the first record takes the journal to its day, 02.11.2026, with that record
        // current and its rejects at 4.
        r.Grid1DblClick(0);
        return d.result();
    });
    inOverview([&](MonthOverviewWindow& o) {
        o.Tabs->setCurrentIndex(MonthOverviewWindow::RejectsTab);
        auto* kinds = seriesOf<QBarSeries>(o.ChartRejectKinds, 0);
        ASSERT_TRUE(kinds);
        // Bar 1 is the second kind on the axis, Окраска КРАСКА, which has a single record in the
        // month.
        emit kinds->clicked(1, kinds->barSets()[0]);
    });
    EXPECT_EQ(records, 1);
    EXPECT_EQ(j().DateT->date(), QDate(2026, 11, 2));
    ASSERT_TRUE(j().currentShiftQuery);
    EXPECT_EQ(j().currentShiftQuery->field("brak").asInt(), 4);
}

TEST_F(MonthOverviewWindowTest, ChartsSaveAsPngAndPdfReadingInRussian)
{
    ASSERT_TRUE(started);
    QTemporaryDir dir;
    inOverview([&](MonthOverviewWindow& o) {
        o.Tabs->setCurrentIndex(MonthOverviewWindow::PayTab);
        struct Case {
            const char* button;
            const char* file;
        };
        const Case cases[] = {
            {"ButtonPayPdf", "pay"},           // the suffix is added
            {"ButtonPayPng", "pay.png"},
            {"ButtonOutputPdf", "output.pdf"},
            {"ButtonRejectKindsPng", "kinds"},
        };
        for (const Case& c : cases) {
            // The lambda captures c by reference but runs during this iteration's click, so it
            // returns this case's name. Where the name has no suffix, the window adds one, so
            // "kinds" becomes kinds.png.
            o.askFileName = [&](QWidget*, const QString&) { return dir.filePath(QString::fromUtf8(c.file)); };
            auto* button = o.findChild<QPushButton*>(QString::fromUtf8(c.button));
            ASSERT_TRUE(button) << c.button;
            button->click();
        }
    });
    // Only the image size is checked, at least 600 × 300 pixels.
    for (const char* png : {"pay.png", "kinds.png"}) {
        QImage image(dir.filePath(png));
        EXPECT_GE(image.width(), 600) << png;
        EXPECT_GE(image.height(), 300) << png;
    }
    // The PDF holds the chart's texts: the title, the month names and the
    // axis numbers with the thousands separator.
    const QString pay = pdfText(dir.filePath("pay.pdf"));
    EXPECT_TRUE(pay.contains("Заработок за месяц")) << pay.toStdString();
    EXPECT_TRUE(pay.contains("Октябрь 2026")) << pay.toStdString();
    EXPECT_TRUE(pay.contains("Петров П.П. (-27,8 %)")) << pay.toStdString();
    // The thousands separator is accepted as either a no-break space or a plain one.
    EXPECT_TRUE(QRegularExpression("1[\\x{00A0} ]000").match(pay).hasMatch()) << pay.toStdString();
    const QString output = pdfText(dir.filePath("output.pdf"));
    EXPECT_TRUE(output.contains("Годные изделия по дням, шт.: Ноябрь 2026")) << output.toStdString();
}

TEST_F(MonthOverviewWindowTest, FiguresEqualThoseOfTheSummaryReports)
{
    ASSERT_TRUE(started);
    const QDate from = kOverviewMonth.first(), to = kOverviewMonth.next();
    // Workers: the report's sums of shift records plus his maintenance money.
    TForm16 workersReport(owner.dataModule().ADO_DB);
    prepareLayout(workersReport, from, to);
    Dataset& q = workersReport.query();
    QHash<qlonglong, Kopecks> reported;
    QHash<qlonglong, Kopecks> maintenance;
    for (int r = 0; r < q.recordCount(); ++r) {
        const qlonglong id = q.fieldAt(r, "w_id").asLongLong();
        reported[id] += kopecksOf(q.fieldAt(r, "summa").asString());
        maintenance[id] = kopecksOf(q.fieldAt(r, "f_sum78").asString());
    }
    const QVector<Line> workers = MonthOverview::workers(owner.dataModule().ADO_DB, {kOverviewMonth});
    // Both sides must hold the same workers, and each worker's pay must equal, to the kopeck, the
    // report's sum plus that maintenance money.
    ASSERT_EQ(workers.size(), reported.size());
    for (const Line& line : workers)
        EXPECT_EQ(line.months[0].pay, reported.value(line.id) + maintenance.value(line.id)) << line.id;

    // Products: the products report's counts per group (one product each).
    TForm17 productsReport(owner.dataModule().ADO_DB);
    prepareLayout(productsReport, from, to);
    QHash<qlonglong, double> counted;
    for (int r = 0; r < productsReport.query().recordCount(); ++r)
        counted[productsReport.query().fieldAt(r, "id_nom").asLongLong()] +=
            productsReport.query().fieldAt(r, "kolvo").asFloat();
    // The two products appear in id order: index 0 is compared with product 1 and index 1 with
    // product 2.
    const QVector<Line> products = MonthOverview::products(owner.dataModule().ADO_DB, {kOverviewMonth});
    ASSERT_EQ(products.size(), 2);
    EXPECT_EQ(products[0].months[0].pieces, counted.value(1));
    EXPECT_EQ(products[1].months[0].pieces, counted.value(2));
}
