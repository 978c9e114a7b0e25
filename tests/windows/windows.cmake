# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows program under Wine (label wine): both suites run once, whole, in a Wine prefix of
# the build's own (the registry tests against Wine's real registry API, the screens on Qt's
# minimal platform with Windows' fonts); what pelorin.exe carries and links; then the installer
# run under Wine and Xvfb and the installed program checked as a family would use it, its main
# menu beside the Linux program's (PELORIN_LINUX_PROGRAM); and its pages walked by keys.
set(PELORIN_LINUX_PROGRAM ${PROJECT_SOURCE_DIR}/build-release/src/pelorin
    CACHE FILEPATH "The Linux program whose main menu the Windows program's is compared with")
set(wine_run ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh)
set(wine_prefix ENVIRONMENT PELORIN_WINE_PREFIX=${CMAKE_BINARY_DIR}/wine-prefix)

add_test(NAME Wine.Prefix COMMAND ${wine_run} --init)
set_tests_properties(Wine.Prefix PROPERTIES FIXTURES_SETUP WinePrefix LABELS wine ${wine_prefix})
foreach(suite pelorin_logic_tests pelorin_screen_tests)
    set_target_properties(${suite} PROPERTIES CROSSCOMPILING_EMULATOR ${wine_run})
    pelorin_add_suite(${suite} LABELS wine ${wine_prefix})
    set_tests_properties(${suite} PROPERTIES FIXTURES_REQUIRED WinePrefix
                         FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
endforeach()

# Debian's own Python, the one python3-pefile is for.
add_test(NAME Windows.Executable
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/check_exe.py $<TARGET_FILE:pelorin>
                 ${PROJECT_VERSION})
# Without advapi32 the registry tests would not be using the real registry.
add_test(NAME Windows.RegistryTestsUseTheRegistryApi
         COMMAND sh -c "${CMAKE_OBJDUMP} -p \"$0\" | grep -qi 'DLL Name: advapi32.dll' ||
                        { echo \"$0 does not import ADVAPI32.dll\" >&2; exit 1; }"
                 $<TARGET_FILE:pelorin_logic_tests>)
add_test(NAME Wine.InstalledProgram
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/real_window.sh ${PELORIN_SETUP}
                 ${PELORIN_LINUX_PROGRAM})
# The installer's and the uninstaller's pages walked by keys, each page's screenshot kept in
# installer-pages/ of the build folder.
add_test(NAME Wine.InstallerPages
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/installer_pages.sh ${PELORIN_SETUP}
                 ${CMAKE_BINARY_DIR}/installer-pages)
# Alone: their real windows under Wine time their answers, which the suites beside them would
# slow.
set_tests_properties(Wine.InstalledProgram Wine.InstallerPages PROPERTIES TIMEOUT 1200
                     RUN_SERIAL ON)
set_tests_properties(Windows.Executable Windows.RegistryTestsUseTheRegistryApi
                     Wine.InstalledProgram Wine.InstallerPages PROPERTIES LABELS wine)
