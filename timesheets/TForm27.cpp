/*
 * Shows a monthly timesheet grid in one of four variants: piece work, maintenance, average
 * piecework or total. Each variant has its own row query and the same four-figure footer of month
 * totals. prepare picks the variant's query and column layout and fills the month and year from
 * today and the year query. ComboBox1Change then binds the month, reopens the rows and footers,
 * shows the closing state and hides the day columns past the month's end. openVariant runs
 * prepare, shows the window through the journal, then finish closes the queries. m_busy marks a
 * running rebuild or export and, while set, blocks closing, another rebuild or export, and opening
 * statements.
 */
#include "timesheets/TForm27.h"
#include "widgets/ChangeHistoryView.h"
#include "ledger/MonthClosing.h"
#include "widgets/MonthClosingView.h"
#include "widgets/DBGrid.h"
#include "widgets/DialogService.h"
#include "db/TDataModule6.h"
#include "widgets/WindowUtil.h"
#include "widgets/LookupCombo.h"
#include "journal/TForm1.h"
#include "widgets/ExcelExporter.h"
#include "widgets/MonthControls.h"
#include "ledger/TimesheetSql.h"
#include "timesheets/TimesheetExport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Default widths; the variant's name width plus the night column, 31 day columns and three total
// columns gives the fixed window width.
constexpr int kDefaultNameWidth = 208;
constexpr int kNightWidth = 30;
constexpr int kDayWidth = 20;
constexpr int kTotalWidth = 66;

// One entry per mode: window caption, name column width, and whether the night and hourly-rate
// columns show.
struct Variant {
    TForm27::Mode mode;
    const char* caption;
    int nameWidth;
    bool night;
    bool average;
};

// Name widths balance the hidden columns. Piece hides the night column, so 208 + 30 = 238. Total
// hides the night and hourly-rate columns, so 208 + 30 + 66 = 304. The other two show both at 208.
const Variant kVariants[] = {
    {TForm27::Piece, "Табель сделка (27)", 238, false, true},
    {TForm27::Maintenance, "Табель хоз. работы (27)", 208, true, true},
    {TForm27::Average, "Табель ср. сдельная (27)", 208, true, true},
    {TForm27::Total, "Общий табель (27)", 304, false, false},
};

// Linear search; a mode not in the table falls back to the Piece entry.
const Variant& variant(TForm27::Mode mode)
{
    for (const Variant& v : kVariants)
        if (v.mode == mode)
            return v;
    return kVariants[0];
}

// The three total columns: they get the totals background, and they are the only ones whose
// double-click opens a statement.
bool isTotal(const QString& field)
{
    return field == QLatin1String("f_price") || field == QLatin1String("i_time") || field == QLatin1String("average_price");
}

} // namespace

