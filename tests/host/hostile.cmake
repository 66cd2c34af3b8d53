# Hostile-host cases: odd rates, re-preparation, odd blocks, layout changes, and state and
# editor traffic while audio runs. They share the signal and scan helpers in tests/support.
target_sources(brask_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/HostileHostTest.cpp)
target_include_directories(brask_host_tests PRIVATE "${CMAKE_SOURCE_DIR}/tests")
