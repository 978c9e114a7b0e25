# SPDX-License-Identifier: GPL-3.0-or-later
# The compiled-in pictures, on the screens' test program (it registers them).
if(TARGET pelorin_screen_tests)
    target_sources(pelorin_screen_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/assets_test.cpp)
endif()
