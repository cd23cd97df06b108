/*
 * Two dialogs: a list of the records behind a pay-statement line or total, and the pay statement
 * itself. PayStatementWindow::prepare sets the month controls and calls load, which asks
 * PayStatement::load for the worker's statement and hands it to showStatement, which fills Tree1
 * with its lines and Tree2 with its totals; a change of month or year reruns load. A double click
 * on a line or a total filters PayStatement::records into the one PayRecordsWindow the statement
 * owns, and a shift record chosen there comes back through pendingJournal, after which the
 * statement closes and openJournal is called. Printing, the month's statements and the workbook go
 * through PayStatementPrint, each inside dialogs.guarded.
 */
#include "reports/PayStatementWindow.h"
#include "reports/PayStatementPrint.h"
#include "widgets/DialogService.h"
#include "widgets/ExcelExporter.h"
#include "widgets/ReportPreview.h"
#include "widgets/WindowUtil.h"
#include "ledger/PriceRule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace PayStatement;

namespace {

// The item data role under which each tree row keeps its index: into m_records in the records
// list, into the statement's lines in Tree1, into the shown totals in Tree2.
constexpr int kIndexRole = Qt::UserRole + 1;

// Ten headings for the ten texts showStatement puts in each row; the last one shows the row's
// note, and the width table in the constructor has ten entries to match.
const QStringList kLineTitles = {QStringLiteral("Изделие / работа"), QStringLiteral("Операция"), QStringLiteral("Цвет"),
                                 QStringLiteral("Годные"), QStringLiteral("Брак"), QStringLiteral("Цена"),
                                 QStringLiteral("Часы"), QStringLiteral("Сумма"), QStringLiteral("Без р/к"),
                                 QStringLiteral("Ср. сдельная")};

void setBoldRow(QTreeWidgetItem* item, bool bold)
{
    for (int c = 0; c < item->columnCount(); ++c) {
        QFont f = item->font(c);
        f.setBold(bold);
        item->setFont(c, f);
    }
}

// Both ends are included: alignRight(item, 4, 8) right-aligns columns 4, 5, 6, 7 and 8.
void alignRight(QTreeWidgetItem* item, int from, int to)
{
    for (int c = from; c <= to; ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

// Worker and month first, then what the records are behind, as the records list's caption.
QString recordsCaption(const Statement& st, const QString& what)
{
    return QStringLiteral("%1, %2: %3").arg(st.name, st.monthTitle(), what);
}

} // namespace

// The list is a child of the statement window and is prepared again each time it is shown.
PayRecordsWindow::PayRecordsWindow(const AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ctx(context)
{
    setObjectName(QStringLiteral("PayRecordsWindow"));
    setWindowTitle(QStringLiteral("Записи расчётного листа"));
    auto* layout = new QVBoxLayout(this);
    LabelCaption = new QLabel(this);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    WindowUtil::setBold(LabelCaption, true);
    layout->addWidget(LabelCaption);
    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setAccessibleName(QStringLiteral("Записи"));
    Tree1->setRootIsDecorated(false);
    Tree1->setUniformRowHeights(true);
    Tree1->setAlternatingRowColors(true);
    Tree1->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Смена"), QStringLiteral("Изделие / группа"),
                            QStringLiteral("Операция / работа"), QStringLiteral("Кол-во"), QStringLiteral("Брак"),
                            QStringLiteral("Цена"), QStringLiteral("Часы"), QStringLiteral("Сумма")});
    // One width per header label above, nine in all.
    const int widths[] = {80, 90, 180, 160, 60, 50, 70, 50, 80};
    for (int c = 0; c < 9; ++c)
        Tree1->setColumnWidth(c, widths[c]);
    layout->addWidget(Tree1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    Button1 = WindowUtil::addButton(this, bottom, "Button1", QStringLiteral("Выход"));
    layout->addLayout(bottom);
    // Leaving by the button rejects without setting pendingJournal, so the statement stays open.
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // itemActivated fires on a double click and on Enter, so both choose a record.
    connect(Tree1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Tree1DblClick(item); });
    resize(900, 480);
}

// Clears any earlier choice first, so a previous record is not acted on again after a plain exit.
void PayRecordsWindow::prepare(const QString& caption, const QVector<Record>& records)
{
    pendingJournal.reset();
    m_records = records;
    LabelCaption->setText(caption);
    Tree1->clear();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < records.size(); ++i) {
        const Record& r = records.at(i);
        // Maintenance records show day or night; a shift record shows the overtime label for
        // kOvertimeShift, otherwise its shift number.
        const QString where = r.maintenance ? (r.night ? QStringLiteral("ночь") : QStringLiteral("день"))
                              : r.shift == kOvertimeShift ? QStringLiteral("Переработка")
                                                          : QStringLiteral("Смена %1").arg(r.shift);
        auto* item = new QTreeWidgetItem(QStringList{
            r.date.toString(QStringLiteral("dd.MM.yyyy")), where, r.product, r.operation,
            QString(r.quantity).replace(u'.', u','), r.rejects, PriceRule::displayText(r.price), QString::number(r.hours),
            moneyText(r.amount)});
        alignRight(item, 4, 8);
        // The row keeps its position in `records`, which Tree1DblClick uses to find the record
        // again.
        item->setData(0, kIndexRole, i);
        items.append(item);
    }
    Tree1->addTopLevelItems(items);
    // With a current row, Enter works at once; an empty list has none.
    if (!items.isEmpty())
        Tree1->setCurrentItem(items.first());
}

