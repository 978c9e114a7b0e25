# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/number_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/code_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/short_date_test.cpp
)
if(WIN32)
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/short_date_windows_test.cpp
    )
else()
    target_sources(pelorin_logic_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/short_date_posix_test.cpp
    )
    # The short date tests build the locales they need once per build folder.
    target_compile_definitions(pelorin_logic_tests PRIVATE
        PELORIN_TEST_LOCALES="${CMAKE_BINARY_DIR}/test-locales")
endif()
