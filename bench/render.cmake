pellavia_bench(render LIBS SDL2_image::SDL2_image WHOLE engine_render)
