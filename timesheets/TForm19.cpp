/*
 * A dialog that shows the hours timesheet of the selected month in three grids, one per shift,
 * each bound to m_dm.H_Tabel(n). A change of month or year closes the three datasets, sets their
 * month parameters, opens them again, shows the closed state and rebuilds the day columns from
 * dayColumnLooks. Rebuilding (Button1) runs with the grids' datasets closed and opens them again
 * afterwards, while printing and the Excel export read a separate query in Form15. Rebuild and
 * export set m_busy, which stops a second start and stops reject while they run.
 */
#include "timesheets/TForm19.h"
#include "widgets/ChangeHistoryView.h"
#include "ledger/MonthClosing.h"
#include "widgets/MonthClosingView.h"
#include "widgets/DBGrid.h"
#include "widgets/DialogService.h"
#include "db/TDataModule6.h"
#include "widgets/WindowUtil.h"
#include "journal/TForm1.h"
#include "widgets/ReportPreview.h"
#include "widgets/MonthControls.h"
#include "ledger/TimesheetSql.h"
#include "timesheets/TimesheetExport.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Column widths; the fixed window width is 210 + 31 × 26 + 52 + 70 = 1138.
constexpr int kNameWidth = 210;
constexpr int kDayWidth = 26;
constexpr int kTotalWidth = 52;

// Always builds 31 day columns named d1 to d31 between the name and the total; a day past
// looks.size() keeps the default title colour.
QVector<GridColumn> shiftColumns(const QVector<DayColumnLook>& looks)
{
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    QVector<GridColumn> columns;
    columns.append(GridColumn{QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), kNameWidth});
    for (int d = 1; d <= 31; ++d) {
        GridColumn day{QStringLiteral("d%1").arg(d), QString::number(d), kDayWidth, centre};
        if (d <= looks.size())
            day.titleColor = looks.at(d - 1).title;
        columns.append(day);
    }
    columns.append(GridColumn{QStringLiteral("summ"), QStringLiteral("Итого"), kTotalWidth, centre});
    return columns;
}

} // namespace

