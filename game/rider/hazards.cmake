# Hazards and pickups placed in levels: spikes, spiked balls and their shooters, ink and colour pickups.
target_sources(game PRIVATE
  Ball.cpp
  BallShooter.cpp
  ColorPickup.cpp
  MaterialPickup.cpp
  Spikes.cpp)
