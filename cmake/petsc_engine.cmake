# The PETSc engine's program, itersolve-petsc (see ITERSOLVE_PETSC): the program's core, the
# distributed rows and the PETSc route, and its own main. Its flags stay on its own targets. MPI
# does not run under the sanitizers, so their builds have no engine.
set(ITERSOLVE_PETSC_BUILT OFF)
if(NOT ITERSOLVE_PETSC STREQUAL "OFF" AND NOT ITERSOLVE_SANITIZE AND NOT ITERSOLVE_FUZZ)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(PETSC QUIET IMPORTED_TARGET PETSc)
  endif()
  find_package(MPI QUIET COMPONENTS CXX)
  if(PETSC_FOUND AND MPI_CXX_FOUND)
    set(ITERSOLVE_PETSC_BUILT ON)
  elseif(ITERSOLVE_PETSC STREQUAL "ON")
    message(FATAL_ERROR "PETSc or MPI not found: install petsc-dev, or configure with -DITERSOLVE_PETSC=AUTO or OFF")
  endif()
endif()
if(ITERSOLVE_PETSC_BUILT)
  add_executable(itersolve-petsc
    src/operators/distributed_rows.cpp
    src/solver/petsc_solver.cpp
    src/dialogue/petsc_main.cpp)
  target_link_libraries(itersolve-petsc PRIVATE itersolve_core PkgConfig::PETSC MPI::MPI_CXX)
  install(TARGETS itersolve-petsc RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/itersolve)
endif()