TForm19::TForm19(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent), Form15(dm.ADO_DB), m_ctx(context), m_dm(dm), m_excel(context.dialogs, this)
{
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Табель по времени"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // A fixed month gives the grids their first column looks; applyLooks replaces them once
    // ComboBox1Change runs.
    m_looks = dayColumnLooks(MonthRange(2007, 1));

    auto* layout = new QVBoxLayout(this);
    const auto choice = MonthControls::addMonthChoice(this, layout, "ComboBox1", "ComboBox2");
    ComboBox1 = choice.month;
    ComboBox2 = choice.year;
    LabelClosed = choice.closed;
    fillYears(today().year());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Pointers to the members, so the loop below fills TabSheet1 to TabSheet3 and DBGrid1 to
    // DBGrid3 in shift order.
    QWidget** sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
    DBGrid** grids[] = {&DBGrid1, &DBGrid2, &DBGrid3};
    for (int n = 1; n <= 3; ++n) {
        QWidget* sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(n));
        auto* sheetLayout = new QVBoxLayout(sheet);
        DBGrid* g = new DBGrid(sheet);
        g->setObjectName(QStringLiteral("DBGrid%1").arg(n));
        g->setAccessibleName(QStringLiteral("Смена №%1").arg(n));
        g->setDataset(&m_dm.H_Tabel(n));
        g->setColumns(shiftColumns(m_looks));
        g->horizontalHeader()->setStretchLastSection(false);
        g->horizontalHeader()->setMinimumSectionSize(kDayWidth);
        // Each rule captures its own grid, so it reads the values of that shift's dataset.
        DBGrid* self = g;
        // The total column is bold on the totals colour; a field that dayOfField maps to 0 keeps
        // the default style; each day cell is styled from that day's look and its value.
        g->setCellRule([this, self](int row, const GridColumn& column, CellStyle& style) {
            if (column.field == QLatin1String("summ")) {
                style.bold = true;
                style.background = DayColours::totals();
                return;
            }
            const int day = dayOfField(column.field);
            if (day == 0 || !self->dataset())
                return;
            style = DBGrid1DrawColumnCell(m_looks.at(day - 1), self->dataset()->valueAt(row, column.field));
        });
        sheetLayout->addWidget(g);
        // Only the first sheet carries the rebuild button, its progress bar and the Excel button.
        if (n == 1) {
            auto* row = new QHBoxLayout;
            Button1 = WindowUtil::addButton(sheet, row, "Button1", QStringLiteral("Перестроить"));
            PB = MonthControls::addRebuildProgress(sheet, row);
            row->addStretch();
            Button2 = WindowUtil::addButton(sheet, row, "Button2", QStringLiteral("Excel"));
            sheetLayout->addLayout(row);
        }
        PageControl1->addTab(sheet, QStringLiteral("Смена №%1").arg(n));
        *sheets[n - 1] = sheet;
        *grids[n - 1] = g;
    }
    PageControl1->setCurrentIndex(0);
    layout->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    // The current row's postings and the record changes behind it; on a day
    // cell, those of that day (Ctrl+H).
    ButtonHistory = ChangeHistoryView::makeButton(this, m_ctx.dialogs, [this] { return currentRowHistory(); });
    bottom->addWidget(ButtonHistory);
    bottom->addStretch();
    Button5 = WindowUtil::addButton(this, bottom, "Button5", QStringLiteral("Обновить"));
    Button6 = WindowUtil::addButton(this, bottom, "Button6", QStringLiteral("Печать"));
    Button4 = WindowUtil::addButton(this, bottom, "Button4", QStringLiteral("Выход"));
    layout->addLayout(bottom);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    // Goes through the reject override below, so the exit button does nothing while m_busy is set.
    connect(Button4, &QPushButton::clicked, this, &TForm19::reject);

    setFixedSize(kNameWidth + 31 * kDayWidth + kTotalWidth + 70, 640);
}

TForm19::~TForm19() = default;

// Gives nothing when the shift's dataset is closed or empty or the current row has an empty id;
// otherwise the subject line and the history of that worker's row for the month, or for one day.
std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>> TForm19::currentRowHistory()
{
    const int shift = PageControl1->currentIndex() + 1;
    DBGrid* g = grid(shift);
    Dataset* rows = g->dataset();
    if (!rows || !rows->isOpen() || rows->isEmpty() || rows->field(QStringLiteral("id")).asString().isEmpty())
        return std::nullopt;
    ChangeHistory::TimesheetKey key;
    key.worker = rows->field(QStringLiteral("w_id")).asInt();
    key.year = rows->field(QStringLiteral("year")).asInt();
    key.month = rows->field(QStringLiteral("month")).asInt();
    key.shift = shift;
    const int column = g->currentIndex().isValid() ? g->currentIndex().column() : 0;
    // Grid column n is day n, since column 0 is the name; a column that is not a date of the month
    // gives day 0 and so the whole month. Column 31 in April gives an invalid date, so day 0.
    const int day = column >= 1 && column <= 31 && QDate(key.year, key.month, column).isValid() ? column : 0;
    QString subject = QStringLiteral("Табель, смена №%1, %2").arg(shift).arg(rows->field(QStringLiteral("fio")).asTrimmed());
    subject += day > 0 ? QStringLiteral(", %1").arg(QDate(key.year, key.month, day).toString(QStringLiteral("dd.MM.yyyy")))
                       : QStringLiteral(", %1").arg(MonthClosing::monthText(key.year, key.month));
    return std::make_pair(subject, ChangeHistory::forTimesheetRow(m_dm, key, day));
}

DBGrid* TForm19::grid(int shift) const
{
    // Any shift other than 1 or 2 gives DBGrid3.
    return shift == 1 ? DBGrid1 : shift == 2 ? DBGrid2 : DBGrid3;
}

