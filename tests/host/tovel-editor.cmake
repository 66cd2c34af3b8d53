# Tovel's editor opened through the VST3 view.
target_sources(brask_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TovelEditorThroughVst3Test.cpp)
