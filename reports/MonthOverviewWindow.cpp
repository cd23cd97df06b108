/*
 * A dialog with four tabs about one month of shift work: daily output, worker pay, rejects, and a
 * comparison with the previous month and the same month a year before. Changing the month clears
 * every tab's loaded flag and reads only the visible tab; each other tab is read when it is first
 * shown for that month. Redraws caused by the combos, the checkbox or the threshold use the stored
 * results and never touch the database. Clicks on bars and grid rows lead to a worker through the
 * openWorker callback or to a record list in MonthRecordsWindow. Choosing a day or a record closes
 * the dialog as accepted, with pendingJournal holding the place to open. Charts can be saved as
 * PNG or PDF, and the comparison can be exported to Excel.
 */
#include "reports/MonthOverviewWindow.h"
#include "db/TDataModule6.h"
#include "reports/MonthRecordsWindow.h"
#include "widgets/DialogService.h"
#include "widgets/ExcelExporter.h"
#include "widgets/MonthControls.h"
#include "widgets/WindowUtil.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QSpinBox>
#include <QStackedBarSeries>
#include <QBarSeries>
#include <QTabWidget>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

using namespace MonthOverview;

namespace {

// Bars beyond this many products or operation kinds go into one "Прочие" bar.
constexpr int kParetoBars = 20;
// Height of a worker's row in the horizontal bar charts.
constexpr int kBarRowHeight = 26;

// Background of comparison cells whose change exceeds the threshold upward; fallColour marks
// changes downward.
QColor riseColour() { return QColor(198, 239, 206); }
QColor fallColour() { return QColor(255, 199, 206); }

// A chart that reads in the default (Russian) locale: thousands
// separators and the decimal comma on its axes.
QChart* newChart(const QString& title)
{
    // Every draw builds a fresh chart, with the legend at the bottom and animation off, so a
    // redraw appears at once.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setLocale(QLocale());
    chart->setLocalizeNumbers(true);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void replaceChart(QChartView* view, QChart* chart)
{
    // The new chart is installed before the old one is deleted, so the view never holds a deleted
    // chart. Deleting the old chart also removes its series, axes and their click connections.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

QString percentText(double percent)
{
    const QLocale locale;
    // A plus sign is added only for positive values. For example, 12.34 gives "+12,3 %", −5 gives
    // "-5,0 %" and 0 gives "0,0 %" with a decimal comma.
    return (percent > 0 ? QStringLiteral("+") : QString()) + locale.toString(percent, 'f', 1) + QStringLiteral(" %");
}

// A worker's change against the previous month, for his bar's label.
QString changeText(const std::optional<double>& percent)
{
    // No percent means there was no basis in the earlier month, so the label reads "новый" instead
    // of a change.
    return percent ? percentText(*percent) : QStringLiteral("новый");
}

// Category names of an axis must differ: namesakes get their number.
QStringList uniqueNames(const QStringList& names, const QVector<qlonglong>& ids)
{
    // Names are counted first so that only repeated ones get a suffix. Two entries named "A" with
    // ids 4 and 9 become "A №4" and "A №9", while a name that occurs once is left as it is.
    QHash<QString, int> seen;
    for (const QString& n : names)
        ++seen[n];
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << (seen.value(names[i]) > 1 ? names[i] + QStringLiteral(" №") + QString::number(ids[i]) : names[i]);
    return out;
}

QChartView* newChartView(QWidget* owner, const char* name)
{
    // The view starts with an empty chart. drawPay may later raise the 300 px minimum height as
    // workers are added.
    auto* view = new QChartView(newChart(QString()), owner);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(300);
    return view;
}

} // namespace

// A dialog with a title bar, a close button and a maximise button.
MonthOverviewWindow::MonthOverviewWindow(const AppContext& context, TDataModule6& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      m_ctx(context),
      m_dm(dm)
{
    setObjectName(QStringLiteral("MonthOverviewWindow"));
    setWindowTitle(QStringLiteral("Обзор месяца"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    // Only the month and year combos of the shared month choice are used; its closed control is
    // hidden.
    const auto choice = MonthControls::addMonthChoice(this, top, "ComboBox1", "ComboBox2");
    ComboBox1 = choice.month;
    ComboBox2 = choice.year;
    choice.closed->hide();
    MonthControls::fillYears(ComboBox2, today().year(), today().year());
    auto* thresholdLabel = new QLabel(QStringLiteral("Порог, %"), this);
    SpinThreshold = new QSpinBox(this);
    SpinThreshold->setObjectName(QStringLiteral("SpinThreshold"));
    // The threshold is a percent from 1 to 1000, default 20. drawComparison colours a change only
    // beyond it, and changing it redraws without rereading.
    SpinThreshold->setRange(1, 1000);
    SpinThreshold->setValue(20);
    SpinThreshold->setToolTip(QStringLiteral("Изменение больше порога выделяется цветом"));
    WindowUtil::setBuddy(thresholdLabel, SpinThreshold);
    top->addSpacing(16);
    top->addWidget(thresholdLabel);
    top->addWidget(SpinThreshold);
    top->addStretch(1);

    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    layout->addWidget(Tabs, 1);

    // Adds a PNG and a PDF button named from name. Each click handler captures the chart view,
    // which belongs to the dialog and so lives as long as the buttons.
    auto saveButtons = [this](QBoxLayout* row, QChartView* view, const char* name) {
        auto* png = WindowUtil::addButton(this, row, (QByteArray(name) + "Png").constData(), QStringLiteral("PNG…"));
        auto* pdf = WindowUtil::addButton(this, row, (QByteArray(name) + "Pdf").constData(), QStringLiteral("PDF…"));
        png->setToolTip(QStringLiteral("Сохранить диаграмму в PNG"));
        pdf->setToolTip(QStringLiteral("Сохранить диаграмму в PDF"));
        connect(png, &QPushButton::clicked, this, [this, view] { saveChartAs(view, QStringLiteral("PNG (*.png)")); });
        connect(pdf, &QPushButton::clicked, this, [this, view] { saveChartAs(view, QStringLiteral("PDF (*.pdf)")); });
    };

    // "Выработка"
    {
        auto* page = new QWidget(Tabs);
        auto* v = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Показать"), page);
        ComboOutput = new QComboBox(page);
        ComboOutput->setObjectName(QStringLiteral("ComboOutput"));
        ComboOutput->addItems({QStringLiteral("Штук"), QStringLiteral("Заработок")});
        WindowUtil::setBuddy(label, ComboOutput);
        row->addWidget(label);
        row->addWidget(ComboOutput);
        row->addStretch(1);
        ChartOutput = newChartView(page, "ChartOutput");
        saveButtons(row, ChartOutput, "ButtonOutput");
        v->addLayout(row);
        v->addWidget(ChartOutput, 1);
        LabelOutput = new QLabel(page);
        LabelOutput->setObjectName(QStringLiteral("LabelOutput"));
        v->addWidget(LabelOutput);
        Tabs->addTab(page, QStringLiteral("Выработка"));
        // Switching between pieces and pay redraws from the loaded output; it does nothing before
        // the tab is loaded.
        connect(ComboOutput, &QComboBox::currentIndexChanged, this, [this] { drawOutput(); });
    }
    // "Заработок"
    {
        auto* page = new QWidget(Tabs);
        auto* v = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        CheckAll = new QCheckBox(QStringLiteral("показать всех"), page);
        CheckAll->setObjectName(QStringLiteral("CheckAll"));
        row->addWidget(CheckAll);
        row->addStretch(1);
        v->addLayout(row);
        auto* scroll = new QScrollArea(page);
        // The two pay charts sit in a resizable scroll area because drawPay makes them taller as
        // the number of workers grows.
        scroll->setWidgetResizable(true);
        auto* inner = new QWidget(scroll);
        auto* charts = new QHBoxLayout(inner);
        auto* left = new QVBoxLayout;
        auto* right = new QVBoxLayout;
        ChartPay = newChartView(inner, "ChartPay");
        ChartPerHour = newChartView(inner, "ChartPerHour");
        auto* leftButtons = new QHBoxLayout;
        leftButtons->addStretch(1);
        saveButtons(leftButtons, ChartPay, "ButtonPay");
        auto* rightButtons = new QHBoxLayout;
        rightButtons->addStretch(1);
        saveButtons(rightButtons, ChartPerHour, "ButtonPerHour");
        left->addLayout(leftButtons);
        left->addWidget(ChartPay, 1);
        right->addLayout(rightButtons);
        right->addWidget(ChartPerHour, 1);
        charts->addLayout(left);
        charts->addLayout(right);
        scroll->setWidget(inner);
        v->addWidget(scroll, 1);
        Tabs->addTab(page, QStringLiteral("Заработок"));
        connect(CheckAll, &QCheckBox::toggled, this, [this] { drawPay(); });
    }
    // "Брак"
    {
        auto* page = new QWidget(Tabs);
        auto* grid = new QHBoxLayout(page);
        auto* charts = new QVBoxLayout;
        ChartRejectProducts = newChartView(page, "ChartRejectProducts");
        ChartRejectKinds = newChartView(page, "ChartRejectKinds");
        // The two reject charts share one layout recipe: a row of save buttons above each chart.
        for (auto [view, name] : {std::pair{ChartRejectProducts, "ButtonRejectProducts"},
                                  std::pair{ChartRejectKinds, "ButtonRejectKinds"}}) {
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            saveButtons(row, view, name);
            charts->addLayout(row);
            charts->addWidget(view, 1);
        }
        grid->addLayout(charts, 3);
        auto* side = new QVBoxLayout;
        auto* label = new QLabel(QStringLiteral("Доля брака по рабочим"), page);
        GridRejectWorkers = new QTableWidget(page);
        GridRejectWorkers->setObjectName(QStringLiteral("GridRejectWorkers"));
        WindowUtil::setBuddy(label, GridRejectWorkers);
        side->addWidget(label);
        side->addWidget(GridRejectWorkers, 1);
        grid->addLayout(side, 2);
        Tabs->addTab(page, QStringLiteral("Брак"));
        // Activating a row opens that worker through the id stored in the row's first cell.
        connect(GridRejectWorkers, &QTableWidget::cellActivated, this,
                [this](int row, int) { GridRejectWorkersDblClick(row); });
    }
    // "Сравнение"
    {
        auto* page = new QWidget(Tabs);
        auto* v = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Сравнить"), page);
        ComboCompare = new QComboBox(page);
        ComboCompare->setObjectName(QStringLiteral("ComboCompare"));
        ComboCompare->addItems({QStringLiteral("Работники"), QStringLiteral("Изделия")});
        WindowUtil::setBuddy(label, ComboCompare);
        row->addWidget(label);
        row->addWidget(ComboCompare);
        row->addStretch(1);
        ButtonExcel = WindowUtil::addButton(this, row, "ButtonExcel", QStringLiteral("Excel"));
        v->addLayout(row);
        GridCompare = new QTableWidget(page);
        GridCompare->setObjectName(QStringLiteral("GridCompare"));
        v->addWidget(GridCompare, 1);
        Tabs->addTab(page, QStringLiteral("Сравнение"));
        connect(ComboCompare, &QComboBox::currentIndexChanged, this, [this] { drawComparison(); });
        connect(GridCompare, &QTableWidget::cellActivated, this, [this](int row, int) { GridCompareDblClick(row); });
        connect(ButtonExcel, &QPushButton::clicked, this, &MonthOverviewWindow::ButtonExcelClick);
    }
    // Both grids are read-only and select one whole row, so activation always means a row rather
    // than a cell.
    for (QTableWidget* grid : {GridRejectWorkers, GridCompare}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->verticalHeader()->hide();
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    // Exit closes with the rejected result. Only openDay and openRecords close the dialog as
    // accepted.
    Button1 = WindowUtil::addButton(this, bottom, "Button1", QStringLiteral("Выход"));
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    // One record window is created here and reused by every openRecords call.
    Records = new MonthRecordsWindow(context, this);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { monthChanged(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { monthChanged(); });
    // A threshold change only redraws the comparison; it never rereads data.
    connect(SpinThreshold, &QSpinBox::valueChanged, this, [this] { drawComparison(); });
    // Switching tabs loads the new tab if its flag is clear; an already loaded tab is left as
    // drawn.
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int tab) { loadTab(tab); });
    resize(1200, 760);
}

MonthOverviewWindow::~MonthOverviewWindow() = default;

void MonthOverviewWindow::prepare(const QDate& date)
{
    // A leftover journal place from an earlier use is cleared. monthChanged is then called
    // directly, so the tab is read even if the combos already showed this month and emitted no
    // change.
    pendingJournal.reset();
    MonthControls::showMonth(ComboBox1, ComboBox2, date, today().year());
    monthChanged();
}

void MonthOverviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Showing the dialog again also clears any journal place left from its previous showing.
    pendingJournal.reset();
}

MonthRange MonthOverviewWindow::selectedMonth() const
{
    // The year comes from the combo's text and the month from its index plus one. A year text that
    // is not a number gives 0, which loadTab rejects.
    return MonthRange(ComboBox2->currentText().toInt(), ComboBox1->currentIndex() + 1);
}

void MonthOverviewWindow::monthChanged()
{
    // All four flags are cleared, so every tab rereads the new month when it is next shown.
    for (bool& loaded : m_loaded)
        loaded = false;
    loadTab(Tabs->currentIndex());
}

void MonthOverviewWindow::loadTab(int tab)
{
    // Indexes 0 to 3 are the four tabs. A loaded tab, or the −1 index of an empty tab widget,
    // returns at once.
    if (tab < 0 || tab > 3 || m_loaded[tab])
        return;
    const MonthRange month = selectedMonth();
    // A month without a year is not read, so the tabs stay unloaded and are not drawn.
    if (month.year <= 0)
        return;
    // The read runs under a wait cursor inside guarded. Only the selected tab's result member is
    // replaced.
    const bool read = m_ctx.dialogs.guarded(this, [&] {
        WindowUtil::WaitCursor wait;
        Database& db = m_dm.ADO_DB;
        switch (tab) {
        case OutputTab: m_output = output(db, month); break;
        // The pay tab reads two months: months[0] of each line is the selected month and months[1]
        // the one before, as drawPay uses them.
        case PayTab: m_pay = workers(db, {month, previousMonth(month)}); break;
        case RejectsTab: m_rejects = rejects(db, month); break;
        case CompareTab: m_comparison = compare(db, month); break;
        }
    });
    // When guarded returns false, the flag stays clear and nothing is drawn, so the tab is read
    // again on its next showing.
    if (!read)
        return;
    m_loaded[tab] = true;
    switch (tab) {
    case OutputTab: drawOutput(); break;
    case PayTab: drawPay(); break;
    case RejectsTab: drawRejects(); break;
    case CompareTab: drawComparison(); break;
    }
}

void MonthOverviewWindow::drawOutput()
{
    if (!m_loaded[OutputTab])
        return;
    // Combo index 1 shows pay in roubles; index 0 shows good pieces.
    const bool pay = ComboOutput->currentIndex() == 1;
    const Output& out = m_output;
    QChart* chart = newChart(QStringLiteral("%1: %2").arg(pay ? QStringLiteral("Сдельный заработок по дням, руб.")
                                                              : QStringLiteral("Годные изделия по дням, шт."),
                                                          monthTitle(out.month)));
    auto* workdays = new QBarSet(monthTitle(out.month));
    auto* daysOff = new QBarSet(QStringLiteral("выходные"));
    workdays->setColor(QColor(70, 130, 180));
    daysOff->setColor(QColor(230, 150, 60));
    auto* previous = new QLineSeries;
    previous->setName(monthTitle(out.previous));
    previous->setColor(QColor(90, 90, 90));
    QStringList days;
    double top = 0;
    for (const Day& d : out.days) {
        days << QString::number(d.day);
        // Days outside the selected month are drawn as zero. Each value then goes into exactly one
        // of the two stacked sets, so a bar shows either the workday colour or the day-off colour.
        const double value = d.inMonth ? (pay ? roubles(d.pay) : d.pieces) : 0.0;
        *workdays << (d.dayOff ? 0.0 : value);
        *daysOff << (d.dayOff ? value : 0.0);
        top = std::max(top, value);
        if (d.inPrevious) {
            const double before = pay ? roubles(d.previousPay) : d.previousPieces;
            // The line's x is day − 1 because category index 0 of the bar axis is day 1. Only days
            // that exist in the previous month get a point.
            previous->append(d.day - 1, before);
            top = std::max(top, before);
        }
    }
    auto* bars = new QStackedBarSeries;
    bars->append(workdays);
    bars->append(daysOff);
    chart->addSeries(bars);
    chart->addSeries(previous);
    auto* x = new QBarCategoryAxis;
    x->append(days);
    x->setTitleText(QStringLiteral("День месяца"));
    auto* y = new QValueAxis;
    // The axis reaches 10% above the highest bar or point. When everything is zero it spans 0 to
    // 1, so the axis still has a range.
    y->setRange(0, top > 0 ? top * 1.1 : 1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(bars), static_cast<QAbstractSeries*>(previous)}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // The clicked bar index is zero-based, so index 0 opens day 1.
    connect(bars, &QStackedBarSeries::clicked, this, [this](int index, QBarSet*) { openDay(index + 1); });
    replaceChart(ChartOutput, chart);

    Kopecks previousPay = 0;
    double previousPieces = 0;
    // Previous-month totals are summed from the days here, while this month's come from the Output
    // helpers.
    for (const Day& d : out.days) {
        previousPay += d.previousPay;
        previousPieces += d.previousPieces;
    }
    const QLocale locale;
    // Each change is taken against the previous month and shows "новый" when change gives no
    // percent.
    LabelOutput->setText(QStringLiteral("%1: годных %2 шт., сдельный заработок %3.   %4: годных %5 шт. (%6), заработок %7 (%8).")
                             .arg(monthTitle(out.month), locale.toString(out.pieces(), 'f', 0), moneyText(out.pay()),
                                  monthTitle(out.previous), locale.toString(previousPieces, 'f', 0),
                                  changeText(change(previousPieces, out.pieces())), moneyText(previousPay),
                                  changeText(change(roubles(previousPay), roubles(out.pay())))));
}

void MonthOverviewWindow::drawPay()
{
    if (!m_loaded[PayTab])
        return;
    const MonthRange month = selectedMonth();
    // Only workers present in the selected month get bars; absent ones are not shown even when
    // they worked the month before.
    QVector<const Line*> present;
    for (const Line& line : m_pay)
        if (line.months[0].present)
            present.append(&line);

    auto draw = [&](QChartView* view, QVector<qlonglong>& order, const QString& title, auto valueOf) {
        // draw takes the value to chart as valueOf, so pay and pay per hour share one routine but
        // keep separate id orders.
        QVector<const Line*> lines = present;
        // Sorted by this month's value, highest first. stable_sort keeps equal values in m_pay's
        // order.
        std::stable_sort(lines.begin(), lines.end(), [&](const Line* a, const Line* b) {
            return valueOf(a->months[0]) > valueOf(b->months[0]);
        });
        // Unless "show all" is checked, only the first kTop workers are drawn.
        if (!CheckAll->isChecked() && lines.size() > kTop)
            lines.resize(kTop);
        order.clear();
        QStringList names;
        QVector<qlonglong> ids;
        auto* now = new QBarSet(monthTitle(month));
        auto* before = new QBarSet(monthTitle(previousMonth(month)));
        now->setColor(QColor(70, 130, 180));
        before->setColor(QColor(190, 190, 190));
        double top = 0;
        // The axis runs from the bottom up: the first worker is appended last.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            const Line* line = *it;
            const double a = valueOf(line->months[0]);
            const double b = valueOf(line->months[1]);
            *now << a;
            *before << b;
            top = std::max({top, a, b});
            // Each bar label carries the change against the previous month, or "новый" when the
            // worker was absent then.
            names << QStringLiteral("%1 (%2)").arg(line->name,
                                                   changeText(line->months[1].present ? change(b, a) : std::nullopt));
            ids << line->id;
        }
        // order keeps the ids top-down, the reverse of the bars' bottom-up indexes.
        for (const Line* line : lines)
            order << line->id;
        QChart* chart = newChart(title);
        auto* series = new QHorizontalBarSeries;
        series->append(now);
        series->append(before);
        chart->addSeries(series);
        auto* y = new QBarCategoryAxis;
        y->append(uniqueNames(names, ids));
        auto* x = new QValueAxis;
        x->setRange(0, top > 0 ? top * 1.1 : 1);
        x->setLabelFormat(QStringLiteral("%.0f"));
        x->applyNiceNumbers();
        chart->addAxis(y, Qt::AlignLeft);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(y);
        series->attachAxis(x);
        const int count = int(lines.size());
        // order refers to a member vector that outlives the chart. A bar index is counted from the
        // bottom, so with 3 workers index 0 maps to order[2], the last worker.
        connect(series, &QHorizontalBarSeries::clicked, this, [this, &order, count](int index, QBarSet*) {
            if (index >= 0 && index < count)
                showWorker(order[count - 1 - index]);
        });
        replaceChart(view, chart);
        // The view grows 26 px per worker over a 120 px base, with at least 300 px: 20 workers
        // give 640 px.
        view->setMinimumHeight(std::max(300, 120 + kBarRowHeight * count));
    };
    draw(ChartPay, m_payOrder, QStringLiteral("Заработок за месяц, руб."),
         [](const Figures& f) { return roubles(f.pay); });
    draw(ChartPerHour, m_perHourOrder, QStringLiteral("Заработок за час, руб."),
         [](const Figures& f) { return roubles(f.perHour); });
}

void MonthOverviewWindow::drawRejects()
{
    if (!m_loaded[RejectsTab])
        return;
    // Bars follow the given order of groups, and the line uses each group's cumulativeShare, drawn
    // on a separate 0–100 axis.
    auto pareto = [this](QChartView* view, const QVector<RejectGroup>& groups, const QString& title, RecordsOf of) {
        QChart* chart = newChart(title);
        auto* set = new QBarSet(QStringLiteral("Брак, шт."));
        set->setColor(QColor(200, 80, 70));
        auto* cumulative = new QLineSeries;
        cumulative->setName(QStringLiteral("Накопленная доля, %"));
        cumulative->setPointsVisible(true);
        QStringList names;
        QVector<qlonglong> ids;
        double top = 0;
        // At most kParetoBars groups get their own bar; any remaining groups are summed into one
        // extra bar.
        const int shown = std::min<int>(groups.size(), kParetoBars);
        for (int i = 0; i < shown; ++i) {
            *set << groups[i].rejects;
            cumulative->append(i, groups[i].cumulativeShare * 100.0);
            names << groups[i].name;
            ids << groups[i].id;
            top = std::max(top, groups[i].rejects);
        }
        if (groups.size() > shown) {
            double rest = 0;
            for (int i = shown; i < groups.size(); ++i)
                rest += groups[i].rejects;
            *set << rest;
            // The summary bar closes the cumulative line at 100%.
            cumulative->append(shown, 100.0);
            names << QStringLiteral("Прочие (%1)").arg(groups.size() - shown);
            // Id 0 marks the summary bar, and the click handler ignores it.
            ids << 0;
            top = std::max(top, rest);
        }
        auto* bars = new QBarSeries;
        bars->append(set);
        chart->addSeries(bars);
        chart->addSeries(cumulative);
        auto* x = new QBarCategoryAxis;
        x->append(uniqueNames(names, ids));
        // Labels are slanted once there are more than six categories, so long names do not
        // overlap.
        x->setLabelsAngle(names.size() > 6 ? -60 : 0);
        auto* y = new QValueAxis;
        y->setRange(0, top > 0 ? top * 1.1 : 1);
        y->setLabelFormat(QStringLiteral("%.0f"));
        y->applyNiceNumbers();
        y->setTitleText(QStringLiteral("шт."));
        // The share axis sits on the right with a fixed range of 0 to 100 and serves only the
        // cumulative line.
        auto* share = new QValueAxis;
        share->setRange(0, 100);
        share->setLabelFormat(QStringLiteral("%.0f"));
        share->setTitleText(QStringLiteral("%"));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        chart->addAxis(share, Qt::AlignRight);
        bars->attachAxis(x);
        bars->attachAxis(y);
        cumulative->attachAxis(x);
        cumulative->attachAxis(share);
        // With no rejects, the chart stays empty and says so in its title.
        if (groups.isEmpty())
            chart->setTitle(title + QStringLiteral(": брака нет"));
        // ids and names are copied into the handler because the local lists end with this call
        // while the chart keeps the connection.
        connect(bars, &QBarSeries::clicked, this, [this, ids, names, of](int index, QBarSet*) {
            if (index >= 0 && index < ids.size() && ids[index] != 0)
                openRecords(of, ids[index], names[index]);
        });
        replaceChart(view, chart);
    };
    const QString month = monthTitle(selectedMonth());
    pareto(ChartRejectProducts, m_rejects.byProduct, QStringLiteral("Брак по изделиям, %1").arg(month),
           RecordsOf::Product);
    pareto(ChartRejectKinds, m_rejects.byOperation, QStringLiteral("Брак по операциям, %1").arg(month),
           RecordsOf::OperationKind);

    // Workers who made anything, the highest share first.
    QVector<const Line*> lines;
    // Only workers with a positive quantity this month are listed, sorted by reject share.
    for (const Line& line : m_rejects.workers)
        if (line.months[0].quantity > 0)
            lines.append(&line);
    std::stable_sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) {
        return *a->months[0].rejectShare() > *b->months[0].rejectShare();
    });
    const QLocale locale;
    GridRejectWorkers->clear();
    GridRejectWorkers->setColumnCount(4);
    GridRejectWorkers->setHorizontalHeaderLabels(
        {QStringLiteral("Рабочий"), QStringLiteral("Сделано"), QStringLiteral("Брак"), QStringLiteral("Доля, %")});
    GridRejectWorkers->setRowCount(lines.size());
    for (int r = 0; r < lines.size(); ++r) {
        const Figures& f = lines[r]->months[0];
        const QString cells[] = {lines[r]->name, locale.toString(f.quantity, 'f', 0), locale.toString(f.rejects, 'f', 0),
                                 locale.toString(*f.rejectShare() * 100.0, 'f', 1)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The worker id is stored in every cell of the row, and the activation handler reads
            // it from column 0.
            item->setData(Qt::UserRole, lines[r]->id);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridRejectWorkers->setItem(r, c, item);
        }
    }
    GridRejectWorkers->resizeColumnsToContents();
}

const QVector<Line>& MonthOverviewWindow::compareLines() const
{
    // Combo index 1 compares products; any other index compares workers.
    return ComboCompare->currentIndex() == 1 ? m_comparison.products : m_comparison.workers;
}

void MonthOverviewWindow::drawComparison()
{
    if (!m_loaded[CompareTab])
        return;
    const QVector<Line>& lines = compareLines();
    const QLocale locale;
    QStringList titles{ComboCompare->currentIndex() == 1 ? QStringLiteral("Изделие") : QStringLiteral("Рабочий")};
    const QString now = monthTitle(m_comparison.months[ThisMonth]);
    const QString before = monthTitle(m_comparison.months[PreviousMonth]);
    const QString yearAgo = monthTitle(m_comparison.months[YearAgo]);
    // Each measure takes five columns: this month, previous month, change, year ago, and change
    // against the year. Measure m therefore starts at column 1 + m × 5, after the name column.
    for (int m = 0; m < kMeasureCount; ++m) {
        const QString measure = measureTitle(Measure(m));
        titles << measure + u'\n' + now << measure + u'\n' + before << measure + QStringLiteral("\n± %")
               << measure + u'\n' + yearAgo << measure + QStringLiteral("\n± % к году");
    }
    GridCompare->clear();
    GridCompare->setColumnCount(titles.size());
    GridCompare->setHorizontalHeaderLabels(titles);
    GridCompare->setRowCount(lines.size());
    const double threshold = SpinThreshold->value();
    auto valueText = [&](const std::optional<double>& v, Measure measure) {
        if (!v)
            return QString();
        // Pay and pay per hour show 2 decimals, reject share shows 1, and any other measure shows
        // none.
        const int decimals = measure == Measure::Pay || measure == Measure::PerHour ? 2
                             : measure == Measure::RejectShare                  ? 1
                                                                                : 0;
        return locale.toString(*v, 'f', decimals);
    };
    for (int r = 0; r < lines.size(); ++r) {
        const Line& line = lines[r];
        auto put = [&](int column, const QString& text, const QColor& background = QColor()) {
            auto* item = new QTableWidgetItem(text);
            if (column > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (background.isValid())
                item->setBackground(background);
            GridCompare->setItem(r, column, item);
        };
        put(0, line.name);
        for (int m = 0; m < kMeasureCount; ++m) {
            const Measure measure = Measure(m);
            const auto a = measureValue(line.months[ThisMonth], measure);
            const auto b = measureValue(line.months[PreviousMonth], measure);
            const auto c = measureValue(line.months[YearAgo], measure);
            const int column = 1 + m * 5;
            put(column, valueText(a, measure));
            put(column + 1, valueText(b, measure));
            put(column + 3, valueText(c, measure));
            // A change is computed only when both the current value and the base exist. The cell
            // is coloured only when trend reports a rise or a fall against the threshold.
            for (const auto& [base, at] : {std::pair{b, column + 2}, std::pair{c, column + 4}}) {
                const auto percent = a && base ? change(*base, *a) : std::nullopt;
                const Trend t = trend(percent, threshold);
                put(at, percent ? percentText(*percent) : QString(),
                    t == Trend::Rise ? riseColour() : t == Trend::Fall ? fallColour() : QColor());
            }
        }
    }
    GridCompare->resizeColumnsToContents();
}

void MonthOverviewWindow::openDay(int day)
{
    const MonthRange month = selectedMonth();
    // A day outside the selected month's length is ignored.
    if (day < 1 || day > month.days())
        return;
    // A day click opens the journal at that date with shift 1 and no particular record (id 0),
    // then closes the dialog as accepted.
    pendingJournal = JournalPlace{QDate(month.year, month.month, day), 1, 0};
    accept();
}

void MonthOverviewWindow::showWorker(qlonglong worker)
{
    // Nothing happens without an openWorker callback or for id 0, the id of the summary bar.
    if (openWorker && worker > 0)
        openWorker(selectedMonth(), worker);
}

void MonthOverviewWindow::openRecords(RecordsOf of, qlonglong id, const QString& name)
{
    const MonthRange month = selectedMonth();
    QVector<Record> found;
    // The records are read inside guarded. When it returns false, no list is shown.
    if (!m_ctx.dialogs.guarded(this, [&] { found = records(m_dm.ADO_DB, month, of, id); }))
        return;
    Records->prepare(QStringLiteral("%1 «%2», %3")
                         .arg(of == RecordsOf::Product ? QStringLiteral("Изделие") : QStringLiteral("Операция"), name,
                              monthTitle(month)),
                     found);
    m_ctx.dialogs.showModal(*Records);
    // Choosing a record closes this dialog as accepted, with the journal place set to the record's
    // date, shift and id.
    if (Records->chosen) {
        const Record& r = *Records->chosen;
        pendingJournal = JournalPlace{r.date, r.shift, r.id};
        accept();
    }
}

void MonthOverviewWindow::GridCompareDblClick(int row)
{
    const QVector<Line>& lines = compareLines();
    if (row < 0 || row >= lines.size())
        return;
    // In the product view a row opens that product's records; in the worker view it opens the
    // worker.
    if (ComboCompare->currentIndex() == 1)
        openRecords(RecordsOf::Product, lines[row].id, lines[row].name);
    else
        showWorker(lines[row].id);
}

void MonthOverviewWindow::GridRejectWorkersDblClick(int row)
{
    // A row with no item in column 0 does nothing.
    if (QTableWidgetItem* item = GridRejectWorkers->item(row, 0))
        showWorker(item->data(Qt::UserRole).toLongLong());
}

void MonthOverviewWindow::ButtonExcelClick()
{
    if (!m_loaded[CompareTab])
        return;
    ExcelExporter excel(m_ctx.dialogs, this);
    // An optional hook may set up the exporter before the workbook is opened.
    if (prepareExporter)
        prepareExporter(excel);
    const MonthRange month = selectedMonth();
    // Open returning −1 stops the export before anything is written.
    if (excel.Open(QString(), QStringLiteral("Сравнение %1").arg(monthTitle(month))) == -1)
        return;
    const int columns = GridCompare->columnCount();
    for (int c = 0; c < columns; ++c)
        excel.WriteCellFormatted(1, c + 1, 1, GridCompare->horizontalHeaderItem(c)->text().replace(u'\n', u' '), true,
                                 true, true);
    // Names are text (a product's mark may read as a number); figures are
    // numbers, written from the figures rather than from their shown texts.
    const QVector<Line>& lines = compareLines();
    for (int r = 0; r < lines.size(); ++r) {
        const Line& line = lines[r];
        // Row 1 holds the headers, with their line breaks turned into spaces, so data starts at
        // row 2.
        const int row = r + 2;
        excel.WriteCellFormatted(1, 1, row, line.name, true, true, false);
        for (int m = 0; m < kMeasureCount; ++m) {
            const Measure measure = Measure(m);
            const auto a = measureValue(line.months[ThisMonth], measure);
            const auto b = measureValue(line.months[PreviousMonth], measure);
            const auto c = measureValue(line.months[YearAgo], measure);
            // The first sheet column holds the name, so measure m starts at column 2 + m × 5,
            // matching the grid layout.
            const int column = 2 + m * 5;
            // The five values follow the grid columns. Missing values leave their cells blank.
            const std::optional<double> values[] = {a, b, a && b ? change(*b, *a) : std::nullopt, c,
                                                    a && c ? change(*c, *a) : std::nullopt};
            for (int i = 0; i < 5; ++i)
                if (values[i]) {
                    const bool percent = i == 2 || i == 4;
                    // Percentages are rounded to one decimal, as on screen. Other figures keep
                    // their full precision.
                    excel.WriteCell(1, column + i, row, percent ? std::round(*values[i] * 10.0) / 10.0 : *values[i]);
                }
        }
    }
    excel.SetVisible(true);
    // Keeps the path of the written file for later use.
    m_lastFile = excel.lastFile();
}

bool MonthOverviewWindow::saveChart(QChartView* view, const QString& path)
{
    QSize size = view->size();
    // A view smaller than 200 × 150 is resized to 1200 × 700 before rendering, so the picture is
    // never tiny.
    if (size.width() < 200 || size.height() < 150)
        size = QSize(1200, 700);
    if (view->size() != size)
        view->resize(size);
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter pdf(path);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // At 150 dpi on a landscape A4 page; the chart title becomes the document title.
        pdf.setResolution(150);
        pdf.setTitle(view->chart()->title());
        QPainter painter;
        if (!painter.begin(&pdf))
            return false;
        // The painter's viewport gives the page size in device pixels, into which the chart is
        // scaled.
        const QRect page = painter.viewport();
        // The chart at its shown proportions, as wide as the page allows.
        QSize target = size.scaled(page.size(), Qt::KeepAspectRatio);
        view->render(&painter, QRectF(QPointF(0, 0), target), view->rect());
        return painter.end();
    }
    // The PNG has twice the view's pixels, with a device pixel ratio of 2. A 600 × 400 view gives
    // a 1200 × 800 image drawn in view coordinates.
    QImage image(size * 2, QImage::Format_ARGB32);
    image.setDevicePixelRatio(2);
    // The ARGB image is filled with white first, so areas the chart does not paint are not
    // transparent.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    view->render(&painter, QRectF(QPointF(0, 0), size), view->rect());
    painter.end();
    return image.save(path, "PNG");
}

void MonthOverviewWindow::saveChartAs(QChartView* view, const QString& filter)
{
    const bool pdf = filter.contains(QStringLiteral("pdf"));
    // When set, the askFileName callback replaces the file dialog. An empty path, meaning cancel,
    // saves nothing.
    QString path = askFileName ? askFileName(this, filter)
                               : QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить диаграмму"), QString(), filter);
    if (path.isEmpty())
        return;
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".png");
    // The suffix is added only when missing, ignoring case: "chart" becomes "chart.png" and
    // "A.PNG" stays as it is.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    // When saving fails, an error naming the file is shown.
    if (!saveChart(view, path))
        m_ctx.dialogs.error(this, QStringLiteral("Не удалось сохранить диаграмму в файл %1").arg(path));
}