void TForm19::fillYears(int year)
{
    MonthControls::fillYears(ComboBox2, year, today().year());
}

void TForm19::prepare(const QDate& date)
{
    {
        // With signals blocked, setting the month and refilling the years fires no
        // ComboBox1Change; it runs once below, on the final selection.
        const QSignalBlocker blockMonth(ComboBox1);
        const QSignalBlocker blockYear(ComboBox2);
        ComboBox1->setCurrentIndex(date.month() - 1);
        // The years are filled around the date's year before findText looks for it.
        fillYears(date.year());
        ComboBox2->setCurrentIndex(ComboBox2->findText(QString::number(date.year())));
    }
    ComboBox1Change();
}

void TForm19::openFrom(TForm1& journal)
{
    prepare(journal.DateT->date());
    journal.showChild(*this);
    // Once showChild returns, the three shift datasets are closed.
    finish();
}

void TForm19::finish()
{
    closeShifts();
}

MonthRange TForm19::selectedMonth() const
{
    return MonthRange(ComboBox2->currentText().toInt(), ComboBox1->currentIndex() + 1);
}

// A null value counts as 0 hours. At 0, the text turns silver unless the day is red, and days past
// the month end are drawn in the window background colour. At 8, the text is bold and turns window
// text unless red. Above 8, the text is bold on money green. Other values keep the look's colours,
// not bold.
CellStyle TForm19::DBGrid1DrawColumnCell(const DayColumnLook& look, const QVariant& value)
{
    CellStyle style;
    QColor text = look.text;
    const bool red = text == DayColours::red();
    const int hours = value.isNull() ? 0 : value.toInt();
    if (hours == 0) {
        if (!red)
            text = DayColours::silver();
        if (look.pastEnd)
            text = DayColours::windowBackground();
    } else if (hours == 8) {
        style.bold = true;
        if (!red)
            text = DayColours::windowText();
    } else if (hours > 8) {
        style.bold = true;
        style.background = DayColours::moneyGreen();
    }
    style.foreground = text;
    return style;
}

void TForm19::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TForm19::FormActivate()
{
    // Restores the caption that exportMonth rewrites with its progress.
    Button2->setText(QStringLiteral("Excel"));
}

void TForm19::closeShifts()
{
    for (int n = 1; n <= 3; ++n)
        m_dm.H_Tabel(n).close();
}

void TForm19::openShifts()
{
    for (int n = 1; n <= 3; ++n)
        m_dm.H_Tabel(n).open();
}

void TForm19::applyLooks()
{
    // The looks and all three grids' columns are rebuilt for the selected month after its datasets
    // are reopened.
    m_looks = dayColumnLooks(selectedMonth());
    for (int n = 1; n <= 3; ++n)
        grid(n)->setColumns(shiftColumns(m_looks));
}

void TForm19::ComboBox1Change()
{
    const MonthRange month = selectedMonth();
    m_ctx.dialogs.guarded(this, [&] {
        for (int n = 1; n <= 3; ++n) {
            Dataset& q = m_dm.H_Tabel(n);
            // Each dataset is closed before its parameters change, so open reads the new month.
            q.close();
            q.setParam(QStringLiteral("mnth"), month.month);
            q.setParam(QStringLiteral("yea"), month.year);
            q.setParam(QStringLiteral("date1"), month.first());
            q.setParam(QStringLiteral("date2"), month.next());
            q.open();
        }
        // Button1 is handed to MonthClosingView::show along with the label.
        MonthClosingView::show(m_dm, month.year, month.month, LabelClosed, {Button1});
    });
    // Runs outside the guard, so the columns follow the selected month even when reopening failed.
    applyLooks();
}

void TForm19::Button5Click()
{
    // Reopening keeps the current parameters, so the same month is read again.
    m_ctx.dialogs.guarded(this, [this] {
        closeShifts();
        openShifts();
    });
}

