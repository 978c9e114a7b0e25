# SPDX-License-Identifier: GPL-3.0-or-later
# The crash test's driver (tests/crash/kill_test.sh kills it); the settings file it saves exists
# only where there is no registry.
if(NOT WIN32)
    add_executable(pelorin_crash_driver ${CMAKE_CURRENT_LIST_DIR}/crash_driver.cpp)
    target_link_libraries(pelorin_crash_driver PRIVATE pelorin_logic)
endif()
