# Stored keys, the catalogues and the catalogue content files.
target_sources(game_progress PRIVATE
  StoredKeys.cpp Catalogues.cpp Level.cpp LevelCatalog.cpp ColorLists.cpp HouseRoster.cpp PlayerName.cpp)
target_link_libraries(game_progress PUBLIC engine_core)
