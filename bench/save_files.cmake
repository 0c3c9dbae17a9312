pellavia_bench(save_files LIBS game_progress)
