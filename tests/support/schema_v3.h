#pragma once
#include <QSqlDatabase>

// Creates the tables and indexes of schema version 3 (no views), recorded as
// version 3, in an empty database. Throws qm::SqlError.
void createVersion3(const QSqlDatabase &db);
