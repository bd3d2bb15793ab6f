/*
 * CardDraft keeps one card's working state in memory and leaves the storage work to the card
 * functions. Its lines live in the scratch table under `m_key`, and every write is followed by
 * `reload()`, so `m_lines` always mirrors that table. `clear()` or `load()` starts a card, and
 * `enterLine`/`deleteLine` change lines and mark it Unsaved. `save()` passes the header to
 * SaveCard and marks the card Saved; after that, `enterLine` writes nothing and `deleteLine`
 * refuses. The header's `loaded` flag and stamp decide whether a save overwrites a stored card or
 * numbers a new one.
 */
#include "stock/carddraft.h"
#include "stock/consumption.h"
#include "stock/issue.h"
#include "stock/purchase.h"

namespace qm::stock {

CardDraft::CardDraft(const QSqlDatabase &db, CardKind kind, const QString &key) : m_connection(db.connectionName()), m_kind(kind), m_key(key) {}

double CardDraft::total() const
{
    // Consumption lines carry no value, so the total is a count: three lines give 3.
    if (m_kind == CardKind::Consumption)
        return double(m_lines.size());
    double total = 0;
    for (const CardLine &l : m_lines)
        total += l.net;
    return total;
}

void CardDraft::reload() { m_lines = CardLines(db(), m_kind, m_key); }

void CardDraft::clear()
{
    // The number set below is only a forecast from NextNumber; SaveCard numbers a new card again
    // under its own lock, so the stored number can differ.
    ClearCard(db(), m_kind, m_key);
    const CardRules &rules = CardRulesOf(m_kind);
    m_header = CardHeader{};
    m_header.number = NextNumber(db(), rules.header, rules.number);
    m_state = State::Empty;
    m_nextLine = 1;
    m_lines.clear();
    m_names = {};
}

bool CardDraft::load(qint64 number)
{
    // Clearing first means a number that finds nothing leaves a fresh new card. The loaders are
    // given `m_key` and report how many lines they copied.
    clear();
    CardHeader h;
    h.number = number;
    h.loaded = true;
    int lines = 0;
    switch (m_kind) {
    case CardKind::Purchase: {
        const LoadedPurchase l = LoadPurchase(db(), number, m_key);
        if (!l.found)
            return false;
        h.place = l.sid;
        h.onCredit = l.onCredit;
        h.shift = l.shift;
        h.stamp = l.stamp;
        h.date = l.date;
        h.supplierInvoice = l.supplierInvoice;
        h.supplierInvoiceDate = l.supplierInvoiceDate;
        m_names = {l.supplierName, l.address, l.shiftName, l.time};
        lines = l.lines;
        break;
    }
    case CardKind::Issue: {
        const LoadedIssue l = LoadIssue(db(), number, m_key);
        if (!l.found)
            return false;
        h.place = l.section;
        h.shift = l.shift;
        h.stamp = l.stamp;
        h.date = l.date;
        m_names = {l.sectionName, QString(), l.shiftName, l.time};
        lines = l.lines;
        break;
    }
    case CardKind::Consumption: {
        const LoadedConsumption l = LoadConsumption(db(), number, m_key);
        if (!l.found)
            return false;
        h.place = l.section;
        h.kind = l.kind;
        h.stamp = l.stamp;
        h.date = l.date;
        m_names = {l.sectionName, QString(), QString(), QString()};
        lines = l.lines;
        break;
    }
    }
    m_header = h;
    m_nextLine = lines + 1;
    m_state = State::Unsaved;
    reload();
    return true;
}

Refusal CardDraft::enterPacks(double packs, double pack, double inHandUnits) const
{
    // A purchase brings stock in, so any number of packs passes.
    return m_kind == CardKind::Purchase ? Refusal{} : CheckIssuePacks(packs, pack, inHandUnits);
}

Refusal CardDraft::takeItem(const QString &code, bool changingLine) const
{
    // A line being changed skips the duplicate check, so it may keep its own item.
    if (!changingLine && CardHasItem(db(), m_kind, m_key, code.trimmed()))
        return {QStringLiteral("This item is already entered."), QStringLiteral("Duplicate"), QStringLiteral("code"), MsgIcon::Warning};
    return {};
}

Refusal CardDraft::enterLine(CardLine line)
{
    if (m_state == State::Saved)
        return {};
    bool change = false;
    // A line counts as a change only when its sno matches a line already on the card; an sno of 0
    // or a stale one becomes a new line numbered `m_nextLine`.
    for (const CardLine &l : std::as_const(m_lines))
        change = change || l.sno == line.sno;
    if (!change)
        line.sno = m_nextLine;
    if (m_kind != CardKind::Purchase) {
        const QString inHand = line.present.trimmed();
        // An empty in-hand figure counts as 0.
        if (const Refusal r = CheckIssueLine(line, inHand.isEmpty() ? 0 : inHand.toDouble()); r.refused())
            return r;
    }
    if (const Refusal r = change ? ChangeCardLine(db(), m_kind, m_key, line) : AddCardLine(db(), m_kind, m_key, line); r.refused())
        return r;
    // The counter advances only after a successful write, so a refused line leaves no gap in the
    // numbering.
    if (!change)
        ++m_nextLine;
    m_state = State::Unsaved;
    reload();
    return {};
}

bool CardDraft::deleteLine(int sno)
{
    if (m_state != State::Unsaved)
        return false;
    // The lines are reloaded before `left` is checked, so the shown lines match the table even
    // when nothing was deleted.
    const int left = DeleteCardLine(db(), m_kind, m_key, sno);
    reload();
    if (left < 0)
        return false;
    m_nextLine = left + 1;
    return true;
}

Refusal CardDraft::checkHeader() const { return CheckCardHeader(db(), m_kind, m_header); }

CardDraft::SameInvoice CardDraft::sameSupplierInvoice() const
{
    SameInvoice same;
    if (m_kind != CardKind::Purchase)
        return same;
    // Only a card saved before is itself: a new card's number is a forecast
    // another till's card may already have.
    const bool saved = m_header.loaded && !m_header.stamp.isEmpty();
    same.cards = CardsWithSupplierInvoice(db(), m_header.place, m_header.supplierInvoice, saved ? m_header.number : 0);
    if (!same.cards.isEmpty())
        same.supplier = LookupValue(db(), QStringLiteral("Supplier"), QStringLiteral("Name"), QStringLiteral("SID = ?"), {m_header.place})
                            .toString();
    return same;
}

Refusal CardDraft::save()
{
    if (m_state == State::Saved)
        return {m_kind == CardKind::Purchase ? QStringLiteral("Purchase Card is already saved.")
                                             : QStringLiteral("Issue Card is already saved."),
                QStringLiteral("Already Saved"), QString(), MsgIcon::Error};
    // An empty card writes nothing and reports no refusal.
    if (m_state == State::Empty)
        return {};
    if (const Refusal r = CheckCardHeader(db(), m_kind, m_header); r.refused())
        return r;
    // `m_stored` is replaced even when the save is refused, so a refusal leaves the earlier stored
    // figures gone while the state stays Unsaved.
    m_stored = SaveCard(db(), CardRulesOf(m_kind), m_header, m_key);
    if (m_stored.refusal.refused())
        return m_stored.refusal;
    // Saved again from here, the card changes as a loaded one does.
    m_header.number = m_stored.number;
    m_header.stamp = m_stored.stamp;
    m_header.loaded = true;
    // From here on, `enterLine` does nothing and `deleteLine` refuses until `clear()` or `load()`
    // starts another card.
    m_state = State::Saved;
    return {};
}

} // namespace qm::stock
