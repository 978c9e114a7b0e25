# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/exam_menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exam_setup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results_screen_test.cpp
)
