pellavia_bench(audio WHOLE game engine_physics engine_render engine_ui)