TForm27::TForm27(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent),
      H_Tabel0(dm.ADO_DB, QStringLiteral("H_Tabel0")),
      H_Tabel7777(dm.ADO_DB, QStringLiteral("H_Tabel7777")),
      H_Tabel7778(dm.ADO_DB, QStringLiteral("H_Tabel7778")),
      H_Tabel_all(dm.ADO_DB, QStringLiteral("H_Tabel_all")),
      price(dm.ADO_DB, QStringLiteral("price")),
      price7(dm.ADO_DB, QStringLiteral("price7")),
      price8(dm.ADO_DB, QStringLiteral("price8")),
      all_price(dm.ADO_DB, QStringLiteral("all_price")),
      q_year(dm.ADO_DB, QStringLiteral("q_year")),
      m_ctx(context),
      m_dm(dm),
      m_query(&H_Tabel0)
{
    setObjectName(QStringLiteral("Form27"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint
                   & ~Qt::WindowMinMaxButtonsHint);
    H_Tabel0.setSql(TimesheetSql::hTabel0());
    H_Tabel7777.setSql(TimesheetSql::hTabelTyped(7777));
    H_Tabel7778.setSql(TimesheetSql::hTabelTyped(7778));
    H_Tabel_all.setSql(TimesheetSql::hTabelAll());
    price.setSql(TimesheetSql::price());
    price7.setSql(TimesheetSql::priceTyped(7777));
    price8.setSql(TimesheetSql::priceTyped(7778));
    all_price.setSql(TimesheetSql::allPrice());
    q_year.setSql(TimesheetSql::qYear());
    // Day looks from a fixed month, so the cell rule has looks before any month is chosen;
    // applyDays replaces them.
    m_looks = dayColumnLooks(MonthRange(2007, 1));

    auto* layout = new QVBoxLayout(this);
    const auto choice = MonthControls::addMonthChoice(this, layout, "ComboBox1", "cb_year");
    ComboBox1 = choice.month;
    cb_year = choice.year;
    LabelClosed = choice.closed;

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid"));
    DBGrid1->setAccessibleName(QStringLiteral("Табель"));
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->horizontalHeader()->setMinimumSectionSize(kDayWidth);
    DBGrid1->setTextElideMode(Qt::ElideNone);   // "ноч." in its narrow column
    DBGrid1->setDataset(m_query);
    // Total columns get the totals background. Day columns take their text colour from m_looks by
    // day number, so m_looks must cover every day column the grid holds.
    DBGrid1->setCellRule([this](int row, const GridColumn& column, CellStyle& style) {
        if (isTotal(column.field)) {
            style.background = DayColours::totals();
            return;
        }
        const int day = dayOfField(column.field);
        if (day > 0)
            style.foreground = m_looks.at(day - 1).text;
        Q_UNUSED(row);
    });
    layout->addWidget(DBGrid1, 1);

    auto* footer = new QGridLayout;
    QLabel** captions[] = {&Label1, &Label2, &Label3, &Label4};
    QLabel** values[] = {&DBText1, &DBText2, &DBText3, &DBText4};
    const char* texts[] = {"Ср. сдел.:", "Хоз. работы:", "Сделка:", "Итого:"};
    // Captions and values go in pairs into grid columns 0..7, and column 8 stretches to push them
    // left. The pointer tables write each new label back into Label1..4 and DBText1..4.
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(texts[i]), this);
        caption->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        WindowUtil::setBold(caption, true);
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("DBText%1").arg(i + 1));
        value->setMinimumWidth(110);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        caption->setBuddy(value);
        WindowUtil::showFigure(caption, value, QString());
        footer->addWidget(caption, 0, 2 * i);
        footer->addWidget(value, 0, 2 * i + 1);
        *captions[i] = caption;
        *values[i] = value;
    }
    footer->setColumnStretch(8, 1);
    layout->addLayout(footer);

    auto* bottom = new QHBoxLayout;
    // The current worker's rows, their postings and the records behind them;
    // on a day cell, those of that day (Ctrl+H).
    ButtonHistory = ChangeHistoryView::makeButton(this, m_ctx.dialogs, [this] { return currentRowHistory(); });
    bottom->addWidget(ButtonHistory);
    Button3 = WindowUtil::addButton(this, bottom, "Button3", QStringLiteral("Перестроить"));
    PB = MonthControls::addRebuildProgress(this, bottom);
    bottom->addStretch();
    Button2 = WindowUtil::addButton(this, bottom, "Button2", QStringLiteral("Excel"));
    Button5 = WindowUtil::addButton(this, bottom, "Button5", QStringLiteral("Обновить"));
    Button1 = WindowUtil::addButton(this, bottom, "Button1", QStringLiteral("Выход"));
    layout->addLayout(bottom);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(cb_year, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(Button1, &QPushButton::clicked, this, &TForm27::reject);
    // Double-click and Enter both go through DBGrid1DblClick with the current column.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) { DBGrid1DblClick(index.column()); });
    connect(DBGrid1, &DBGrid::enterPressed, this, [this] { DBGrid1DblClick(DBGrid1->currentIndex().column()); });

    // Builds the columns once, in the Maintenance layout, before the size is fixed at 208 + 30 +
    // 620 + 198 + 50 = 1106 wide.
    setLayoutFor(Maintenance);
    // Every variant's columns add up to the same width: the name column
    // takes what the night and pay-per-hour columns leave.
    setFixedSize(kDefaultNameWidth + kNightWidth + 31 * kDayWidth + 3 * kTotalWidth + 50, 600);
}

TForm27::~TForm27() = default;

int TForm27::column(const QString& field) const
{
    const auto& cols = DBGrid1->datasetModel()->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols.at(c).field == field)
            return c;
    return -1;
}

