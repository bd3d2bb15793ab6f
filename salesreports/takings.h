#pragma once
#include "salesreports/salereport.h"
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace qm::salesreports {

// The day's takings: what was sold, refunded and cancelled in a period, and
// how it was paid. Every figure is read here once; the screen, both
// printouts and the daily cash take them from TakingsOf.

// A period and one shift (0: every shift). A payment counts on its
// invoice's day and shift, a refund on its own.
struct TakingsFilter {
    QDate from, to;
    qint64 shift = 0;
};

struct MethodTakings {
    qint64 id = 0;
    QString name;
    bool inDrawer = false;
    qint64 payments = 0;
    double amount = 0;              // what the payments paid of the bills
    double tendered = 0, change = 0;
    qint64 refunds = 0;
    double refunded = 0;
    double net() const;             // amount - refunded
};

struct PersonTakings {  // a user who took payments or gave refunds
    qint64 id = 0;
    QString name;
    qint64 payments = 0;
    double amount = 0;
    double refunded = 0;
};

struct ShiftTakings {
    qint64 id = 0;
    QString name;
    qint64 invoices = 0;
    double sold = 0;     // the shift's G.Total
    double paid = 0;
    double refunded = 0;
};

struct Takings {
    SaleFigures sales;              // invoices, total, tax, discount, service charge, sold = G.Total
    qint64 refunds = 0;
    double refunded = 0;
    QList<MethodTakings> methods;   // every method, by number
    QList<PersonTakings> users;     // by number
    QList<ShiftTakings> shifts;     // by number
    qint64 payments = 0;
    double paid = 0;
    double cashExpected = 0;        // cash payments less cash refunds: what the drawer should hold
    qint64 openInvoices = 0;        // sales with something left to pay
    double openAmount = 0;
};
Takings TakingsOf(const QSqlDatabase &db, const TakingsFilter &filter);

// The takings as lines of a list: section, item, count (text, empty where
// none) and amount. The screen's grid and both printouts show these.
inline const QStringList kTakingsFields{QStringLiteral("Section"), QStringLiteral("Item"), QStringLiteral("Count"),
                                        QStringLiteral("Amount")};
QList<QVariantList> TakingsLines(const Takings &t);

// The cash the cashier counted against the cash expected in the drawer:
// above it the drawer is over, below it short.
double CashOverShort(double counted, double expected);
// "5.00 over", "10.00 short", "0.00".
QString CashOverShortText(double overShort);

// The shift box's entries: id and name.
GridQuery TakingsShiftChoices();

} // namespace qm::salesreports
