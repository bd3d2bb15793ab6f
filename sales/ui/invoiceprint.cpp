/*
 * Fills named labels on report layouts and hands them to the report module. The outputs are the
 * customer invoice on a laser or thermal layout, the kitchen order list, per-station kitchen
 * tickets and the refund slip. Each function first reads its data through the sales queries and
 * returns without printing when the invoice or refund is not found. The line grids come from a
 * GridQuery, whose SQL and binds go straight to ShowReport or PrintReport. Station tickets are
 * instead built as page data with Prepare and sent together with printAll.
 */
#include "sales/ui/invoiceprint.h"
#include "common/format.h"
#include "common/money.h"
#include "common/ui/showreport.h"
#include "common/session.h"
#include "reports/layouts.h"
#include "sales/invoice.h"
#include "sales/invoiceview.h"
#include "sales/kitchen.h"
#include "common/report/prepare.h"
#include "common/ui/printing.h"
#include "sales/payments.h"
#include "sales/refund.h"
#include <cmath>

namespace qm::sales {

void PrintInvoice(const QSqlDatabase &db, const InvoicePrint &p)
{
    // The figures are read from the stored invoice, not from the screen, so the print shows what
    // was saved.
    const PrintFigures f = InvoicePrintFigures(db, p.invNo, p.orderId);
    if (!f.found)
        return;
    const bool laser = Session::instance().LaserPrinter;
    // layoutFor hands back a reference to a shared layout object. Each varying label below is
    // written on every call, with empty text where it is not used.
    report::Layout &l = report::layoutFor(laser ? QStringLiteral("rptInvL") : QStringLiteral("rptInvT"));
    l.setLabel(QStringLiteral("Label24"), QString::number(p.invNo));
    l.setLabel(QStringLiteral("Label25"), p.table);
    l.setLabel(QStringLiteral("Label26"), p.orderType);
    l.setLabel(QStringLiteral("Label27"), DateText(p.date));
    l.setLabel(QStringLiteral("Label28"), p.time);
    l.setLabel(QStringLiteral("Label29"), p.shift);
    l.setLabel(QStringLiteral("Label7"), MoneyText(f.stax));
    l.setLabel(QStringLiteral("Label12"), MoneyText(f.disc));
    // The grand total is total plus service tax minus discount, rounded by RoundMoneyUnit. For
    // example, 1000 + 160 − 50 gives 1110 before rounding.
    l.setLabel(QStringLiteral("Label14"), MoneyText(RoundMoneyUnit(f.total + f.stax - f.disc)));
    // A tax or discount of exactly zero hides both its amount and its caption.
    for (const char *name : {"Label7", "Label2"})
        l.setVisible(QString::fromLatin1(name), f.stax != 0);
    for (const char *name : {"Label12", "Label11"})
        l.setVisible(QString::fromLatin1(name), f.disc != 0);
    // noteBlanks sets the spaces between the two halves of the note. At least one space is kept
    // even when noteBlanks is zero or negative.
    const QString note = QStringLiteral("Note: As per KPRA instructions") + QString(std::max(1, p.noteBlanks), QLatin1Char(' '))
                         + QStringLiteral("%1% STS charges are applied.").arg(f.stsRate);
    // The two layouts hold the note in different labels. With no STS rate the note label is left
    // empty.
    l.setLabel(laser ? QStringLiteral("Label32") : QStringLiteral("Label4"), f.stsRate > 0 ? note : QString());
    // The payments, once it is paid: four methods at most (any more together), then cash handed over and change.
    const PaidSummary paid = SummarisePayments(InvoicePayments(db, p.invNo));
    // Take six methods A to F. methods first holds A to D, then slot 3 becomes "Other methods"
    // with the sum of D, E and F, so three methods are named. With exactly four methods, all four
    // are named.
    QList<QPair<QString, double>> methods = paid.byMethod.mid(0, 4);
    if (paid.byMethod.size() > 4) {
        double others = 0;
        for (const auto &m : paid.byMethod.mid(3))
            others += m.second;
        methods[3] = {QStringLiteral("Other methods"), others};
    }
    for (int i = 0; i < 4; ++i) {
        // Each slot i uses a caption and amount pair, Label(50+2i) and Label(51+2i); slot 2, for
        // example, uses Label54 and Label55. Slots beyond the methods are blanked.
        l.setLabel(QStringLiteral("Label%1").arg(50 + 2 * i), i < methods.size() ? QStringLiteral("Paid by %1:").arg(methods[i].first) : QString());
        l.setLabel(QStringLiteral("Label%1").arg(51 + 2 * i), i < methods.size() ? MoneyText(methods[i].second) : QString());
    }
    // The tendered and change lines are printed only when change was given; otherwise all four
    // labels are emptied.
    const bool change = paid.change > 0;
    l.setLabel(QStringLiteral("Label58"), change ? QStringLiteral("Tendered:") : QString());
    l.setLabel(QStringLiteral("Label59"), change ? MoneyText(paid.tendered) : QString());
    l.setLabel(QStringLiteral("Label60"), change ? QStringLiteral("Change:") : QString());
    l.setLabel(QStringLiteral("Label61"), change ? MoneyText(paid.change) : QString());
    const GridQuery lines = InvoicePrintLines(p.invNo, laser);
    report::ShowReport(l, lines.sql, lines.binds, true, true);
}

namespace {
// The order list's and each station ticket's header: the same places on both layouts.
void setKitchenHeader(const QSqlDatabase &db, report::Layout &l, const KitchenPrint &t)
{
    // These four header labels have the same names as on the invoice layout.
    l.setLabel(QStringLiteral("Label24"), QString::number(t.invNo));
    l.setLabel(QStringLiteral("Label25"), t.table);
    l.setLabel(QStringLiteral("Label27"), DateText(t.date));
    l.setLabel(QStringLiteral("Label28"), t.time);
    l.setLabel(QStringLiteral("Label6"), t.waiter);
    // Every ticket of the invoice that still stands, so the kitchen sees them all.
    l.setLabel(QStringLiteral("Label7"), QtHeaderText(db, t.invNo).toUpper());
}
} // namespace

void PrintKitchenList(const QSqlDatabase &db, const KitchenPrint &t)
{
    if (!InvoiceExists(db, t.invNo))
        return;
    report::Layout &l = report::layoutFor(QStringLiteral("rptOrdP"));
    setKitchenHeader(db, l, t);
    const GridQuery lines = KitchenListLines(t.invNo);
    report::PrintReport(l, lines.sql, lines.binds, false, false);
}

// Builds one station's ticket as page data without printing it. Each line gives a row with its
// name, its formatted quantity, the previous quantity only for a changed line, and the raw
// quantity; each note adds a row of its own. The pages are prepared on rptKot and tagged with the
// station's printer and name.
report::PageModel KitchenTicketPages(const QSqlDatabase &db, const KitchenPrint &t, const StationTicket &ticket)
{
    report::Layout &l = report::layoutFor(QStringLiteral("rptKot"));
    l.setLabel(QStringLiteral("Label1"), ticket.name.toUpper());
    setKitchenHeader(db, l, t);
    l.setLabel(QStringLiteral("Label30"), ticket.mark);
    report::Data data;
    data.fields = QStringList{QStringLiteral("MName"), QStringLiteral("Qty"), QStringLiteral("Was"), QStringLiteral("Items")};
    // Quantities print with thousands separators and no decimals, so 1250 prints as "1,250".
    const QString number = QStringLiteral("#,##0");
    for (const TicketLine &line : ticket.lines) {
        const bool changed = line.mark == TicketLine::Mark::Changed;
        data.rows << QVariantList{line.name, report::formatValue(line.quantity, number),
                                  changed ? report::formatValue(line.previous, number) : QString(), line.quantity};
        // The note under its line, where the cook reads it with the item.
        if (!line.note.isEmpty())
            data.rows << QVariantList{QStringLiteral("    ") + line.note, QVariant(), QVariant(), QVariant()};
    }
    report::PageModel model = report::Prepare(l, db, data, false, false);
    // The page model carries its own printer, so one printAll call can serve several stations.
    model.printer = ticket.printer;
    model.part = ticket.name;
    return model;
}

void PrintKitchenTickets(const QSqlDatabase &db, const KitchenPrint &t, const KitchenTickets &tickets)
{
    // When stations is false, the ticket list is not used at all.
    if (!tickets.stations) {
        // Without stations the kitchen gets its whole order list, as always.
        PrintKitchenList(db, t);
        return;
    }
    QList<report::PageModel> models;
    for (const StationTicket &ticket : tickets.tickets)
        models << KitchenTicketPages(db, t, ticket);
    // Every station's pages go out in a single printAll call, in the order of tickets.tickets.
    report::PrintTarget::current().printAll(models);
}

void PrintRefundSlip(const QSqlDatabase &db, qint64 rfNo)
{
    const RefundSlip s = RefundSlipData(db, rfNo);
    if (!s.found)
        return;
    report::Layout &l = report::layoutFor(QStringLiteral("rptRefundT"));
    l.setLabel(QStringLiteral("Label24"), QString::number(s.rfNo));
    l.setLabel(QStringLiteral("Label25"), QString::number(s.invNo));
    l.setLabel(QStringLiteral("Label26"), s.user);
    l.setLabel(QStringLiteral("Label27"), DateText(s.date));
    l.setLabel(QStringLiteral("Label28"), TimeText(s.time));
    l.setLabel(QStringLiteral("Label29"), s.shift);
    l.setLabel(QStringLiteral("Label14"), MoneyText(s.amount));
    l.setLabel(QStringLiteral("Label16"), s.method);
    // The reason and its caption are printed together in one label.
    l.setLabel(QStringLiteral("Label17"), QStringLiteral("Reason: %1").arg(s.reason));
    const GridQuery lines = RefundSlipLines(rfNo);
    report::PrintReport(l, lines.sql, lines.binds, true, false);
}

} // namespace qm::sales