std::optional<std::pair<QString, QVector<ChangeHistory::Entry>>> TForm27::currentRowHistory()
{
    Dataset& rows = *m_query;
    // No history for the Total variant, or when the list is closed, is empty or the row has no id.
    if (m_mode == Total || !rows.isOpen() || rows.isEmpty() || rows.field(QStringLiteral("id")).asString().isEmpty())
        return std::nullopt;
    const MonthRange month = selectedMonth();
    ChangeHistory::TimesheetKey key;
    key.worker = rows.field(QStringLiteral("id")).asInt();
    key.year = month.year;
    key.month = month.month;
    // Maintenance rows use kind 7777 and Average rows 7778, the same numbers the row queries were
    // built with, and they also carry the night flag; Piece rows set neither.
    if (m_mode != Piece) {
        key.kind = m_mode == Maintenance ? 7777 : 7778;
        key.night = rows.field(QStringLiteral("i_night")).asInt();
    }
    int day = 0;
    // A day is taken from the current cell when its field is 'd' plus a number; other columns
    // leave day 0, which means the whole month.
    if (const QModelIndex at = DBGrid1->currentIndex(); at.isValid()) {
        const auto& cols = DBGrid1->datasetModel()->columns();
        if (at.column() < cols.size() && cols.at(at.column()).field.startsWith(u'd'))
            day = cols.at(at.column()).field.mid(1).toInt();
    }
    // A day column past the month's end falls back to the month: d31 in April 2023 gives an
    // invalid QDate, so day becomes 0.
    if (day > 0 && !QDate(key.year, key.month, day).isValid())
        day = 0;
    const QString subject = QStringLiteral("%1, %2, %3")
                                .arg(windowTitle(), rows.field(QStringLiteral("fio")).asTrimmed(),
                                     day > 0 ? QDate(key.year, key.month, day).toString(QStringLiteral("dd.MM.yyyy"))
                                             : MonthClosing::monthText(key.year, key.month));
    return std::make_pair(subject, ChangeHistory::forTimesheetRow(m_dm, key, day));
}

bool TForm27::DBGrid1DblClick(int column)
{
    const auto& cols = DBGrid1->datasetModel()->columns();
    // Does nothing and returns false when no statement callback is set, a rebuild or export is
    // running, the column is out of range or not a total, or the list is empty. Otherwise the
    // current row's id and the selected month go to openStatement.
    if (!openStatement || m_busy || column < 0 || column >= cols.size() || !isTotal(cols.at(column).field))
        return false;
    if (!m_query->isOpen() || m_query->isEmpty())
        return false;
    const qlonglong worker = m_query->field(QStringLiteral("id")).asLongLong();
    openStatement(worker, selectedMonth());
    return true;
}

void TForm27::setLayoutFor(Mode mode)
{
    // History is off for Total, matching the check in currentRowHistory.
    ButtonHistory->setEnabled(mode != Total);
    const Variant& v = variant(mode);
    m_nameWidth = v.nameWidth;
    // The first call finds no columns and builds them: name, night, d1..d31 and the three totals.
    // Later calls keep the model's columns, including the day visibility that applyDays set, and
    // change only the name width and the night and hourly-rate visibility.
    auto cols = DBGrid1->datasetModel()->columns();
    if (cols.isEmpty()) {
        const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
        cols.append(GridColumn{QStringLiteral("fio"), QStringLiteral("Фамилия И. О."), kDefaultNameWidth});
        cols.append(GridColumn{QStringLiteral("s_night"), QString(), kNightWidth});
        for (int d = 1; d <= 31; ++d)
            cols.append(GridColumn{QStringLiteral("d%1").arg(d), QString::number(d), kDayWidth, centre});
        cols.append(GridColumn{QStringLiteral("f_price"), QStringLiteral("Итого (р.)"), kTotalWidth,
                               Qt::AlignRight | Qt::AlignVCenter});
        cols.append(GridColumn{QStringLiteral("i_time"), QStringLiteral("Итого (ч.)"), kTotalWidth, centre});
        cols.append(GridColumn{QStringLiteral("average_price"), QStringLiteral("Час (р.)"), kTotalWidth, centre});
    }
    for (GridColumn& c : cols) {
        if (c.field == QLatin1String("fio"))
            c.width = m_nameWidth;
        else if (c.field == QLatin1String("s_night"))
            c.visible = v.night;
        else if (c.field == QLatin1String("average_price"))
            c.visible = v.average;
    }
    DBGrid1->setColumns(cols);
}

