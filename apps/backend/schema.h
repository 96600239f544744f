#pragma once
// The tables of both servers in one database. The REST accounts and the login-server accounts are
// separate tables: the game keeps the two accounts independent.

#include "backend/database.h"

namespace fpsclient::backend {

// Creates whatever is missing; safe to run on every start. Caller holds the lock.
void CreateSchema(Database& db);

}  // namespace fpsclient::backend
