#pragma once
#include <QSqlDatabase>
#include <QTextStream>

namespace qm::bench {

struct HistoryOptions {
    int perDay = 250;   // invoices a day
    int runs = 40;      // measured saves
};

// A café's sales history, skewed as real use is (a few staples such as milk
// and sugar in most recipes, a few dishes in most orders), with a recipe row
// for every historical invoice line. Measures save + receive of a 10-line
// order on one year and then on three years of history, beside the same rows
// written by bare SQL statements, and prints the figures and their ratios.
// `db` must hold a new, empty schema. Throws SqlError.
void runHistoryBenchmark(const QSqlDatabase &db, QTextStream &out, const HistoryOptions &options);

} // namespace qm::bench
