# Tests of the procedural panel, the hidden overlay and the screenshot hook.
brask_add_plugin_test(tovel_extras_tests Tovel
    ${CMAKE_CURRENT_LIST_DIR}/GuiTestEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EasterEggOverlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProceduralPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotHookTest.cpp)
