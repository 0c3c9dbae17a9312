pellavia_bench(ui WHOLE engine_ui)
