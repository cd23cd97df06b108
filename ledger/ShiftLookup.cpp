/*
 * Builds the in-memory lists that the shift entry grid searches, and searches them. load runs the
 * worker statement and then the operation statement on one reused Dataset, turning each row into
 * an Entry. Products are not read separately: they come from the operation rows, so a product is
 * listed only if some operation of it is returned, in the order of its first operation. find and
 * indexOf work on any one of the Catalog's lists and return indexes into that same list.
 */
#include "ledger/ShiftLookup.h"
#include "db/Dataset.h"
#include "db/SharedSql.h"
#include "db/TDataModule6.h"

#include <QSet>

namespace ShiftLookup {

Catalog load(TDataModule6& dm)
{
    Catalog catalog;
    Dataset q(dm.ADO_DB, QStringLiteral("shift_lookup"));
    // The same Dataset is closed before it is given the operation statement, so both reads use one
    // connection object in sequence.
    q.setSql(SharedSql::workers());
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Entry e;
        e.id = q.field(QStringLiteral("id")).asInt();
        // code is the decimal id. Typing "12" therefore matches entry 12 exactly and entries 120
        // or 125 by prefix in find.
        e.code = QString::number(e.id);
        e.name = q.field(QStringLiteral("fio")).asTrimmed();
        e.folded = e.name.toLower();
        catalog.workers << e;
    }
    q.close();

    q.setSql(SharedSql::oper());
    q.open();
    QSet<int> products;
    for (q.first(); !q.eof(); q.next()) {
        Entry e;
        e.id = q.field(QStringLiteral("id")).asInt();
        e.code = QString::number(e.id);
        e.productId = q.field(QStringLiteral("i_id")).asInt();
        e.productName = q.field(QStringLiteral("marka")).asTrimmed();
        const QString kind = q.field(QStringLiteral("vid")).asTrimmed();
        const QString type = q.field(QStringLiteral("nmn")).asTrimmed();
        e.name = kind + QStringLiteral("; ") + type;
        e.folded = e.name.toLower();
        e.fullText = e.productName + QStringLiteral("; ") + e.name;
        e.hasPrice = !q.field(QStringLiteral("cena")).isNull();
        e.listPrice = e.hasPrice ? q.field(QStringLiteral("cena")).asFloat() : 0;
        catalog.operations << e;
        // Several operations of one product add it only once, named from the first operation row
        // that mentions it.
        if (!products.contains(e.productId)) {
            products.insert(e.productId);
            Entry p;
            p.id = e.productId;
            p.code = QString::number(p.id);
            p.name = e.productName;
            p.folded = p.name.toLower();
            catalog.products << p;
        }
    }
    q.close();
    return catalog;
}

QVector<int> find(const QVector<Entry>& list, const QString& typed, int limit, const std::function<bool(const Entry&)>& accept)
{
    // The text is trimmed and lower-cased to match folded. Codes are digits, so lowering does not
    // change the code comparison.
    const QString text = typed.trimmed().toLower();
    QVector<int> equal, code, name;
    for (int i = 0; i < list.size(); ++i) {
        const Entry& e = list.at(i);
        if (accept && !accept(e))
            continue;
        // An empty text puts every accepted entry into the name group, so the result is the list's
        // own order cut to limit.
        if (text.isEmpty())
            name << i;
        else if (e.code == text)
            equal << i;
        else if (e.code.startsWith(text))
            code << i;
        else if (e.folded.startsWith(text))
            name << i;
        // Equal codes come first in the result, so once that group reaches limit nothing else
        // could be kept. The other groups may overrun and are cut below: with limit 5, 3 equal, 4
        // code and 2 name matches, the result is 3 equal and 2 code indexes.
        if (equal.size() >= limit)
            break;
    }
    QVector<int> found = equal + code + name;
    if (found.size() > limit)
        found.resize(limit);
    return found;
}

// A linear scan that returns the first entry with this id.
int indexOf(const QVector<Entry>& list, int id)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return i;
    return -1;
}

} // namespace ShiftLookup
