#pragma once
#include <QString>
#include <QVector>
#include <functional>

class TDataModule6;

// The lists the shift entry grid finds workers, products and operations in
// as one types: read once, searched in memory on every key.
namespace ShiftLookup {

struct Entry {
    int id = 0;
    QString code;       // what a user may type instead of the name (the key)
    QString name;       // what the cell shows
    QString folded;     // the name in lower case, for the search
    // Operations only.
    int productId = 0;
    QString productName;
    bool hasPrice = false;   // some norm of the operation has a price
    double listPrice = 0;    // the lowest norm price
    // "mark; kind; product type", as the record editor names the operation.
    QString fullText;
};

struct Catalog {
    QVector<Entry> workers;      // by name
    QVector<Entry> products;     // the products that have operations, by mark
    QVector<Entry> operations;   // by product, kind and type; name "kind; product type"
};

// Workers, and the operations with their products and prices as the
// operations list gives them (only operations with norms are picked).
Catalog load(TDataModule6& dm);

// The entries `typed` finds, at most `limit`, as indexes into `list`: an
// equal code first, then codes that start with it, then names that start
// with it (in any letter case), each group in the list's order. Entries
// `accept` refuses are left out; an empty text finds every entry.
QVector<int> find(const QVector<Entry>& list, const QString& typed, int limit,
                  const std::function<bool(const Entry&)>& accept = {});

// The index of the entry with this id, -1 when none.
int indexOf(const QVector<Entry>& list, int id);

} // namespace ShiftLookup
