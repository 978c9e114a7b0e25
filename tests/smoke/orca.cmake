# SPDX-License-Identifier: GPL-3.0-or-later
# What a blind child hears with Orca, read from the speech it writes to a file.
if(TARGET pelorin AND UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
    add_test(NAME Smoke.Orca COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/orca.sh $<TARGET_FILE:pelorin>)
    set_tests_properties(Smoke.Orca PROPERTIES LABELS x11)
endif()
