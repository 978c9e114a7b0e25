# SPDX-License-Identifier: GPL-3.0-or-later
if(NOT WIN32)
    target_sources(pelorin_logic_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp)
endif()
