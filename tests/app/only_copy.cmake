# SPDX-License-Identifier: GPL-3.0-or-later
# A start and the copy already running, on every system.
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/only_copy_test.cpp)
