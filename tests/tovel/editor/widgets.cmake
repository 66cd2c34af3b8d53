# Tests of the power switch and lamp, the VU meter and the rack look-and-feel.
brask_add_plugin_test(tovel_widget_tests Tovel
    ${CMAKE_CURRENT_LIST_DIR}/GuiTestEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MeterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PowerSwitchAndLampTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RackLookAndFeelTest.cpp)