void TForm27::prepare(Mode mode)
{
    // The layout is set first, so m_nameWidth holds the variant's width before ComboBox1Change
    // widens it for hidden days.
    setLayoutFor(mode);
    m_mode = mode;
    setWindowTitle(QString::fromUtf8(variant(mode).caption));
    switch (mode) {
    case Piece: m_query = &H_Tabel0; break;
    case Maintenance: m_query = &H_Tabel7777; break;
    case Average: m_query = &H_Tabel7778; break;
    case Total: m_query = &H_Tabel_all; break;
    }
    DBGrid1->setDataset(m_query);
    const QDate now = today();
    {
        // Both combos are silenced while they are filled, so ComboBox1Change runs once, at the
        // end, with the final month and year.
        const QSignalBlocker blockMonth(ComboBox1);
        const QSignalBlocker blockYear(cb_year);
        ComboBox1->setCurrentIndex(now.month() - 1);
        m_ctx.dialogs.guarded(this, [this] {
            q_year.close();
            q_year.open();
        });
        cb_year->clear();
        if (q_year.isOpen())
            LookupCombo::fill(cb_year, q_year, QStringLiteral("year"), QStringLiteral("year"));
        // If this year is not in the list, or the year query failed, no year is selected and
        // m_yearKey holds this year for selectedMonth.
        if (!LookupCombo::selectKey(cb_year, now.year()))
            cb_year->setCurrentIndex(-1);
        m_yearKey = now.year();
    }
    ComboBox1Change();
}

void TForm27::openVariant(Mode mode, TForm1& journal)
{
    prepare(mode);
    journal.showChild(*this);
    finish();
}

void TForm27::finish()
{
    // Puts the columns back to the Maintenance layout and closes the variant's query and the year
    // list; m_mode is left unchanged.
    setLayoutFor(Maintenance);
    m_query->close();
    q_year.close();
}

MonthRange TForm27::selectedMonth() const
{
    // With no year selected, the remembered year is used; month index 0 becomes month 1.
    const int year = cb_year->currentIndex() >= 0 ? int(LookupCombo::key(cb_year)) : m_yearKey;
    return MonthRange(year, ComboBox1->currentIndex() + 1);
}

void TForm27::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TForm27::FormActivate()
{
    // Rebinds the grid to the current variant's query each time the window is shown.
    DBGrid1->setDataset(m_query);
}

void TForm27::closeEvent(QCloseEvent* event)
{
    // Closing is refused while a rebuild or export runs, as in reject.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TForm27::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    FormClose();
}

void TForm27::FormClose()
{
    // Resets the progress text that exportLines leaves on the button.
    Button2->setText(QStringLiteral("Excel"));
}

void TForm27::reject()
{
    // An export or rebuild runs inside this window's event loop; it finishes first.
    if (m_busy)
        return;
    QDialog::reject();
}

void TForm27::openFooters(const MonthRange& month)
{
    struct Footer {
        Dataset* query;
        QLabel* caption;
        QLabel* value;
        int pairs;
    } footers[] = {{&price8, Label1, DBText1, 1},
                   {&price7, Label2, DBText2, 1},
                   {&price, Label3, DBText3, 1},
                   {&all_price, Label4, DBText4, 2}};
    // All footers are closed and blanked before any of them opens, so if one fails inside the
    // caller's guarded call, the later ones stay blank instead of showing an older month's figure.
    for (const Footer& f : footers) {
        f.query->close();
        WindowUtil::showFigure(f.caption, f.value, QString());
    }
    for (const Footer& f : footers) {
        // Each footer query gets the month bound with its own pairs count (the totals query 2, the
        // others 1) and shows its price field.
        TimesheetSql::bindPayMonth(*f.query, month, f.pairs);
        f.query->open();
        WindowUtil::showFigure(f.caption, f.value, DatasetModel::defaultText(f.query->value(QStringLiteral("price")), true));
    }
}

