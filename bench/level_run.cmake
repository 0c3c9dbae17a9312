pellavia_bench(level_run WHOLE game engine_physics engine_render engine_ui)
