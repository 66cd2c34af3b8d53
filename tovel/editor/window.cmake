# The editor window: sizing, layout, control wiring and the panel's painting.
target_sources(Tovel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TovelAudioProcessorEditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelEditorGeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelModuleReference.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelPanelPainting.cpp)

# dladdr and dlopen, with which the editor keeps its own module loaded.
target_link_libraries(Tovel PRIVATE ${CMAKE_DL_LIBS})
