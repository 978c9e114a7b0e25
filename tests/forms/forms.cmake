# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT TARGET pelorin_screen_tests)
    return()
endif()
target_sources(pelorin_screen_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/classic_palette_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/focus_indicator_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/placement_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_reader_test.cpp
)

# The placement checks once more on small screens: a laptop's, 1366 x 768 at 150 %, where the
# results screen and the exam run are taller than the screen, and a netbook's, 1024 x 600,
# where the results screen is.
if(NOT CMAKE_CROSSCOMPILING)
    set(small_screen_checks
        "Windows/SmallScreenPlacementTest.*:Scales/LineWidthTest.*:Screens/ReachableTest.*:Screens/TabInSightTest.*:Screens/FocusIndicatorTest.*:TallWindowTest.*")
    add_test(NAME SmallScreenAt150Percent
        COMMAND pelorin_screen_tests --gtest_filter=${small_screen_checks})
    set_tests_properties(SmallScreenAt150Percent PROPERTIES LABELS unit
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/small_screen.json;QT_SCALE_FACTOR=1.5"
        FAIL_REGULAR_EXPRESSION "SKIPPED")  # the screen must be the small one
    add_test(NAME SmallScreen1024x600
        COMMAND pelorin_screen_tests --gtest_filter=${small_screen_checks})
    set_tests_properties(SmallScreen1024x600 PROPERTIES LABELS unit
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_CURRENT_LIST_DIR}/netbook_screen.json"
        FAIL_REGULAR_EXPRESSION "SKIPPED")
endif()
