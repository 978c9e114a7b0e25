# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/disc_hit_test_test.cpp
)
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/figure_chooser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests_screen_test.cpp
)
