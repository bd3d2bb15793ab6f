/*
 * Lays out the period summary as one or more plain text pages. Sheet keeps the current y and
 * appends items to the model's last page, placing each text by character column. A column is the
 * width of a "0" in the condensed font at kSize. next() moves down one line and opens a new page
 * when the following line would cross the bottom margin. SummaryPage writes the header, then the
 * sale details, insights, category and order type sections in a fixed order, with figures ending
 * at column 50.
 */
#include "salesreports/report/summarypage.h"
#include "common/format.h"
#include "common/report/textmetrics.h"

namespace qm::salesreports {

namespace {

constexpr double kSize = 9;
constexpr double kLine = 12.5;
constexpr double kMargin = 42;

// Lines of text set by character columns of the narrow font: a column is
// the width of a digit, so figures ending on one column line up.
class Sheet {
public:
    // The digit width is measured first, and the first page is opened here, so pages is never
    // empty when put appends to pages.last().
    explicit Sheet(report::PageModel &model) : m_model(model)
    {
        m_column = report::textWidth(QStringLiteral("0"), kSize, false, true);
        newPage();
    }
    // Text starting at a column.
    Sheet &at(int column, const QString &text)
    {
        put(column, text, 0);
        return *this;
    }
    // Text ending at a column.
    Sheet &endingAt(int column, const QString &text)
    {
        put(column, text, 2);
        return *this;
    }
    void next()
    {
        m_y += kLine;
        // Example on this A4 page: the limit is 841.9 - 42 - 12.5 = 787.4. Lines start at 42 and
        // step by 12.5, so a page holds 60 lines, and the 61st, at y 792, opens a new page.
        if (m_y > m_model.pageSize.height() - kMargin - kLine)
            newPage();
    }
    // A caption and a figure ending at column 50.
    void row(int indent, const QString &caption, const QString &figure)
    {
        at(indent, caption).endingAt(50, figure);
        next();
    }

private:
    void put(int column, const QString &text, int align)
    {
        report::Item i;
        const double x = kMargin + column * m_column;
        // Align 2 right-aligns: the box runs from the left margin up to the column's x, so the
        // text ends at x. Align 0 runs from x to the right margin. Example with a digit width of
        // 5: column 50 gives x = 42 + 250 = 292, and a right box 250 wide starting at 42.
        const double width = align == 2 ? x - kMargin : m_model.pageSize.width() - kMargin - x;
        i.rect = QRectF(align == 2 ? kMargin : x, m_y, width, kLine);
        i.text = text;
        i.align = align;
        i.fontSize = kSize;
        i.condensed = true;
        m_model.pages.last().items << i;
    }
    void newPage()
    {
        m_model.pages.append(report::Page{});
        m_y = kMargin;
    }
    report::PageModel &m_model;
    double m_column = 5;
    double m_y = kMargin;
};

// A nil figure prints as 0.00, never -0.00.

} // namespace

report::PageModel SummaryPage(const PeriodSummary &s, const QString &cafeName, const QString &address, const QDate &from,
                              const QDate &to, const QDateTime &printedAt)
{
    report::PageModel m;
    m.layout = QStringLiteral("SaleSummaryPrint");
    m.caption = QStringLiteral("Summary Report");
    m.pageSize = QSizeF(595.3, 841.9);
    Sheet sheet(m);
    // The rule is 69 dashes long, set from column 0.
    const QString rule(69, QLatin1Char('-'));
    sheet.at(0, QStringLiteral("SUMMARY REPORT"));
    sheet.next();
    sheet.at(0, QStringLiteral("POS:")).endingAt(46, cafeName.trimmed().toUpper());
    sheet.next();
    sheet.at(0, QStringLiteral("Address:")).endingAt(48, address.trimmed());
    sheet.next();
    sheet.at(0, rule);
    sheet.next();
    // Dates start at column 39, while the time below ends at column 50.
    sheet.at(0, QStringLiteral("Reporting Date:")).at(39, DateText(printedAt.date()));
    sheet.next();
    sheet.at(0, QStringLiteral("Reporting Time:")).endingAt(50, TimeText(printedAt.time()));
    sheet.next();
    sheet.at(0, rule);
    sheet.next();
    sheet.at(0, QStringLiteral("From Date:")).at(39, DateText(from));
    sheet.next();
    sheet.at(0, QStringLiteral("To Date:")).at(39, DateText(to));
    sheet.next();
    sheet.next();
    sheet.next();

    sheet.at(4, QStringLiteral("======SALE DETAILS======"));
    sheet.next();
    const SaleFigures &f = s.sales;
    sheet.row(0, QStringLiteral("Gross Sale1:"), MoneyText(s.grossSale()));
    // Voids and discount print negated, as deductions between the gross and net sale.
    sheet.row(0, QStringLiteral("Voids:"), MoneyText(-f.voids));
    sheet.row(0, QStringLiteral("Discount"), MoneyText(-f.discount));
    sheet.row(0, QStringLiteral("Net Sale1:"), MoneyText(s.netSale()));
    sheet.next();
    sheet.row(0, QStringLiteral("Taxable Amount:"), MoneyText(f.taxable));
    sheet.row(0, QStringLiteral("Tax Amount:"), MoneyText(f.tax));
    // What takes the net sale to the bills: so the page adds up.
    if (f.serviceCharge != 0)
        sheet.row(0, QStringLiteral("Service Charges:"), MoneyText(f.serviceCharge));
    // What is left between the bills and their parts, so the section adds up to Gross Sale2.
    sheet.row(0, QStringLiteral("Rounding:"), MoneyText(f.rounding()));
    sheet.next();
    sheet.row(0, QStringLiteral("Gross Sale2"), MoneyText(f.sold));
    sheet.row(0, QStringLiteral("Total Received:"), MoneyText(f.received));
    // notReceived is the bills minus what was received.
    sheet.row(0, QStringLiteral("Total Not Received:"), MoneyText(f.notReceived()));
    sheet.row(0, QStringLiteral("Expenses:"), MoneyText(s.expenses));
    sheet.row(0, QStringLiteral("Net Collected:"), MoneyText(s.netCollected()));
    sheet.row(0, QStringLiteral("G.Average per order:"), MoneyText(s.averagePerOrder()));
    sheet.next();

    sheet.at(6, QStringLiteral("======INSIGHTS======"));
    sheet.next();
    sheet.row(0, QStringLiteral("Number of orders:"), QString::number(s.orders));
    sheet.row(0, QStringLiteral("Cancelled orders:"), QString::number(s.cancelledOrders));
    sheet.row(0, QStringLiteral("Net orders:"), QString::number(s.netOrders()));
    sheet.row(0, QStringLiteral("Orders Received:"), QString::number(s.ordersReceived));
    // Derived rather than counted: net orders minus the orders received.
    sheet.row(0, QStringLiteral("Orders Not Received:"), QString::number(s.netOrders() - s.ordersReceived));
    sheet.next();
    sheet.next();

    sheet.at(4, QStringLiteral("===CATEGORY WISE SALE==="));
    sheet.next();
    for (const NamedAmount &a : s.categories)
        sheet.row(0, a.name, MoneyText(a.amount));
    sheet.next();
    sheet.next();

    sheet.at(7, QStringLiteral("======ORDER TYPE SALE======"));
    sheet.next();
    for (const NamedAmount &a : s.orderTypes) {
        sheet.row(0, a.name, MoneyText(a.amount));
        sheet.row(0, QStringLiteral("Transactions:"), QString::number(a.transactions));
        // An order type with no transactions prints 0 instead of dividing by zero.
        sheet.row(0, QStringLiteral("Average per order:"), MoneyText(a.transactions > 0 ? a.amount / a.transactions : 0));
    }
    // A closing rule of 34 '=' signs ends the page.
    sheet.at(0, QString(34, QLatin1Char('=')));
    sheet.next();
    return m;
}

} // namespace qm::salesreports
