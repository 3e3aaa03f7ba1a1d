# cmake -DCHECK=SCRIPT -DROOT=DIR -DFAULTS=REGEX -P refused.cmake: runs the
# layering check SCRIPT on the tree at DIR and passes only if it fails and
# prints faults matching REGEX. Either alone is not enough: a check that
# prints its faults and exits 0 would let a broken tree pass, and one that
# fails for a reason of its own would name no fault.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CMAKE_COMMAND}" "-DROOT=${ROOT}" -P "${CHECK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message(NOTICE "${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "The check passed the tree at ${ROOT}, which breaks every rule")
endif()
if(NOT output MATCHES "${FAULTS}")
  message(FATAL_ERROR "The check failed (${status}) without naming every fault, in order: ${FAULTS}")
endif()
message(STATUS "The check refused the tree at ${ROOT} with every fault")
