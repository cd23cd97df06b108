#pragma once
#include "widgets/AppContext.h"
#include "db/Command.h"
#include "ledger/ShiftBatch.h"
#include "ledger/ShiftLookup.h"
#include "ledger/SlipCheck.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
class TDataModule6;

// "Ввод смены": a whole shift of records typed into a grid, one row per
// record, and saved at once. Workers, products and operations are found by
// the start of their name or their code as one types; Enter takes the
// first one found and moves on, from the last cell to a new row. A shift
// can be filled from an earlier one, and a brigade's output split among
// its workers into rows.
class ShiftEntryWindow : public QDialog {
    Q_OBJECT
public:
    ShiftEntryWindow(const AppContext& context, TDataModule6& dm, QWidget* parent = nullptr);

    // The grid's columns.
    enum Column { Worker, Product, Operation, Colour, Hours, Quantity, Rejects, Price, Amount, Remark, ColumnCount };

    // Empties the grid for a day and shift (the journal's), reads the
    // lookup lists and proposes the day to copy from.
    void prepare(const ShiftBatch::Day& day);
    const ShiftBatch::Day& day() const { return m_day; }

    // Runs after the rows were saved (the journal re-reads its shift).
    std::function<void()> saved;

    // The rows as typed (empty rows left out) and the index of each in the grid.
    QVector<ShiftBatch::Row> rows(QVector<int>* gridRows = nullptr) const;
    ShiftBatch::Row rowAt(int row) const;
    // Appends a row with these values; answers its index.
    int appendRow(const ShiftBatch::Row& row);

    // "Записать": checks, asks about unusual figures, saves; false when
    // nothing was written.
    bool save();
    // "Копировать смену": the grid filled from CopyDate and CopyShift.
    void copyShift();
    // "Разделить": the brigade's output split into rows.
    void splitBrigade();

    QLabel* Caption;
    QTableWidget* Grid;
    QListWidget* Choices;     // what a lookup cell finds as one types
    QLabel* Status;
    QDateEdit* CopyDate;
    QComboBox* CopyShift;
    QCheckBox* CopyNumbers;   // copy quantities, rejects and hours too
    QPushButton* ButtonCopy;
    QPushButton* ButtonBrigade;
    QGroupBox* Brigade;
    QLineEdit* BrigadeProduct;
    QLineEdit* BrigadeOperation;
    QLineEdit* BrigadeQuantity;
    QLineEdit* BrigadeRejects;
    QRadioButton* SplitEqual;
    QRadioButton* SplitHours;
    QRadioButton* SplitCoefficients;
    QTableWidget* BrigadeGrid;   // worker, hours, coefficient
    QLabel* BrigadeRule;
    QPushButton* ButtonSplit;
    QPushButton* ButtonDeleteRow;
    QPushButton* ButtonSave;
    QPushButton* ButtonClose;

    // How many entries a lookup shows at most.
    static constexpr int kChoices = 30;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Kind { Worker, Product, Operation };
    // A lookup being typed: its field, its list and what a choice does.
    struct Lookup {
        QLineEdit* edit = nullptr;
        Kind kind = Kind::Worker;
        int product = 0;   // operations of this product only (0: all)
        std::function<void(const ShiftLookup::Entry*)> chosen;
    };

    void buildControls();
    void buildBrigade(class QVBoxLayout* layout);
    const QVector<ShiftLookup::Entry>& listOf(Kind kind) const;
    void startLookup(const Lookup& lookup);
    void refreshChoices();
    // The entry Enter takes: the highlighted choice, else the first found.
    const ShiftLookup::Entry* pickedEntry() const;
    bool lookupKey(QKeyEvent* key);
    void hideChoices();

    // A cell editor of the grid opened on (row, column).
    void editorOpened(QLineEdit* editor, int row, int column);
    void gridEnter(int row, int column, QLineEdit* editor);
    void moveNext(int row, int column);
    bool editable(int row, int column) const;
    void setEntry(int row, int column, const ShiftLookup::Entry* entry);
    void setOperation(int row, const ShiftLookup::Entry* entry, const QString& fullText, bool priced, double listPrice);
    void refreshRow(int row);
    void markRow(int row, const QString& text, const QColor& colour);
    void clearMarks();
    bool rowEmpty(int row) const;
    void deleteRow();
    void brigadeEnter(int row, int column, QLineEdit* editor);
    QString brigadeCell(int row, int column) const;

    AppContext m_ctx;
    TDataModule6& m_dm;
    Command m_insert;
    ShiftBatch::Day m_day;
    ShiftLookup::Catalog m_catalog;
    SlipCheck::History m_history;
    Lookup m_lookup;
    bool m_lookupActive = false;
    int m_brigadeProduct = 0;
    int m_brigadeOperation = 0;
    class GridDelegate* m_delegate = nullptr;
    class GridDelegate* m_brigadeDelegate = nullptr;
};
