# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/disc_hit_test.cpp
)
if(NOT TARGET pelorin_screens)
    return()
endif()
target_sources(pelorin_screens PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/figure_chooser.cpp
    ${CMAKE_CURRENT_LIST_DIR}/start_practice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests_screen.cpp
)