void TForm19::Button1Click()
{
    // runRebuild reports its progress in this window and m_busy guards against a second rebuild
    // starting meanwhile.
    if (m_busy)
        return;
    const MonthRange month = selectedMonth();
    // A closed month is told before the grids are emptied for the rebuild;
    // the rebuild itself refuses it too, inside its transaction.
    if (MonthClosingView::refuse(m_dm, month.year, month.month, m_ctx.dialogs, this))
        return;
    m_busy = true;
    // The grids let go of their rows before the rebuild rewrites them.
    closeShifts();
    MonthControls::runRebuild(&MonthRebuild::shiftRows, m_dm, month, PB, m_ctx.dialogs, this);
    // The month is shown again whether the rebuild went through or not.
    m_ctx.dialogs.guarded(this, [this] { openShifts(); });
    m_busy = false;
}

// Uses Form15's own H_Tabel, apart from the three shift datasets, bound to the selected month by
// TimesheetSql::bindPrintMonth.
void TForm19::openPrintQuery()
{
    const MonthRange month = selectedMonth();
    Form15.H_Tabel.close();
    TimesheetSql::bindPrintMonth(Form15.H_Tabel, month);
    Form15.H_Tabel.open();
}

void TForm19::Button6Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        {
            // The wait cursor covers only the query and Prepare, not the preview.
            WindowUtil::WaitCursor wait;
            openPrintQuery();
            Form15.setPeriodText(ComboBox1->currentText() + QStringLiteral(" ") + ComboBox2->currentText()
                                 + QStringLiteral(" г."));
            Form15.Prepare();
        }
        // Prepare has built the pages, so the query is closed before the preview opens.
        Form15.H_Tabel.close();
        report::PreviewServices services;
        services.showModal = [this](QDialog& dialog) { return m_ctx.dialogs.showModal(dialog); };
        // The preview's own PDF file request stays in place unless askPdfFileName is set.
        if (askPdfFileName)
            services.askPdfFileName = askPdfFileName;
        services.showError = [this](QWidget* parent, const QString& text) { m_ctx.dialogs.error(parent, text); };
        report::showPreview(Form15.pages(), services, this);
    });
    // Closed again here too, for the case where the guarded block failed before its own close.
    Form15.H_Tabel.close();
}

void TForm19::Button2Click()
{
    if (m_busy)
        return;
    m_busy = true;
    {
        // The month choice and the other buttons stay disabled for the whole export, while its
        // progress callback lets events run.
        const MonthControls::DisabledWhile disabled{ComboBox1, ComboBox2, Button1, Button5, Button6, Button4};
        m_ctx.dialogs.guarded(this, [this] { exportMonth(); });
    }
    // The print query is closed whether the export completed or not.
    Form15.H_Tabel.close();
    m_busy = false;
}

void TForm19::exportMonth()
{
    WindowUtil::WaitCursor wait;
    openPrintQuery();
    // A result of -1 from Open ends the export before anything is written.
    if (m_excel.Open(QString(), QStringLiteral("Табель по времени")) == -1)
        return;
    // The workbook is hidden while the rows are written and shown only at the end.
    m_excel.SetVisible(false);
    const Dataset& q = Form15.H_Tabel;
    Button2->setText(QStringLiteral("Excel (0 из %1)").arg(q.recordCount()));
    TimesheetExport::writeShiftSummary(q, ComboBox1->currentText() + QStringLiteral(" ") + ComboBox2->currentText(),
                                       m_excel, [this](int written, int lines) {
        // processEvents lets the caption repaint between lines, which is why m_busy and the
        // disabled controls are needed.
        Button2->setText(QStringLiteral("Excel (%1 из %2)").arg(written).arg(lines));
        QApplication::processEvents();
    });
    m_excel.SetVisible(true);
}

void TForm19::reject()
{
    // An export or rebuild runs inside this window's event loop; it finishes first.
    if (m_busy)
        return;
    QDialog::reject();
}
