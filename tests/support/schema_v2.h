#pragma once
#include <QSqlDatabase>

// Creates the tables and indexes of schema version 2 (no views), recorded as
// version 2, in an empty database. Throws qm::SqlError.
void createVersion2(const QSqlDatabase &db);
