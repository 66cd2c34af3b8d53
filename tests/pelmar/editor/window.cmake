# The editor window: sizing and stored size, controls and button groups, About panel,
# snapshots and the open/close leak check.
brask_add_plugin_test(pelmar_window_tests Pelmar
    AboutPanelTest.cpp
    ../../AllocationCounter.cpp
    EditorControlsTest.cpp
    EditorLayoutTest.cpp
    EditorSizingTest.cpp
    EditorSnapshotTest.cpp
    WindowTestSupport.cpp)
# Compiled on its own where the sanitizer builds put test files a few to a unit: it has a
# helper of the same name as the layout test's.
set_source_files_properties(AboutPanelTest.cpp TARGET_DIRECTORY pelmar_window_tests
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)

# Fifty editors opened and closed while audio runs; it counts the messages timers send, so
# it runs without a display.
brask_add_headless_plugin_test(pelmar_lifetime_tests Pelmar
    ../../AllocationCounter.cpp
    EditorLifetimeTest.cpp
    GuiTestEnvironment.cpp)

# Renders the editor in a demonstration state to a PNG: tools/snapshot-pelmar.sh runs it.
add_executable(pelmar_editor_snapshot PelmarEditorSnapshot.cpp)
brask_use_plugin_code(pelmar_editor_snapshot Pelmar)

add_test(NAME pelmar_editor_snapshot
    COMMAND pelmar_editor_snapshot "${CMAKE_BINARY_DIR}/pelmar-editor-snapshot.png")

# The editor in a real window with the keyboard focus: run alone, since a window of a test
# running beside it could take the focus away mid-edit.
add_executable(pelmar_focus_tests EditorFocusTest.cpp WindowTestSupport.cpp)
brask_use_plugin_code(pelmar_focus_tests Pelmar)
target_include_directories(pelmar_focus_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
target_link_libraries(pelmar_focus_tests PRIVATE GTest::gtest GTest::gtest_main)
gtest_discover_tests(pelmar_focus_tests DISCOVERY_TIMEOUT 120 PROPERTIES RUN_SERIAL TRUE)
