#pragma once
#include "widgets/AppContext.h"
#include "ledger/PayStatement.h"

#include <QDate>
#include <QDialog>
#include <functional>
#include <optional>

class ExcelExporter;
namespace report {
struct PageModel;
}
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TDataModule6;

// The records behind a line of the pay statement: date, shift, product,
// operation, quantity, rejects, price, hours and amount. Enter or a double
// click on a shift record leads to it in the journal (the list closes
// first, see `pendingJournal`), on a maintenance record to the maintenance
// journal over the list.
class PayRecordsWindow : public QDialog {
    Q_OBJECT
public:
    explicit PayRecordsWindow(const AppContext& context, QWidget* parent = nullptr);

    void prepare(const QString& caption, const QVector<PayStatement::Record>& records);
    const QVector<PayStatement::Record>& records() const { return m_records; }

    struct JournalPlace {
        QDate date;
        int shift = 1;
        qlonglong record = 0;
    };
    std::optional<JournalPlace> pendingJournal;
    std::function<void(const QDate&, qlonglong)> openMaintenance;

    QLabel* LabelCaption;
    QTreeWidget* Tree1;
    QPushButton* Button1;   // Выход

    void Tree1DblClick(QTreeWidgetItem* item);

private:
    AppContext m_ctx;
    QVector<PayStatement::Record> m_records;
};

// "Расчётный лист": a worker's pay of a month line by line with subtotals
// by shift, his maintenance work and average piecework, the totals beside
// the previous month's; every line leads to its records. Prints, exports a
// workbook, and prints the statements of every worker of the month.
class PayStatementWindow : public QDialog {
    Q_OBJECT
public:
    PayStatementWindow(const AppContext& context, TDataModule6& dm, QWidget* parent = nullptr);
    ~PayStatementWindow() override;

    // Loads the statement of `worker` for `month` (before it is shown).
    void prepare(qlonglong worker, const MonthRange& month);
    const PayStatement::Statement& statement() const { return m_statement; }
    MonthRange selectedMonth() const;

    // Where a shift record leads: the journal on its day and shift. The
    // statement closes first, as the window under it may be closed too.
    std::function<void(const QDate&, int shift, qlonglong record)> openJournal;
    std::function<void(const QDate&, qlonglong record)> openMaintenance;
    // Where the preview saves a PDF (tests); unset, the user is asked.
    std::function<QString(QWidget*)> askPdfFileName;
    // Each export makes an exporter of its own; tests set its folder and opener here.
    std::function<void(ExcelExporter&)> prepareExporter;
    const QString& lastExportFile() const { return m_lastFile; }

    QComboBox* ComboBox1;     // month
    QSpinBox* SpinYear;       // year
    QLabel* LabelWorker;
    QLabel* LabelPosition;
    QLabel* LabelState;       // "Месяц открыт" / "Месяц закрыт …"
    QTreeWidget* Tree1;       // the lines
    QTreeWidget* Tree2;       // the totals
    QPushButton* Button1;     // Печать
    QPushButton* Button2;     // Excel
    QPushButton* Button3;     // Листы за месяц
    QPushButton* Button4;     // Выход
    PayRecordsWindow* Records;

    void MonthChange();
    // Opens the records behind a line or a total.
    void Tree1DblClick(QTreeWidgetItem* item);
    void Tree2DblClick(QTreeWidgetItem* item);
    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    void load();
    void showStatement();
    // The pages in the print preview (print, PDF).
    void preview(const report::PageModel& pages);
    void showRecords(const QString& caption, const std::function<bool(const PayStatement::Record&)>& behind);

    AppContext m_ctx;
    TDataModule6& m_dm;
    qlonglong m_worker = 0;
    PayStatement::Statement m_statement;
    QString m_lastFile;
};