void TForm27::applyDays(const MonthRange& month)
{
    // A month without a year takes its looks from a fixed year.
    m_looks = dayColumnLooks(month.year > 0 ? month : MonthRange(2007, month.month));
    auto cols = DBGrid1->datasetModel()->columns();
    // Each hidden day column's width goes to the name column, so the grid keeps its total width;
    // three hidden days add 3 × 20 = 60.
    int hidden = 0;
    for (GridColumn& c : cols) {
        const int day = dayOfField(c.field);
        if (day == 0)
            continue;
        const DayColumnLook& look = m_looks.at(day - 1);
        c.titleColor = look.title;
        c.visible = !look.pastEnd;
        if (look.pastEnd)
            ++hidden;
    }
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("fio"))
            c.width = m_nameWidth + kDayWidth * hidden;
    DBGrid1->setColumns(cols);
}

void TForm27::ComboBox1Change()
{
    const MonthRange month = selectedMonth();
    // The row query, the footers and the closed label share one guarded call. applyDays runs
    // outside it, so the day columns match the chosen month even when a read fails.
    m_ctx.dialogs.guarded(this, [&] {
        m_query->close();
        TimesheetSql::bindPayMonth(*m_query, month, 4);
        m_query->open();
        openFooters(month);
        MonthClosingView::show(m_dm, month.year, month.month, LabelClosed, {Button3});
    });
    applyDays(month);
}

// Re-reads with the month already bound.
void TForm27::Button5Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        m_query->close();
        m_query->open();
    });
}

void TForm27::Button3Click()
{
    if (m_busy)
        return;
    // The rebuild writes rows of the year the list shows; without one it
    // writes nothing.
    const MonthRange month = selectedMonth();
    // A rebuild needs a selected year; when the year list is empty, the message says there is
    // nothing to rebuild.
    if (cb_year->currentIndex() < 0 || month.year == 0) {
        m_ctx.dialogs.error(this, cb_year->count() == 0
                                      ? QStringLiteral("В табеле ещё нет ни одного года: перестраивать нечего.")
                                      : QStringLiteral("Выберите год."));
        return;
    }
    if (MonthClosingView::refuse(m_dm, month.year, month.month, m_ctx.dialogs, this))
        return;
    // m_busy is set and the query closed while the rebuild runs inside this window's event loop;
    // the query reopens once runRebuild returns.
    m_busy = true;
    m_query->close();
    MonthControls::runRebuild(&MonthRebuild::typedRows, m_dm, month, PB, m_ctx.dialogs, this);
    m_ctx.dialogs.guarded(this, [this] { m_query->open(); });
    m_busy = false;
}

void TForm27::Button2Click()
{
    if (m_busy)
        return;
    m_busy = true;
    {
        // The month, year, rebuild, refresh and exit controls are disabled for the scope of this
        // block.
        const MonthControls::DisabledWhile disabled{ComboBox1, cb_year, Button3, Button5, Button1};
        m_ctx.dialogs.guarded(this, [this] { exportLines(); });
    }
    m_busy = false;
}

void TForm27::exportLines()
{
    ExcelExporter excel(m_ctx.dialogs, this);
    if (prepareExporter)
        prepareExporter(excel);
    WindowUtil::WaitCursor wait;
    // When Open returns -1, the export ends with nothing written.
    if (excel.Open(QString(), windowTitle()) == -1)
        return;
    excel.SetVisible(false);
    // Maintenance and Average write typed lines; every variant except Total writes the hourly-rate
    // figure, matching where that column shows.
    const bool typed = m_mode == Maintenance || m_mode == Average;
    const bool average = m_mode != Total;
    Button2->setText(QStringLiteral("Excel (0 из %1)").arg(m_query->recordCount()));
    TimesheetExport::writePayLines(*m_query, ComboBox1->currentText() + QStringLiteral(" ") + cb_year->currentText(),
                                   typed, average, excel, [this](int written, int lines) {
        Button2->setText(QStringLiteral("Excel (%1 из %2)").arg(written).arg(lines));
        QApplication::processEvents();
    });
    excel.SetVisible(true);
    // The workbook's file name is kept after it is shown.
    m_lastFile = excel.lastFile();
}
