# The power switch and lamp, the VU meter and the rack look-and-feel.
target_sources(Tovel PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/KnobAngles.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProceduralKnob.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RackKnobPainter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RackLookAndFeel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelMeter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelMeterScale.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelPowerButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TovelPowerLed.cpp)
