pellavia_bench(core LIBS engine_core)
