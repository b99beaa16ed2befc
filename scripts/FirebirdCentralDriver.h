#pragma once
// The central database on Firebird/InterBase (alias TYPE FIREBIRD or
// INTRBASE). The alias's "SERVER NAME" is the database: a local path for the
// embedded engine, or "host:path" / "host/port:path" for a server. The
// optional alias lines "SQLDIALECT" (default 3) and "LC_CTYPE" give the
// dialect and the character set. Every query and statement runs in a
// transaction of its own that ends when it is closed, so each read sees what
// is committed at that moment. A one-row aggregate query with a final ORDER BY
// (accepted by MySQL, refused by Firebird) runs without that ORDER BY.

#include <memory>

#include "scripts/CentralDriver.h"

std::unique_ptr<CentralDriver> CreateFirebirdCentralDriver();
