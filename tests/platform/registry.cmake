# SPDX-License-Identifier: GPL-3.0-or-later
# The registry calls on every system's store; the settings file store, on every system too.
target_sources(pelorin_logic_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/registry_backends.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry_file_test.cpp
)
if(WIN32)
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/registry_backends_windows.cpp)
else()
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/registry_backends_posix.cpp
        ${CMAKE_CURRENT_LIST_DIR}/registry_posix_test.cpp
    )
endif()
