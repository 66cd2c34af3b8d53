# The procedural panel, the hidden overlay and the screenshot hook.
target_sources(Tovel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/TovelEasterEggOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelProceduralPanel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelSnapshotHook.cpp)
