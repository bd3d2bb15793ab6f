#pragma once
#include <QSqlDatabase>

// Creates the tables and indexes of schema version 4 (no views), recorded as
// version 4, in an empty database. Throws qm::SqlError.
void createVersion4(const QSqlDatabase &db);
