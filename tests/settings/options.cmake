# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_store_test.cpp
)
