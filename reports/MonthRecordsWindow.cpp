/*
 * Shows a month's records in a read-only grid under a totals line, and lets the user pick one.
 * prepare fills the grid, keeps its own copy of the records and clears any earlier choice.
 * Activating a row stores that record in `chosen` and accepts the dialog. The caller reads
 * `chosen` once the dialog has closed.
 */
#include "reports/MonthRecordsWindow.h"
#include "widgets/WindowUtil.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace MonthOverview;

MonthRecordsWindow::MonthRecordsWindow(const AppContext& context, QWidget* parent)
    : QDialog(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("MonthRecordsWindow"));
    setWindowTitle(QStringLiteral("Записи месяца"));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    Grid1 = new QTableWidget(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    // Read-only, whole-row, single selection, so an activated cell stands for exactly one record.
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->verticalHeader()->hide();
    const QStringList titles{QStringLiteral("Дата"),   QStringLiteral("Смена"),    QStringLiteral("Рабочий"),
                             QStringLiteral("Изделие"), QStringLiteral("Операция"), QStringLiteral("Кол-во"),
                             QStringLiteral("Брак"),    QStringLiteral("Часы"),     QStringLiteral("Сумма")};
    Grid1->setColumnCount(titles.size());
    Grid1->setHorizontalHeaderLabels(titles);
    Grid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid1, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    Button1 = WindowUtil::addButton(this, row, "Button1", QStringLiteral("Выход"));
    layout->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    // cellActivated passes only the row. Grid1DblClick maps it back through m_records.
    connect(Grid1, &QTableWidget::cellActivated, this, [this](int r, int) { Grid1DblClick(r); });
    resize(900, 520);
}

void MonthRecordsWindow::prepare(const QString& title, const QVector<Record>& records)
{
    // Cleared first, so a choice from an earlier list cannot outlive a new prepare call.
    chosen.reset();
    m_records = records;
    const QLocale locale;
    double quantity = 0, rejects = 0;
    Kopecks pay = 0;
    Grid1->setRowCount(records.size());
    for (int r = 0; r < records.size(); ++r) {
        const Record& rec = records[r];
        // Shift 4 is written as "перераб."; any other shift is written as its number.
        const QString cells[] = {rec.date.toString(QStringLiteral("dd.MM.yyyy")),
                                 rec.shift == 4 ? QStringLiteral("перераб.") : QString::number(rec.shift),
                                 rec.worker,
                                 rec.product,
                                 rec.operation,
                                 locale.toString(rec.quantity),
                                 locale.toString(rec.rejects),
                                 locale.toString(rec.hours),
                                 moneyText(rec.pay)};
        // The 9 cells match the 9 column titles. Columns 5 and up (Кол-во, Брак, Часы, Сумма) are
        // numbers and are right-aligned.
        for (int c = 0; c < 9; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 5)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Grid1->setItem(r, c, item);
        }
        // Totals for the label: records with quantities 10 and 5 and pay 150 and 250 kopecks give
        // "кол-во 15" and a sum built by moneyText from 400.
        quantity += rec.quantity;
        rejects += rec.rejects;
        pay += rec.pay;
    }
    Grid1->resizeColumnsToContents();
    Label1->setText(QStringLiteral("%1: записей %2, кол-во %3, брак %4, сумма %5")
                        .arg(title, locale.toString(records.size()), locale.toString(quantity), locale.toString(rejects),
                             moneyText(pay)));
    // An empty list leaves nothing selected.
    if (!records.isEmpty())
        Grid1->selectRow(0);
}

void MonthRecordsWindow::Grid1DblClick(int row)
{
    // Ignores an activation outside the rows, such as -1.
    if (row < 0 || row >= m_records.size())
        return;
    // Row r of the grid is m_records[r], because both were filled in the same order.
    chosen = m_records[row];
    accept();
}
