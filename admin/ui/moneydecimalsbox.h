#pragma once
#include <QComboBox>

namespace qm::admin {

// How many decimals the café's money has, picked from the three a currency can have.
inline QComboBox *MakeMoneyDecimalsBox(QWidget *parent, int decimals)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cboMoneyDecimals"));
    box->addItem(QObject::tr("None: whole amounts (1250)"), 0);
    box->addItem(QObject::tr("2: cents (12.50)"), 2);
    box->addItem(QObject::tr("3: thousandths (12.500)"), 3);
    box->setCurrentIndex(qMax(0, box->findData(decimals)));
    return box;
}

inline int MoneyDecimalsOf(const QComboBox *box) { return box->currentData().toInt(); }

} // namespace qm::admin
