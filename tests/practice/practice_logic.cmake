# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(pelorin_logic_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/example_generator_test.cpp
)
