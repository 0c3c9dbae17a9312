pellavia_bench(boot LIBS engine_app WHOLE game engine_physics engine_render engine_ui engine_audio engine_http)
