# SPDX-License-Identifier: GPL-3.0-or-later
# The single instance's tests: those of every system, then those of the system built for.
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/single_instance_test.cpp
)
if(WIN32)
    target_sources(pelorin_screen_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/single_instance_windows_test.cpp)
else()
    target_sources(pelorin_screen_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/single_instance_posix_test.cpp)
endif()
target_link_libraries(pelorin_screen_tests PRIVATE Qt6::Network) # callers and copies played
