# Hostile-host cases: odd rates, re-preparation, odd blocks, layout changes, and state and
# editor traffic while audio runs; damaged saved states through IComponent::setState. They
# share the signal, scan and damaged-state helpers in tests/support.
target_sources(brask_host_tests PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HostileHostTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DamagedStateThroughVst3Test.cpp)
target_include_directories(brask_host_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
