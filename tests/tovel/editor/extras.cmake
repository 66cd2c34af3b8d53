# Tests of the procedural panel, the hidden overlay and the screenshot hook.

# A minimal host that opens Tovel's editor and runs the message loop; the end-to-end hook
# tests run it as a child process, and tools/snapshot-tovel.sh renders the panel with it.
add_executable(tovel_snapshot_host ${CMAKE_CURRENT_LIST_DIR}/TovelSnapshotHost.cpp)
brask_use_plugin_code(tovel_snapshot_host Tovel)

brask_add_plugin_test(tovel_extras_tests Tovel
    ${CMAKE_CURRENT_LIST_DIR}/GuiTestEnvironment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EasterEggOverlayTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorExtrasTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProceduralPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotEndToEndTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotHookTest.cpp)
# Compiled on their own where the sanitizer builds put test files a few to a unit: they
# have helpers of the same names as the other files'.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/ProceduralPanelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SnapshotHookTest.cpp
    TARGET_DIRECTORY tovel_extras_tests PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_compile_definitions(tovel_extras_tests PRIVATE TOVEL_SNAPSHOT_HOST="$<TARGET_FILE:tovel_snapshot_host>")
add_dependencies(tovel_extras_tests tovel_snapshot_host)
