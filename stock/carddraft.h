#pragma once
#include "stock/cardsave.h"

namespace qm::stock {

// A stock card being made or changed (purchase, issue, consumption), apart
// from any screen: its state, the card loaded and its stamp, this run's
// scratch key, the header as numbers, the lines as stored in the scratch
// table and the next line number. One method per thing a user does; each
// answers with a refusal (empty when done) or the new state.
class CardDraft {
public:
    enum class State { Empty, Unsaved, Saved };

    CardDraft(const QSqlDatabase &db, CardKind kind, const QString &key = ScratchKey());

    CardKind kind() const { return m_kind; }
    State state() const { return m_state; }
    bool changed() const { return m_state == State::Unsaved; }
    bool loaded() const { return m_header.loaded; }
    QByteArray stamp() const { return m_header.stamp; }
    QString key() const { return m_key; }
    int nextLine() const { return m_nextLine; }
    // The header as numbers: the card number, supplier or section, terms, kind ...
    const CardHeader &header() const { return m_header; }
    CardHeader &header() { return m_header; }
    // The lines as the scratch table holds them, first line first.
    const QList<CardLine> &lines() const { return m_lines; }
    // Purchase and issue: the value of the lines; consumption: how many.
    double total() const;
    // The names of a loaded card's supplier or section and shift, and its time.
    struct Names {
        QString place, address, shift, time;
    };
    const Names &names() const { return m_names; }
    // What the last save stored: the date and time, and for a purchase its
    // total and the supplier's balance.
    const CardStored &stored() const { return m_stored; }

    // Clear: this run's lines go and the card is a new one, shown with the
    // number it would get now.
    void clear();
    // Loads a saved card for change. False, leaving a new card: no such card.
    bool load(qint64 number);
    // Whole packs entered: refused on a card that takes stock out when they
    // are more than the line's in-hand figure (loose units).
    Refusal enterPacks(double packs, double pack, double inHandUnits) const;
    // Refused when the item is on the card already (and no line is being changed).
    Refusal takeItem(const QString &code, bool changingLine) const;
    // A line entered: a new one when `line.sno` is none of the card's, else
    // the change of that line. Refused, with nothing written, by the card's checks.
    Refusal enterLine(CardLine line);
    // Deletes a line; the rest are numbered again. False when there was none.
    bool deleteLine(int sno);
    // The header's checks as the save makes them (CheckCardHeader).
    Refusal checkHeader() const;
    // A purchase: the supplier's other cards with this card's supplier
    // invoice number (CardsWithSupplierInvoice), for the screen to ask about,
    // and the supplier's name to ask it with.
    struct SameInvoice {
        QList<qint64> cards;
        QString supplier;
    };
    SameInvoice sameSupplierInvoice() const;
    // Saves the card with the header as it stands. Refused, with nothing
    // written, by the header's checks or the save's.
    Refusal save();

private:
    void reload();
    // Looked up by name at each use, so a draft never keeps a closed connection open.
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    QString m_connection;
    CardKind m_kind;
    QString m_key;
    State m_state = State::Empty;
    CardHeader m_header;
    QList<CardLine> m_lines;
    int m_nextLine = 1;
    Names m_names;
    CardStored m_stored;
};

} // namespace qm::stock
