# The names each plug-in module exports: the VST3 entry points and nothing else. A CMake
# script reads the module with the build machine's tools, so the Windows build runs it on
# Linux as well, not through its emulator.
if(WIN32)
    set(brask_module_format pe)
    set(brask_module_reader "${CMAKE_OBJDUMP}")
    set(brask_module_exports GetPluginFactory InitDll ExitDll)
else()
    set(brask_module_format elf)
    set(brask_module_reader "${CMAKE_NM}")
    set(brask_module_exports GetPluginFactory ModuleEntry ModuleExit)
endif()
list(JOIN brask_module_exports "," brask_module_exports)

foreach(plugin Tovel Pelmar)
    add_test(NAME ModuleExports.${plugin}
             COMMAND ${CMAKE_COMMAND}
                     "-DMODULE=$<TARGET_FILE:${plugin}_VST3>"
                     -DFORMAT=${brask_module_format}
                     "-DTOOL=${brask_module_reader}"
                     "-DEXPECTED=${brask_module_exports}"
                     -P "${CMAKE_CURRENT_LIST_DIR}/CheckModuleExports.cmake")
    set_tests_properties(ModuleExports.${plugin} PROPERTIES LABELS "host;exports" TIMEOUT 60)
endforeach()
