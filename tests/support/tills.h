#pragma once
#include "db/datasource.h"
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

// Two (or more) tills working on one database at once: each till its own
// connection in its own thread, all of them in lock-step, round after round.

// What one till's turn came to.
struct TillOutcome {
    enum Kind { Saved, Refused, Failed } kind = Saved;
    QString text;     // the refusal's message, or what failed
    qint64 number = 0;  // what the save numbered, when the test wants it

    static TillOutcome saved(qint64 number = 0) { return {Saved, {}, number}; }
    static TillOutcome refused(const QString &message) { return {Refused, message, 0}; }
    static TillOutcome failed(const QString &text) { return {Failed, text, 0}; }
    // Saved or refused as the refusal says (any type with refused() and message).
    template <class Refusal>
    static TillOutcome of(const Refusal &refusal, qint64 number = 0)
    {
        return refusal.refused() ? refused(refusal.message) : saved(number);
    }
};

// One till's turn in a round.
class Till {
public:
    const QSqlDatabase &db;
    const int number;  // 1, 2, ...
    const int round;   // 0, 1, ...

    // Waits until every till is here: call it once, just before the step
    // that has to happen on all tills at the same moment (after what each
    // takes or prepares). A turn that never calls it meets after it.
    void meet();

private:
    friend class TillsRun;
    Till(const QSqlDatabase &db, int number, int round, std::function<void()> arrive)
        : db(db), number(number), round(round), m_arrive(std::move(arrive))
    {
    }
    std::function<void()> m_arrive;
    bool m_met = false;
};

struct TillsResult {
    int saves = 0;
    QMap<int, qint64> numbers;  // by till: the number its last save gave
    QStringList refusals;       // every refused turn's message
    QStringList errors;         // database errors (SqlError details) and failed turns
    QString errorText() const { return errors.join(QLatin1Char('\n')); }
    QString refusalText() const { return refusals.join(QLatin1Char('\n')); }
};

// Runs `rounds` rounds on `tills` connections to `source`, each in its own
// thread. A round ends only when every till has finished its turn. A turn
// that throws ends that till (its error recorded) without holding up the
// others. Every connection is closed and every thread joined on return.
TillsResult RunTills(const qm::DataSource &source, int tills, int rounds, const std::function<TillOutcome(Till &)> &turn);
