# Tests of the editor window: sizing and layout, control wiring, painting, lifetime and
# the module reference.
add_library(tovel_module_probe MODULE ${CMAKE_CURRENT_LIST_DIR}/ModuleProbe.cpp)

brask_add_plugin_test(tovel_window_tests Tovel
    ${CMAKE_CURRENT_LIST_DIR}/GuiTestEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControlWiringTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorLifetimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorWindowTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ModuleReferenceTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelPaintingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RepaintTest.cpp)

# Fifty editors opened and closed while audio runs; it counts the messages timers send, so
# it runs without a display.
brask_add_headless_plugin_test(tovel_lifetime_tests Tovel
    ${CMAKE_CURRENT_LIST_DIR}/../../AllocationCounter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorSoakTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GuiTestEnvironment.cpp)

target_compile_definitions(tovel_window_tests PRIVATE TOVEL_MODULE_PROBE="$<TARGET_FILE:tovel_module_probe>")
target_link_libraries(tovel_window_tests PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(tovel_window_tests tovel_module_probe)
