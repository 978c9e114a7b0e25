# SPDX-License-Identifier: GPL-3.0-or-later
# The crash test: kill_test.sh kills its driver at random moments while it saves. The settings
# file it saves exists only where there is no registry.
if(NOT WIN32)
    add_executable(pelorin_crash_driver ${CMAKE_CURRENT_LIST_DIR}/crash_driver.cpp)
    target_link_libraries(pelorin_crash_driver PRIVATE pelorin_logic)
    # 800 kills, or as many as 400 seconds allow on a slow machine.
    add_test(NAME Crash.KilledWhileSaving
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/kill_test.sh $<TARGET_FILE:pelorin_crash_driver>
                     800 400)
    set_tests_properties(Crash.KilledWhileSaving PROPERTIES LABELS crash TIMEOUT 600 COST 1000)
endif()
