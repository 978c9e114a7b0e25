# SPDX-License-Identifier: GPL-3.0-or-later
# The built program itself, started by the screen tests: its command line without any display,
# and its start-up with a second start knocking.
if(NOT TARGET pelorin OR NOT TARGET pelorin_screen_tests OR NOT UNIX OR APPLE)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/start_up_test.cpp
)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/start_up_test.cpp
             APPEND PROPERTY COMPILE_DEFINITIONS
             PELORIN_PROGRAM="$<TARGET_FILE:pelorin>" PELORIN_VERSION="${PROJECT_VERSION}")
add_dependencies(pelorin_screen_tests pelorin)
