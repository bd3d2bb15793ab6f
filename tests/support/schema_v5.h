#pragma once
#include <QSqlDatabase>

// Creates the tables and indexes of schema version 5 (no views), recorded as
// version 5, in an empty database. Throws qm::SqlError.
void createVersion5(const QSqlDatabase &db);
