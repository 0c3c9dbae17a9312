pellavia_bench(stats_server LIBS stats_server_process stats_protocol PkgConfig::HTTPLIB PkgConfig::PQXX nlohmann_json::nlohmann_json Threads::Threads)
