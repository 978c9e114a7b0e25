# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_reader_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_app.cpp
)
