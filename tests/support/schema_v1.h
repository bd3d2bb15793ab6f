#pragma once
#include <QSqlDatabase>

// Creates the tables and indexes of schema version 1 (no views), recorded as
// version 1, in an empty database. Throws qm::SqlError.
void createVersion1(const QSqlDatabase &db);
