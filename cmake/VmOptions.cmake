# Compiler settings shared by every target of the project.
add_library(vm_options INTERFACE)
target_compile_options(vm_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)

if(VM_SANITIZE)
  set(VM_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(vm_options INTERFACE ${VM_SANITIZER_FLAGS})
  target_link_options(vm_options INTERFACE ${VM_SANITIZER_FLAGS})
endif()

if(VM_FUZZ)
  # Every library is instrumented for coverage; the fuzz targets add the libFuzzer driver.
  # Undefined behaviour stops the run, so that a fuzz run that finds some fails.
  target_compile_options(vm_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                         -fno-omit-frame-pointer)
  target_link_options(vm_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds a static library for one layer of the project, with its sources and what it links.
function(vm_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC vm_options ${ARG_LINKS})
endfunction()
