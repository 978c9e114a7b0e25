# SPDX-License-Identifier: GPL-3.0-or-later
# The menu's launcher, configured by packaging/CMakeLists.txt, on a stand-in for the program.
if(TARGET pelorin AND DEFINED PELORIN_BUILT_LAUNCHER)
    add_test(NAME Packaging.MenuLauncher
             COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/launcher_test.sh ${PELORIN_BUILT_LAUNCHER}
                     ${PELORIN_LAUNCHER_TO_BINDIR})
    set_tests_properties(Packaging.MenuLauncher PROPERTIES LABELS package)
endif()
