#pragma once
// Statistics storage in PostgreSQL, for several stateless server processes sharing one database:
// each process keeps a bounded pool of connections with the statements prepared on each.
#include <memory>
#include <string>

#include "server/Store.h"

namespace stats {

std::unique_ptr<Store> OpenPostgresStore(const std::string& connectionString, int poolSize);

}  // namespace stats
