#pragma once
// Statistics storage in one SQLite file: WAL mode, one writer connection behind a lock (SQLite
// allows one writer at a time anyway; queuing in-process avoids busy retries), and a pool of reader
// connections that read in parallel with the writer.
#include <memory>
#include <string>

#include "server/Store.h"

namespace stats {

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);

}  // namespace stats
