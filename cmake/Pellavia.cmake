# Shared target settings: strict warnings for our own code only.
set(PELLAVIA_CONTENT_DIR "${CMAKE_SOURCE_DIR}/content")

function(pellavia_defaults target)
  # -Wrestrict is off: g++ 12 at -O3 reports string concatenations such as "[" + std::to_string(i)
  # as overlapping copies inside libstdc++ (a known false positive of that release).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  target_compile_definitions(${target} PRIVATE PELLAVIA_SOURCE_CONTENT_DIR="${PELLAVIA_CONTENT_DIR}")
endfunction()

# pellavia_library(NAME SOURCES ... DEPS ...): a static library of one module.
function(pellavia_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  pellavia_defaults(${name})
endfunction()

# Libraries whose components register themselves from static initialisers must be linked whole,
# or the linker drops the registrations nobody references by name.
function(pellavia_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${lib} -Wl,--no-whole-archive)
  endforeach()
endfunction()

# pellavia_test(NAME SOURCES ... LIBS ... WHOLE ... ENV "K=V"): one GoogleTest executable registered with
# CTest. The shared main keeps tests off real windows and sound devices.
function(pellavia_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WHOLE;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pellavia_test_main GTest::gtest GTest::gmock)
  pellavia_link_whole(${name} ${ARG_WHOLE})
  pellavia_defaults(${name})
  if(ARG_ENV)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${ARG_ENV}")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
