# Benchmarks of the whole path: hosts in the end-to-end folder, beside the
# shipped DLLs, the virtual controller, the target window and the game probe
# (tools/E2EFolder.cmake builds that folder).
if(TARGET e2e_folder)
  function(orvane_e2e_bench name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE orvane_doubles vjoy_driver)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVANE_E2E_DIR})
    add_dependencies(${name} e2e_folder)
  endfunction()
  orvane_e2e_bench(bench_key_latency bench_key_latency.cpp)
  orvane_e2e_bench(bench_pad_latency bench_pad_latency.cpp)
  orvane_e2e_bench(bench_idle_cost bench_idle_cost.cpp)
  target_link_libraries(bench_idle_cost PRIVATE psapi user32 winmm)
  target_link_options(bench_idle_cost PRIVATE -municode)
endif()
