pellavia_bench(save_memory LIBS game_progress)
