# Tovel's editor opened through the VST3 view.
target_sources(brask_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TovelEditorThroughVst3Test.cpp)

# The opening size depends on the display: the same test again on screens of the sizes
# whose opening sizes are not exact thirds (1229 x 410, 922 x 307), each on a virtual X
# display of its own. The X servers are started one at a time, so that two of them never
# pick the same display number.
foreach(screen 1366x768 1024x768)
    # The Windows build runs the program through its emulator (Wine), on the new display.
    add_test(NAME TovelEditorThroughVst3.OnA${screen}Screen
             COMMAND xvfb-run -a -s "-screen 0 ${screen}x24"
                     ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:brask_host_tests>
                     --gtest_filter=TovelEditorThroughVst3.*)
    set_tests_properties(TovelEditorThroughVst3.OnA${screen}Screen PROPERTIES
        LABELS host TIMEOUT 300 RESOURCE_LOCK brask_xvfb_server)
endforeach()
