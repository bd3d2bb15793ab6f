/*
 * Lays out the invoice's amounts as a two-column grid of captions and right-aligned figures, with
 * the typed discount box on row 3 between net and due. showTotals fills the three computed figures
 * and passes the due amount to showDue. The panel filters the discount box's events so its text is
 * selected whenever it gains focus.
 */
#include "sales/ui/totalspanel.h"
#include "common/format.h"
#include "common/ui/keyfilters.h"
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>

namespace qm::sales {

TotalsPanel::TotalsPanel(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Puts a caption in column 0 of row r and a new figure label beside it, and returns the
    // figure; each figure starts at 0.00 and carries the "total" class for the stylesheet.
    auto value = [&](QLabel *name, const char *object, int r) {
        grid->addWidget(name, r, 0);
        auto *l = new QLabel(QStringLiteral("0.00"), this);
        l->setObjectName(QString::fromLatin1(object));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setProperty("class", QStringLiteral("total"));
        grid->addWidget(l, r, 1);
        return l;
    };
    m_total = value(new QLabel(tr("Invoice Total:"), this), "Label9", 0);
    m_stsCaption = new QLabel(tr("STS: ( 0 % )"), this);
    m_stsCaption->setObjectName(QStringLiteral("Label6"));
    m_sts = value(m_stsCaption, "Label10", 1);
    m_net = value(new QLabel(tr("Net Total:"), this), "Label12", 2);
    m_due = value(new QLabel(tr("Due Amount:"), this), "Label16", 4);
    // The due figure drops the shared "total" class, so that class styles only the other three
    // figures.
    m_due->setProperty("class", QVariant());
    grid->addWidget(new QLabel(tr("Discount:"), this), 3, 0);
    discount = new QLineEdit(QStringLiteral("0.00"), this);
    discount->setObjectName(QStringLiteral("Text10"));
    discount->setAlignment(Qt::AlignRight);
    discount->setMaxLength(10);
    discount->installEventFilter(this);
    KeyFilter::install(discount, KeyFilterKind::MoneyDecimal);
    grid->addWidget(discount, 3, 1);
}

void TotalsPanel::showTotals(const Totals &t)
{
    m_total->setText(MoneyText(t.total));
    m_sts->setText(MoneyText(t.sts));
    m_net->setText(MoneyText(t.net));
    showDue(t.due);
}

void TotalsPanel::showStsRate(double percent) { m_stsCaption->setText(QStringLiteral("STS: ( %1 % )").arg(percent)); }

void TotalsPanel::showDue(double due)
{
    m_due->setText(MoneyText(due));
    // A discount larger than the bill shows at once, in red.
    if (m_due->property("negative").toBool() != (due < 0)) {
        m_due->setProperty("negative", due < 0);
        // Changing a dynamic property does not make stylesheet selectors apply again; unpolish and
        // polish do. The test above skips this work when the sign has not changed.
        m_due->style()->unpolish(m_due);
        m_due->style()->polish(m_due);
    }
}

bool TotalsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == discount && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, discount, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

} // namespace qm::sales