// A maintenance record opens its journal through openMaintenance and leaves this list open under
// it; a shift record is stored in pendingJournal and the list closes with accept, leaving it to
// showRecords to open the journal.
void PayRecordsWindow::Tree1DblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(0, kIndexRole).toInt();
    // Guards against a row whose stored index is outside the records kept by prepare.
    if (index < 0 || index >= m_records.size())
        return;
    const Record& r = m_records.at(index);
    if (r.maintenance) {
        if (openMaintenance)
            openMaintenance(r.date, r.id);
        return;
    }
    pendingJournal = JournalPlace{r.date, r.shift, r.id};
    accept();
}

PayStatementWindow::PayStatementWindow(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ctx(context),
      m_dm(dm)
{
    setObjectName(QStringLiteral("PayStatementWindow"));
    setWindowTitle(QStringLiteral("Расчётный лист"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* monthLabel = new QLabel(QStringLiteral("Месяц"), this);
    // The items are the month names in order, so index 0 is month 1; selectedMonth and prepare
    // rely on this.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(MonthRange::monthNames());
    WindowUtil::setBuddy(monthLabel, ComboBox1);
    auto* yearLabel = new QLabel(QStringLiteral("Год"), this);
    SpinYear = new QSpinBox(this);
    SpinYear->setObjectName(QStringLiteral("SpinYear"));
    SpinYear->setRange(2000, 2100);
    WindowUtil::setBuddy(yearLabel, SpinYear);
    LabelState = new QLabel(this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    top->addWidget(monthLabel);
    top->addWidget(ComboBox1);
    top->addWidget(yearLabel);
    top->addWidget(SpinYear);
    top->addSpacing(16);
    top->addWidget(LabelState, 1);
    layout->addLayout(top);

    LabelWorker = new QLabel(this);
    LabelWorker->setObjectName(QStringLiteral("LabelWorker"));
    WindowUtil::setBold(LabelWorker, true);
    LabelPosition = new QLabel(this);
    LabelPosition->setObjectName(QStringLiteral("LabelPosition"));
    layout->addWidget(LabelWorker);
    layout->addWidget(LabelPosition);

    Tree1 = new QTreeWidget(this);
    Tree1->setObjectName(QStringLiteral("Tree1"));
    Tree1->setAccessibleName(QStringLiteral("Начисления"));
    Tree1->setRootIsDecorated(false);
    Tree1->setUniformRowHeights(true);
    Tree1->setHeaderLabels(kLineTitles);
    const int widths[] = {190, 150, 95, 60, 50, 70, 50, 85, 85, 120};
    for (int c = 0; c < kLineTitles.size(); ++c)
        Tree1->setColumnWidth(c, widths[c]);
    layout->addWidget(Tree1, 1);

    Tree2 = new QTreeWidget(this);
    Tree2->setObjectName(QStringLiteral("Tree2"));
    Tree2->setAccessibleName(QStringLiteral("Итоги"));
    Tree2->setRootIsDecorated(false);
    Tree2->setUniformRowHeights(true);
    Tree2->setHeaderLabels({QStringLiteral("Итоги"), QStringLiteral("Начислено"), QStringLiteral("Без р/к"),
                            QStringLiteral("Пред. месяц"), QStringLiteral("Изменение")});
    Tree2->header()->setStretchLastSection(false);
    Tree2->setColumnWidth(0, 200);
    for (int c = 1; c < 5; ++c)
        Tree2->setColumnWidth(c, 110);
    Tree2->setFixedHeight(170);
    layout->addWidget(Tree2);

    auto* bottom = new QHBoxLayout;
    Button1 = WindowUtil::addButton(this, bottom, "Button1", QStringLiteral("Печать"));
    Button2 = WindowUtil::addButton(this, bottom, "Button2", QStringLiteral("Excel"));
    Button3 = WindowUtil::addButton(this, bottom, "Button3", QStringLiteral("Листы за месяц"));
    Button3->setToolTip(QStringLiteral("Расчётные листы всех работников за месяц, каждый с новой страницы"));
    bottom->addStretch(1);
    Button4 = WindowUtil::addButton(this, bottom, "Button4", QStringLiteral("Выход"));
    layout->addLayout(bottom);

    // Created once, parented to this window, and reused for every line or total opened.
    Records = new PayRecordsWindow(context, this);

    // Both controls reload at once; prepare blocks these signals while it sets them.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { MonthChange(); });
    connect(SpinYear, &QSpinBox::valueChanged, this, [this] { MonthChange(); });
    connect(Tree1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Tree1DblClick(item); });
    connect(Tree2, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Tree2DblClick(item); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 640);
}

PayStatementWindow::~PayStatementWindow() = default;

MonthRange PayStatementWindow::selectedMonth() const
{
    // Adds 1 to the combo index: index 10 with year 2026 is November 2026.
    return MonthRange(SpinYear->value(), ComboBox1->currentIndex() + 1);
}

// The signal blockers keep the two setters from each starting a load with half of the new month
// set; the one load after them sees both.
void PayStatementWindow::prepare(qlonglong worker, const MonthRange& month)
{
    m_worker = worker;
    {
        const QSignalBlocker blockMonth(ComboBox1);
        const QSignalBlocker blockYear(SpinYear);
        ComboBox1->setCurrentIndex(month.month - 1);
        SpinYear->setValue(month.year);
    }
    load();
}

void PayStatementWindow::MonthChange()
{
    load();
}

void PayStatementWindow::load()
{
    // The statement is first reset to an empty one of this worker and month, so if the guarded
    // load does not complete the window shows that month empty instead of the previous statement.
    m_statement = Statement();
    m_statement.worker = m_worker;
    m_statement.month = selectedMonth();
    m_ctx.dialogs.guarded(this, [this] {
        WindowUtil::WaitCursor wait;
        m_statement = PayStatement::load(m_dm, m_worker, selectedMonth());
    });
    showStatement();
}

void PayStatementWindow::showStatement()
{
    const Statement& st = m_statement;
    setWindowTitle(QStringLiteral("Расчётный лист: ") + st.name);
    LabelWorker->setText(QStringLiteral("Работник: ") + st.name);
    LabelPosition->setText(QStringLiteral("Должность: ") + st.position);
    LabelState->setText(QStringLiteral("Месяц ") + st.stateText());
    // A closed month's state is shown in red; an open one drops any earlier style.
    LabelState->setStyleSheet(st.closure ? QStringLiteral("color: red") : QString());

    Tree1->clear();
    QList<QTreeWidgetItem*> items;
    const QVector<ShownRow> rows = shownRows(st);
    for (int i = 0; i < rows.size(); ++i) {
        const ShownRow& r = rows.at(i);
        auto* item = new QTreeWidgetItem(QStringList{r.title, r.operation, r.colour, r.good, r.rejects, r.price, r.hours,
                                                     r.amount, r.net, r.note});
        alignRight(item, 3, 8);
        // Stores the row's line index; rows that stand for no line carry a negative one, which
        // both the current-row choice below and Tree1DblClick skip.
        item->setData(0, kIndexRole, r.line);
        // Section titles and empty rows span the whole width through their first column.
        if (r.style == ShownRow::SectionTitle || r.style == ShownRow::Empty)
            item->setFirstColumnSpanned(true);
        setBoldRow(item, r.style != ShownRow::Line);
        if (r.style == ShownRow::Total)
            for (int c = 0; c < item->columnCount(); ++c)
                item->setBackground(c, QColor(225, 228, 255));
        items.append(item);
    }
    Tree1->addTopLevelItems(items);
    // The first row that stands for a line becomes current, so Enter opens its records without a
    // click.
    for (QTreeWidgetItem* item : items)
        if (item->data(0, kIndexRole).toInt() >= 0) {
            Tree1->setCurrentItem(item);
            break;
        }

    Tree2->clear();
    const QVector<ShownTotal> totals = shownTotals(st);
    for (int i = 0; i < totals.size(); ++i) {
        const ShownTotal& t = totals.at(i);
        auto* item = new QTreeWidgetItem(QStringList{t.title, t.value, t.net, t.previous, t.change});
        alignRight(item, 1, 4);
        // Stores the position among the shown totals, which Tree2DblClick looks up in a freshly
        // computed list.
        item->setData(0, kIndexRole, i);
        // Only the fourth total (index 3) is bold.
        setBoldRow(item, i == 3);
        Tree2->addTopLevelItem(item);
    }
    const bool any = !st.isEmpty();
    // Printing is always allowed, even for an empty statement; the workbook only when the
    // statement has something in it.
    Button1->setEnabled(true);
    Button2->setEnabled(any);
}

// Reads the worker's records of the statement's month afresh each time and keeps those `behind`
// accepts; if the guarded read does not complete, nothing is shown.
void PayStatementWindow::showRecords(const QString& caption, const std::function<bool(const Record&)>& behind)
{
    QVector<Record> shown;
    if (!m_ctx.dialogs.guarded(this, [&] {
            for (const Record& r : PayStatement::records(m_dm, m_worker, m_statement.month))
                if (behind(r))
                    shown.append(r);
        }))
        return;
    // The list gets the current maintenance callback each time, so a callback set after
    // construction still reaches it.
    Records->openMaintenance = openMaintenance;
    Records->prepare(caption, shown);
    m_ctx.dialogs.showModal(*Records);
    // The choice is taken and cleared, so it cannot be acted on again the next time the list is
    // shown.
    if (const auto place = Records->pendingJournal) {
        Records->pendingJournal.reset();
        // The journal shows the record once the statement is out of the way.
        reject();
        if (openJournal)
            openJournal(place->date, place->shift, place->record);
    }
}

void PayStatementWindow::Tree1DblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    const int index = item->data(0, kIndexRole).toInt();
    // Title, subtotal and empty rows carry an index below 0, so a double click on them opens
    // nothing.
    if (index < 0 || index >= m_statement.lines.size())
        return;
    // The line is copied so the filter lambda owns it.
    const Line line = m_statement.lines.at(index);
    showRecords(recordsCaption(m_statement, item->text(0)), [line](const Record& r) { return belongsTo(r, line); });
}

void PayStatementWindow::Tree2DblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The totals are computed again from the statement to find which records the clicked total
    // stands for.
    const QVector<ShownTotal> totals = shownTotals(m_statement);
    const int index = item->data(0, kIndexRole).toInt();
    if (index < 0 || index >= totals.size())
        return;
    const TotalKind kind = totals.at(index).records;
    showRecords(recordsCaption(m_statement, item->text(0)), [kind](const Record& r) { return belongsTo(r, kind); });
}

void PayStatementWindow::preview(const report::PageModel& pages)
{
    report::PreviewServices services;
    services.showModal = [this](QDialog& dialog) { return m_ctx.dialogs.showModal(dialog); };
    // Only a set askPdfFileName replaces the preview's own way of asking for the file name.
    if (askPdfFileName)
        services.askPdfFileName = askPdfFileName;
    services.showError = [this](QWidget* parent, const QString& text) { m_ctx.dialogs.error(parent, text); };
    report::showPreview(pages, services, this);
}

void PayStatementWindow::Button1Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        report::PageModel pages;
        {
            WindowUtil::WaitCursor wait;
            pages = PayStatementPrint::layout(m_statement);
        }
        preview(pages);
    });
}

