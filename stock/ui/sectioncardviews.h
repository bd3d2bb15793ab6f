/*
 * Declares the two browse-only card views, issue and consumption, each a CardViewScreen reached
 * through open() or instance(). Each keeps its section name, and for consumption the card kind, in
 * labels that fill() sets and empty() clears.
 */
#pragma once
#include "stock/ui/cardviewscreen.h"

namespace qm::stock {

// frmIssuedVw: saved stock issues one at a time.
class IssueViewScreen : public CardViewScreen {
    Q_OBJECT
public:
    static IssueViewScreen *open(ScreenHost *main);
    static IssueViewScreen *instance();

protected:
    qint64 nextNumber() override;
    bool fill(qint64 number) override;
    void empty() override;
    void editCard(qint64 number) override;
    void printCard() override;
    bool mayShow() const override;

private:
    explicit IssueViewScreen(ScreenHost *main);
    // Created in the constructor by valueLabel and owned by the widget tree.
    QLabel *m_sectionName;
};

// frmConsumedVw: saved consumption and wastage cards one at a time.
class ConsumptionViewScreen : public CardViewScreen {
    Q_OBJECT
public:
    static ConsumptionViewScreen *open(ScreenHost *main);
    static ConsumptionViewScreen *instance();

protected:
    qint64 nextNumber() override;
    bool fill(qint64 number) override;
    void empty() override;
    void editCard(qint64 number) override;
    void printCard() override;
    bool mayShow() const override;

private:
    explicit ConsumptionViewScreen(ScreenHost *main);
    QLabel *m_sectionName, *m_kind;
};

} // namespace qm::stock
