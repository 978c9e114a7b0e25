# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own command line, run without any display: --help and --version answer at once,
# anything else is refused with a pointer to --help.
if(NOT TARGET pelorin)
    return()
endif()
set(pelorin_no_display "DISPLAY=unset:;WAYLAND_DISPLAY=unset:;QT_QPA_PLATFORM=unset:")
add_test(NAME CommandLine.VersionNamesTheProgramAndItsVersion COMMAND pelorin --version)
set_tests_properties(CommandLine.VersionNamesTheProgramAndItsVersion PROPERTIES
    ENVIRONMENT_MODIFICATION "${pelorin_no_display}"
    PASS_REGULAR_EXPRESSION "^Pelorin ${PROJECT_VERSION}\n$")
add_test(NAME CommandLine.HelpListsBothOptions COMMAND pelorin --help)
set_tests_properties(CommandLine.HelpListsBothOptions PROPERTIES
    ENVIRONMENT_MODIFICATION "${pelorin_no_display}"
    PASS_REGULAR_EXPRESSION "multiplication table.*--help.*--version")
add_test(NAME CommandLine.UnknownOptionIsRefused COMMAND pelorin --level 5)
set_tests_properties(CommandLine.UnknownOptionIsRefused PROPERTIES
    ENVIRONMENT_MODIFICATION "${pelorin_no_display}" WILL_FAIL TRUE)
add_test(NAME CommandLine.UnknownOptionPointsToHelp COMMAND pelorin --level 5)
set_tests_properties(CommandLine.UnknownOptionPointsToHelp PROPERTIES
    ENVIRONMENT_MODIFICATION "${pelorin_no_display}" PASS_REGULAR_EXPRESSION "Try 'pelorin --help'")
add_test(NAME CommandLine.ArgumentIsRefused COMMAND pelorin results.txt)
set_tests_properties(CommandLine.ArgumentIsRefused PROPERTIES
    ENVIRONMENT_MODIFICATION "${pelorin_no_display}" WILL_FAIL TRUE)
