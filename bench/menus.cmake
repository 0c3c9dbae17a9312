pellavia_bench(menus WHOLE game engine_physics engine_render engine_ui)