void PayStatementWindow::Button3Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        report::PageModel pages;
        const MonthRange month = selectedMonth();
        {
            WindowUtil::WaitCursor wait;
            // Loads every worker's statement of the month in the controls, not only this worker's.
            pages = PayStatementPrint::layoutAll(PayStatement::loadMonth(m_dm, month), month);
        }
        // A month with no pay gives no pages; the user is told instead of an empty preview
        // opening.
        if (pages.pages.isEmpty()) {
            m_ctx.dialogs.message(this, MessageKind::Information, windowTitle(),
                                  QStringLiteral("За %1 начислений нет ни у одного работника.")
                                      .arg(PayStatementPrint::monthTitle(month).toLower()));
            return;
        }
        preview(pages);
    });
}

void PayStatementWindow::Button2Click()
{
    m_ctx.dialogs.guarded(this, [this] {
        // A new exporter for each export, so the hook sets its folder and opener every time.
        ExcelExporter excel(m_ctx.dialogs, this);
        if (prepareExporter)
            prepareExporter(excel);
        WindowUtil::WaitCursor wait;
        // Open answering -1 ends the export, and then no file is recorded.
        if (excel.Open(QString(), PayStatementPrint::title(m_statement)) == -1)
            return;
        // The workbook is hidden while its cells are written and shown afterwards.
        excel.SetVisible(false);
        PayStatementPrint::writeCells(m_statement, excel);
        excel.SetVisible(true);
        // Kept so lastExportFile can report the file written.
        m_lastFile = excel.lastFile();
    });
}
