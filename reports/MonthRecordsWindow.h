#pragma once
#include "widgets/AppContext.h"
#include "ledger/MonthOverview.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;

// The shift records of a month behind a product or an operation kind of the
// month overview; a double click (or Enter) on a record chooses it, to be
// shown in the journal.
class MonthRecordsWindow : public QDialog {
    Q_OBJECT
public:
    explicit MonthRecordsWindow(const AppContext& context, QWidget* parent = nullptr);

    // Shows `records` under `title`; nothing is chosen.
    void prepare(const QString& title, const QVector<MonthOverview::Record>& records);
    const QVector<MonthOverview::Record>& records() const { return m_records; }
    // The record chosen by the last double click; the window closed then.
    std::optional<MonthOverview::Record> chosen;

    QLabel* Label1;          // what the records are of, and their totals
    QTableWidget* Grid1;
    QPushButton* Button1;    // Выход

    void Grid1DblClick(int row);

private:
    AppContext m_ctx;
    QVector<MonthOverview::Record> m_records;
};
