# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/education_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hint_window_test.cpp
)
