pellavia_bench(physics WHOLE engine_physics)
