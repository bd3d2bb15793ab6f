#include "common/format.h"
#include "common/helpers.h"
#include "common/money.h"
#include <QLocale>
#include <cmath>

namespace qm {

QString AmountBoxText(double amount)
{
    return QString::number(amount, 'f', amount == std::round(amount) ? 0 : MoneyPlaces());
}

QString MoneyBoxText(double amount)
{
    return QString::number(RoundMoney(amount), 'f', MoneyPlaces());
}

QString MoneyText(double amount)
{
    // en-US groups thousands with commas and writes the point, whatever the
    // workstation's language: one way on every till and page.
    static const QLocale grouped(QLocale::English, QLocale::UnitedStates);
    return grouped.toString(RoundMoney(amount), 'f', MoneyPlaces());
}

QString WholeMoneyText(double amount)
{
    return QString::number(RoundMoneyUnit(amount), 'f', MoneyDecimals());
}

QString DateText(const QDate &day, DateStyle style)
{
    static const QString formats[] = {QStringLiteral("dd-MMM-yyyy"), QStringLiteral("dd/MM/yyyy"),
                                      QStringLiteral("dd - MMM - yyyy"), QStringLiteral("MMM dd,yyyy")};
    return QLocale::c().toString(day, formats[int(style)]);
}

QString TimeText(const QTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("hh:mm:ss AP"));
}

QString QuantityText(double quantity)
{
    // Twelve significant digits cover every quantity a café can reach
    // without an exponent; adding 0.0 turns -0 into 0.
    return QString::number(quantity + 0.0, 'g', 12);
}

QString PacksUnitsText(double looseUnits, double pack)
{
    const double p = pack > 0 ? pack : 1;
    const double packs = std::floor(looseUnits / p);
    return QStringLiteral("%1/%2").arg(QuantityText(packs), QuantityText(looseUnits - packs * p));
}

} // namespace qm
