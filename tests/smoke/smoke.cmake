# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in a real X window (label x11): each check starts an Xvfb display of its own,
# which Xvfb picks free, so they may run side by side.
set(pelorin_smoke_checks
    RealWindow real_window
    ExamEndToEnd exam_end_to_end
    DoubleClickOnCheck tests_double_click
    ScreenReader screen_reader
    Orca orca
    KeyboardOnly keyboard_only
    Scale200Percent scale_2x
)
while(pelorin_smoke_checks)
    list(POP_FRONT pelorin_smoke_checks name script)
    add_test(NAME Smoke.${name}
             COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/${script}.sh $<TARGET_FILE:pelorin>)
    # Started first: they mostly wait for the window, while the suites keep the processors busy.
    set_tests_properties(Smoke.${name} PROPERTIES LABELS x11 TIMEOUT 300 COST 1000)
endwhile()
