pellavia_bench(drawing WHOLE game engine_physics engine_render engine_ui)
